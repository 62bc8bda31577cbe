/*
 * Gives engine codes their own error category, so they stay apart from platform codes with the
 * same numbers, and turns either kind into text for a person. MakeError tags a code with the
 * single category object. ErrorTextForCode tests for that category first and looks the code up
 * through LanguageKey; only codes of any other category reach the platform checks.
 */
#include "operation/codes.h"

#include "platform/errors.h"
#include "support/language.h"

namespace sr {

namespace {

class EngineErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "strongroom"; }
    // This is the generic text of error_code::message; what a person reads comes from
    // ErrorTextForCode.
    std::string message(int code) const override { return "engine code " + std::to_string(code); }
};

// Three codes take their key by engine: kWrongPassword gives MSG0119 for Engine::Lock and MSG0116
// for Engine::Disguise, and kInProtectedRoot and kHoldsLocked split the same way. Every other
// listed code has one key, the newer ones under Messages2.
const char* LanguageKey(int code, Engine engine) {
    switch (code) {
    case kWrongPassword:
        return engine == Engine::Lock ? "Messages/MSG0119" : "Messages/MSG0116";
    case kAlreadyLocked:
        return "Messages/MSG0117";
    case kNoVault:
        return "Messages/MSG0118";
    case kAlreadyDisguised:
        return "Messages/MSG0114";
    case kNotDisguised:
        return "Messages/MSG0115";
    case kTargetExists:
        return "Messages/MSG0120";
    case kUnsafeRoot:
        return "Messages/MSG0122";
    case kDamagedVault:
        return "Messages/MSG0123";
    case kUnstorablePath:
        return "Messages/MSG0124";
    case kNotAFolder:
        return "Messages/MSG0125";
    case kEntriesMissing:
        return "Messages/MSG0126";
    case kOwnItem:
        return "Messages/MSG0127";
    case kNoMarker:
        return "Messages/MSG0128";
    case kRootNotWritable:
        return "Messages/MSG0129";
    case kProgramInside:
        return "Messages/MSG0130";
    case kInProtectedRoot:
        return engine == Engine::Lock ? "Messages/MSG0131" : "Messages/MSG0143";
    case kItemsOnly:
        return "Messages/MSG0132";
    case kEntryNotMoved:
        return "Messages/MSG0137";
    case kUnusableDriveFile:
        return "Messages/MSG0142";
    case kHoldsLocked:
        return engine == Engine::Lock ? "Messages/MSG0147" : "Messages/MSG0144";
    case kInDisguised:
        return "Messages/MSG0145";
    case kNothingToRestore:
        return "Messages/MSG0146";
    case kNothingToChange:
        return "Messages/MSG0151";
    case kSystemFileSystem:
        return "Messages/MSG0153";
    case kUnusableDrive:
        return "Messages/MSG0154";
    case kBindMounted:
        return "Messages/MSG0155";
    case kReadOnlyDrive:
        return "Messages/MSG0156";
    case kMountedOnRoot:
        return "Messages/MSG0158";
    case kDriveRootItem:
        return "Messages2/MSG0161";
    case kHalfProtected:
        return "Messages2/MSG0162";
    case kDamagedLine:
        return "Messages2/MSG0164";
    case kRecordsUnusable:
        return "Messages2/MSG0166";
    case kRecordsUnreadable:
        return "Messages2/MSG0167";
    case kMountedElsewhere:
        return "Messages2/MSG0168";
    case kMovedMarker:
        return "Messages2/MSG0170";
    case kInLockedFolder:
        return "Messages2/MSG0171";
    default:
        // An unlisted engine number has no text, and the caller then returns an empty string.
        return nullptr;
    }
}

} // namespace

const std::error_category& EngineCategory() {
    // Categories compare by address, so every engine code must carry this one static instance.
    static const EngineErrorCategory category;
    return category;
}

std::error_code MakeError(EngineCode code) {
    return {code, EngineCategory()};
}

std::string ErrorTextForCode(std::error_code ec, Engine engine, const CLanguageManager& language) {
    // A platform code that happens to equal an engine number, such as 86, fails this test and goes
    // to the platform branch.
    if (ec.category() == EngineCategory()) {
        const char* key = LanguageKey(ec.value(), engine);
        return key ? language.GetString(key) : std::string();
    }
    // The system's words where the program has its own for what the person can do.
    if (platform::IsReadOnlyDrive(ec.value()))
        return language.GetString("Messages/MSG0156");
    if (platform::IsPermissionDenied(ec.value()))
        return language.GetString("Messages2/MSG0169");
    return platform::ErrorText(ec.value());
}

} // namespace sr

#include "cli/commands.h"

#include "cli/output.h"
#include "cli/password_prompt.h"
#include "disguise/disguise_engine.h"
#include "engine/facade.h"
#include "engine/vaultpaths.h"
#include "platform/fs.h"
#include "support/filetype.h"
#include "support/language.h"
#include "support/text.h"

#include <iostream>
#include <map>
#include <type_traits>

namespace sr::cli {

namespace {

using Path = std::filesystem::path;

std::string Display(const Path& path) {
    return text::PathForDisplay(path);
}

std::string Display(const std::u16string& value) {
    return text::Utf16ToUtf8Lossy(value);
}

using FacadeCall = std::error_code (COperation::*)(Path&, const std::u16string&, int);

// Runs one operation and reports it with the language's success or failure text.
int Run(FacadeCall call, Path path, PasswordKind kind, int code, const char* successKey,
        const char* failureKey, bool successNamesPath, const CommonOptions& options) {
    const auto password = AskPassword(kind, options.passwordFromStdin);
    if (!password)
        return kExitUsage;
    auto& facade = COperation::Instance();
    if ((facade.*call)(path, *password, code)) {
        PrintError(Text(failureKey) + facade.GetErrorMessage());
        return kExitFailure;
    }
    const std::string success = Text(successKey);
    std::cout << (successNamesPath ? FormatMessage(success, Display(path)) : success) << '\n';
    // Done, but a step after the move failed: said, with a status of its own.
    if (!facade.GetWarningMessage().empty()) {
        PrintError(facade.GetWarningMessage());
        return kExitWarning;
    }
    return kExitSuccess;
}

template <typename Record> void PrintList(const std::vector<Record>& list, bool json) {
    constexpr bool kDisguise = std::is_same_v<Record, DisguiseRecord>;
    if (!json) {
        for (const auto& r : list)
            std::cout << Display(r.time) << "  " << Display(r.type) << "  " << Display(r.path)
                      << '\n';
        return;
    }
    std::cout << '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::cout << (i ? "," : "") << "{\"path\":" << JsonString(Display(list[i].path));
        if constexpr (kDisguise)
            std::cout << ",\"disguisedPath\":" << JsonString(Display(list[i].disguisedPath));
        std::cout << ",\"type\":" << JsonString(Display(list[i].type))
                  << ",\"time\":" << JsonString(Display(list[i].time)) << '}';
    }
    std::cout << ']';
}

} // namespace

int Protect(const Path& root, const CommonOptions& options) {
    return Run(&COperation::Lock, fs::ResolvePath(root), PasswordKind::New, kProtectRoot,
               "Messages/MSG0105", "Messages/MSG0104", false, options);
}

int Unprotect(const Path& root, const CommonOptions& options) {
    return Run(&COperation::Unlock, fs::ResolvePath(root), PasswordKind::Existing, kUnprotectRoot,
               "Messages/MSG0103", "Messages/MSG0107", true, options);
}

int Lock(const Path& item, bool withMarker, const CommonOptions& options) {
    RegisterMarkerType();
    return Run(&COperation::Lock, fs::ResolvePath(item), PasswordKind::New,
               withMarker ? kLockWithMarker : kLockHidden, "Messages/MSG0105", "Messages/MSG0104",
               false, options);
}

int Unlock(const Path& item, const CommonOptions& options) {
    // A marker file names its item, as when the window is opened on one.
    const Path path = fs::ResolvePath(vault::WithoutMarkerExtension(item));
    // A protected root is unlocked whole, anything else as a single item.
    const int code = COperation::Instance().IsProtected(path) ? kUnprotectRoot : kUnlockItem;
    return Run(&COperation::Unlock, path, PasswordKind::Existing, code, "Messages/MSG0103",
               "Messages/MSG0107", true, options);
}

int Disguise(const Path& folder, const std::string& as, const CommonOptions& options) {
    static const std::map<std::string, int> kCodes = {
        {"recycle-bin", kDisguiseRecycleBin},
        {"printers", kDisguisePrinters},
        {"network-connections", kDisguiseNetworkConnections},
        {"network-places", kDisguiseNetworkPlaces}};
    return Run(&COperation::Disguise, fs::ResolvePath(folder), PasswordKind::New, kCodes.at(as),
               "Messages/MSG0110", "Messages/MSG0109", false, options);
}

int Restore(const Path& folder, const CommonOptions& options) {
    return Run(&COperation::Undisguise, fs::ResolvePath(folder), PasswordKind::Existing, kRestore,
               "Messages/MSG0108", "Messages/MSG0112", true, options);
}

int Status(const std::optional<Path>& root, const CommonOptions& options) {
    auto& facade = COperation::Instance();
    // The drive decides: records of the root that it does not show as locked go.
    const auto resolved = root ? std::optional(facade.DropStaleRecords(*root)) : std::nullopt;
    facade.RefreshLockRecords();
    facade.RefreshDisguiseRecords();
    const bool isProtected = resolved && facade.IsProtected(*resolved);
    if (options.json) {
        std::cout << '{';
        if (resolved)
            std::cout << "\"root\":" << JsonString(Display(*resolved))
                      << ",\"protected\":" << (isProtected ? "true" : "false") << ',';
        std::cout << "\"locked\":";
        PrintList(facade.LockRecords(), true);
        std::cout << ",\"disguised\":";
        PrintList(facade.DisguiseRecords(), true);
        std::cout << "}\n";
        return kExitSuccess;
    }
    if (resolved)
        std::cout << Display(*resolved) << ": " << (isProtected ? "protected" : "not protected")
                  << "\n\n";
    std::cout << Text("MainWnd/Locked") << ":\n";
    PrintList(facade.LockRecords(), false);
    std::cout << '\n' << Text("MainWnd/DisguiseValid") << ":\n";
    PrintList(facade.DisguiseRecords(), false);
    return kExitSuccess;
}

int History(bool disguise, const CommonOptions& options) {
    auto& facade = COperation::Instance();
    if (disguise) {
        facade.RefreshDisguiseHistory();
        PrintList(facade.DisguiseHistory(), options.json);
    } else {
        facade.RefreshLockHistory();
        PrintList(facade.LockHistory(), options.json);
    }
    if (options.json)
        std::cout << '\n';
    return kExitSuccess;
}

} // namespace sr::cli

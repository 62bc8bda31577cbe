/*
 * Maps each operation code to the language key of its label and back. LabelCode first tries the
 * fixed English words of other copies, then each code's text in every language; CurrentLabel uses
 * the code it finds to show a stored label in the current language.
 */
#include "records/labels.h"

#include "support/language.h"
#include "support/text.h"

#include <algorithm>
#include <utility>

namespace sr {

namespace {

// Indexed by OperationCode value, so the order must follow codes 0 to kChangePassword; LabelKey
// reads this table directly, so a code must lie in that range.
constexpr const char* kLabelKeys[kChangePassword + 1] = {
    "MainWnd/LockType1",  "MainWnd/LockType2",  "MainWnd/LockType3",      "MainWnd/LockType4",
    "MainWnd/LockType5",  "MainWnd/GuiseType1", "MainWnd/GuiseType2",     "MainWnd/GuiseType3",
    "MainWnd/GuiseType4", "MainWnd/GuiseType5", "MainWnd/PasswordChanged"};

// These are checked before any language text, so an exact match here decides the code.
constexpr std::pair<const char16_t*, OperationCode> kOtherCopiesWords[] = {
    {u"Decryption", kUnlockItem},
    {u"Portable Decryption", kUnprotectRoot},
    {u"NonDisguise", kRestore}};

} // namespace

const char* LabelKey(OperationCode code) {
    return kLabelKeys[code];
}

std::optional<OperationCode> LabelCode(const std::u16string& label,
                                       const CLanguageManager& language) {
    for (const auto& [word, code] : kOtherCopiesWords) {
        if (label == word)
            return code;
    }
    const auto utf8 = text::Utf16ToUtf8(label);
    // A label that is not valid UTF-16 has no code.
    if (!utf8)
        return std::nullopt;
    // The lowest code whose text in any language matches wins, so a text shared by two codes reads
    // as the lower one.
    for (int code = 0; code <= kChangePassword; ++code) {
        const auto texts = language.GetStringInEveryLanguage(kLabelKeys[code]);
        if (std::find(texts.begin(), texts.end(), *utf8) != texts.end())
            return static_cast<OperationCode>(code);
    }
    return std::nullopt;
}

std::u16string CurrentLabel(const std::u16string& label, const CLanguageManager& language) {
    return CurrentLabel(label, LabelCode(label, language), language);
}

std::u16string CurrentLabel(const std::u16string& label, std::optional<OperationCode> code,
                            const CLanguageManager& language) {
    // With no code this stays empty and the label is returned as given; a text that fails to
    // convert does the same.
    const std::string current = code ? language.GetString(kLabelKeys[*code]) : std::string();
    // A language file that lacks the text leaves the label as stored.
    return current.empty() ? label : text::Utf8ToUtf16(current).value_or(label);
}

} // namespace sr

#include "cli/password_prompt.h"

#include "cli/output.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "support/text.h"

#include <iostream>

namespace sr::cli {

namespace {

std::optional<std::string> Ask(const char* promptKey, bool fromStdin) {
    if (!fromStdin)
        std::cerr << Text(promptKey) << ' ' << std::flush;
    return platform::ReadSecretLine();
}

} // namespace

std::optional<std::u16string> AskPassword(PasswordKind kind, bool fromStdin) {
    const auto first = Ask("MainWnd/InputPassword", fromStdin);
    if (!first || first->empty()) {
        PrintError(Text("Messages/MSG0101"));
        return std::nullopt;
    }
    if (kind == PasswordKind::New && !fromStdin) {
        const auto second = Ask("MainWnd/ComfirmPassword", fromStdin);
        if (!second || second->empty()) {
            PrintError(Text("Messages/MSG0102"));
            return std::nullopt;
        }
        if (*second != *first) {
            PrintError(Text("Messages/MSG0113"));
            return std::nullopt;
        }
    }
    auto password = text::Utf8ToUtf16(*first);
    if (!password)
        PrintError(platform::ErrorText(platform::ErrorIllegalByteSequence()));
    return password;
}

} // namespace sr::cli

// Asking for a password on the terminal, or reading one line for scripts.
#include "cli/tool.h"
#include "support/language.h"
#include "support/text.h"

#include <ostream>

namespace sr::cli {

std::string Tool::Text(const char* key) const {
    return ExpandLineBreaks(m_language.GetString(key));
}

void Tool::PrintError(const std::string& message) {
    m_console.err << message << '\n';
}

std::optional<std::u16string> Tool::Ask(const char* promptKey, bool fromStdin) {
    if (!fromStdin)
        m_console.err << Text(promptKey) << ' ' << std::flush;
    auto line = text::Utf8ToUtf16(m_console.readSecretLine().value_or(""));
    if (!line)
        PrintError(Text("Messages2/MSG0163"));
    return line;
}

std::optional<std::u16string> Tool::AskPassword(PasswordKind kind, bool fromStdin,
                                                const char* promptKey) {
    const auto password = Ask(promptKey, fromStdin);
    if (!password)
        return std::nullopt;
    const char* problem = PasswordProblem(*password);
    // Typed at a terminal, a new password is typed twice; a script gives it once.
    if (!problem && kind == PasswordKind::New && !fromStdin) {
        const auto confirmation = Ask("MainWnd/ComfirmPassword", fromStdin);
        if (!confirmation)
            return std::nullopt;
        problem = NewPasswordProblem(*password, *confirmation);
    }
    if (problem) {
        PrintError(Text(problem));
        return std::nullopt;
    }
    return password;
}

} // namespace sr::cli

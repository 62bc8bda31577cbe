#include "operation/warnings.h"

#include "operation/codes.h"
#include "support/language.h"

#include <algorithm>

namespace sr {

namespace {

const char* StepKey(WarningStep step) {
    switch (step) {
    case WarningStep::Records:
        return "Messages/MSG0134";
    case WarningStep::Flush:
        return "Messages/MSG0135";
    case WarningStep::ProgramCopy:
        return "Messages/MSG0141";
    case WarningStep::DriveFiles:
        break;
    }
    return "Messages/MSG0136";
}

} // namespace

void Warnings::Note(WarningStep step, std::error_code ec) {
    // The same step failing the same way twice (two lines of one list) is said once.
    if (ec && std::find(m_steps.begin(), m_steps.end(), std::pair(step, ec)) == m_steps.end())
        m_steps.emplace_back(step, ec);
}

std::string Warnings::Text(const CLanguageManager& language) const {
    std::string text;
    for (const auto& [step, ec] : m_steps) {
        const std::string reason = ErrorTextForCode(ec, Engine::Lock, language);
        const std::string detail =
            language.GetString(StepKey(step)) + (reason.empty() ? "" : " (" + reason + ")");
        // Without a language file the step is still said, by the system's text:
        // an empty warning would read as a plain success.
        const std::string format = language.GetString("Messages/MSG0133");
        text +=
            (text.empty() ? "" : "\n") + (format.empty() ? detail : FormatMessage(format, detail));
    }
    return text;
}

} // namespace sr

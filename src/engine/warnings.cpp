/*
 * Gathers the steps that failed after an operation took effect and turns them into text. Note
 * keeps each distinct failing step and code once, in the order they arrive. Text makes one line
 * per step: the step's name, with the reason in parentheses when it has text, set into one shared
 * message.
 */
#include "engine/warnings.h"

#include "engine/errors.h"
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
    // DriveFiles, and any value outside the enum, take this key.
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
        text += (text.empty() ? "" : "\n") +
                FormatMessage(language.GetString("Messages/MSG0133"),
                              language.GetString(StepKey(step)) +
                                  (reason.empty() ? "" : " (" + reason + ")"));
    }
    return text;
}

} // namespace sr

#include "engine/warnings.h"

#include "engine/errors.h"
#include "support/language.h"

namespace sr {

namespace {

const char* StepKey(WarningStep step) {
    switch (step) {
    case WarningStep::Records:
        return "Messages/MSG0134";
    case WarningStep::Flush:
        return "Messages/MSG0135";
    case WarningStep::DriveFiles:
        break;
    }
    return "Messages/MSG0136";
}

} // namespace

void Warnings::Note(WarningStep step, std::error_code ec) {
    if (ec)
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

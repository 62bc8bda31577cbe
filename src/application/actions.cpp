/*
 * Maps each Action to the language keys its outcome is told in and checks passwords before an
 * operation runs. It returns keys, not texts, so each front end translates them. Protect and Lock
 * share keys, only Unlock and Restore have success texts that name the path, and only Disguise on
 * non-Windows systems carries a note.
 */
#include "application/actions.h"

namespace sr {

OutcomeTexts TextsOf(Action action) {
    switch (action) {
    case Action::Protect:
    case Action::Lock:
        return {"Messages/MSG0105", "Messages/MSG0104", false};
    case Action::Unlock:
        return {"Messages/MSG0103", "Messages/MSG0107", true};
    case Action::Disguise:
#ifdef _WIN32
        return {"Messages/MSG0110", "Messages/MSG0109", false};
#else
        // Only Windows Explorer shows a disguise; here the folder just has a new name.
        return {"Messages/MSG0110", "Messages/MSG0109", false, "Messages/MSG0152"};
#endif
    case Action::Restore:
        return {"Messages/MSG0108", "Messages/MSG0112", true};
    case Action::ChangePassword:
        return {"Messages/MSG0149", "Messages/MSG0150", false};
    }
    // Reached only for a value outside the enum, and gives empty keys.
    return {"", "", false};
}

const char* PasswordProblem(std::u16string_view password) {
    return password.empty() ? "Messages/MSG0101" : nullptr;
}

// Checks run in order: empty password, empty confirmation, then a mismatch. So ("", "") gives
// MSG0101 and ("a", "") gives MSG0102.
const char* NewPasswordProblem(std::u16string_view password, std::u16string_view confirmation) {
    if (const char* problem = PasswordProblem(password))
        return problem;
    if (confirmation.empty())
        return "Messages/MSG0102";
    if (password != confirmation)
        return "Messages/MSG0113";
    return nullptr;
}

} // namespace sr

// What the tool and the window decide alike about a person's request: the texts
// its outcome is told in and what a password must be.
#pragma once

#include <string_view>

namespace sr {

enum class Action { Protect, Lock, Unlock, Disguise, Restore, ChangePassword };

// The language keys of an action's outcome: the success text, the failure text
// the engine's message follows, whether the success text names the path, and
// what a person should know after the success on this system (null: nothing).
struct OutcomeTexts {
    const char* success;
    const char* failure;
    bool successNamesPath;
    const char* note = nullptr;
};

OutcomeTexts TextsOf(Action action);

// The message key of the first thing wrong with a password given once (an
// unlock) or with a new one and its confirmation; null when nothing is.
const char* PasswordProblem(std::u16string_view password);
const char* NewPasswordProblem(std::u16string_view password, std::u16string_view confirmation);

} // namespace sr

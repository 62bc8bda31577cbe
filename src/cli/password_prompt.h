// Asking for a password on the terminal, or reading one line for scripts.
#pragma once

#include <optional>
#include <string>

namespace sr::cli {

enum class PasswordKind { Existing, New };

// The password, or nothing after the language's message for empty or
// mismatching input was printed.
std::optional<std::u16string> AskPassword(PasswordKind kind, bool fromStdin);

} // namespace sr::cli

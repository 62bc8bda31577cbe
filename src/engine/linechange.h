// A password change as it reaches a line file (a password file, or a drive's list
// of disguised folders): the entry's old lines go and one line of the new password
// takes their place; the other lines stay as they are.
#pragma once

#include "engine/vault.h"
#include "passwords/verifier.h"

#include <functional>
#include <system_error>
#include <vector>

namespace sr::vault {

struct LineChange {
    std::vector<std::u16string> oldKeys;
    std::u16string newKey;
    std::u16string verifier;
};

// The change that gives the entry of `oldKeys` the line `newKey` with a new
// verifier of `password`; fails when the hash library cannot work (no memory).
[[nodiscard]] std::error_code MakeLineChange(std::vector<std::u16string> oldKeys,
                                             std::u16string newKey, std::u16string_view password,
                                             VerifierCost cost, LineChange& change);

// Writes `lines` with `change` made, through `write` (a rewrite through a twin and
// a rename). A write that failed after its rename took effect all the same (the
// drive did not confirm it): when `readBack` shows the new line and none of the
// old, it succeeds, with the failure in `unconfirmed`.
[[nodiscard]] std::error_code
WriteLineChange(const PasswordMap& lines, const LineChange& change,
                const std::function<std::error_code(const PasswordMap&)>& write,
                const std::function<void(PasswordMap&)>& readBack, std::error_code& unconfirmed);

} // namespace sr::vault

// The password digest stored on every protected drive and in the disguise records.
// It is part of the on-disk format: every copy of the program must compute the
// same 30 characters, so the arithmetic below is fixed to the bit.
#pragma once

#include <string>

namespace sr {

inline constexpr std::size_t kDigestLength = 30;

std::u16string PasswordDigest(std::u16string_view password);
// The characters a digest is made of: ASCII letters and digits.
bool IsDigestCharacter(char16_t c);

} // namespace sr

// The password digest stored on every protected drive and in the disguise records.
// It is part of the on-disk format: every copy of the program must compute the
// same 30 characters, so the arithmetic below is fixed to the bit.
#pragma once

#include <string>

namespace sr {

std::u16string PasswordDigest(std::u16string_view password);

} // namespace sr

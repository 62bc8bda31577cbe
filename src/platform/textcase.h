// Letter case for the comparisons of paths and keys, the same whatever locale the
// process runs in: Windows's invariant mapping, the C.UTF-8 tables on Linux (ASCII
// only where a system lacks that locale).
#pragma once

#include <string>
#include <string_view>

namespace sr::platform {

std::u16string LowerCase(std::u16string_view text);
std::u16string UpperCase(std::u16string_view text);

} // namespace sr::platform

// Recursive folder copy for the program folder that a protected root carries.
#pragma once

#include <filesystem>
#include <system_error>

namespace sr {

// Copies the tree below `source` into `destination` (which the caller created),
// leaving out a subfolder named `skip`. A destination file of the same size (and
// on Linux the same permission bits) stays as it is, so a drive that carries this
// program already gets nothing rewritten; a different one (a copy cut short, an
// older version) is replaced through a twin and a rename, so a program running
// from it keeps its own file. A copy that fails leaves no part of itself. Returns
// the first failure; the rest is copied all the same.
std::error_code CopyFolder(const std::filesystem::path& source,
                           const std::filesystem::path& destination,
                           const std::filesystem::path& skip = {});

} // namespace sr

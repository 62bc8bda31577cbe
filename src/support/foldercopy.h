// Recursive folder copy for the program folder that a protected root carries.
#pragma once

#include "platform/drivehandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

namespace sr {

// The suffix of the twin a changed file is copied to before it replaces the old one.
inline constexpr const char* kCopyTwinSuffix = ".kvltnew";

// Copies the tree below `source` into `destination` (which the caller created) on
// `drive`, leaving out a subfolder named `skip`; nothing is written through a link
// or into another file system there, and links in `source` are not the program's
// and are left out. A destination file with the same content (and on Linux
// runnable where the source is) stays as it is, so a drive that carries this
// program already gets nothing rewritten; a different one (a copy cut short, another
// version) is replaced through a twin and a rename, so a program running from it
// keeps its own file. The twins are flushed with one request, however many there
// are. A file that cannot be copied (a full drive) or a folder that cannot be made
// stops the copy and leaves the destination as it was. Returns the first failure.
// `copied` is told how many of the files to copy are copied, after each.
[[nodiscard]] std::error_code
CopyFolder(const fs::DriveHandle& drive, const std::filesystem::path& source,
           const std::filesystem::path& destination, const std::filesystem::path& skip = {},
           const std::function<void(std::uint64_t done, std::uint64_t total)>& copied = {});

} // namespace sr

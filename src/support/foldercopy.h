// Recursive folder copy for the program folder that a protected root carries.
#pragma once

#include <filesystem>

namespace sr {

// Copies the tree below `source` into `destination` (which the caller created).
// Existing destination files are never replaced; with `makeWritable` they are made
// owner-writable first. False only when a source folder is missing when reached.
bool CopyFolder(const std::filesystem::path& source, const std::filesystem::path& destination,
                bool makeWritable);

} // namespace sr

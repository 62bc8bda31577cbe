// The list of top-level entries a protect or unprotect is about to move, kept in
// the vault's container while it runs (MoveListPath). A drive unplugged in the middle of a rename
// can lose the entry from both folders (exFAT drivers do); the list lets the next
// unprotect name what did not survive instead of reporting success. Other copies
// of the program ignore the file.
#pragma once

#include "engine/vaultpaths.h"
#include "platform/drivehandle.h"

#include <system_error>
#include <vector>

namespace sr::vault {

// The names a run left behind, nothing when there is no list. Anything that is
// not a single plain name is skipped: the file comes from the drive.
std::vector<Path> ReadMoveList(const fs::DriveHandle& root);
// Stores the names and flushes them before the first move.
[[nodiscard]] std::error_code WriteMoveList(const fs::DriveHandle& root,
                                            const std::vector<Path>& names);

} // namespace sr::vault

// Strongroom's own items: a drive's vault and the folder the program runs from.
// Locking the password file or the running program would strand the drive.
#pragma once

#include "operation/codes.h"

#include <filesystem>
#include <system_error>

namespace sr {

namespace platform {
class VolumeTable;
}

// True when `path` (absolute, resolved) is a vault folder or lies in one, on
// whatever drive or protected folder the vault belongs to, also where a folder of
// a vault is mounted elsewhere (a bind mount).
bool IsInVault(const std::filesystem::path& path, const platform::VolumeTable& volumes);

// Names are compared as the file system that holds `path` compares them.
// Refuses, with the engine's own-item code, an operation `code` on a vault or
// anything in one, on a drive's list of disguised folders, and on the running
// program's folder or anything in it; a lock or disguise of a folder that holds
// the program is refused too, while protecting such a root leaves the program's
// folder in place. Unlocking, restoring and a password change are never refused
// here.
std::error_code CheckNotOwnItem(const std::filesystem::path& path, OperationCode code,
                                const std::filesystem::path& programFolder,
                                const platform::VolumeTable& volumes);
// Refuses, with the own-item code, the folder of the user's records, anything in
// it and any folder that holds it: a lock, protect or disguise would take the
// records away. The engines ask after their place rules, which speak first.
std::error_code CheckNotRecordFolder(const std::filesystem::path& path,
                                     const std::filesystem::path& recordFolder,
                                     const platform::VolumeTable& volumes);

} // namespace sr

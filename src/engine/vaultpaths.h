// Where a root's vault and password file live. The two folder names that Windows
// creates without their trailing periods are held as they stand on disk, so one
// drive opens on both systems.
#pragma once

#include <array>
#include <filesystem>

namespace sr::vault {

using Path = std::filesystem::path;

inline constexpr const char* kRecyclerName = "RECYCLER.BIN1";
inline constexpr const char* kProgramFolderName = "KestrelVaultExt";
// The extension of the marker file left in a locked item's place.
inline constexpr const char* kMarkerExtension = ".kvlt";

// The vault folders from the root down, each inside the one before.
inline const std::array<Path, 5> kVaultFolders = {
    "RECYCLER.BIN1", "MICROSOFT-7701091-6666888-16826688", "$$$",
    "com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}", "local"};

// The folder that holds locked items (ends with a separator).
const Path& VaultPath();
// The password file and its temporary twin.
const Path& PasswordFilePath();
const Path& TemporaryFilePath();
// The list of entries a protect or unprotect is moving, and its twin (movelist.h).
const Path& MoveListPath();
const Path& MoveListTwinPath();
// The folder that holds the password file ("com8..." container).
Path ContainerPath();

// True when `path`'s name is more than ".kvlt" and ends in it (in any letter case):
// it may name a marker.
bool HasMarkerExtension(const Path& path);
// The item a path names when it is given by its marker: a trailing ".kvlt" is
// dropped, and nothing else.
Path WithoutMarkerExtension(const Path& path);

} // namespace sr::vault

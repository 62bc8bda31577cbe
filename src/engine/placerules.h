// Where a lock or a disguise may work. Both keep to the same rules, so that
// neither moves or renames what a protect, a lock or a disguise still needs at
// its place: an item locked inside a disguised folder would come back into a new
// folder of the disguised name, and a folder disguised over locked items would
// leave them to come back into a new folder of its old name.
#pragma once

#include "engine/vault.h"

#include <optional>

namespace sr::platform {
class VolumeTable;
}

namespace sr::vault {

// What the rules read of the drive an item lies on.
struct DriveLines {
    const fs::DriveHandle& drive; // anchored at the drive's root
    const PasswordMap& locked;    // its password lines
    const PasswordMap& disguised; // its list of disguised folders
    bool ignoresCase;             // how its file system compares names
};

// For an item to be locked: kUnsafeRoot where people keep no data,
// kSystemFileSystem on a file system that may hold no vault (the system's own on
// Linux); kInProtectedRoot inside a root protected whole or
// the place of a locked folder; kInDisguised inside a disguised folder;
// kHoldsLocked for a disguised folder, one that holds one, or one that has the
// name a disguised folder takes back when it is restored.
std::error_code CheckPlace(const DriveLines& lines, const Path& item);
// For a folder to be disguised: the first four as for CheckPlace, and also
// kInProtectedRoot for a folder protected whole or standing at a locked folder's
// place, kHoldsLocked for one that holds locked items or disguised folders.
std::error_code CheckFolderToDisguise(const DriveLines& lines, const Path& folder);
// The nearest folder above `item`, up to the drive's root, that is protected
// whole: where an entry without a line of its own is kept.
std::optional<Path> ProtectedWholeAbove(const fs::DriveHandle& drive, const Path& item);
// kReadOnlyDrive where the volume that holds `path` takes no writes (mounted
// read-only, a write-protected stick): nothing could move or be recorded there.
std::error_code CheckWritableVolume(const platform::VolumeTable& volumes, const Path& path);

} // namespace sr::vault

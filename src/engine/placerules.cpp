#include "engine/placerules.h"

#include "engine/disguiselist.h"
#include "engine/linekeys.h"
#include "operation/codes.h"
#include "platform/places.h"
#include "platform/volumes.h"
#include "support/text.h"

#include <algorithm>

namespace sr::vault {

namespace {

// True when an entry a line of `map` names lies strictly in `folder` (a disguised
// folder only while it is there).
bool HoldsEntryOf(const PasswordMap& map, const DriveLines& lines, const Path& folder,
                  bool onlyPresent) {
    const Path& root = lines.drive.Anchor();
    return std::any_of(map.begin(), map.end(), [&](const auto& line) {
        const auto entry = KeyPath(line.first, root);
        return entry && (!onlyPresent || lines.drive.IsDirectory(*entry)) &&
               text::PathIsOrLiesIn(entry->lexically_normal(), folder, lines.ignoresCase, true);
    });
}

// True when `item` is a disguised folder, holds one, or has the name a disguised
// folder takes back when it is restored.
bool MeetsDisguised(const DriveLines& lines, const Path& item) {
    const Path& root = lines.drive.Anchor();
    if (AnyKeyNames(lines.disguised, root, item, lines.ignoresCase) ||
        HoldsEntryOf(lines.disguised, lines, item, true))
        return true;
    for (const auto suffix : kDisguiseSuffixes) {
        Path disguised = item;
        disguised += text::PathFromUtf16(std::u16string(suffix));
        if (AnyKeyNames(lines.disguised, root, disguised, lines.ignoresCase) &&
            lines.drive.IsDirectory(disguised))
            return true;
    }
    return false;
}

// A place where people keep data, on a file system that may hold a vault.
std::error_code CheckDrive(const DriveLines& lines, const Path& entry) {
    if (!platform::IsPersonalPlace(entry))
        return MakeError(kUnsafeRoot);
    return platform::MayHoldVault(lines.drive.Anchor()) ? std::error_code()
                                                        : MakeError(kSystemFileSystem);
}

// The checks of the folders from `first` up to the drive's root.
std::error_code CheckFoldersUp(const DriveLines& lines, const Path& first) {
    const Path& root = lines.drive.Anchor();
    for (Path folder = first; text::PathIsOrLiesIn(folder, root, false);
         folder = folder.parent_path()) {
        if (IsDriveProtected(lines.drive.At(folder), root))
            return MakeError(kInProtectedRoot);
        if (folder == root)
            break;
        if (AnyKeyNames(lines.locked, root, folder, lines.ignoresCase))
            return MakeError(kInProtectedRoot);
        if (AnyKeyNames(lines.disguised, root, folder, lines.ignoresCase))
            return MakeError(kInDisguised);
    }
    return {};
}

} // namespace

std::error_code CheckPlace(const DriveLines& lines, const Path& item) {
    if (auto ec = CheckDrive(lines, item))
        return ec;
    if (auto ec = CheckFoldersUp(lines, item.parent_path()))
        return ec;
    return MeetsDisguised(lines, item) ? MakeError(kHoldsLocked) : std::error_code();
}

std::error_code CheckFolderToDisguise(const DriveLines& lines, const Path& folder) {
    if (auto ec = CheckDrive(lines, folder))
        return ec;
    if (auto ec = CheckFoldersUp(lines, folder))
        return ec;
    if (HoldsEntryOf(lines.locked, lines, folder, false) ||
        HoldsEntryOf(lines.disguised, lines, folder, true))
        return MakeError(kHoldsLocked);
    return {};
}

std::optional<Path> ProtectedWholeAbove(const fs::DriveHandle& drive, const Path& item) {
    const Path& root = drive.Anchor();
    for (Path folder = item.parent_path(); text::PathIsOrLiesIn(folder, root, false);
         folder = folder.parent_path()) {
        if (IsDriveProtected(drive.At(folder), root))
            return folder;
        if (folder == root)
            break;
    }
    return std::nullopt;
}

std::error_code CheckWritableVolume(const platform::VolumeTable& volumes, const Path& path) {
    const auto volume = volumes.VolumeOf(path);
    return volume && volume->readOnly ? MakeError(kReadOnlyDrive) : std::error_code();
}

} // namespace sr::vault

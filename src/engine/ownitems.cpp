#include "engine/ownitems.h"

#include "engine/disguiselist.h"
#include "engine/rootentries.h"
#include "operation/codes.h"
#include "operation/operation.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "platform/volumes.h"
#include "support/text.h"

namespace sr {

namespace {

using Path = std::filesystem::path;

// Names compared as the file system of `path` compares them, so that "DATA" on a
// drive that ignores case is the folder "Data".
bool IsOrLiesIn(const Path& path, const Path& folder, const platform::VolumeTable& volumes) {
    return text::PathIsOrLiesIn(path, folder, platform::NamesIgnoreCase(volumes, path));
}

// `path` is `folder` or lies in it, by its names or as the very folder reached
// through another mount of its file system.
bool IsOrLiesInSame(const Path& path, const Path& folder, const platform::VolumeTable& volumes) {
    if (IsOrLiesIn(path, folder, volumes))
        return true;
    for (Path up = path;; up = up.parent_path()) {
        if (fs::SameEntry(up, folder))
            return true;
        if (up == up.parent_path())
            return false;
    }
}

bool IsDisguiseList(const Path& path, const platform::VolumeTable& volumes) {
    const bool ignoresCase = platform::NamesIgnoreCase(volumes, path);
    const auto name = text::PathToUtf16(path.filename()).value_or(u"");
    const auto names = [&](std::string_view list) {
        return ignoresCase ? text::EqualsIgnoreCase(name, *text::Utf8ToUtf16(list))
                           : path.filename() == list;
    };
    return (names(vault::kDisguiseListName) || names(vault::kDisguiseListTwinName)) &&
           volumes.DriveRootOf(path) == path.parent_path();
}

} // namespace

bool IsInVault(const Path& path, const platform::VolumeTable& volumes) {
    // A vault's top folder in another letter case is recognised by looking into it,
    // which is done on the drive only; above its root, by the name alone.
    const auto driveRoot = volumes.DriveRootOf(path);
    const fs::DriveHandle drive(driveRoot.value_or(path.root_path()));
    Path parent = path.root_path();
    for (const auto& part : path.relative_path()) {
        if (!part.empty() && (part == vault::kRecyclerName ||
                              (driveRoot && IsOrLiesIn(parent, *driveRoot, volumes) &&
                               vault::IsVaultFolder(drive, parent, part))))
            return true;
        parent /= part;
    }
    // Below the folder of the file system mounted here, by name alone: that folder
    // cannot be looked into from this place.
    const auto list = volumes.List();
    const auto holder = platform::HolderOf(list, path);
    if (!holder || list[*holder].mountedFolder == list[*holder].mountedFolder.root_path())
        return false;
    const Path inFileSystem =
        list[*holder].mountedFolder / path.lexically_relative(list[*holder].root);
    for (auto part = inFileSystem.begin(); part != inFileSystem.end(); ++part) {
        const auto next = std::next(part);
        if (*part == vault::kRecyclerName ||
            (vault::HasRecyclerName(*part) && next != inFileSystem.end() &&
             *next == vault::kVaultFolders[1]))
            return true;
    }
    return false;
}

std::error_code CheckNotOwnItem(const Path& path, OperationCode code, const Path& programFolder,
                                const platform::VolumeTable& volumes) {
    if (code == kUnlockItem || code == kUnprotectRoot || code == kRestore ||
        code == kChangePassword)
        return {};
    if (IsInVault(path, volumes) || IsDisguiseList(path, volumes))
        return MakeError(kOwnItem);
    if (programFolder.empty())
        return {};
    // Seen from its file system's whole mount: the program may run from a bind
    // mount of one of the drive's folders.
    const Path program = volumes.OnWholeMount(fs::ResolvePath(programFolder));
    const bool holdsProgram = code != kProtectRoot && IsOrLiesInSame(program, path, volumes);
    return IsOrLiesInSame(path, program, volumes) || holdsProgram ? MakeError(kOwnItem)
                                                                  : std::error_code();
}

std::error_code CheckNotRecordFolder(const Path& path, const Path& recordFolder,
                                     const platform::VolumeTable& volumes) {
    if (recordFolder.empty())
        return {};
    const Path records = volumes.OnWholeMount(fs::ResolvePath(recordFolder));
    return IsOrLiesInSame(path, records, volumes) || IsOrLiesInSame(records, path, volumes)
               ? MakeError(kOwnItem)
               : std::error_code();
}

} // namespace sr

/*
 * Refuses hiding operations on items that a mount would keep in view. For the lock and disguise
 * codes only, CheckNotBindMount finds the volume holding the item. It refuses a volume root that
 * mounts a folder rather than its file system's root. For other items, it asks MountsShowing for
 * other volumes of the same file system that mount the item or something in it.
 */
#include "engine/bindmounts.h"

#include "operation/operation.h"
#include "platform/volumes.h"
#include "support/text.h"

namespace sr {

std::error_code CheckNotBindMount(const std::filesystem::path& path, OperationCode code,
                                  const platform::VolumeTable& volumes,
                                  std::filesystem::path& shownAt) {
    const bool hides = code == kLockWithMarker || code == kLockHidden || IsDisguise(code);
    if (!hides)
        return {};
    const auto list = volumes.List();
    const auto holder = platform::HolderOf(list, path);
    if (!holder)
        return {};
    const platform::Volume& volume = list[*holder];
    if (volume.root == path) {
        // A mounted folder other than its own root path means the volume mounts a folder of its
        // file system, as a bind mount does.
        const bool folderMounted = volume.mountedFolder != volume.mountedFolder.root_path();
        return folderMounted ? MakeError(kBindMounted) : std::error_code();
    }
    // A mount of the item, or of something in it, keeps it in view wherever that
    // mount is; one that lies inside the item moves with it.
    const auto shown = MountsShowing(list, path, false);
    if (shown.empty())
        return {};
    // Only the first showing mount is reported.
    shownAt = shown.front().at;
    return MakeError(kMountedElsewhere);
}

std::vector<ShownElsewhere> MountsShowing(const std::vector<platform::Volume>& volumes,
                                          const std::filesystem::path& path, bool strictly) {
    const auto holder = platform::HolderOf(volumes, path);
    if (!holder || volumes[*holder].fileSystem.empty())
        return {};
    const platform::Volume& volume = volumes[*holder];
    // Translates `path` to its place in the file system: a root /mnt/a that mounts / and a path
    // /mnt/a/data give /data.
    const auto inFileSystem =
        (volume.mountedFolder / path.lexically_relative(volume.root)).lexically_normal();
    std::vector<ShownElsewhere> shown;
    for (const auto& other : volumes) {
        // A same-file-system volume that mounts /data/x shows the item's x at its own root.
        // Volumes whose roots lie inside `path` are left out, and `strictly` is passed on to the
        // containment test.
        if (other.fileSystem == volume.fileSystem &&
            !text::PathIsOrLiesIn(other.root, path, false) &&
            text::PathIsOrLiesIn(other.mountedFolder, inFileSystem, false, strictly))
            shown.push_back({other.root, other.mountedFolder.lexically_relative(inFileSystem)});
    }
    return shown;
}

} // namespace sr

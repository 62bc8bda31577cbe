#include "engine/bindmounts.h"

#include "operation/operation.h"
#include "platform/volumes.h"

namespace sr {

std::error_code CheckNotBindMount(const std::filesystem::path& path, OperationCode code,
                                  const platform::VolumeTable& volumes) {
    const bool hides = code == kLockWithMarker || code == kLockHidden ||
                       (code >= kDisguiseRecycleBin && code <= kDisguiseNetworkPlaces);
    if (!hides)
        return {};
    const auto list = volumes.List();
    const auto holder = platform::HolderOf(list, path);
    if (!holder)
        return {};
    const platform::Volume& volume = list[*holder];
    const bool folderMounted = volume.mountedFolder != volume.mountedFolder.root_path();
    return volume.root == path && folderMounted ? MakeError(kBindMounted) : std::error_code();
}

} // namespace sr

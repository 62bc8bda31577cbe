// The Windows mount manager's list of mount points (MOUNTMGR_MOUNT_POINTS), read
// from its bytes without OS headers, so the choice of volumes builds and is tested
// on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr::platform::mountmgr {

// MOUNTMGR_MOUNT_POINT: offsets and byte lengths of UTF-16 texts, counted from
// the start of the buffer that holds it.
struct MountPoint {
    std::uint32_t linkOffset = 0;
    std::uint16_t linkLength = 0;
    std::uint32_t uniqueIdOffset = 0;
    std::uint16_t uniqueIdLength = 0;
    std::uint32_t deviceOffset = 0;
    std::uint16_t deviceLength = 0;
};
static_assert(sizeof(MountPoint) == 24, "the layout of MOUNTMGR_MOUNT_POINT");
// MOUNTMGR_MOUNT_POINTS: total size, count, then the mount points.
inline constexpr std::size_t kFirstPointOffset = 8;

struct VolumeLink {
    std::u16string volumePath; // "\\?\Volume{GUID}\"
    std::u16string device;     // "\Device\HarddiskVolume3"
};

// The volumes of hard-disk devices, named by their GUID links in Win32 form;
// drive-letter links and a device that repeats the one before it are passed over.
std::vector<VolumeLink> HardDiskVolumes(const std::vector<std::uint8_t>& list);

// The text after `prefix` in the first link that contains it ("E:" after
// "\DosDevices\"), empty when none does.
std::u16string LinkAfter(const std::vector<std::uint8_t>& list, std::u16string_view prefix);

// The input of a query for the mount points of one device: a mount point naming
// only the device, followed by its name, in `size` bytes; empty when it does not fit.
std::vector<std::uint8_t> DeviceQuery(std::u16string_view device, std::size_t size);

} // namespace sr::platform::mountmgr

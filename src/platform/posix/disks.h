// The Linux disk facts over sources a test can replace with a recorded tree.
#pragma once

#include "platform/disks.h"

#include <functional>
#include <map>
#include <string>

namespace sr::platform::posix {

// The udev properties (ID_FS_TYPE, ID_PART_ENTRY_TYPE...) of a block device by its
// kernel name ("sdb1"); empty when udev knows nothing of it.
using DeviceProperties = std::function<std::map<std::string, std::string>(const std::string&)>;
// Size and free space of the file system mounted at a folder.
using MountSizes = std::function<std::optional<VolumeSizes>(const std::filesystem::path&)>;

struct DiskSources {
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
    DeviceProperties properties; // the udev database when empty
    MountSizes sizes;            // statvfs when empty
};

// Disks are the entries of <sysfs>/block with a nonzero size, less the optical and
// floppy drives and the virtual devices other than loop devices (an attached
// image counts as a fixed disk). Disk numbers follow the kernel's device numbers,
// loop devices last. Volumes are the partitions, or the whole disk when it has no
// partitions but a file system. Partition and disk numbers hold for one snapshot,
// which ReadVolumes takes anew.
std::unique_ptr<DiskFacts> SysfsDiskFacts(DiskSources sources);

} // namespace sr::platform::posix

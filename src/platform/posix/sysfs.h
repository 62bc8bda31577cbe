// Readers of /proc/self/mountinfo and sysfs shared by the volume table and the
// disk facts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sr::platform::posix {

// One line of a mountinfo file, with the octal escapes of paths undone.
struct MountEntry {
    std::string id;           // the mount's own number, unique while it exists
    std::string parentId;     // the mount it sits on
    std::string deviceNumber; // "major:minor"
    std::string root;         // folder of the file system mounted here, "/" for all of it
    std::filesystem::path mountPoint;
    std::string fsType;
    std::string source;
    bool readOnly = false; // mounted read-only, or its file system is
};

std::vector<MountEntry> ReadMountInfo(const std::filesystem::path& file);
// The mounts still in sight: a mount at the same point as another, or below it,
// is out of sight when the other was mounted over it rather than under it.
std::vector<MountEntry> VisibleMounts(const std::vector<MountEntry>& mounts);

// The first line of a small sysfs or proc file, empty when it cannot be read.
std::string ReadFirstLine(const std::filesystem::path& file);

// True when the disk whose sysfs folder (symbolic links resolved) is `diskFolder`
// holds removable media or hangs on a bus for plug-in drives: USB, MMC or
// FireWire. USB hard drives report their media as fixed.
bool IsPlugInDisk(const std::filesystem::path& diskFolder);

} // namespace sr::platform::posix

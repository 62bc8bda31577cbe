#include "platform/volumes.h"

#include "platform/fs.h"
#include "platform/posix/sysfs.h"
#include "platform/userdirs.h"

#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace sr::platform {

namespace {

// A block device counts as removable when its disk holds removable media or hangs
// on a bus that carries plug-in drives.
bool IsRemovableBlockDevice(const std::string& source) {
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    std::error_code ec;
    auto sys = std::filesystem::canonical("/sys/dev/block/" + std::to_string(major(st.st_rdev)) +
                                              ":" + std::to_string(minor(st.st_rdev)),
                                          ec);
    if (ec)
        return false;
    if (std::filesystem::exists(sys / "partition"))
        sys = sys.parent_path();
    return posix::IsPlugInDisk(sys);
}

DriveType Classify(const std::string& fsType, const std::string& source) {
    static const std::set<std::string> remote = {"nfs",   "nfs4",       "cifs", "smb3",
                                                 "smbfs", "fuse.sshfs", "9p",   "afs"};
    static const std::set<std::string> optical = {"iso9660", "udf"};
    static const std::set<std::string> ram = {"tmpfs", "ramfs"};
    if (remote.count(fsType))
        return DriveType::Remote;
    if (ram.count(fsType))
        return DriveType::RamDisk;
    if (source.rfind("/dev/", 0) != 0)
        return DriveType::Unknown;
    if (optical.count(fsType) && source.rfind("/dev/sr", 0) == 0)
        return DriveType::CdRom;
    return IsRemovableBlockDevice(source) ? DriveType::Removable : DriveType::Fixed;
}

// FAT and exFAT know one name in any letter case, and NTFS does as Windows uses
// it; FUSE block drivers here are those of exFAT and NTFS; Windows shares too.
bool IgnoresCase(const std::string& fsType) {
    static const std::set<std::string> ignoring = {"vfat",    "msdos", "exfat", "ntfs", "ntfs3",
                                                   "fuseblk", "cifs",  "smb3",  "smbfs"};
    return ignoring.count(fsType) > 0;
}

class MountInfoVolumes final : public VolumeTable {
  public:
    std::vector<Volume> List() const override {
        std::vector<Volume> volumes;
        // Pseudo and FUSE file systems of no device stay in, as drives of no known
        // kind: what lies there is on no drive the program works on, and a mount
        // point of theirs is one all the same.
        for (const auto& mount :
             posix::VisibleMounts(posix::ReadMountInfo("/proc/self/mountinfo"))) {
            volumes.push_back({mount.mountPoint, Classify(mount.fsType, mount.source), mount.root,
                               IgnoresCase(mount.fsType), mount.deviceNumber, mount.readOnly});
        }
        std::error_code ec;
        const auto home = std::filesystem::weakly_canonical(HomeFolder(), ec);
        if (!ec)
            AddHomeRoot(volumes, home, fs::CanWrite);
        return volumes;
    }
};

} // namespace

std::unique_ptr<VolumeTable> SystemVolumeTable() {
    return std::make_unique<MountInfoVolumes>();
}

} // namespace sr::platform

namespace sr::platform {

bool IsOnSystemVolume(const std::filesystem::path& path) {
    struct stat item {};
    struct stat system {};
    return ::stat(path.c_str(), &item) == 0 && ::stat("/", &system) == 0 &&
           item.st_dev == system.st_dev;
}

} // namespace sr::platform

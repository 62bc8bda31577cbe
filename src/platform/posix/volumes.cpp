#include "platform/volumes.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace sr::platform {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as octal.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::string ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string value;
    std::getline(in, value);
    return value;
}

// A block device counts as removable when sysfs says so or when its disk hangs on
// a bus that carries plug-in drives (USB hard drives report themselves fixed).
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
    if (ReadSmallFile(sys / "removable") == "1")
        return true;
    const std::string device = sys.string();
    return device.find("/usb") != std::string::npos || device.find("/mmc") != std::string::npos ||
           device.find("/firewire") != std::string::npos ||
           device.find("/ieee1394") != std::string::npos;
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

class MountInfoVolumes final : public VolumeTable {
  public:
    std::vector<Volume> List() const override {
        std::vector<Volume> volumes;
        std::ifstream in("/proc/self/mountinfo");
        std::string line;
        while (std::getline(in, line)) {
            // id parent major:minor root mountpoint options [optional...] - type source superopts
            std::istringstream fields(line);
            std::string id, parent, dev, root, mountPoint, options, field;
            fields >> id >> parent >> dev >> root >> mountPoint >> options;
            while (fields >> field && field != "-") {
            }
            std::string fsType, source;
            fields >> fsType >> source;
            const DriveType type = Classify(fsType, Unescape(source));
            if (type == DriveType::Unknown && source.rfind("/dev/", 0) != 0)
                continue; // pseudo file systems are not drives
            const std::filesystem::path point = Unescape(mountPoint);
            // A later mount on the same point hides the earlier one.
            std::erase_if(volumes, [&](const Volume& v) { return v.root == point; });
            volumes.push_back({point, type});
        }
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

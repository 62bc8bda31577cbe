/*
 * Parses the kernel's mountinfo lines into MountEntry records and keeps only the mounts nothing
 * else is mounted over. It also tells from a sysfs disk folder whether the disk is removable or
 * hangs on a USB, MMC or FireWire bus.
 */
#include "platform/posix/sysfs.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sr::platform::posix {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as octal.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Example: \040 decodes to a space and the index skips the three digits; anything else
        // after a backslash is copied literally.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool IsFireWireNode(const std::string& component) {
    // Matches names such as fw0 or fw12.
    return component.size() > 2 && component.compare(0, 2, "fw") == 0 &&
           std::isdigit(static_cast<unsigned char>(component[2]));
}

// Whether the comma-separated `options` hold `option` itself.
bool HasOption(const std::string& options, std::string_view option) {
    std::istringstream list(options);
    std::string each;
    // Items are compared whole, so errors=remount-ro does not count as ro.
    while (std::getline(list, each, ','))
        if (each == option)
            return true;
    return false;
}

} // namespace

std::vector<MountEntry> ReadMountInfo(const std::filesystem::path& file) {
    std::vector<MountEntry> entries;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mountpoint options [optional...] - type source superopts
        std::istringstream fields(line);
        std::string options, field;
        MountEntry entry;
        std::string mountPoint;
        fields >> entry.id >> entry.parentId >> entry.deviceNumber >> entry.root >> mountPoint >>
            options;
        // Skips the variable number of optional fields; a line without "-" leaves fsType, source
        // and superopts empty.
        while (fields >> field && field != "-") {
        }
        std::string superOptions;
        fields >> entry.fsType >> entry.source >> superOptions;
        entry.readOnly = HasOption(options, "ro") || HasOption(superOptions, "ro");
        entry.root = Unescape(entry.root);
        entry.mountPoint = Unescape(mountPoint);
        entry.source = Unescape(entry.source);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MountEntry> VisibleMounts(const std::vector<MountEntry>& mounts) {
    // Looked up by number and by place: a machine may hold thousands of mounts.
    std::unordered_map<std::string, std::size_t> byId;
    std::unordered_map<std::string, std::vector<std::size_t>> atPoint;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        byId.emplace(mounts[i].id, i);
        atPoint[mounts[i].mountPoint.native()].push_back(i);
    }
    std::vector<MountEntry> visible;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        std::unordered_set<std::string> under; // the mounts this one sits on, down to the first
        // Collects each ancestor's id; a missing parent ends the walk, and the insert stops it on
        // a repeated id.
        for (auto it = byId.find(mounts[i].parentId);
             it != byId.end() && under.insert(it->first).second;
             it = byId.find(mounts[it->second].parentId)) {
        }
        bool covered = false;
        // Checks the mount point and each path above it. Example: / is id 1, /media is id 2 and
        // another mount at /media is id 3 with parent 2. Id 2 is covered by 3, while 3 stays
        // visible because 2 is under it.
        for (auto place = mounts[i].mountPoint; !covered; place = place.parent_path()) {
            if (const auto others = atPoint.find(place.native()); others != atPoint.end()) {
                for (const std::size_t other : others->second)
                    covered = covered || (other != i && !under.contains(mounts[other].id));
            }
            // The root is its own parent, and so is an empty path, so either one ends the loop.
            if (place == place.parent_path())
                break;
        }
        if (!covered)
            visible.push_back(mounts[i]);
    }
    return visible;
}

std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    return value;
}

bool IsPlugInDisk(const std::filesystem::path& diskFolder) {
    if (ReadFirstLine(diskFolder / "removable") == "1")
        return true;
    // The device path below devices/ names every bus the disk hangs on.
    bool belowDevices = false;
    // Only components after the first "devices" count, e.g. .../devices/pci0000:00/.../usb1/...
    // returns true at usb1.
    for (const auto& component : diskFolder) {
        const std::string name = component.string();
        if (!belowDevices) {
            belowDevices = name == "devices";
            continue;
        }
        if (name.starts_with("usb") || name.starts_with("mmc") || name == "firewire" ||
            name == "ieee1394" || IsFireWireNode(name))
            return true;
    }
    return false;
}

} // namespace sr::platform::posix

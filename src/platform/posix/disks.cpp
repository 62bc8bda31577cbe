/*
 * Builds the Linux disk facts from <sysfs>/block, udev properties and the mount table, with udev
 * and statvfs replaceable through DiskSources. SysfsDisks takes a snapshot of the disks, sorted so
 * that a disk's index is its disk number. ReadVolumes takes a new snapshot on each call and, for
 * each disk, reads every partition subfolder through udev and the mounts; where a disk has no
 * partition it reads the whole medium as one volume. ReadGeometry answers from the latest
 * snapshot, so its disk numbers match those of the last ReadVolumes.
 */
#include "platform/posix/disks.h"

#include "platform/posix/sysfs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <libudev.h>
#include <sys/statvfs.h>
#include <tuple>

namespace sr::platform {

namespace posix {

namespace {

namespace stdfs = std::filesystem;
using Properties = std::map<std::string, std::string>;

// sysfs gives positions and sizes in units of 512 bytes whatever the sector size.
constexpr std::int64_t kSysfsUnit = 512;
// The translated geometry every BIOS and Windows report: 255 heads of 63 sectors.
constexpr std::uint32_t kTracksPerCylinder = 255;
constexpr std::uint32_t kSectorsPerTrack = 63;
// Windows' disk driver reports a medium without a partition table as one
// partition of this type.
constexpr std::uint8_t kWholeMediumType = 0x06;
constexpr std::uint32_t kWholeMediumPartition = 1;

// from_chars' result is ignored: a text without digits leaves the value at 0, and "0xff" or "ff"
// in base 16 both give 255.
template <typename Number> Number ParseNumber(const std::string& text, int base = 10) {
    Number value{};
    std::string_view digits = text;
    if (base == 16 && (digits.starts_with("0x") || digits.starts_with("0X")))
        digits.remove_prefix(2);
    std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return value;
}

struct SysDisk {
    std::string name;
    stdfs::path folder;                         // symbolic links resolved
    // false sorts before true, so sda at 8:0, (false, 8, 0), comes before loop0 at 7:0, (true, 7,
    // 0).
    std::tuple<bool, unsigned, unsigned> order; // loop devices last, then major, minor
    std::int64_t bytes = 0;
    std::uint32_t bytesPerSector = 512;
    bool removable = false;
};

std::optional<SysDisk> ReadDisk(const stdfs::path& link) {
    SysDisk disk;
    disk.name = link.filename().string();
    std::error_code ec;
    // The /sys/block entries are symbolic links; canonical gives the device folder they point to,
    // and an entry that cannot be resolved is skipped.
    disk.folder = stdfs::canonical(link, ec);
    if (ec)
        return std::nullopt;
    const bool loop = disk.name.starts_with("loop");
    // Optical and floppy drives are not hard disks; virtual devices other than
    // loop devices are memory (ram, zram) or show other disks' contents again
    // (device-mapper, RAID).
    if (disk.name.starts_with("sr") || disk.name.starts_with("fd") ||
        (!loop && disk.folder.string().find("/devices/virtual/") != std::string::npos))
        return std::nullopt;
    // A size of "1953525168" units gives 1953525168 * 512 = 1000204886016 bytes; a missing or
    // unreadable size parses to 0 and the disk is dropped.
    disk.bytes = ParseNumber<std::int64_t>(ReadFirstLine(disk.folder / "size")) * kSysfsUnit;
    if (disk.bytes <= 0) // no medium, or a loop device with nothing attached
        return std::nullopt;
    const std::string deviceNumber = ReadFirstLine(disk.folder / "dev");
    const auto colon = deviceNumber.find(':');
    // A dev of "8:16" gives major 8 and minor 16; without a colon the minor is 0.
    disk.order = {
        loop, ParseNumber<unsigned>(deviceNumber.substr(0, colon)),
        colon == std::string::npos ? 0u : ParseNumber<unsigned>(deviceNumber.substr(colon + 1))};
    const auto sectorSize =
        ParseNumber<std::uint32_t>(ReadFirstLine(disk.folder / "queue/logical_block_size"));
    // A missing or zero logical block size leaves the default of 512.
    if (sectorSize > 0)
        disk.bytesPerSector = sectorSize;
    disk.removable = IsPlugInDisk(disk.folder);
    return disk;
}

std::string Property(const Properties& properties, const std::string& key) {
    const auto it = properties.find(key);
    return it == properties.end() ? std::string{} : it->second;
}

// The partition table's type code; 0 when udev does not know it.
std::uint8_t TableType(const Properties& properties) {
    const std::string scheme = Property(properties, "ID_PART_ENTRY_SCHEME");
    const std::string type = Property(properties, "ID_PART_ENTRY_TYPE");
    if (scheme == "gpt")
        return MbrTypeOfGptType(type);
    // Outside GPT the type is hex text; a leading "0x" is stripped, so "0x0c" parses to 12.
    return ParseNumber<std::uint8_t>(type, 16);
}

bool IsExtendedContainer(std::uint8_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

// Windows' names for the file systems it knows; others as Linux names them.
std::string FileSystemName(const std::string& type, const std::string& version) {
    if (type == "vfat" || type == "msdos")
        return version == "FAT32" ? "FAT32" : "FAT";
    if (type == "ntfs" || type == "ntfs3")
        return "NTFS";
    if (type == "exfat")
        return "exFAT";
    if (type == "fuseblk") // a FUSE driver, which mountinfo does not name
        return {};
    return type;
}

// udev's encoded label keeps the exact bytes as \xNN escapes.
std::string DecodeLabel(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // i + 3 < size ensures both hex digits exist: "My\x20Disk" becomes "My Disk", while a
        // "\x4" at the end is copied as it stands.
        if (encoded.compare(i, 2, "\\x") == 0 && i + 3 < encoded.size() &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 3]))) {
            out.push_back(static_cast<char>(ParseNumber<unsigned>(encoded.substr(i + 2, 2), 16)));
            i += 3;
            continue;
        }
        out.push_back(encoded[i]);
    }
    return out;
}

// The shortest mount point of the whole file system on the device.
const MountEntry* MountOf(const std::vector<MountEntry>& mounts, const std::string& deviceNumber,
                          const std::string& devicePath) {
    const MountEntry* best = nullptr;
    for (const auto& mount : mounts) {
        // FUSE and btrfs mounts carry an anonymous device number; their source names the device.
        const bool same = mount.deviceNumber == deviceNumber || mount.source == devicePath;
        // Root "/" keeps only mounts of the whole file system, not a bind of one of its folders;
        // among those the shortest path wins, so "/mnt" beats "/mnt/data/bind".
        if (same && mount.root == "/" &&
            (!best || mount.mountPoint.native().size() < best->mountPoint.native().size()))
            best = &mount;
    }
    return best;
}

std::map<std::string, std::string> UdevProperties(const std::string& name) {
    Properties properties;
    // Without a udev context, or when udev knows no such block device, the properties are empty;
    // the context and the device are released on each path.
    struct udev* context = udev_new();
    if (!context)
        return properties;
    if (auto* device = udev_device_new_from_subsystem_sysname(context, "block", name.c_str())) {
        struct udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_device_get_properties_list_entry(device)) {
            const char* value = udev_list_entry_get_value(entry);
            // A property without a value is stored as the empty string.
            properties[udev_list_entry_get_name(entry)] = value ? value : "";
        }
        udev_device_unref(device);
    }
    udev_unref(context);
    return properties;
}

std::optional<VolumeSizes> StatvfsSizes(const stdfs::path& mountPoint) {
    struct statvfs st;
    if (::statvfs(mountPoint.c_str(), &st) != 0)
        return std::nullopt;
    // f_blocks and f_bfree count units of f_frsize; the free size is f_bfree, not the f_bavail
    // left to unprivileged users.
    const auto unit = static_cast<std::int64_t>(st.f_frsize);
    return VolumeSizes{static_cast<std::int64_t>(st.f_blocks) * unit,
                       static_cast<std::int64_t>(st.f_bfree) * unit};
}

class SysfsDisks final : public DiskFacts {
  public:
    // Empty sources are replaced here, so later calls never invoke an empty std::function.
    explicit SysfsDisks(DiskSources sources) : m_sources(std::move(sources)) {
        if (!m_sources.properties)
            m_sources.properties = UdevProperties;
        if (!m_sources.sizes)
            m_sources.sizes = StatvfsSizes;
    }

    bool ReadVolumes(std::vector<VolumeFacts>& volumes) override {
        // When <sysfs>/block cannot be listed the read fails; `volumes` is appended to and never
        // cleared here.
        if (!TakeSnapshot())
            return false;
        const auto mounts = ReadMountInfo(m_sources.mountInfo);
        // A disk's number is its index in the sorted snapshot.
        for (std::uint32_t number = 0; number < m_disks.size(); ++number)
            AddVolumesOf(m_disks[number], number, mounts, volumes);
        return true;
    }

    std::optional<DiskGeometry> ReadGeometry(std::uint32_t disk) override {
        // A snapshot is taken only when none was taken yet; otherwise the one of the last
        // ReadVolumes is kept so the numbers agree.
        if (!m_taken)
            TakeSnapshot();
        if (disk >= m_disks.size())
            return std::nullopt;
        const SysDisk& d = m_disks[disk];
        DiskGeometry geometry;
        geometry.bytesPerSector = d.bytesPerSector;
        geometry.tracksPerCylinder = kTracksPerCylinder;
        geometry.sectorsPerTrack = kSectorsPerTrack;
        // 255 * 63 = 16065 sectors per cylinder: 1000204886016 bytes / 512 = 1953525168 sectors, /
        // 16065 = 121601 cylinders, rounded down.
        geometry.cylinders = d.bytes / d.bytesPerSector / (kTracksPerCylinder * kSectorsPerTrack);
        geometry.removable = d.removable;
        return geometry;
    }

  private:
    bool TakeSnapshot() {
        m_disks.clear();
        // Set even when the listing fails, so ReadGeometry does not retry on every call.
        m_taken = true;
        std::error_code ec;
        stdfs::directory_iterator it(m_sources.sysfs / "block", ec);
        if (ec)
            return false;
        for (; it != stdfs::directory_iterator(); it.increment(ec))
            if (auto disk = ReadDisk(it->path()))
                m_disks.push_back(std::move(*disk));
        std::sort(m_disks.begin(), m_disks.end(),
                  [](const SysDisk& a, const SysDisk& b) { return a.order < b.order; });
        return true;
    }

    // The facts of one partition or of a whole unpartitioned medium; nothing for
    // an extended partition, which only contains others.
    std::optional<VolumeFacts> ReadVolume(const stdfs::path& folder, const std::string& name,
                                          const std::vector<MountEntry>& mounts) const {
        const Properties properties = m_sources.properties(name);
        VolumeFacts volume;
        volume.device = "/dev/" + name;
        volume.partitionType = TableType(properties);
        // An extended container yields no volume, so its logical partitions, listed as partitions
        // of their own, are the only volumes it leaves.
        if (IsExtendedContainer(volume.partitionType))
            return std::nullopt;
        // For a whole medium the offset and length read here are replaced by the caller.
        volume.startingOffset =
            ParseNumber<std::int64_t>(ReadFirstLine(folder / "start")) * kSysfsUnit;
        volume.partitionLength =
            ParseNumber<std::int64_t>(ReadFirstLine(folder / "size")) * kSysfsUnit;
        const MountEntry* mount =
            MountOf(mounts, ReadFirstLine(folder / "dev"), volume.device.string());
        // udev's file system type is preferred; the mount's type is used only when udev knows
        // none.
        std::string fsType = Property(properties, "ID_FS_TYPE");
        if (fsType.empty() && mount)
            fsType = mount->fsType;
        volume.fileSystem = FileSystemName(fsType, Property(properties, "ID_FS_VERSION"));
        const std::string encodedLabel = Property(properties, "ID_FS_LABEL_ENC");
        // The encoded label is preferred, as it keeps the exact bytes.
        volume.label =
            encodedLabel.empty() ? Property(properties, "ID_FS_LABEL") : DecodeLabel(encodedLabel);
        if (mount) {
            volume.root = mount->mountPoint;
            // Only a mounted volume gets a root and sizes.
            volume.sizes = m_sources.sizes(mount->mountPoint);
        }
        return volume;
    }

    void AddVolumesOf(const SysDisk& disk, std::uint32_t number,
                      const std::vector<MountEntry>& mounts,
                      std::vector<VolumeFacts>& volumes) const {
        std::vector<std::pair<std::uint32_t, VolumeFacts>> partitions;
        std::error_code ec;
        for (stdfs::directory_iterator it(disk.folder, ec);
             !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
            // Only subfolders whose partition file reads non-empty are partitions; the other
            // entries of the disk folder are skipped.
            const std::string partition = ReadFirstLine(it->path() / "partition");
            if (partition.empty())
                continue;
            auto volume = ReadVolume(it->path(), it->path().filename().string(), mounts);
            if (!volume)
                continue;
            volume->diskNumber = number;
            volume->partitionNumber = ParseNumber<std::uint32_t>(partition);
            // Each volume is kept with its partition number, since directory order is not sorted.
            partitions.emplace_back(volume->partitionNumber, std::move(*volume));
        }
        std::sort(partitions.begin(), partitions.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [partitionNumber, volume] : partitions)
            volumes.push_back(std::move(volume));
        // The whole medium is read only when no partition volume was found.
        if (!partitions.empty())
            return;
        // A medium without partitions is one volume when it holds a file system.
        auto whole = ReadVolume(disk.folder, disk.name, mounts);
        // A medium with neither a known file system nor a mount point is no volume.
        if (!whole || (whole->fileSystem.empty() && whole->root.empty()))
            return;
        whole->diskNumber = number;
        whole->partitionNumber = kWholeMediumPartition;
        whole->partitionType = kWholeMediumType;
        whole->startingOffset = 0;
        // The whole medium spans the disk, from offset 0 to its full byte size.
        whole->partitionLength = disk.bytes;
        volumes.push_back(std::move(*whole));
    }

    DiskSources m_sources;
    std::vector<SysDisk> m_disks;
    bool m_taken = false;
};

} // namespace

std::unique_ptr<DiskFacts> SysfsDiskFacts(DiskSources sources) {
    return std::make_unique<SysfsDisks>(std::move(sources));
}

} // namespace posix

std::unique_ptr<DiskFacts> SystemDiskFacts() {
    // Empty sources: /sys, /proc/self/mountinfo, the udev database and statvfs.
    return posix::SysfsDiskFacts({});
}

} // namespace sr::platform

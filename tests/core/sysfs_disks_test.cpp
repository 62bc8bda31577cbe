// The Linux disk facts over a recorded sysfs tree, mountinfo and udev database,
// and once over this machine's own.
#ifndef _WIN32
#include "core/temp_drive.h"
#include "drives/disk_enumerator.h"
#include "platform/posix/disks.h"
#include "platform/posix/sysfs.h"

#include <gtest/gtest.h>

using namespace sr;
using platform::VolumeFacts;
using platform::VolumeSizes;
using test::Path;
using test::WriteText;

namespace {

using Properties = std::map<std::string, std::string>;

// A sysfs tree laid out as the kernel does: devices under devices/, links in block/.
class SysfsTree {
  public:
    // Keeps the root of the recorded sysfs tree; every device folder and block link is made
    // beneath it.
    explicit SysfsTree(const Path& root) : m_root(root) {}

    // Writes the files a disk folder holds under devices/<parent>/block/<name>, then links
    // block/<name> to it, so the reader finds the disk by its link and the bus it hangs on by the
    // path the link resolves to. The size is counted in 512-byte units whatever the sector size:
    // the expected volumes take sdc's 8'000'000 as 512-byte units even with 4 KiB sectors. The
    // folder is returned so that partitions can go inside it.
    Path Disk(const std::string& parent, const std::string& name, const std::string& dev,
              std::int64_t size, bool removable = false, int sectorSize = 512) {
        const Path folder = m_root / "devices" / parent / "block" / name;
        WriteText(folder / "dev", dev + "\n");
        WriteText(folder / "size", std::to_string(size) + "\n");
        WriteText(folder / "removable", removable ? "1\n" : "0\n");
        WriteText(folder / "queue/logical_block_size", std::to_string(sectorSize) + "\n");
        std::filesystem::create_directories(m_root / "block");
        // The link target is relative to block/, the way the kernel writes it, so the tree still
        // resolves after the temporary folder is moved or read by its own path.
        std::filesystem::create_directory_symlink(Path("..") / "devices" / parent / "block" / name,
                                                  m_root / "block" / name);
        return folder;
    }

    // A partition is a subfolder of its disk's folder. As with the disk, start and size count
    // 512-byte units: sdb1's start of 2048 becomes an offset of 2048 * 512 bytes.
    static void Partition(const Path& disk, const std::string& name, int number,
                          const std::string& dev, std::int64_t start, std::int64_t size) {
        WriteText(disk / name / "partition", std::to_string(number) + "\n");
        WriteText(disk / name / "dev", dev + "\n");
        WriteText(disk / name / "start", std::to_string(start) + "\n");
        WriteText(disk / name / "size", std::to_string(size) + "\n");
    }

  private:
    // Every path written goes under this root.
    Path m_root;
};

// Both USB paths pass through a usbN element; the SATA path passes through ataN. The tests expect
// both USB disks to read as removable, including sdc, whose removable file says 0.
constexpr char kUsbStick[] = "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0";
constexpr char kUsbDisk[] = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host7/target7:0:0/7:0:0:0";
constexpr char kSata[] = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
// GPT type of sdc1; the expected volume list gives that partition type 0x07.
constexpr char kBasicData[] = "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7";
// GPT type of sdc2; the expected volume list gives that partition type 0x83.
constexpr char kLinuxData[] = "0fc63daf-8483-4772-8e79-3d69d8477de4";

// A fixed SATA disk holding one file system without partitions, a USB stick with
// one FAT32 partition, a USB hard drive that reports fixed media (GPT, 4 KiB
// sectors, exFAT through FUSE and an unmounted ext4), a partitioned loop device,
// and devices that are not disks.
struct Machine {
    // Declared first, so it is made before the other members and destroyed after them; sources
    // points into it.
    test::TempFolder temp;
    platform::posix::DiskSources sources;
    // Stands in for the udev database: device name to its properties. A name that is not here
    // reads as no properties.
    std::map<std::string, Properties> udev;
    // Mount point to its sizes. Only "/" and the stick have entries, so only those volumes expect
    // sized to be true.
    std::map<Path, VolumeSizes> sizes;

    // The lambdas below capture this, so a Machine must stay where it was built; a copy's sources
    // would still read the original's maps.
    Machine() {
        const Path sys = temp.path() / "sys";
        SysfsTree tree(sys);
        tree.Disk(kSata, "sda", "8:0", 1'000'000);
        const Path stick = tree.Disk(kUsbStick, "sdb", "8:16", 30'031'872, true);
        SysfsTree::Partition(stick, "sdb1", 1, "8:17", 2048, 30'029'824);
        // sdc2 is created before sdc1, yet the expected volumes list sdc1 first, by partition
        // number.
        const Path usbDisk = tree.Disk(kUsbDisk, "sdc", "8:32", 8'000'000, false, 4096);
        SysfsTree::Partition(usbDisk, "sdc2", 2, "8:34", 4'002'048, 3'000'000);
        SysfsTree::Partition(usbDisk, "sdc1", 1, "8:33", 2048, 4'000'000);
        const Path loop = tree.Disk("virtual", "loop0", "7:0", 131'072);
        // loop0p2 has a dos type but no file system and only 2 sectors, and it does not appear
        // among the five volumes.
        SysfsTree::Partition(loop, "loop0p1", 1, "259:0", 2048, 65'536);
        SysfsTree::Partition(loop, "loop0p2", 2, "259:1", 67'584, 2);
        // loop1 (size 0), zram0, dm-0 and sr0 get no disk number: ReadGeometry(4) fails, so only
        // sda, sdb, sdc and loop0 count as disks.
        tree.Disk("virtual", "loop1", "7:1", 0);
        tree.Disk("virtual", "zram0", "253:0", 8'000'000);
        tree.Disk("virtual", "dm-0", "254:0", 8'000'000);
        tree.Disk("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0", "sr0", "11:0", 2048,
                  true);

        udev["sda"] = {{"ID_FS_TYPE", "ext4"}, {"ID_FS_LABEL", "system"}};
        udev["sdb"] = {{"ID_PART_TABLE_TYPE", "dos"}};
        // The expected label is "MY STICK", with a space, so the encoded label (\x20) is used
        // rather than ID_FS_LABEL.
        udev["sdb1"] = {{"ID_FS_TYPE", "vfat"},          {"ID_FS_VERSION", "FAT32"},
                        {"ID_FS_LABEL", "MY_STICK"},     {"ID_FS_LABEL_ENC", "MY\\x20STICK"},
                        {"ID_PART_ENTRY_SCHEME", "dos"}, {"ID_PART_ENTRY_TYPE", "0xc"}};
        udev["sdc1"] = {{"ID_FS_TYPE", "exfat"},
                        {"ID_FS_LABEL", "Backup"},
                        {"ID_PART_ENTRY_SCHEME", "gpt"},
                        {"ID_PART_ENTRY_TYPE", kBasicData}};
        udev["sdc2"] = {{"ID_FS_TYPE", "ext4"},
                        {"ID_PART_ENTRY_SCHEME", "gpt"},
                        {"ID_PART_ENTRY_TYPE", kLinuxData}};
        udev["loop0p1"] = {{"ID_FS_TYPE", "ext4"},
                           {"ID_PART_ENTRY_SCHEME", "dos"},
                           {"ID_PART_ENTRY_TYPE", "0x83"}};
        udev["loop0p2"] = {{"ID_PART_ENTRY_SCHEME", "dos"}, {"ID_PART_ENTRY_TYPE", "0x5"}};

        // \040 in a mount point is an octal escape for a space. sdb1 is mounted three times (one
        // nested, one a bind of /sub at /b), yet its root is reported as /media/u/MY STICK. sdc1
        // goes through fuseblk under a 0:52 device number, so it is matched by its source
        // /dev/sdc1. /proc has no disk behind it.
        WriteText(temp.path() / "mountinfo",
                  "22 1 8:0 / / rw,relatime shared:1 - ext4 /dev/sda rw\n"
                  "23 22 0:21 / /proc rw - proc proc rw\n"
                  "40 22 8:17 / /media/u/MY\\040STICK rw,nosuid - vfat /dev/sdb1 rw\n"
                  "41 40 8:17 / /media/u/MY\\040STICK/again/deeper rw - vfat /dev/sdb1 rw\n"
                  "42 22 8:17 /sub /b rw - vfat /dev/sdb1 rw\n"
                  "50 22 0:52 / /media/u/Backup rw - fuseblk /dev/sdc1 rw,user_id=0\n"
                  "60 22 259:0 / /mnt/image rw - ext4 /dev/loop0p1 rw\n");
        // The stick's used bytes come out as 15'000'000'000 - 14'000'000'000 = 1'000'000'000
        // (items[1].usedBytes).
        sizes["/"] = {500'000'000, 100'000'000};
        sizes["/media/u/MY STICK"] = {15'000'000'000, 14'000'000'000};

        sources.sysfs = sys;
        sources.mountInfo = temp.path() / "mountinfo";
        sources.properties = [this](const std::string& name) {
            const auto it = udev.find(name);
            return it == udev.end() ? Properties{} : it->second;
        };
        sources.sizes = [this](const Path& mountPoint) -> std::optional<VolumeSizes> {
            const auto it = sizes.find(mountPoint);
            return it == sizes.end() ? std::nullopt : std::optional(it->second);
        };
    }
};

} // namespace

// A mount takes no writes when it is mounted read-only or its file system is
// (an ext4 that met errors and went read-only); "errors=remount-ro" is no "ro".
TEST(MountInfo, ReadOnlyByTheMountOrByItsFileSystem) {
    test::TempFolder temp;
    // The first line has rw on both sides, and errors=remount-ro must not count as ro. The second
    // is ro by its mount options; the third is ro only by its super options.
    WriteText(temp.path() / "mountinfo",
              "22 1 8:0 / / rw,relatime - ext4 /dev/sda rw,errors=remount-ro\n"
              "40 22 8:17 / /media/a ro,nosuid - vfat /dev/sdb1 rw\n"
              "41 22 8:33 / /media/b rw,relatime - ext4 /dev/sdc1 ro,errors=remount-ro\n");
    const auto mounts = platform::posix::ReadMountInfo(temp.path() / "mountinfo");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_FALSE(mounts[0].readOnly);
    EXPECT_TRUE(mounts[1].readOnly);
    EXPECT_TRUE(mounts[2].readOnly);
}

// A mount is out of sight once another sits on its point or above it, unless that
// one lies under it (mounted earlier, or listed out of order as "/" can be).
TEST(MountInfo, MountsCoveredByLaterOnesAreOutOfSight) {
    test::TempFolder temp;
    // 22 (/proc) is listed before its parent 28 (/) and stays visible, since / lies under it. 42
    // sits on 40's point and hides it; it also hides 41 at /mnt/a/m below it. 43, mounted onto 42,
    // stays. 45 hides 44.
    WriteText(temp.path() / "mountinfo", "22 28 0:5 / /proc rw - proc proc rw\n"
                                         "28 1 8:0 / / rw - ext4 /dev/sda rw\n"
                                         "40 28 8:17 / /mnt/a rw - ext4 /dev/sdb1 rw\n"
                                         "41 40 8:33 / /mnt/a/m rw - ext4 /dev/sdc1 rw\n"
                                         "42 40 8:49 / /mnt/a rw - vfat /dev/sdd1 rw\n"
                                         "43 42 8:65 / /mnt/a/n rw - vfat /dev/sde1 rw\n"
                                         "44 28 0:6 / /dev/pts rw - devpts devpts rw\n"
                                         "45 44 0:7 / /dev/pts rw - devpts devpts rw\n");
    std::vector<std::string> visible;
    for (const auto& mount :
         platform::posix::VisibleMounts(platform::posix::ReadMountInfo(temp.path() / "mountinfo")))
        visible.push_back(mount.id);
    EXPECT_EQ(visible, (std::vector<std::string>{"22", "28", "42", "43", "45"}));
}

// Disk numbers follow device order: sda 0, sdb 1, sdc 2, loop0 3. sda has no partition table, yet
// it is reported as partition 1 at offset 0, covering the whole disk.
TEST(SysfsDiskFacts, ReadsVolumesOfRealDisksInDeviceOrder) {
    Machine machine;
    auto facts = platform::posix::SysfsDiskFacts(machine.sources);
    std::vector<VolumeFacts> volumes;
    ASSERT_TRUE(facts->ReadVolumes(volumes));
    ASSERT_EQ(volumes.size(), 5u);

    struct Expected {
        const char* device;
        const char* root;
        std::uint32_t disk, partition;
        int type;
        std::int64_t offset, length;
        const char* fileSystem;
        const char* label;
        bool sized;
    };
    // sdc1's sizes are absent because /media/u/Backup has no entry in the sizes map; sdc2 has no
    // root because it is not mounted.
    const Expected expected[] = {
        {"/dev/sda", "/", 0, 1, 0x06, 0, 1'000'000 * 512LL, "ext4", "system", true},
        {"/dev/sdb1", "/media/u/MY STICK", 1, 1, 0x0C, 2048 * 512, 30'029'824 * 512LL, "FAT32",
         "MY STICK", true},
        {"/dev/sdc1", "/media/u/Backup", 2, 1, 0x07, 2048 * 512, 4'000'000 * 512LL, "exFAT",
         "Backup", false},
        {"/dev/sdc2", "", 2, 2, 0x83, 4'002'048 * 512LL, 3'000'000 * 512LL, "ext4", "", false},
        {"/dev/loop0p1", "/mnt/image", 3, 1, 0x83, 2048 * 512, 65'536 * 512, "ext4", "", false},
    };
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const Expected& e = expected[i];
        const VolumeFacts& v = volumes[i];
        SCOPED_TRACE(e.device);
        EXPECT_EQ(v.device, Path(e.device));
        EXPECT_EQ(v.root, Path(e.root));
        EXPECT_EQ(v.diskNumber, e.disk);
        EXPECT_EQ(v.partitionNumber, e.partition);
        EXPECT_EQ(v.partitionType, e.type);
        EXPECT_EQ(v.startingOffset, e.offset);
        EXPECT_EQ(v.partitionLength, e.length);
        EXPECT_EQ(v.fileSystem, e.fileSystem);
        EXPECT_EQ(v.label, e.label);
        EXPECT_EQ(v.sizes.has_value(), e.sized);
    }
}

TEST(SysfsDiskFacts, PlugInBusesMakeADiskRemovable) {
    Machine machine;
    auto facts = platform::posix::SysfsDiskFacts(machine.sources);
    struct Expected {
        std::uint32_t disk;
        bool removable;
        std::uint32_t bytesPerSector;
        std::int64_t sectors;
    };
    // Expected is taken by value from the initializer list.
    for (const Expected e :
         {Expected{0, false, 512, 1'000'000}, Expected{1, true, 512, 30'031'872},
          Expected{2, true, 4096, 1'000'000}, Expected{3, false, 512, 131'072}}) {
        SCOPED_TRACE(e.disk);
        const auto geometry = facts->ReadGeometry(e.disk);
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->removable, e.removable);
        EXPECT_EQ(geometry->bytesPerSector, e.bytesPerSector);
        EXPECT_EQ(geometry->tracksPerCylinder, 255u);
        EXPECT_EQ(geometry->sectorsPerTrack, 63u);
        // Whole cylinders, as the translated geometry counts them.
        EXPECT_EQ(geometry->TotalSectors(), e.sectors / (255 * 63) * (255 * 63));
    }
    // Disk 4 does not exist: only four disks were numbered.
    EXPECT_FALSE(facts->ReadGeometry(4));
}

TEST(SysfsDiskFacts, TreeOfTheRecordedMachine) {
    Machine machine;
    auto facts = platform::posix::SysfsDiskFacts(machine.sources);
    // The enumerator reads through facts by reference, so facts must outlive it.
    CDiskEnumerator enumerator(*facts);
    ASSERT_TRUE(enumerator.Enumerate());
    std::vector<PARTITION_ITEM> items;
    for (PARTITION_ITEM item; enumerator.GetNextItem(item);)
        items.push_back(item);
    // sda; sdb1; sdc1, sdc2 and the free space after them; loop0p1 and the rest of the image.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[1].letter, u"/media/u/MY STICK");
    EXPECT_EQ(items[1].partitionType, 11);
    EXPECT_EQ(items[1].usedBytes, 1'000'000'000);
    // sdc1 starts at 2048 * 512 bytes, which is 256 sectors of 4096 bytes: items count in the
    // disk's own sectors.
    EXPECT_EQ(items[2].startingOffset, 256); // in 4 KiB sectors
    // The unmounted sdc2 shows its partition number as its letter and has no drive root.
    EXPECT_EQ(items[3].letter, u"4");
    EXPECT_FALSE(DriveRootOf(items[3]));
    EXPECT_EQ(items[4].partitionType, 0);
    // The free space starts where sdc2 ends: (4'002'048 + 3'000'000) 512-byte units / 8 = 875'256
    // sectors of 4 KiB.
    EXPECT_EQ(items[4].startingOffset, (4'002'048 + 3'000'000) / 8);
    EXPECT_EQ(DriveRootOf(items[5]), Path("/mnt/image"));
    // The last item is the rest of the loop image after loop0p1, on disk 3.
    EXPECT_EQ(items[6].diskNumber, 3u);
    EXPECT_FALSE(enumerator.IsRemovableDisk(0));
    EXPECT_TRUE(enumerator.IsRemovableDisk(1));
    EXPECT_TRUE(enumerator.IsRemovableDisk(2));
    EXPECT_FALSE(enumerator.IsRemovableDisk(3));
}

TEST(SysfsDiskFacts, MissingSysfsIsAnUnopenableVolumeList) {
    test::TempFolder temp;
    // DiskSources is filled in order: sysfs folder, mountinfo file, then empty properties and
    // sizes callbacks.
    auto facts =
        platform::posix::SysfsDiskFacts({temp.path() / "none", temp.path() / "none", {}, {}});
    std::vector<VolumeFacts> volumes;
    EXPECT_FALSE(facts->ReadVolumes(volumes));
    EXPECT_FALSE(facts->ReadGeometry(0));
}

TEST(SystemDiskFacts, ThisMachineEnumeratesWithoutFailing) {
    // With no sources given, the enumerator reads this machine, so only invariants that hold on
    // any machine are checked.
    CDiskEnumerator enumerator;
    ASSERT_TRUE(enumerator.Enumerate());
    PARTITION_ITEM previous;
    bool first = true;
    // previous and first are updated after the body, so each check compares an item with the one
    // before it.
    for (PARTITION_ITEM item; enumerator.GetNextItem(item); previous = item, first = false) {
        EXPECT_FALSE(item.letter.empty());
        EXPECT_GE(item.partitionLength, 0);
        if (!first) {
            EXPECT_LE(previous.diskNumber, item.diskNumber);
            if (previous.diskNumber == item.diskNumber) {
                EXPECT_LE(previous.startingOffset, item.startingOffset);
            }
        }
        // The result is not checked; the call only has to run for every disk number seen.
        enumerator.IsRemovableDisk(item.diskNumber);
    }
}
#endif

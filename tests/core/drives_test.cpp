// The drive list's rules over recorded disk facts: what is listed, units, order,
// free areas and the numbering of entries without a drive root.
#include "core/temp_drive.h"
#include "drives/disk_enumerator.h"

#include <gtest/gtest.h>
#include <map>

using namespace sr;
using platform::DiskGeometry;
using platform::VolumeFacts;
using platform::VolumeSizes;
using sr::test::FakeDiskFacts;

namespace {

// One cylinder of the 255-head, 63-sector geometry that Geometry always reports: 16,065 sectors.
// Gap widths and disk ends in these tests are measured in it.
constexpr std::int64_t kCylinder = 255 * 63;

// Heads and sectors per track are fixed, so a disk spans cylinders * kCylinder sectors. For
// example, Geometry(100) is 1,606,500 sectors.
DiskGeometry Geometry(std::int64_t cylinders, bool removable = false,
                      std::uint32_t bytesPerSector = 512) {
    return {cylinders, 255, 63, bytesPerSector, removable};
}

// Start and length are given in sectors but recorded in bytes, so the enumerator has to divide by
// the disk's sector size to report sectors again.
VolumeFacts Volume(std::uint32_t disk, std::int64_t startSector, std::int64_t sectors,
                   const char* root = "", std::uint8_t type = 0x07,
                   std::uint32_t bytesPerSector = 512) {
    VolumeFacts v;
    // Built from the disk and the start sector, so every volume in a test gets a distinct device
    // path, e.g. "/dev/vol1-2048".
    v.device = std::string("/dev/vol") + std::to_string(disk) + "-" + std::to_string(startSector);
    v.root = root;
    v.diskNumber = disk;
    v.partitionNumber = 1;
    v.partitionType = type;
    v.startingOffset = startSector * bytesPerSector;
    v.partitionLength = sectors * bytesPerSector;
    return v;
}

// Runs Enumerate once, checks its result against `expected`, then drains GetNextItem until it
// returns false, so the vector holds the items in listed order.
std::vector<PARTITION_ITEM> Enumerated(FakeDiskFacts& facts, bool expected = true) {
    CDiskEnumerator enumerator(facts);
    EXPECT_EQ(enumerator.Enumerate(), expected);
    std::vector<PARTITION_ITEM> items;
    for (PARTITION_ITEM item; enumerator.GetNextItem(item);)
        items.push_back(item);
    return items;
}

} // namespace

TEST(DiskEnumerator, UsbStickWithOneFat32Partition) {
    FakeDiskFacts facts;
    const std::int64_t cylinders = 1869;
    // The partition ends exactly at the disk's end, and the space before it (from sector 63 to
    // 2048) is under one cylinder, so the stick is the only item.
    VolumeFacts stick = Volume(1, 2048, cylinders * kCylinder - 2048, "F:\\", 0x0C);
    stick.fileSystem = "FAT32";
    stick.label = "STICK";
    stick.sizes = VolumeSizes{15'000'000'000, 14'000'000'000};
    facts.volumes = {stick};
    facts.disks[1] = Geometry(cylinders, true);

    CDiskEnumerator enumerator(facts);
    ASSERT_TRUE(enumerator.Enumerate());
    PARTITION_ITEM item;
    ASSERT_TRUE(enumerator.GetNextItem(item));
    EXPECT_EQ(item.letter, u"F:\\");
    EXPECT_EQ(DriveRootOf(item), std::filesystem::path("F:\\"));
    EXPECT_EQ(item.partitionType, 11);
    EXPECT_EQ(item.fileSystem, u"FAT32");
    EXPECT_EQ(item.volumeLabel, u"STICK");
    EXPECT_EQ(item.volumePath, u"/dev/vol1-2048");
    EXPECT_EQ(item.diskNumber, 1u);
    EXPECT_EQ(item.partitionNumber, 1u);
    EXPECT_EQ(item.totalBytes, 15'000'000'000);
    EXPECT_EQ(item.freeBytes, 14'000'000'000);
    // Used bytes are total minus free: 15,000,000,000 - 14,000,000,000 = 1,000,000,000.
    EXPECT_EQ(item.usedBytes, 1'000'000'000);
    EXPECT_EQ(item.startingOffset, 2048);
    EXPECT_EQ(item.partitionLength, cylinders * kCylinder - 2048);
    EXPECT_FALSE(enumerator.GetNextItem(item));
    // The removable flag comes from the disk's geometry, not from the volume.
    EXPECT_TRUE(enumerator.IsRemovableDisk(1));
}

TEST(DiskEnumerator, ListsOnlyGapsWiderThanOneCylinder) {
    struct Case {
        std::int64_t firstSector; // the first partition's start; the gap starts at sector 63
        bool listed;
    };
    // The gaps are 1,985 sectors, exactly one cylinder, one cylinder plus one sector, and none.
    // Only the third is wider than a cylinder and gets listed.
    for (const Case c : {Case{2048, false}, Case{63 + kCylinder, false},
                         Case{63 + kCylinder + 1, true}, Case{63, false}}) {
        SCOPED_TRACE(c.firstSector);
        FakeDiskFacts facts;
        facts.volumes = {Volume(0, c.firstSector, 10 * kCylinder, "E:\\")};
        // The tail after the partition is under one cylinder in every case.
        facts.disks[0] = Geometry((c.firstSector + 11 * kCylinder) / kCylinder);
        const auto items = Enumerated(facts);
        ASSERT_EQ(items.size(), c.listed ? 2u : 1u);
        if (!c.listed)
            continue;
        const PARTITION_ITEM& gap = items[0];
        // An entry without a drive root is named by its 1-based position in the list; the gap
        // comes first here, so it is "1".
        EXPECT_EQ(gap.letter, u"1");
        EXPECT_FALSE(DriveRootOf(gap));
        EXPECT_EQ(gap.partitionType, 0);
        EXPECT_EQ(gap.partitionNumber, 0u);
        EXPECT_EQ(gap.diskNumber, 0u);
        EXPECT_EQ(gap.startingOffset, 63);
        EXPECT_EQ(gap.partitionLength, kCylinder + 1);
        // The length is in sectors and the byte size uses the disk's 512-byte sectors: 16,066 *
        // 512.
        EXPECT_EQ(gap.totalBytes, (kCylinder + 1) * 512);
        EXPECT_EQ(gap.freeBytes, gap.totalBytes);
        EXPECT_EQ(gap.usedBytes, 0);
        EXPECT_TRUE(gap.fileSystem.empty() && gap.volumePath.empty());
        EXPECT_EQ(items[1].letter, u"E:\\");
    }
}

// Expected order: C, the gap from 102,048 to 500,000, D, and then the tail from 600,000 to the
// disk's end at 1,606,500. The 1,985 sectors before C stay unlisted.
TEST(DiskEnumerator, ListsFreeSpaceBetweenPartitionsAndAtTheEnd) {
    FakeDiskFacts facts;
    facts.volumes = {Volume(0, 2048, 100'000, "C:\\"), Volume(0, 500'000, 100'000, "D:\\")};
    facts.disks[0] = Geometry(100); // 1,606,500 sectors
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].startingOffset, 102'048);
    EXPECT_EQ(items[1].partitionLength, 500'000 - 102'048);
    EXPECT_EQ(items[3].startingOffset, 600'000);
    EXPECT_EQ(items[3].partitionLength, 100 * kCylinder - 600'000);
    // Numbered by position, not by a count of free areas: the second and fourth items.
    EXPECT_EQ(items[1].letter, u"2");
    EXPECT_EQ(items[3].letter, u"4");
}

TEST(DiskEnumerator, EmptyDiskIsOneFreeAreaNumberedByItsPosition) {
    FakeDiskFacts facts;
    facts.volumes = {Volume(0, 2048, 20 * kCylinder, "C:\\")};
    // Disk 0's tail is 21 cylinders minus the partition's end, 14,017 sectors, which is too small
    // to list. Disk 3 has no volume at all.
    facts.disks[0] = Geometry(21);
    facts.disks[3] = Geometry(500, true, 4096);
    facts.disks[200] = Geometry(500); // beyond the disk numbers probed for empty disks
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 2u);
    const PARTITION_ITEM& empty = items[1];
    EXPECT_EQ(empty.diskNumber, 3u);
    EXPECT_EQ(empty.letter, u"2");
    EXPECT_EQ(empty.partitionType, 0);
    EXPECT_EQ(empty.startingOffset, 0);
    // A disk without volumes is one free area from sector 0 over all its sectors, and its byte
    // size uses that disk's own 4096-byte sectors.
    EXPECT_EQ(empty.partitionLength, 500 * kCylinder);
    EXPECT_EQ(empty.totalBytes, 500 * kCylinder * 4096);
    EXPECT_EQ(empty.freeBytes, empty.totalBytes);
}

TEST(DiskEnumerator, VolumeWithoutRootCarriesItsOrdinal) {
    FakeDiskFacts facts;
    // Each disk's volumes run past its two-cylinder end by 63 sectors, so no tails appear. Only
    // the two rootless volumes take numbers, "2" and "3", from their positions.
    facts.volumes = {Volume(0, 63, kCylinder, "C:\\"), Volume(0, 63 + kCylinder, kCylinder),
                     Volume(2, 63, kCylinder), Volume(2, 63 + kCylinder, kCylinder, "G:\\")};
    facts.disks[0] = Geometry(2);
    facts.disks[2] = Geometry(2);
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 4u);
    const std::u16string expected[] = {u"C:\\", u"2", u"3", u"G:\\"};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].letter, expected[i]);
    EXPECT_FALSE(DriveRootOf(items[1]));
}

TEST(DiskEnumerator, PositionsAreInSectorsOfTheirDisk) {
    FakeDiskFacts facts;
    // The first volume is stored as 256 * 4096 bytes and the second as 2048 * 512 bytes. Each
    // comes back as the same sector count only if it is divided by its own disk's sector size.
    facts.volumes = {Volume(0, 256, 1000, "C:\\", 0x07, 4096), Volume(1, 2048, 1000, "D:\\")};
    facts.disks[0] = Geometry(1, false, 4096);
    facts.disks[1] = Geometry(1, false, 512);
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].startingOffset, 256);
    EXPECT_EQ(items[0].partitionLength, 1000);
    EXPECT_EQ(items[1].startingOffset, 2048);
    EXPECT_EQ(items[1].partitionLength, 1000);
    // Sizes stay in bytes.
    EXPECT_EQ(items[0].totalBytes, 1000 * 4096);
}

TEST(DiskEnumerator, DiskWithoutGeometryKeepsThePreviousUnitAndGetsNoTail) {
    FakeDiskFacts facts;
    // Disk 1 has no geometry, so its volumes are read in the 4096-byte unit set by disk 0. Reading
    // them in 512-byte sectors would give 2048 for the first start.
    facts.volumes = {Volume(0, 256, 1000, "C:\\", 0x07, 4096),
                     Volume(1, 256, 1000, "D:\\", 0x07, 4096),
                     Volume(1, 256 + 1000 + kCylinder + 1, 1000, "E:\\", 0x07, 4096)};
    facts.disks[0] = Geometry(1, false, 4096);
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].startingOffset, 256);
    EXPECT_EQ(items[2].startingOffset, 1256);
    EXPECT_EQ(items[2].partitionLength, kCylinder + 1);
    EXPECT_EQ(items[2].totalBytes, (kCylinder + 1) * 4096);
    EXPECT_EQ(items[3].letter, u"E:\\");
}

TEST(DiskEnumerator, OrdersByDiskThenPosition) {
    FakeDiskFacts facts;
    // Given out of order. The expected order is disk 2 first, then disk 5 sorted by start sector,
    // so Z (63) comes before B.
    facts.volumes = {Volume(5, 63 + kCylinder, kCylinder, "B:\\"), Volume(2, 63, kCylinder, "A:\\"),
                     Volume(5, 63, kCylinder, "Z:\\")};
    facts.disks[2] = Geometry(1);
    facts.disks[5] = Geometry(2);
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].letter, u"A:\\");
    EXPECT_EQ(items[1].letter, u"Z:\\");
    EXPECT_EQ(items[2].letter, u"B:\\");
    EXPECT_EQ(items[2].diskNumber, 5u);
}

TEST(DiskEnumerator, ListsVolumesWithAKnownDiskAndAPartitionType) {
    struct Case {
        std::uint8_t tableType;
        const char* fileSystem;
        std::uint32_t disk;
        int listedType; // -1: not listed
    };
    // With table type 0, a file system name the enumerator knows sets the type; "fat32" shows the
    // name is matched regardless of case. exFAT, an empty name, or an unknown disk number leaves
    // the volume out. No disk geometry is given, so only volumes can appear.
    const Case cases[] = {
        {0, "NTFS", 0, 7},
        {0, "fat32", 0, 11},
        {0x0E, "FAT", 0, 6},
        {0x83, "ext4", 0, 0x83},
        {0, "exFAT", 0, -1},
        {0, "", 0, -1},
        {0x07, "NTFS", platform::kUnknownNumber, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSystem);
        FakeDiskFacts facts;
        VolumeFacts volume = Volume(c.disk, 2048, 1000, "E:\\", c.tableType);
        volume.fileSystem = c.fileSystem;
        facts.volumes = {volume};
        const auto items = Enumerated(facts);
        if (c.listedType < 0) {
            EXPECT_TRUE(items.empty());
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].partitionType, c.listedType);
    }
}

TEST(DiskEnumerator, UnreadableSizesFallBackToThePartitionLength) {
    FakeDiskFacts facts;
    facts.volumes = {Volume(0, 2048, 1000, "E:\\")};
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 1u);
    // Without volume sizes, the total is the partition length in bytes (512,000), free is 0, and
    // all of it counts as used.
    EXPECT_EQ(items[0].totalBytes, 1000 * 512);
    EXPECT_EQ(items[0].freeBytes, 0);
    EXPECT_EQ(items[0].usedBytes, 1000 * 512);
}

TEST(DiskEnumerator, UnopenableVolumeListGivesNothingButUnreadableOneStillFindsDisks) {
    FakeDiskFacts facts;
    facts.volumes = {Volume(0, 2048, 1000, "E:\\")};
    facts.disks[1] = Geometry(10);
    facts.opens = false;
    // When the volume list cannot be opened, Enumerate fails and even disk 1, which has geometry,
    // is not listed.
    EXPECT_TRUE(Enumerated(facts, false).empty());

    facts.opens = true;
    facts.volumes.clear();
    // With an openable but empty volume list, probing still finds disk 1 as an empty disk.
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].diskNumber, 1u);
}

TEST(DiskEnumerator, EnumeratingAgainStartsAfresh) {
    FakeDiskFacts facts;
    facts.volumes = {Volume(0, 2048, 1000, "E:\\")};
    facts.disks[0] = Geometry(1);
    CDiskEnumerator enumerator(facts);
    ASSERT_TRUE(enumerator.Enumerate());
    // A second Enumerate replaces the first one's results; if they were kept, the same item would
    // appear twice.
    ASSERT_TRUE(enumerator.Enumerate());
    PARTITION_ITEM item;
    ASSERT_TRUE(enumerator.GetNextItem(item));
    EXPECT_EQ(item.startingOffset, 2048);
    EXPECT_FALSE(enumerator.GetNextItem(item));
}

TEST(DiskEnumerator, OnlyReadableRemovableMediaCountAsRemovable) {
    FakeDiskFacts facts;
    facts.disks[0] = Geometry(10, false);
    facts.disks[1] = Geometry(10, true);
    CDiskEnumerator enumerator(facts);
    EXPECT_FALSE(enumerator.IsRemovableDisk(0));
    EXPECT_TRUE(enumerator.IsRemovableDisk(1));
    // A disk number with no recorded facts counts as not removable.
    EXPECT_FALSE(enumerator.IsRemovableDisk(2));
    // 512 bytes per sector before any Enumerate has run.
    EXPECT_EQ(enumerator.BytesPerSector(), 512u);
}

// Windows paths are always text.
#ifndef _WIN32
TEST(DiskEnumerator, RootThatIsNotTextIsNoRoot) {
    FakeDiskFacts facts;
    // A root whose bytes are not text cannot become a letter, so the volume is listed as rootless
    // and numbered by its position.
    facts.volumes = {Volume(0, 2048, 1000, "/media/\xff")};
    const auto items = Enumerated(facts);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].letter, u"1");
    EXPECT_FALSE(DriveRootOf(items[0]));
}
#endif

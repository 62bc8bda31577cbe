/*
 * Builds a drive list for each physical disk. Each volume the platform reports becomes an entry
 * filed under its disk number, and each disk's entries are sorted by byte offset. The positions
 * are then converted to sectors, and wide gaps between entries are added as unallocated entries.
 * The lists are sorted again, and entries without a root are numbered. Enumerate must run before
 * GetNextItem, which walks the map with a disk-and-index cursor that Enumerate resets.
 */
#include "drives/disk_enumerator.h"

#include "support/text.h"

#include <algorithm>

namespace sr {

namespace {

using platform::DiskGeometry;
using platform::kUnknownNumber;
using platform::VolumeFacts;

// Marks an entry without a usable root while the list is built; NumberEntriesWithoutRoot replaces
// it with the entry's ordinal.
constexpr char16_t kNoRoot[] = u"*";
// Disk numbers probed for disks that have no volume.
constexpr std::uint32_t kProbedDisks = 128;
// 255 heads x 63 sectors: one cylinder of the classic translated geometry.
constexpr std::int64_t kDefaultGapThreshold = 16065;
// Where the first partition is expected to start, in sectors, on a disk whose geometry cannot be
// read.
constexpr std::int64_t kDefaultFirstSector = 63;

// Text that is not valid UTF-8 becomes empty rather than failing the entry.
std::u16string Utf16(const std::string& utf8) {
    return text::Utf8ToUtf16(utf8).value_or(std::u16string{});
}

// The partition type the file system implies, or the table's type otherwise.
std::uint8_t TypeFromFileSystem(std::uint8_t tableType, const std::u16string& fileSystem) {
    // Names are compared whole and without regard to case, so "exFAT" or "ext4" keep the table's
    // type.
    if (text::EqualsIgnoreCase(fileSystem, u"NTFS"))
        return 7;
    if (text::EqualsIgnoreCase(fileSystem, u"FAT32"))
        return 11;
    if (text::EqualsIgnoreCase(fileSystem, u"FAT"))
        return 6;
    return tableType;
}

PARTITION_ITEM ItemFromVolume(const VolumeFacts& volume) {
    PARTITION_ITEM item;
    // A root that cannot be written as text faithfully cannot be protected either.
    const auto root = volume.root.empty() ? std::nullopt : text::PathToUtf16(volume.root);
    // An empty root and one that PathToUtf16 cannot convert both end up as the "*" marker.
    item.letter = root ? *root : kNoRoot;
    item.volumePath = text::PathToUtf16(volume.device).value_or(std::u16string{});
    item.diskNumber = volume.diskNumber;
    item.partitionNumber = volume.partitionNumber;
    item.startingOffset = volume.startingOffset;
    item.partitionLength = volume.partitionLength;
    item.fileSystem = Utf16(volume.fileSystem);
    item.volumeLabel = Utf16(volume.label);
    item.partitionType = TypeFromFileSystem(volume.partitionType, item.fileSystem);
    // Without size facts, the partition's length in bytes stands for its size and all of it counts
    // as used: a 1000-byte partition gives total 1000, free 0, used 1000.
    if (volume.sizes) {
        item.totalBytes = volume.sizes->totalBytes;
        item.freeBytes = volume.sizes->freeBytes;
    } else {
        item.totalBytes = volume.partitionLength;
        item.freeBytes = 0;
    }
    item.usedBytes = item.totalBytes - item.freeBytes;
    return item;
}

// Builds an unallocated entry: `start` and `sectors` are already in sectors, and only the byte
// counts use `bytesPerSector`.
PARTITION_ITEM FreeArea(std::uint32_t disk, std::int64_t start, std::int64_t sectors,
                        std::uint32_t bytesPerSector) {
    PARTITION_ITEM item;
    item.letter = kNoRoot;
    item.diskNumber = disk;
    item.startingOffset = start;
    item.partitionLength = sectors;
    item.totalBytes = item.freeBytes = sectors * bytesPerSector;
    return item;
}

} // namespace

CDiskEnumerator::CDiskEnumerator()
    : m_ownFacts(platform::SystemDiskFacts()), m_facts(*m_ownFacts) {}

CDiskEnumerator::CDiskEnumerator(platform::DiskFacts& facts) : m_facts(facts) {}

bool CDiskEnumerator::Enumerate() {
    // A new list restarts the walk at the first disk.
    m_cursorDisk = 0;
    m_cursorIndex = 0;
    m_disks.clear();
    std::vector<VolumeFacts> volumes;
    if (!m_facts.ReadVolumes(volumes))
        return false;
    AddVolumes(volumes);
    // The first sort orders each disk by byte offset so AddFreeAreas can measure the gaps in
    // order. The second puts the appended free areas in place, and the sort is stable, so ties
    // keep their order.
    SortDisks();
    AddFreeAreas();
    SortDisks();
    // This runs last because each ordinal is the entry's position in the final order.
    NumberEntriesWithoutRoot();
    return true;
}

// A volume is listed when its disk is known and it has a partition type, from
// the table or from an NTFS or FAT file system.
void CDiskEnumerator::AddVolumes(const std::vector<VolumeFacts>& volumes) {
    for (const auto& volume : volumes) {
        PARTITION_ITEM item = ItemFromVolume(volume);
        if (item.partitionType != 0 && item.diskNumber != kUnknownNumber)
            m_disks[item.diskNumber].push_back(std::move(item));
    }
}

void CDiskEnumerator::SortDisks() {
    for (auto& [disk, items] : m_disks)
        std::stable_sort(items.begin(), items.end(),
                         [](const PARTITION_ITEM& a, const PARTITION_ITEM& b) {
                             return a.startingOffset < b.startingOffset;
                         });
}

// Converts positions to sectors and lists the gaps wider than one cylinder, then
// adds a whole-disk entry for every readable disk without volumes.
void CDiskEnumerator::AddFreeAreas() {
    std::int64_t threshold = kDefaultGapThreshold;
    for (auto& [disk, items] : m_disks) {
        std::int64_t expectedStart = kDefaultFirstSector;
        std::int64_t totalSectors = 0;
        // A disk whose geometry cannot be read keeps the previous disk's unit and
        // threshold, and gets no trailing free area.
        if (const auto geometry = m_facts.ReadGeometry(disk)) {
            m_bytesPerSector = geometry->bytesPerSector;
            threshold = std::int64_t{geometry->sectorsPerTrack} * geometry->tracksPerCylinder;
            // The first track counts as reserved: with 63 sectors per track and 255 heads, the
            // first partition is expected at sector 63 and the threshold is 16065.
            expectedStart = geometry->sectorsPerTrack;
            totalSectors = geometry->TotalSectors();
        }
        // Avoids dividing by zero when a geometry reports zero bytes per sector.
        const std::int64_t unit = m_bytesPerSector ? m_bytesPerSector : 1;
        std::vector<PARTITION_ITEM> freeAreas;
        for (auto& item : items) {
            item.startingOffset /= unit;
            item.partitionLength /= unit;
            // For example, with 512-byte sectors a partition at byte 1048576 starts at sector
            // 2048. Its gap from sector 63 is 1985, under 16065, so no free area is listed.
            const std::int64_t gap = item.startingOffset - expectedStart;
            if (gap > 0 && gap > threshold)
                freeAreas.push_back(FreeArea(disk, expectedStart, gap, m_bytesPerSector));
            // Each gap is measured from the end of the previous entry, so overlapping entries give
            // a negative gap and no area.
            expectedStart = item.startingOffset + item.partitionLength;
        }
        const std::int64_t tail = totalSectors - expectedStart;
        if (tail > 0 && tail > threshold)
            freeAreas.push_back(FreeArea(disk, expectedStart, tail, m_bytesPerSector));
        // Free areas are appended after the partitions; the second SortDisks moves them into
        // place.
        items.insert(items.end(), freeAreas.begin(), freeAreas.end());
    }
    // Disks already in the map had volumes. Each other disk from 0 to 127 whose geometry can be
    // read gets one entry covering the whole disk from sector 0.
    for (std::uint32_t disk = 0; disk < kProbedDisks; ++disk) {
        if (m_disks.count(disk))
            continue;
        const auto geometry = m_facts.ReadGeometry(disk);
        if (!geometry)
            continue;
        m_bytesPerSector = geometry->bytesPerSector;
        m_disks[disk].push_back(
            FreeArea(disk, 0, geometry->TotalSectors(), geometry->bytesPerSector));
    }
}

void CDiskEnumerator::NumberEntriesWithoutRoot() {
    // The ordinal counts every entry, rooted or not, so it is the entry's 1-based place in the
    // whole list: a free area after the first volume on disk 0 becomes "2".
    int ordinal = 1;
    for (auto& [disk, items] : m_disks)
        for (auto& item : items) {
            if (item.letter == kNoRoot) {
                const std::string digits = std::to_string(ordinal);
                item.letter.assign(digits.begin(), digits.end());
            }
            ++ordinal;
        }
}

bool CDiskEnumerator::GetNextItem(PARTITION_ITEM& item) {
    // lower_bound finds the current disk again, or the next one if it is gone. Exhausted disks are
    // skipped, and the index restarts at 0 on each.
    auto disk = m_disks.lower_bound(m_cursorDisk);
    while (disk != m_disks.end() && m_cursorIndex >= disk->second.size()) {
        ++disk;
        m_cursorIndex = 0;
    }
    if (disk == m_disks.end())
        return false;
    m_cursorDisk = disk->first;
    item = disk->second[m_cursorIndex++];
    return true;
}

bool CDiskEnumerator::IsRemovableDisk(std::uint32_t disk) {
    const auto geometry = m_facts.ReadGeometry(disk);
    // A disk whose geometry cannot be read counts as not removable.
    return geometry && geometry->removable;
}

} // namespace sr

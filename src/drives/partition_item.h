// One entry of the drive list: a partition (volume) or an unallocated area.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sr {

// A plain record, copied by value; the drive tree keeps a copy in each item.
// Texts are UTF-16 as on Windows, unbounded rather than fixed buffers.
struct PARTITION_ITEM {
    // The volume's drive root ("E:\" on Windows, the mount point on Linux). An
    // entry without one carries "*" while the list is built and then its 1-based
    // position in the whole list as decimal text ("3"); use DriveRootOf to tell.
    std::u16string letter;
    // Partition table type, replaced by 7, 11 or 6 for NTFS, FAT32 and FAT file
    // systems; 0 for unallocated areas.
    std::uint8_t partitionType = 0;
    std::uint32_t diskNumber = 0;
    // 0 for unallocated areas.
    std::uint32_t partitionNumber = 0;
    std::int64_t totalBytes = 0;
    std::int64_t usedBytes = 0;
    std::int64_t freeBytes = 0;
    // Position and length on the disk, in sectors once the list is built.
    std::int64_t startingOffset = 0;
    std::int64_t partitionLength = 0;
    // "NTFS", "FAT32", "exFAT", "ext4"...; empty for unallocated areas.
    std::u16string fileSystem;
    // Windows: the volume GUID path ("\\?\Volume{...}\"); Linux: "/dev/sdb1".
    // Empty for unallocated areas.
    std::u16string volumePath;
    std::u16string volumeLabel;
};

// The drive root an entry can be protected at; nothing for an unallocated area
// or a volume without a drive letter or mount point.
std::optional<std::filesystem::path> DriveRootOf(const PARTITION_ITEM& item);

} // namespace sr

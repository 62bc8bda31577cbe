// Disk and volume facts as the operating system reports them, for the drive
// enumeration in drives/. Each backend answers from its own sources; the rules
// that turn the facts into the drive list live above this layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sr::platform {

// A disk or partition number that could not be read.
inline constexpr std::uint32_t kUnknownNumber = 0xFFFFFFFF;

struct VolumeSizes {
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;
};

// One volume that could be opened. Facts that could not be read stay empty or zero.
struct VolumeFacts {
    // Windows: the volume GUID path with its trailing backslash; Linux: /dev/NAME.
    std::filesystem::path device;
    // Windows: "E:\"; Linux: the mount point. Empty when the volume has none.
    std::filesystem::path root;
    std::uint32_t diskNumber = kUnknownNumber;
    std::uint32_t partitionNumber = kUnknownNumber;
    // Type code of the partition table entry; 0 when none was obtained.
    std::uint8_t partitionType = 0;
    // Position on the disk in bytes.
    std::int64_t startingOffset = 0;
    std::int64_t partitionLength = 0;
    // UTF-8; Windows' names for the Windows family ("NTFS", "FAT32", "FAT", "exFAT").
    std::string fileSystem;
    std::string label;
    std::optional<VolumeSizes> sizes;
};

// A physical disk's geometry in the translated form the BIOS and Windows report.
struct DiskGeometry {
    std::int64_t cylinders = 0;
    std::uint32_t tracksPerCylinder = 0;
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t bytesPerSector = 0;
    // The medium can be taken out or the disk unplugged: the drive tree's filter.
    bool removable = false;

    std::int64_t TotalSectors() const { return cylinders * tracksPerCylinder * sectorsPerTrack; }
};

class DiskFacts {
  public:
    virtual ~DiskFacts() = default;
    // Every volume on a hard-disk device, once each, in the system's order. False
    // only when the system's volume list cannot be opened at all; a list that
    // opens but cannot be read gives true and no volumes.
    virtual bool ReadVolumes(std::vector<VolumeFacts>& volumes) = 0;
    // Geometry of physical disk `disk`; nothing when it cannot be opened or read.
    virtual std::optional<DiskGeometry> ReadGeometry(std::uint32_t disk) = 0;
};

// GPT partition types have no 8-bit code; the well-known ones ("ebd0a0a2-b9e5-...",
// any case) get the MBR code of the same role (basic data 0x07, Linux 0x83...),
// others 0.
std::uint8_t MbrTypeOfGptType(std::string guid);

// The running system's disks.
std::unique_ptr<DiskFacts> SystemDiskFacts();

} // namespace sr::platform

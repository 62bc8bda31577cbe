/*
 * Gathers volume and disk facts on Windows through device controls that need no access right.
 * ReadVolumes opens the mount manager and reads its whole list of mount points into a growing
 * buffer. For each hard-disk volume link it reads position, partition type, file system, label,
 * disk and partition numbers and sizes, then looks up the drive letter with a second mount-manager
 * query. ReadGeometry opens a physical drive by number for its geometry and whether it can be
 * unplugged. Handle owns each device handle and closes it at the end of its scope.
 */
#include "platform/disks.h"

#include "platform/mountpoints.h"
#include "platform/win32/wide.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>
#include <winioctl.h>

namespace sr::platform {

namespace {

// The mount manager's list of mount points (IOCTL_MOUNTMGR_QUERY_POINTS from
// mountmgr.h, which MinGW does not ship); a query that needs no access right.
constexpr DWORD kQueryPoints = 0x6D0008;

constexpr wchar_t kMountManager[] = L"\\\\.\\MountPointManager";
constexpr char16_t kDriveLetterPrefix[] = u"\\DosDevices\\";
// The list's first size, and the step it grows by on each retry in QueryAllPoints.
constexpr DWORD kFirstListSize = 24608;
constexpr DWORD kListGrowth = 24576;
// kDeviceQueryInputSize is both the size DeviceQuery builds and the input length handed to the
// control.
constexpr DWORD kDeviceQueryInputSize = 1048;
constexpr DWORD kDeviceQueryOutputSize = 8192;
constexpr DWORD kExtentsSize = 800;
constexpr DWORD kLayoutSize = 8192;
constexpr DWORD kDescriptorSize = 1024;

// Closes its handle when destroyed, unless it is INVALID_HANDLE_VALUE, the value CreateFileW
// returns on failure; it can be neither copied nor moved, so returning one by value relies on
// C++17's guaranteed elision.
class Handle {
  public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (valid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

  private:
    HANDLE m_handle;
};

// Opened for queries only (no read or write access): every control used here is
// one that needs no access right, so a standard user, who may not read a disk or
// volume device, gets the same answers as an administrator.
Handle OpenDevice(const std::wstring& name) {
    return Handle(::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
}

Handle OpenPhysicalDrive(std::uint32_t disk) {
    return OpenDevice(L"\\\\.\\PhysicalDrive" + std::to_wstring(disk));
}

// DeviceIoControl takes a non-const input buffer, hence the cast; the count of bytes returned is
// not kept, and only success is reported.
bool Control(const Handle& device, DWORD code, const void* in, DWORD inSize, void* out,
             DWORD outSize) {
    DWORD returned = 0;
    return ::DeviceIoControl(device.get(), code, const_cast<void*>(in), inSize, out, outSize,
                             &returned, nullptr) != 0;
}

// For controls with no input whose answer is a single fixed-size structure.
template <typename Result> bool Query(const Handle& device, DWORD code, Result& result) {
    return Control(device, code, nullptr, 0, &result, sizeof result);
}

// wchar_t is UTF-16 on Windows.
std::wstring Wide(const std::u16string& text) {
    // Unit-for-unit copies between the two 16-bit string types; no conversion takes place.
    return std::wstring(text.begin(), text.end());
}

std::u16string Utf16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

// The drive letter ("E:") the mount manager links to `device`, or nothing.
std::wstring FindDriveLetter(std::u16string_view prefix, const std::wstring& device) {
    Handle manager = OpenDevice(kMountManager);
    if (!manager.valid())
        return {};
    // Nothing comes back when DeviceQuery builds no input or the control fails.
    const auto input = mountmgr::DeviceQuery(Utf16(device), kDeviceQueryInputSize);
    std::vector<BYTE> output(kDeviceQueryOutputSize);
    if (input.empty() || !Control(manager, kQueryPoints, input.data(), kDeviceQueryInputSize,
                                  output.data(), kDeviceQueryOutputSize))
        return {};
    return Wide(mountmgr::LinkAfter(output, prefix));
}

std::string GuidText(const GUID& guid) {
    // Lowercase hex in 8-4-4-4-12 groups without braces: 36 characters and the terminating NUL fit
    // in 40.
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

// Position and type of the volume's partition: a GPT partition gets the MBR code
// of its type's role, so that data partitions with file systems other than NTFS
// and FAT are listed too.
bool ReadPartitionEx(const Handle& device, VolumeFacts& volume) {
    PARTITION_INFORMATION_EX partition{};
    if (!Query(device, IOCTL_DISK_GET_PARTITION_INFO_EX, partition))
        return false;
    volume.startingOffset = partition.StartingOffset.QuadPart;
    volume.partitionLength = partition.PartitionLength.QuadPart;
    // Any other partition style leaves partitionType as it was.
    if (partition.PartitionStyle == PARTITION_STYLE_GPT)
        volume.partitionType = MbrTypeOfGptType(GuidText(partition.Gpt.PartitionType));
    else if (partition.PartitionStyle == PARTITION_STYLE_MBR)
        volume.partitionType = partition.Mbr.PartitionType;
    return true;
}

// USB hard drives report fixed media; the bus they hang on tells they can be unplugged.
bool OnPlugInBus(const Handle& disk) {
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<BYTE> buffer(kDescriptorSize);
    if (!Control(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer.data(),
                 kDescriptorSize))
        return false;
    // USB, FireWire (1394), SD and MMC count as plug-in buses; every other bus, and a failed
    // query, give false.
    switch (reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data())->BusType) {
    case BusTypeUsb:
    case BusType1394:
    case BusTypeSd:
    case BusTypeMmc:
        return true;
    default:
        return false;
    }
}

// The partition's position from the disk's partition table.
void ReadLayoutExtent(VolumeFacts& volume) {
    // Reached only when neither the partition query nor the extents query answered and the disk
    // number is known.
    Handle disk = OpenDevice(L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(volume.diskNumber));
    if (!disk.valid())
        return;
    std::vector<BYTE> buffer(kLayoutSize);
    if (!Control(disk, IOCTL_DISK_GET_DRIVE_LAYOUT_EX, nullptr, 0, buffer.data(), kLayoutSize))
        return;
    const auto* layout = reinterpret_cast<const DRIVE_LAYOUT_INFORMATION_EX*>(buffer.data());
    // The number of entries that fit after the header; the loop stops there even when
    // PartitionCount claims more.
    const std::size_t room = (kLayoutSize - offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry)) /
                             sizeof(PARTITION_INFORMATION_EX);
    for (DWORD i = 0; i < layout->PartitionCount && i < room; ++i) {
        const PARTITION_INFORMATION_EX& entry = layout->PartitionEntry[i];
        // Matched by partition number; entries at offset zero or numbered zero are passed over.
        if (entry.StartingOffset.QuadPart != 0 && entry.PartitionNumber != 0 &&
            entry.PartitionNumber == volume.partitionNumber) {
            volume.startingOffset = entry.StartingOffset.QuadPart;
            volume.partitionLength = entry.PartitionLength.QuadPart;
            return;
        }
    }
}

// Position, type, file system, label, disk and sizes of one volume; nothing when
// its device cannot be opened.
std::optional<VolumeFacts> ReadVolumeFacts(const std::wstring& volumePath) {
    // The device is opened without the path's last character, while GetVolumeInformationW and
    // GetDiskFreeSpaceExW below get the whole path.
    Handle device = OpenDevice(volumePath.substr(0, volumePath.size() - 1));
    if (!device.valid())
        return std::nullopt;
    VolumeFacts volume;
    volume.device = volumePath;
    // The extents are asked for only when the partition query failed, and the layout only when
    // both failed.
    const bool havePartition = ReadPartitionEx(device, volume);
    bool haveExtent = false;
    if (!havePartition) {
        std::vector<BYTE> extents(kExtentsSize);
        haveExtent = Control(device, IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0,
                             extents.data(), kExtentsSize);
        const auto* list = reinterpret_cast<const VOLUME_DISK_EXTENTS*>(extents.data());
        // Only the first extent gives the position and length.
        if (haveExtent && list->NumberOfDiskExtents > 0) {
            volume.startingOffset = list->Extents[0].StartingOffset.QuadPart;
            volume.partitionLength = list->Extents[0].ExtentLength.QuadPart;
        }
    }
    wchar_t label[128] = {};
    wchar_t fileSystem[32] = {};
    // Label and file system stay empty when this call fails.
    if (::GetVolumeInformationW(volumePath.c_str(), label, 128, nullptr, nullptr, nullptr,
                                fileSystem, 32)) {
        volume.label = win32::WideToUtf8(label);
        volume.fileSystem = win32::WideToUtf8(fileSystem);
    }
    STORAGE_DEVICE_NUMBER number{};
    if (Query(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, number)) {
        volume.diskNumber = number.DeviceNumber;
        volume.partitionNumber = number.PartitionNumber;
    }
    if (!havePartition && !haveExtent && volume.diskNumber != kUnknownNumber)
        ReadLayoutExtent(volume);
    ULARGE_INTEGER total{}, free{};
    // sizes is set only when the call succeeds: total bytes and free bytes of the volume.
    if (::GetDiskFreeSpaceExW(volumePath.c_str(), nullptr, &total, &free))
        volume.sizes = VolumeSizes{static_cast<std::int64_t>(total.QuadPart),
                                   static_cast<std::int64_t>(free.QuadPart)};
    return volume;
}

class MountManagerDisks final : public DiskFacts {
  public:
    // False only when the mount manager cannot be opened; volumes are appended without clearing
    // the vector, and a volume whose device will not open is left out.
    bool ReadVolumes(std::vector<VolumeFacts>& volumes) override {
        Handle manager = OpenDevice(kMountManager);
        if (!manager.valid())
            return false;
        std::vector<BYTE> buffer;
        if (!QueryAllPoints(manager, buffer))
            return true; // the list opened but could not be read: no volumes
        for (const auto& link : mountmgr::HardDiskVolumes(buffer)) {
            auto volume = ReadVolumeFacts(Wide(link.volumePath));
            if (!volume)
                continue;
            const std::wstring letter = FindDriveLetter(kDriveLetterPrefix, Wide(link.device));
            // Only a volume with a drive letter gets a root such as "E:\", built from the letter's
            // first character.
            if (!letter.empty())
                volume->root = std::wstring{letter[0], L':', L'\\'};
            volumes.push_back(std::move(*volume));
        }
        return true;
    }

    std::optional<DiskGeometry> ReadGeometry(std::uint32_t disk) override {
        Handle device = OpenPhysicalDrive(disk);
        DISK_GEOMETRY geometry{};
        if (!device.valid() || !Query(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, geometry))
            return std::nullopt;
        DiskGeometry result;
        result.cylinders = geometry.Cylinders.QuadPart;
        result.tracksPerCylinder = geometry.TracksPerCylinder;
        result.sectorsPerTrack = geometry.SectorsPerTrack;
        result.bytesPerSector = geometry.BytesPerSector;
        // Removable when the media says so, or when the drive reports fixed media but sits on a
        // plug-in bus.
        result.removable = geometry.MediaType == RemovableMedia || OnPlugInBus(device);
        return result;
    }

  private:
    // All mount points, growing the buffer while the system asks for more room.
    static bool QueryAllPoints(const Handle& manager, std::vector<BYTE>& buffer) {
        const mountmgr::MountPoint everything{};
        // Example: 24608 bytes first, then 49184, then 73760, until the list fits; any error other
        // than a too-small buffer ends with false.
        for (DWORD size = kFirstListSize;; size += kListGrowth) {
            buffer.assign(size, 0);
            if (Control(manager, kQueryPoints, &everything, sizeof everything, buffer.data(), size))
                return true;
            const DWORD error = ::GetLastError();
            if (error != ERROR_INSUFFICIENT_BUFFER && error != ERROR_MORE_DATA)
                return false;
        }
    }
};

} // namespace

std::unique_ptr<DiskFacts> SystemDiskFacts() {
    return std::make_unique<MountManagerDisks>();
}

} // namespace sr::platform

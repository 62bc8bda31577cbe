#include "platform/volumes.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <windows.h>

namespace sr::platform {

namespace {

DriveType Classify(UINT driveType) {
    switch (driveType) {
    case DRIVE_REMOVABLE:
        return DriveType::Removable;
    case DRIVE_FIXED:
        return DriveType::Fixed;
    case DRIVE_REMOTE:
        return DriveType::Remote;
    case DRIVE_CDROM:
        return DriveType::CdRom;
    case DRIVE_RAMDISK:
        return DriveType::RamDisk;
    default:
        return DriveType::Unknown;
    }
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

class LogicalDrives final : public VolumeTable {
  public:
    std::vector<Volume> List() const override {
        // "C:\<NUL>D:\<NUL>...<NUL>"; 26 letters take far less than this.
        wchar_t buffer[1024] = {};
        const DWORD length = ::GetLogicalDriveStringsW(1023, buffer);
        std::vector<Volume> volumes;
        if (length == 0 || length > 1023)
            return volumes;
        for (const wchar_t* root = buffer; *root; root += std::wcslen(root) + 1) {
            Volume volume{root, Classify(::GetDriveTypeW(root))};
            // Asked of local disks only: a network drive out of reach keeps it waiting.
            DWORD flags = 0;
            if ((volume.type == DriveType::Removable || volume.type == DriveType::Fixed) &&
                ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
                volume.readOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
            volumes.push_back(std::move(volume));
        }
        return volumes;
    }

    // A drive root on Windows is the drive letter's root, whether or not the
    // letter is listed; a forward slash is written as the backslash the volume
    // table uses, so both spellings give one drive key.
    std::optional<std::filesystem::path>
    DriveRootOf(const std::filesystem::path& path) const override {
        const std::wstring& native = path.native();
        if (native.size() < 3 || !IsAsciiLetter(native[0]) || native[1] != L':' ||
            (native[2] != L'\\' && native[2] != L'/'))
            return std::nullopt;
        return std::wstring{static_cast<wchar_t>(std::towupper(native[0])), L':', L'\\'};
    }
};

} // namespace

std::unique_ptr<VolumeTable> SystemVolumeTable() {
    return std::make_unique<LogicalDrives>();
}

} // namespace sr::platform

namespace sr::platform {

bool IsOnSystemVolume(const std::filesystem::path& path) {
    wchar_t system[MAX_PATH] = {};
    const std::wstring& text = path.native();
    return ::GetSystemDirectoryW(system, MAX_PATH) > 0 && !text.empty() &&
           std::towupper(text[0]) == std::towupper(system[0]);
}

} // namespace sr::platform

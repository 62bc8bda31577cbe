// Where a person keeps data: only there may a folder be protected as a whole or
// an item be locked, so nothing of the running system is ever moved away.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sr::platform {

// Linux: strictly below /home, /media, /mnt, /run/media or /tmp, and neither one of
// those folders nor a home folder itself (a folder directly in /home, or `home`).
bool IsPersonalPlaceOnLinux(const std::filesystem::path& path, const std::filesystem::path& home);

struct WindowsSystemFolders {
    std::u16string windows;               // "C:\Windows"; its drive is the system drive
    std::vector<std::u16string> programs; // "C:\Program Files", ...
};
// Windows: anything but the system drive's root, the Windows folder, the program
// folders and what lies in them. Paths are compared without regard to case, with
// either separator.
bool IsPersonalPlaceOnWindows(std::u16string_view path, const WindowsSystemFolders& folders);

// The running system's rule over its own folders; `path` is absolute and resolved.
bool IsPersonalPlace(const std::filesystem::path& path);

} // namespace sr::platform

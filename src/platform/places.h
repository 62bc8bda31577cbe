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

// Linux: strictly below /home, /media, /mnt, /run/media or /tmp (a home folder
// itself included), so a lock never makes its vault at the top of the system's
// own file system.
bool IsBelowDataFolders(const std::filesystem::path& path);
// True where the running system lets a lock keep its vault: on Linux a drive root
// or home folder below the data folders; on Windows any drive root, as C:\ holds
// the vault of a user's items on the system drive.
bool MayHoldVault(const std::filesystem::path& root);

} // namespace sr::platform

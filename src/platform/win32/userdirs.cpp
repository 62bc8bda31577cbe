#include "platform/userdirs.h"

#include "platform/places.h"

#include <shlobj.h>
#include <string>
#include <windows.h>

namespace sr::platform {

namespace {

// A shell folder such as CSIDL_APPDATA; empty when the system has none for the user.
std::filesystem::path ShellFolder(int csidl) {
    wchar_t buffer[MAX_PATH];
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    return buffer;
}

std::filesystem::path WindowsFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::wstring(buffer, length);
}

} // namespace

std::filesystem::path ApplicationDataFolder() {
    return ShellFolder(CSIDL_APPDATA);
}

std::filesystem::path HomeFolder() {
    return ShellFolder(CSIDL_PROFILE);
}

std::filesystem::path ExecutablePath() {
    // The name is cut to the buffer's size when it does not fit: grow until it does.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path ExecutableFolder() {
    return ExecutablePath().parent_path();
}

std::vector<std::filesystem::path> SystemFolders() {
    const std::filesystem::path windows = WindowsFolder();
    std::vector<std::filesystem::path> folders;
    if (windows.native().size() >= 3) {
        folders.push_back(windows.native().substr(0, 3));
        folders.push_back(windows);
    }
    folders.push_back(HomeFolder());
    return folders;
}

namespace {

// wchar_t holds UTF-16 here: copied unit by unit, so no name can fail to convert.
std::u16string Units(const std::filesystem::path& path) {
    return {path.native().begin(), path.native().end()};
}

} // namespace

bool IsPersonalPlace(const std::filesystem::path& path) {
    WindowsSystemFolders folders{Units(WindowsFolder()), {}};
    for (const int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        if (const auto folder = ShellFolder(csidl); !folder.empty())
            folders.programs.push_back(Units(folder));
    }
    return IsPersonalPlaceOnWindows(Units(path), folders);
}

bool MayHoldVault(const std::filesystem::path&) {
    return true;
}

} // namespace sr::platform

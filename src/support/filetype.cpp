/*
 * Points the marker class at the window program beside the executable when that is a regular file,
 * else at the running executable, and registers it with the lock icon from the executable's
 * folder.
 */
#include "support/filetype.h"

#include "platform/fs.h"
#include "platform/shell.h"
#include "platform/userdirs.h"

namespace sr {

namespace {
#ifdef _WIN32
constexpr const char* kWindowProgram = "Strongroom.exe";
#else
constexpr const char* kWindowProgram = "Strongroom";
#endif
} // namespace

CFileTypeRegistrar::CFileTypeRegistrar() {
    const auto window = platform::ExecutableFolder() / kWindowProgram;
    // A missing file, or a folder of that name, falls back to the running executable.
    m_executable = fs::IsRegularFile(window) ? window : platform::ExecutablePath();
}

int CFileTypeRegistrar::RegisterFileType(const std::filesystem::path& iconPath) {
    const platform::FileClass markers{".kvlt", "kvltfile", "Locked by Strongroom", m_executable,
                                      iconPath};
    return platform::RegisterFileClass(markers).value();
}

std::filesystem::path LockIconPath() {
    return platform::ExecutableFolder() / "Lock.ico";
}

void RegisterMarkerType() {
    (void)CFileTypeRegistrar().RegisterFileType(LockIconPath());
}

} // namespace sr

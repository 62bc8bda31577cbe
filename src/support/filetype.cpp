#include "support/filetype.h"

#include "platform/shell.h"
#include "platform/userdirs.h"

namespace sr {

CFileTypeRegistrar::CFileTypeRegistrar() : m_executable(platform::ExecutablePath()) {}

int CFileTypeRegistrar::RegisterFileType(const std::filesystem::path& iconPath) {
    const platform::FileClass markers{
        ".kvlt", "kvltfile", "Folder has been encrypted and protected by the Strongroom Software",
        m_executable, iconPath};
    return platform::RegisterFileClass(markers).value();
}

std::filesystem::path LockIconPath() {
    return platform::ExecutableFolder() / "Lock.ico";
}

} // namespace sr

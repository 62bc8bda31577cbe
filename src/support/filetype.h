// The file class of marker files (".kvlt"): the desktop shows them with the lock
// icon and an explanatory text, and opening one starts the program.
#pragma once

#include <filesystem>

namespace sr {

class CFileTypeRegistrar {
  public:
    // Takes the running executable as the program that opens marker files.
    CFileTypeRegistrar();
    // Registers the class with the given icon; 0 or the failing step's error code.
    // Callers go on whatever it returns: a marker then only looks like any file.
    int RegisterFileType(const std::filesystem::path& iconPath);

  private:
    std::filesystem::path m_executable;
};

// The icon beside the executable that registrations name.
std::filesystem::path LockIconPath();

} // namespace sr

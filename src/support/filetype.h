// The file class of marker files (".kvlt"): the desktop shows them with the lock
// icon and an explanatory text, and opening one starts the program.
#pragma once

#include <filesystem>

namespace sr {

class CFileTypeRegistrar {
  public:
    // Opening a marker starts the window program beside the running executable,
    // or the running executable itself where there is none (a lock from the
    // command-line tool opens the window like a lock from the window).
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

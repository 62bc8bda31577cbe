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
    [[nodiscard]] int RegisterFileType(const std::filesystem::path& iconPath);

  private:
    std::filesystem::path m_executable;
};

// The icon beside the executable that registrations name.
std::filesystem::path LockIconPath();

// Registers the marker type with the lock icon before a lock, so a marker looks the
// same in the file manager however it was made. A lock goes on whatever this
// gives: a marker of an unregistered type only looks like any file.
void RegisterMarkerType();

} // namespace sr

// Registers a file class with the desktop, so that files of one extension show
// their own icon and text and open with the program.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace sr::platform {

struct FileClass {
    std::string extension;   // ".kvlt"
    std::string className;   // "kvltfile"
    std::string description; // the type's text, tip and comment
    std::filesystem::path executable;
    std::filesystem::path icon;
};

// Windows: the class registry (HKEY_CLASSES_ROOT); the type's texts only when the
// extension was not registered yet, the icon and the open command every time.
// Linux: the user's shared-mime-info package (only when missing), icon and desktop
// entry (every time) under the XDG data folder. Then the desktop is asked to
// refresh without waiting. The first failing step's error is returned.
[[nodiscard]] std::error_code RegisterFileClass(const FileClass& fileClass);

} // namespace sr::platform

// Per-user and per-program folders.
#pragma once

#include <filesystem>
#include <vector>

namespace sr::platform {

// The user's application-data folder (%APPDATA% or $XDG_DATA_HOME); not created.
std::filesystem::path ApplicationDataFolder();
// The user's home folder (profile folder on Windows).
std::filesystem::path HomeFolder();
// The running executable's full path (empty when it cannot be found).
std::filesystem::path ExecutablePath();
// The folder that holds the running executable.
std::filesystem::path ExecutableFolder();
// Roots that must never be protected as a whole: the system's root or drive
// root, and the folders that hold the system and the user's home.
std::vector<std::filesystem::path> SystemFolders();

} // namespace sr::platform

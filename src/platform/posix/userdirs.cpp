/*
 * Finds the user's and the program's folders on POSIX from the environment, the password database
 * and /proc, falling back when a source is missing, and hands the home folder to the shared place
 * rules.
 */
#include "platform/userdirs.h"

#include "platform/places.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace sr::platform {

std::filesystem::path HomeFolder() {
    // HOME counts only when set and non-empty; then the password entry of the real user id; then
    // "/".
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::filesystem::path ApplicationDataFolder() {
    // An unset, empty or relative XDG_DATA_HOME is passed over in favour of $HOME/.local/share.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    return HomeFolder() / ".local" / "share";
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path ExecutableFolder() {
    const auto exe = ExecutablePath();
    std::error_code ec;
    // With no executable path this is the working folder, which is itself empty when it cannot be
    // read.
    return exe.empty() ? std::filesystem::current_path(ec) : exe.parent_path();
}

std::vector<std::filesystem::path> SystemFolders() {
    return {"/", "/usr", "/etc", HomeFolder()};
}

bool IsPersonalPlace(const std::filesystem::path& path) {
    return IsPersonalPlaceOnLinux(path, HomeFolder());
}

bool MayHoldVault(const std::filesystem::path& root) {
    return IsBelowDataFolders(root);
}

} // namespace sr::platform

/*
 * Decides by comparing path text alone, without asking the file system, whether a path is a place
 * where a person keeps data. Linux paths are normalized, must lie strictly below one of a fixed
 * set of data folders, and must not be a home folder itself. Windows paths are split on either
 * separator into upper-cased components, so the system folders can be compared with them component
 * by component, as prefixes.
 */
#include "platform/places.h"

#include "platform/textcase.h"

#include <algorithm>

namespace sr::platform {

namespace {

// Without "." and ".." and without a trailing separator.
std::filesystem::path Normal(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty filename, so "/home/a/" needs its
    // parent_path to become "/home/a"; "/" has no relative path and stays as it is.
    if (normal.has_relative_path() && normal.filename().empty())
        normal = normal.parent_path();
    return normal;
}

// Each component of `folder` must match in turn, and at least one more must follow: "/home/a" lies
// below "/home", "/home" itself does not.
bool IsStrictlyBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (const auto& part : folder) {
        if (p == path.end() || *p != part)
            return false;
        ++p;
    }
    return p != path.end();
}

// A Windows path as upper-case components, so "c:/windows/" and "C:\Windows" compare equal.
std::vector<std::u16string> WindowsComponents(std::u16string_view path) {
    // Starts with one empty part, and a run of separators adds no empty parts: "c:\\\\windows\\"
    // gives {"C:", "WINDOWS"}.
    std::vector<std::u16string> parts(1);
    for (const char16_t c : path) {
        if (c == u'\\' || c == u'/') {
            if (!parts.back().empty())
                parts.emplace_back();
            continue;
        }
        parts.back() += c;
    }
    if (parts.back().empty())
        parts.pop_back();
    for (auto& part : parts)
        part = UpperCase(part);
    return parts;
}

bool IsWithinOnWindows(const std::vector<std::u16string>& path, std::u16string_view folder) {
    const auto parts = WindowsComponents(folder);
    // A folder without components matches nothing; a prefix match, so the folder itself counts as
    // within.
    return !parts.empty() && path.size() >= parts.size() &&
           std::equal(parts.begin(), parts.end(), path.begin());
}

} // namespace

bool IsBelowDataFolders(const std::filesystem::path& path) {
    static const std::filesystem::path kPlaces[] = {"/home", "/media", "/mnt", "/run/media",
                                                    "/tmp"};
    const auto normal = Normal(path);
    return std::any_of(std::begin(kPlaces), std::end(kPlaces),
                       [&](const auto& place) { return IsStrictlyBelow(normal, place); });
}

bool IsPersonalPlaceOnLinux(const std::filesystem::path& path, const std::filesystem::path& home) {
    const auto normal = Normal(path);
    // "/home" itself already fails the first test; "/home/alice" has the parent "/home" and is
    // refused, while "/home/alice/docs" passes on.
    if (!IsBelowDataFolders(normal) || normal.parent_path() == "/home")
        return false;
    // An empty `home` means no home folder is known, so none is excluded.
    return home.empty() || normal != Normal(home);
}

bool IsPersonalPlaceOnWindows(std::u16string_view path, const WindowsSystemFolders& folders) {
    const auto parts = WindowsComponents(path);
    if (parts.empty())
        return false;
    const auto system = WindowsComponents(folders.windows);
    // Only the drive components are compared: "c:" against "C:\Windows" gives {"C:"} and {"C:",
    // "WINDOWS"}, whose first parts are equal.
    if (!system.empty() && parts.size() == 1 && parts[0] == system[0])
        return false; // the system drive's root
    if (IsWithinOnWindows(parts, folders.windows))
        return false;
    return std::none_of(folders.programs.begin(), folders.programs.end(),
                        [&](const auto& folder) { return IsWithinOnWindows(parts, folder); });
}

} // namespace sr::platform

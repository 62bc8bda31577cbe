// Absolute paths in the extended-length form ("\\?\E:\...") for the file calls.
// The system passes such a path on as it stands. In the ordinary form a last
// component such as "com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}" names the serial
// port COM8, trailing periods and spaces are cut off, and a path stops at
// MAX_PATH characters; the vault's own folder and deep items in it need all three.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace sr::platform::win32 {

inline std::wstring ExtendedPath(const std::filesystem::path& path) {
    std::wstring text = path.native();
    std::replace(text.begin(), text.end(), L'/', L'\\');
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\"))
        return text;
    const bool drive =
        text.size() >= 3 && text[1] == L':' && text[2] == L'\\' &&
        ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'));
    const bool unc = text.starts_with(L"\\\\");
    if (!drive && !unc)
        return text; // a relative path is resolved by the system as usual
    // The extended form takes "." and ".." literally, so they are resolved here.
    text = std::filesystem::path(text).lexically_normal().native();
    return unc ? L"\\\\?\\UNC\\" + text.substr(2) : L"\\\\?\\" + text;
}

} // namespace sr::platform::win32

// UTF-16 and UTF-8 for the Windows backend, which cannot use the core's text helpers.
#pragma once

#include <string>
#include <string_view>
#include <windows.h>

namespace sr::platform::win32 {

// Unpaired surrogates become U+FFFD, as in the core's lossy conversion.
inline std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

// Invalid UTF-8 becomes U+FFFD.
inline std::wstring Utf8ToWide(const std::string& utf8) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    return wide;
}

} // namespace sr::platform::win32

/*
 * Lower- and upper-cases UTF-16 text through LCMapStringEx with the invariant locale; both public
 * functions share Mapped and differ only in the flag.
 */
#include "platform/textcase.h"

#include <windows.h>

namespace sr::platform {

namespace {

// The invariant locale's simple case mapping keeps the length, unit for unit.
std::u16string Mapped(std::u16string_view text, DWORD flag) {
    if (text.empty())
        return {};
    // wchar_t is 16 bits on Windows, so each unit is copied as it is.
    const std::wstring in(text.begin(), text.end());
    std::wstring out(in.size(), L'\0');
    const int length = static_cast<int>(in.size());
    // Any other count, 0 on failure included, gives back the text unchanged.
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, flag, in.data(), length, out.data(), length, nullptr,
                        nullptr, 0) != length)
        return std::u16string(text);
    return std::u16string(out.begin(), out.end());
}

} // namespace

std::u16string LowerCase(std::u16string_view text) {
    return Mapped(text, LCMAP_LOWERCASE);
}

std::u16string UpperCase(std::u16string_view text) {
    return Mapped(text, LCMAP_UPPERCASE);
}

} // namespace sr::platform

/*
 * Maps Windows error numbers to text and answers the portable error questions with Windows codes.
 */
#include "platform/errors.h"

#include "platform/win32/wide.h"

#include <windows.h>

namespace sr::platform {

std::string ErrorText(int code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A number the system has no message for gives an empty string.
    if (length == 0)
        return {};
    std::wstring_view text(buffer, length);
    // System messages end in a line break, sometimes after a space.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.remove_suffix(1);
    // text views the system's buffer, so it is converted before LocalFree releases it.
    std::string utf8 = win32::WideToUtf8(text);
    ::LocalFree(buffer);
    return utf8;
}

int ErrorAlreadyExists() {
    return ERROR_ALREADY_EXISTS;
}
int ErrorFileNotFound() {
    return ERROR_FILE_NOT_FOUND;
}
int ErrorNotEnoughMemory() {
    return ERROR_NOT_ENOUGH_MEMORY;
}
// A missing folder on the way, ERROR_PATH_NOT_FOUND, counts as not found too.
bool IsNotFound(int code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

bool IsReadOnlyDrive(int code) {
    return code == ERROR_WRITE_PROTECT;
}

// Always false here: no Windows code is mapped to this question.
bool IsPermissionDenied(int) {
    return false;
}

bool IsDiskFull(int code) {
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

} // namespace sr::platform

#include "platform/instance.h"

#include "platform/win32/wide.h"

namespace sr::platform {

bool ClaimSingleInstance(const std::string& name) {
    const std::string global = "Global\\" + name;
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, global.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, global.c_str(), -1, wide.data(), size);
    // The handle is kept until the process ends; the mutex lives exactly as long.
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, wide.c_str());
    return !(mutex && ::GetLastError() == ERROR_ALREADY_EXISTS);
}

void ShowInTaskBar(void* nativeWindow) {
    const HWND window = static_cast<HWND>(nativeWindow);
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowLongW(window, GWL_EXSTYLE, WS_EX_APPWINDOW);
}

} // namespace sr::platform

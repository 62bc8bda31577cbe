#include "platform/console.h"

#include "platform/win32/wide.h"

#include <iostream>
#include <windows.h>

namespace sr::platform {

namespace {

// The console's mode while a secret is read without echo: Ctrl+C or the console
// closing meanwhile puts it back before the program ends.
HANDLE g_input = nullptr;
DWORD g_savedMode = 0;

BOOL WINAPI RestoreConsoleMode(DWORD) {
    ::SetConsoleMode(g_input, g_savedMode);
    return FALSE; // the next handler (the system's) ends the program
}

std::optional<std::string> ReadConsoleLine(HANDLE input, DWORD savedMode) {
    g_input = input;
    g_savedMode = savedMode;
    ::SetConsoleCtrlHandler(RestoreConsoleMode, TRUE);
    // Echo can only be turned off in line mode.
    ::SetConsoleMode(input, (savedMode | ENABLE_LINE_INPUT) & ~DWORD(ENABLE_ECHO_INPUT));
    std::wstring line;
    wchar_t buffer[256];
    DWORD got = 0;
    while (::ReadConsoleW(input, buffer, static_cast<DWORD>(std::size(buffer)), &got, nullptr) &&
           got > 0) {
        line.append(buffer, got);
        if (line.back() == L'\n')
            break;
    }
    ::SetConsoleMode(input, savedMode);
    ::SetConsoleCtrlHandler(RestoreConsoleMode, FALSE);
    std::cerr << '\n';
    // Ctrl+Z at the start of a line ends console input, as it does for the C runtime.
    if (line.empty() || line.front() == L'\x1a')
        return std::nullopt;
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
        line.pop_back();
    return win32::WideToUtf8(line);
}

} // namespace

bool StdinIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool StderrIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::optional<std::string> ReadSecretLine() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(input, &mode))
        return ReadConsoleLine(input, mode);
    // Redirected input arrives as UTF-8 bytes.
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace sr::platform

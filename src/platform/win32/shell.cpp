/*
 * Registers a file class with the Windows shell by writing keys under HKEY_CLASSES_ROOT: the
 * extension key names the class, the class key carries the description texts, and the DefaultIcon
 * and Shell\Open\Command subkeys give the icon and the command that opens a file. WriteKey creates
 * or opens one key, writes its values through SetString and closes it. RegisterFileClass chains
 * these calls so that the first failure stops the rest and is returned as a system error code.
 */
#include "platform/shell.h"

#include "platform/win32/wide.h"

#include <shellapi.h>

namespace sr::platform {

namespace {

std::error_code Failure(LONG status) {
    // Registry calls return Win32 error codes, so the system category gives each its message.
    return std::error_code(static_cast<int>(status), std::system_category());
}

// Sets a string value, terminating NUL included; a null text stores no data.
LONG SetString(HKEY key, const wchar_t* name, const std::wstring* text) {
    if (!text)
        return ::RegSetValueExW(key, name, 0, REG_SZ, nullptr, 0);
    // The size is in bytes and counts the NUL: "ab" gives (2 + 1) * 2 = 6.
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                            static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
}

// Creates (or opens) a class key, sets its values and closes it again.
std::error_code
WriteKey(const std::wstring& path,
         std::initializer_list<std::pair<const wchar_t*, const std::wstring*>> values) {
    HKEY key = nullptr;
    // The loop condition also checks this status, so a key that could not be created gets no
    // values.
    LONG status = ::RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key);
    // Writing stops at the first value that fails. An empty list, as for the Shell and Shell\Open
    // keys, only creates the key.
    for (auto it = values.begin(); status == ERROR_SUCCESS && it != values.end(); ++it)
        status = SetString(key, it->first, it->second);
    if (key)
        ::RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::error_code() : Failure(status);
}

} // namespace

std::error_code RegisterFileClass(const FileClass& c) {
    const std::wstring extension = win32::Utf8ToWide(c.extension);
    const std::wstring className = win32::Utf8ToWide(c.className);
    const std::wstring text = win32::Utf8ToWide(c.description);
    const std::wstring icon = c.icon.wstring();
    // Quoting keeps a path with spaces as one argument, e.g. "C:\My App\app.exe" "%1".
    const std::wstring command = L"\"" + c.executable.wstring() + L"\" \"%1\"";

    std::error_code result;
    HKEY existing = nullptr;
    if (::RegOpenKeyW(HKEY_CLASSES_ROOT, extension.c_str(), &existing) == ERROR_SUCCESS) {
        ::RegCloseKey(existing); // registered before: its texts stay as they are
    } else {
        // Step by step: the extension's default value names the class, then the class key gets its
        // texts.
        result = WriteKey(extension, {{nullptr, &className}});
        if (!result)
            result = WriteKey(className, {{L"NeverShowExt", nullptr},
                                          {nullptr, &text},
                                          {L"InfoTip", &text},
                                          {L"QuickTip", &text},
                                          {L"TileInfo", &text}});
    }
    // The icon and the open command are written whether or not the extension existed, so they
    // follow the current executable.
    if (!result)
        result = WriteKey(className + L"\\DefaultIcon", {{nullptr, &icon}});
    if (!result)
        result = WriteKey(className + L"\\Shell", {});
    if (!result)
        result = WriteKey(className + L"\\Shell\\Open", {});
    if (!result)
        result = WriteKey(className + L"\\Shell\\Open\\Command", {{nullptr, &command}});

    // The shell picks up the new class; started without waiting, result unchecked.
    ::ShellExecuteW(nullptr, L"open", L"gpupdate", L"/force /wait:0", nullptr, SW_HIDE);
    // The ShellExecuteW call has no effect on this result.
    return result;
}

} // namespace sr::platform

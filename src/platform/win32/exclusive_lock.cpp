/*
 * Holds an exclusive lock on a whole file or folder for as long as the handle in m_handle stays
 * open. OnFile and OnFolder open the item, block in Wait until the lock is granted, and store the
 * handle. Release closes it, which gives the lock up.
 */
#include "platform/exclusive_lock.h"

#include <windows.h>

namespace sr::platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// LockFileEx waits until the holder closes its handle or ends, however it ends.
bool Wait(HANDLE handle) {
    OVERLAPPED whole{};
    // Offset 0 and length MAXDWORD:MAXDWORD cover every byte; without LOCKFILE_FAIL_IMMEDIATELY
    // the call blocks.
    return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
}

} // namespace

std::error_code ExclusiveLock::OnFile(const std::filesystem::path& file, ExclusiveLock& out) {
    // OPEN_ALWAYS creates the lock file when it is missing.
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {static_cast<int>(::GetLastError()), std::system_category()};
    if (!Wait(handle)) {
        const auto error = static_cast<int>(::GetLastError());
        ::CloseHandle(handle);
        return {error, std::system_category()};
    }
    out = ExclusiveLock();
    out.m_handle = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

ExclusiveLock ExclusiveLock::OnFolder(const std::filesystem::path& folder) {
    ExclusiveLock lock;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder; any failure returns a lock holding
    // nothing.
    const HANDLE handle = ::CreateFileW(folder.c_str(), GENERIC_READ, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lock;
    if (!Wait(handle)) {
        ::CloseHandle(handle);
        return lock;
    }
    lock.m_handle = reinterpret_cast<std::intptr_t>(handle);
    return lock;
}

void ExclusiveLock::Release() {
    if (m_handle != kNone)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    // Setting kNone makes a second Release do nothing.
    m_handle = kNone;
}

} // namespace sr::platform

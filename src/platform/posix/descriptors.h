// File descriptors and the calls on them that fs.cpp and the drive handle share.
#pragma once

#include "platform/fs.h"

#include <dirent.h>
#include <string>
#include <string_view>
#include <system_error>

namespace sr::fs::posix {

std::error_code LastError();

// Closes a descriptor on scope exit.
struct Fd {
    int fd;
    explicit Fd(int value = -1) : fd(value) {}
    Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
};

std::error_code WriteAll(int fd, std::string_view bytes);
std::error_code CloseChecked(Fd& file);
// Writes `bytes`, then flushes the file to the device and closes it: a write is
// done only when the device has it.
std::error_code WriteFlushedAndClose(Fd& file, std::string_view bytes);
// Reads an opened file whole: a regular file within `limit` only.
std::error_code ReadOpened(int fd, std::string& bytes, std::uint64_t limit);
// The entry's kind from the directory itself where the file system reports it,
// which spares a stat per entry on large folders; otherwise from fstatat.
EntryKind KindOf(int dirFd, const dirent& entry);
// Lists an opened folder (the descriptor is taken over and closed).
std::error_code ListOpened(int dirFd, std::vector<DirEntry>& out);
// The DOS attributes on an opened file or folder: the FAT ioctl on the kernel's
// driver, the NTFS extended attribute on ntfs-3g; elsewhere there are none.
std::error_code SetAttributesOpened(int fd, std::uint32_t attributes);
// Flushes a folder's entries; file systems that refuse it on folders are left as they are.
std::error_code SyncOpenedDirectory(int fd);
// Moves without replacing; where a file system refuses the flag, the target is
// checked first (FUSE drivers: exFAT, NTFS).
std::error_code RenameAtNoReplace(int fromDir, const char* from, int toDir, const char* to);

} // namespace sr::fs::posix

#include "platform/fs.h"

#include "platform/posix/descriptors.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sr::fs {

using posix::CloseChecked;
using posix::Fd;
using posix::kNtfsAttributes;
using posix::LastError;
using posix::WriteAll;
using posix::WriteFlushedAndClose;

namespace {

std::error_code Ok() {
    return {};
}

} // namespace

bool Exists(const Path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool EntryExists(const Path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool CanWrite(const Path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

bool IsDirectory(const Path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRealDirectoryOn(const Path& path, const Path& sameDeviceAs) {
    struct stat st, root;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::stat(sameDeviceAs.c_str(), &root) == 0 && st.st_dev == root.st_dev;
}

bool IsRegularFile(const Path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsEmptyRegularFile(const Path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

std::optional<std::uint64_t> RegularFileSize(const Path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool SameSizeAndRunnable(const Path& source, const Path& copy) {
    struct stat first, second;
    return ::lstat(source.c_str(), &first) == 0 && ::lstat(copy.c_str(), &second) == 0 &&
           S_ISREG(first.st_mode) && S_ISREG(second.st_mode) && first.st_size == second.st_size &&
           (!(first.st_mode & S_IXUSR) || (second.st_mode & S_IXUSR));
}

bool SameModificationTime(const Path& a, const Path& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           std::abs(first.st_mtim.tv_sec - second.st_mtim.tv_sec) <= 2;
}

std::error_code CopyModificationTime(const Path& source, const Path& copy) {
    struct stat st;
    if (::stat(source.c_str(), &st) != 0)
        return LastError();
    const timespec times[2] = {st.st_atim, st.st_mtim}; // both, as in CopyFile
    return ::utimensat(AT_FDCWD, copy.c_str(), times, 0) == 0 ? Ok() : LastError();
}

std::error_code CreateDirectory(const Path& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? Ok() : LastError();
}

std::error_code RemoveEmptyDirectory(const Path& path) {
    return ::rmdir(path.c_str()) == 0 ? Ok() : LastError();
}

std::error_code DeleteFile(const Path& path) {
    return ::unlink(path.c_str()) == 0 ? Ok() : LastError();
}

std::error_code RenameNoReplace(const Path& from, const Path& to) {
    return posix::RenameAtNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

std::error_code RenameReplace(const Path& from, const Path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Ok() : LastError();
}

std::error_code CopyFile(const Path& from, const Path& to, bool replace) {
    std::string bytes;
    if (auto ec = ReadFile(from, bytes, kProgramFileLimit))
        return ec;
    // The copy keeps the permission bits, so a program copied onto a drive still runs.
    struct stat source;
    if (::stat(from.c_str(), &source) != 0)
        return LastError();
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL),
                  source.st_mode & 0777));
    if (out.fd < 0)
        return LastError();
    if (auto ec = WriteAll(out.fd, bytes))
        return ec;
    // Both times: FUSE drivers ignore a call that leaves the access time alone. A file
    // system that keeps no time leaves the copy to be compared next time.
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out.fd, times);
    return CloseChecked(out);
}

std::error_code FlushFiles(const std::vector<Path>& files) {
    if (files.empty())
        return Ok();
    Fd fd(::open(files.front().c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        return LastError();
    // syncfs writes every file of the file system back; a FUSE driver (exFAT or
    // NTFS on Linux) flushes its device only for an fsync, and then for all files.
    return ::syncfs(fd.fd) == 0 && ::fsync(fd.fd) == 0 ? Ok() : LastError();
}

std::error_code ListDirectory(const Path& path, std::vector<DirEntry>& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    return posix::ListOpened(fd, out);
}

std::error_code SetAttributes(const Path& path, std::uint32_t attributes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd < 0)
        return LastError();
    return posix::SetAttributesOpened(fd.fd, attributes);
}

std::error_code GetAttributes(const Path& path, std::uint32_t& attributes) {
    attributes = 0;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd >= 0) {
        std::uint32_t fat = 0;
        if (::ioctl(fd.fd, FAT_IOCTL_GET_ATTRIBUTES, &fat) == 0) {
            attributes = ((fat & ATTR_RO) ? std::uint32_t(AttrReadOnly) : 0u) |
                         ((fat & ATTR_HIDDEN) ? std::uint32_t(AttrHidden) : 0u) |
                         ((fat & ATTR_SYS) ? std::uint32_t(AttrSystem) : 0u);
            return Ok();
        }
    }
    unsigned char be[4];
    if (::getxattr(path.c_str(), kNtfsAttributes, be, sizeof be) == sizeof be) {
        attributes = be[3] & (AttrReadOnly | AttrHidden | AttrSystem);
        return Ok();
    }
    return Exists(path) ? Ok() : std::error_code(ENOENT, std::system_category());
}

std::error_code MakeOwnerWritable(const Path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return LastError();
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 ? Ok() : LastError();
}

std::error_code ReadFile(const Path& path, std::string& bytes, std::uint64_t limit) {
    bytes.clear();
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.fd < 0)
        return errno == ELOOP ? std::error_code(EINVAL, std::system_category()) : LastError();
    return posix::ReadOpened(fd.fd, bytes, limit);
}

std::error_code AppendToFile(const Path& path, std::string_view bytes,
                             std::string_view prefixIfEmpty) {
    const bool existed = EntryExists(path);
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.fd < 0)
        return LastError();
    struct stat st;
    if (::fstat(fd.fd, &st) != 0)
        return LastError();
    if (st.st_size == 0 && !prefixIfEmpty.empty()) {
        if (auto ec = WriteAll(fd.fd, prefixIfEmpty))
            return ec;
    }
    if (auto ec = WriteFlushedAndClose(fd, bytes))
        return ec;
    return existed ? Ok() : SyncDirectory(path.parent_path());
}

std::error_code WriteFileFlushed(const Path& path, std::string_view bytes) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.fd < 0)
        return LastError();
    return WriteFlushedAndClose(fd, bytes);
}

std::error_code TruncateFileFlushed(const Path& path, std::uint64_t size) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.fd < 0)
        return LastError();
    if (::ftruncate(fd.fd, static_cast<off_t>(size)) != 0)
        return LastError();
    return WriteFlushedAndClose(fd, {});
}

std::error_code CreateEmptyFileIfMissing(const Path& path) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.fd < 0)
        return errno == EEXIST ? Ok() : LastError();
    return CloseChecked(fd);
}

std::error_code SyncDirectory(const Path& path) {
    Fd fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd < 0)
        return LastError();
    // Some file systems refuse fsync on a folder; their entries are then as
    // durable as the system makes them.
    if (::fsync(fd.fd) != 0 && errno != EINVAL && errno != EROFS)
        return LastError();
    return Ok();
}

} // namespace sr::fs

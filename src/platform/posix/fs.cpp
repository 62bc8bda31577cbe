#include "platform/fs.h"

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

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}
std::error_code Ok() {
    return {};
}

constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";
// The largest file CopyFile takes: a program or library of the program folder.
constexpr std::uint64_t kCopyLimit = 1ull << 30;

// Closes a descriptor on scope exit.
struct Fd {
    int fd;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Ok();
}

std::error_code CloseChecked(Fd& file) {
    const int fd = file.fd;
    file.fd = -1;
    return ::close(fd) == 0 ? Ok() : LastError();
}

// Writes `bytes`, then flushes the file to the device and closes it: a write is
// done only when the device has it.
std::error_code WriteFlushedAndClose(Fd& file, std::string_view bytes) {
    if (auto ec = WriteAll(file.fd, bytes))
        return ec;
    if (::fsync(file.fd) != 0)
        return LastError();
    return CloseChecked(file);
}

// The entry's kind from the directory itself where the file system reports it,
// which spares a stat per entry on large folders; otherwise from lstat.
EntryKind KindOf(int dirFd, const dirent& entry) {
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::Other;
        type = IFTODT(st.st_mode);
    }
    switch (type) {
    case DT_LNK:
        return EntryKind::Symlink;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::File;
    default:
        return EntryKind::Other;
    }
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
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) ==
        0)
        return Ok();
    // FUSE drivers and some older file systems refuse the flag; there the
    // target is checked first. The window between check and rename is only
    // open to other programs, which the single-instance rule does not cover.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return LastError();
    if (!EntryExists(from))
        return {ENOENT, std::system_category()};
    if (EntryExists(to))
        return {EEXIST, std::system_category()};
    return ::rename(from.c_str(), to.c_str()) == 0 ? Ok() : LastError();
}

std::error_code RenameReplace(const Path& from, const Path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Ok() : LastError();
}

std::error_code CopyFile(const Path& from, const Path& to, bool replace) {
    std::string bytes;
    if (auto ec = ReadFile(from, bytes, kCopyLimit))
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
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return LastError();
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        out.push_back({std::string(name), KindOf(::dirfd(dir), *entry)});
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    return readError ? std::error_code(readError, std::system_category()) : Ok();
}

std::error_code SetAttributes(const Path& path, std::uint32_t attributes) {
    // FAT (kernel driver): the attribute ioctl.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.fd >= 0) {
        std::uint32_t fat = 0;
        if (::ioctl(fd.fd, FAT_IOCTL_GET_ATTRIBUTES, &fat) == 0) {
            fat &= ~static_cast<std::uint32_t>(ATTR_RO | ATTR_HIDDEN | ATTR_SYS);
            if (attributes & AttrReadOnly)
                fat |= ATTR_RO;
            if (attributes & AttrHidden)
                fat |= ATTR_HIDDEN;
            if (attributes & AttrSystem)
                fat |= ATTR_SYS;
            return ::ioctl(fd.fd, FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0 ? Ok() : LastError();
        }
    }
    // NTFS (ntfs-3g): the DOS attributes as a big-endian extended attribute.
    unsigned char be[4];
    if (::getxattr(path.c_str(), kNtfsAttributes, be, sizeof be) == sizeof be) {
        std::uint32_t ntfs = (std::uint32_t(be[0]) << 24) | (std::uint32_t(be[1]) << 16) |
                             (std::uint32_t(be[2]) << 8) | be[3];
        ntfs = (ntfs & ~std::uint32_t(AttrReadOnly | AttrHidden | AttrSystem)) | attributes;
        for (int i = 0; i < 4; ++i)
            be[i] = static_cast<unsigned char>(ntfs >> (24 - 8 * i));
        return ::setxattr(path.c_str(), kNtfsAttributes, be, sizeof be, 0) == 0 ? Ok()
                                                                                : LastError();
    }
    // Elsewhere the file system has no such attributes; POSIX permissions stay as they are.
    return Exists(path) ? Ok() : std::error_code(ENOENT, std::system_category());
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
    struct stat st;
    if (::fstat(fd.fd, &st) != 0)
        return LastError();
    if (!S_ISREG(st.st_mode))
        return {EINVAL, std::system_category()};
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return {EFBIG, std::system_category()};
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (got == 0)
            break;
        // A file that grows while it is read (or that reports no size, as /proc
        // files do) is held to the same limit.
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return {EFBIG, std::system_category()};
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return Ok();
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

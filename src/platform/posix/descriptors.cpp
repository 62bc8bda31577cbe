/*
 * Wraps POSIX descriptor calls so each failure comes back as a std::error_code built from errno.
 * Fd owns one descriptor and closes it on destruction or move-assignment; CloseChecked and
 * ListOpened take a descriptor over instead. The write helpers loop until every byte is written
 * and flush before the close, the reader enforces a size limit, the attribute setter tries the FAT
 * ioctl and then the ntfs-3g extended attribute, and the rename tries renameat2 before falling
 * back to a check and a plain rename.
 */
#include "platform/posix/descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sr::fs::posix {

namespace {

// The extended attribute ntfs-3g shows an NTFS file's DOS attributes in (4 bytes,
// big-endian).
constexpr const char* kNtfsAttributes = "system.ntfs_attrib_be";

} // namespace

std::error_code LastError() {
    // errno is read here, so this must be called right after the failing call, before anything
    // else can change it.
    return {errno, std::system_category()};
}

Fd& Fd::operator=(Fd&& other) noexcept {
    // Without the self check a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

Fd::~Fd() {
    if (fd >= 0)
        ::close(fd);
}

std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A short write returns fewer bytes; the loop goes on with the rest, and an interrupted
        // call is retried.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code CloseChecked(Fd& file) {
    const int fd = file.fd;
    // The Fd is emptied before the close, so its destructor never closes the number a second time,
    // even when close fails.
    file.fd = -1;
    return ::close(fd) == 0 ? std::error_code() : LastError();
}

std::error_code WriteFlushedAndClose(Fd& file, std::string_view bytes) {
    if (auto ec = WriteAll(file.fd, bytes))
        return ec;
    // fsync comes before the close so that an error writing back to the device is reported rather
    // than lost.
    if (::fsync(file.fd) != 0)
        return LastError();
    return CloseChecked(file);
}

std::error_code ReadOpened(int fd, std::string& bytes, std::uint64_t limit) {
    bytes.clear();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return LastError();
    // A pipe, device or folder is refused with EINVAL before any read.
    if (!S_ISREG(st.st_mode))
        return {EINVAL, std::system_category()};
    // A file already over the limit fails with EFBIG without being read; an exact fit, size ==
    // limit, passes.
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return {EFBIG, std::system_category()};
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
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
    return {};
}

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

std::error_code ListOpened(int dirFd, std::vector<DirEntry>& out) {
    out.clear();
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        const auto ec = LastError();
        ::close(dirFd);
        return ec;
    }
    // readdir returns null both at the end and on an error; resetting errno before each call tells
    // the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // dirfd gives the same descriptor, now owned by the DIR stream, for the fstatat fallback
        // in KindOf.
        out.push_back({std::string(name), KindOf(::dirfd(dir), *entry)});
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    return readError ? std::error_code(readError, std::system_category()) : std::error_code();
}

std::error_code SetAttributesOpened(int fd, std::uint32_t attributes) {
    std::uint32_t fat = 0;
    // Where the FAT ioctl fails, the file system is taken not to be FAT and the NTFS attribute is
    // tried next.
    if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &fat) == 0) {
        // Only the read-only, hidden and system bits are cleared and then set as asked; the other
        // FAT bits stay as they are.
        fat &= ~static_cast<std::uint32_t>(ATTR_RO | ATTR_HIDDEN | ATTR_SYS);
        if (attributes & AttrReadOnly)
            fat |= ATTR_RO;
        if (attributes & AttrHidden)
            fat |= ATTR_HIDDEN;
        if (attributes & AttrSystem)
            fat |= ATTR_SYS;
        return ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &fat) == 0 ? std::error_code() : LastError();
    }
    // NTFS (ntfs-3g): the DOS attributes as a big-endian extended attribute.
    unsigned char be[4];
    if (::fgetxattr(fd, kNtfsAttributes, be, sizeof be) == sizeof be) {
        // The four bytes are joined with be[0] as the most significant byte, and are split the
        // same way after the change.
        std::uint32_t ntfs = (std::uint32_t(be[0]) << 24) | (std::uint32_t(be[1]) << 16) |
                             (std::uint32_t(be[2]) << 8) | be[3];
        // The three bits are cleared; `attributes` is then ORed in as given.
        ntfs = (ntfs & ~std::uint32_t(AttrReadOnly | AttrHidden | AttrSystem)) | attributes;
        for (int i = 0; i < 4; ++i)
            be[i] = static_cast<unsigned char>(ntfs >> (24 - 8 * i));
        return ::fsetxattr(fd, kNtfsAttributes, be, sizeof be, 0) == 0 ? std::error_code()
                                                                       : LastError();
    }
    // Elsewhere the file system has no such attributes; POSIX permissions stay as they are.
    return {};
}

std::error_code SyncOpenedDirectory(int fd) {
    // EINVAL and EROFS count as success, so a folder on a file system that refuses fsync on
    // folders is left as it is.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return LastError();
    return {};
}

std::error_code RenameAtNoReplace(int fromDir, const char* from, int toDir, const char* to) {
    // With RENAME_NOREPLACE the kernel fails with EEXIST rather than replace an existing target.
    if (::syscall(SYS_renameat2, fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return {};
    // FUSE drivers and some older file systems refuse the flag; there the
    // target is checked first. The window between check and rename is only
    // open to other programs, which the operation locks do not cover.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return LastError();
    struct stat st;
    // A missing source is reported as ENOENT, whatever fstatat's errno was.
    if (::fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {ENOENT, std::system_category()};
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return {EEXIST, std::system_category()};
    return ::renameat(fromDir, from, toDir, to) == 0 ? std::error_code() : LastError();
}

} // namespace sr::fs::posix

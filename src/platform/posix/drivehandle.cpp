/*
 * Performs every file operation on one drive relative to a folder descriptor opened at an anchor,
 * through *at calls that never follow a link and never cross onto another file system, checked by
 * device number. Locate maps a path onto the anchor by its text, opens the containing folder
 * beneath the anchor once and caches that descriptor in m_folders; each operation then acts on
 * that folder and the last name. Forget closes the cached folders at and below a path after a
 * removal or move, so they are opened again next time. An anchor that fails to open keeps its
 * error, which each call returns.
 */
#include "platform/drivehandle.h"

#include "platform/posix/descriptors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace sr::fs {

using posix::Fd;
using posix::LastError;

namespace {

std::error_code Error(int code) {
    return {code, std::system_category()};
}

// The path's components below the anchor; nothing for a path that leaves it. Read
// off the text, which is cheap enough for one call per entry of a large drive: a
// ".." is refused rather than followed.
std::optional<std::vector<std::string>> Below(const Path& anchor, const Path& path) {
    std::string_view base = anchor.native();
    // Trailing slashes are trimmed, but "/" stays "/", so the anchor "/" still matches every
    // absolute path.
    while (base.size() > 1 && base.back() == '/')
        base.remove_suffix(1);
    std::string_view rest = path.native();
    if (!rest.starts_with(base))
        return std::nullopt;
    rest.remove_prefix(base.size());
    if (!rest.empty() && rest.front() != '/' && base != "/")
        return std::nullopt; // "/mnt/usb2" does not lie in "/mnt/usb"
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const auto end = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, end);
        // A ".." anywhere is refused, while empty and "." parts are skipped: "/mnt/usb//a/./b"
        // below "/mnt/usb" gives {"a", "b"}.
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return parts;
}

// Opens `relative` below `base` as a folder, through neither a link nor a mount.
int OpenFolderBeneath(int base, const std::string& relative, std::uint64_t device) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // RESOLVE_BENEATH refuses leaving `base`, RESOLVE_NO_SYMLINKS refuses any link on the way, and
    // RESOLVE_NO_XDEV refuses crossing a mount.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    const long opened = ::syscall(SYS_openat2, base, relative.c_str(), &how, sizeof how);
    // Only ENOSYS (no such call) and E2BIG (an unknown struct size) lead to the fallback; any
    // other failure is returned with errno as set.
    if (opened >= 0 || (errno != ENOSYS && errno != E2BIG))
        return static_cast<int>(opened);
    // A kernel without openat2 (before 5.6): one component at a time.
    Fd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (const auto& part : Path(relative)) {
        Fd next(::openat(current.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) {
            struct stat st;
            // A link is reported as ELOOP, as openat2 reports it; any other failure keeps openat's
            // errno.
            if (::fstatat(current.fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                errno = ELOOP;
            return -1;
        }
        struct stat st;
        if (::fstat(next.fd, &st) != 0)
            return -1;
        // The same check RESOLVE_NO_XDEV makes, one component at a time.
        if (st.st_dev != device) {
            errno = EXDEV;
            return -1;
        }
        current = std::move(next);
    }
    const int fd = current.fd;
    current.fd = -1;
    return fd;
}

// Opens an entry for its content or its attributes: never a link, never waiting
// on a pipe or device, never on another file system.
std::error_code OpenEntry(int folder, const std::string& name, int flags, std::uint64_t device,
                          Fd& out, mode_t mode = 0) {
    // O_NOFOLLOW fails on a link as the last name, and O_NONBLOCK keeps the open from waiting on a
    // FIFO.
    out = Fd(::openat(folder, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode));
    if (out.fd < 0)
        return LastError();
    struct stat st;
    if (::fstat(out.fd, &st) != 0)
        return LastError();
    // Checked after the open, so a mount point as the last name fails with EXDEV.
    if (st.st_dev != device)
        return Error(EXDEV);
    return {};
}

// Writes go to plain files only: a pipe or device opened by mistake is refused.
std::error_code IsRegular(const Fd& fd) {
    struct stat st;
    if (::fstat(fd.fd, &st) != 0)
        return LastError();
    return S_ISREG(st.st_mode) ? std::error_code() : Error(EINVAL);
}

} // namespace

DriveHandle::DriveHandle(Path anchor) : m_anchor(std::move(anchor)) {
    // O_PATH opens the anchor without read access, only as a base for the *at calls.
    m_fd = ::open(m_anchor.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    // On failure m_device keeps its default; every call reaches m_openError through Locate.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        m_openError = LastError();
    else
        m_device = st.st_dev;
}

DriveHandle::DriveHandle(DriveHandle&& other) noexcept
    : m_anchor(std::move(other.m_anchor)), m_openError(other.m_openError), m_fd(other.m_fd),
      m_device(other.m_device), m_folders(std::move(other.m_folders)) {
    // Emptied, so the destructor of `other` closes nothing this now owns.
    other.m_fd = -1;
    other.m_folders.clear();
}

DriveHandle& DriveHandle::operator=(DriveHandle&& other) noexcept {
    // What this held is closed with `other`.
    std::swap(m_anchor, other.m_anchor);
    std::swap(m_openError, other.m_openError);
    std::swap(m_fd, other.m_fd);
    std::swap(m_device, other.m_device);
    std::swap(m_folders, other.m_folders);
    return *this;
}

DriveHandle::~DriveHandle() {
    for (const auto& [name, fd] : m_folders)
        ::close(fd);
    if (m_fd >= 0)
        ::close(m_fd);
}

// Where a path lies: its folder, opened from the anchor and kept by the handle, and
// its last name ("." for the anchor itself).
struct DriveHandle::Place {
    // Borrowed from the handle, as m_fd or an entry of m_folders; the caller must not close it.
    int folder = -1;
    std::string name;
};

namespace {

std::string Joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string joined;
    // Joined({"a", "b", "c"}, 2) gives "a/b".
    for (std::size_t i = 0; i < count; ++i)
        joined += (i ? "/" : "") + parts[i];
    return joined;
}

} // namespace

std::error_code DriveHandle::Locate(const Path& path, Place& place) const {
    if (m_openError)
        return m_openError;
    const auto parts = Below(m_anchor, path);
    // A path outside the anchor fails with EXDEV.
    if (!parts)
        return Error(EXDEV);
    place.folder = m_fd;
    if (parts->empty()) {
        // The anchor itself is "." relative to m_fd.
        place.name.assign(1, '.'); // (a literal here sets off a false -Wrestrict in GCC 12)
        return {};
    }
    place.name = parts->back();
    // An entry directly in the anchor needs no folder opened.
    if (parts->size() == 1)
        return {};
    // A folder is walked to once per handle: an operation moves many entries into
    // the same folder of the vault.
    const std::string folder = Joined(*parts, parts->size() - 1);
    auto known = m_folders.find(folder);
    if (known == m_folders.end()) {
        const int fd = OpenFolderBeneath(m_fd, folder, m_device);
        // errno is as OpenFolderBeneath left it, ELOOP or EXDEV included.
        if (fd < 0)
            return LastError();
        known = m_folders.emplace(folder, fd).first;
    }
    place.folder = known->second;
    return {};
}

// A folder that was removed or moved is walked to again next time, and so is all
// below it.
void DriveHandle::Forget(const Path& path) const {
    const auto parts = Below(m_anchor, path);
    if (!parts)
        return;
    const std::string gone = Joined(*parts, parts->size());
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        // "a/b" matches the keys "a/b" and "a/b/c" but not "a/bc".
        if (it->first == gone || it->first.starts_with(gone + "/")) {
            ::close(it->second);
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

std::error_code DriveHandle::Open(const Path& path, int flags, int& fd, unsigned mode) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    Fd opened;
    if (auto ec = OpenEntry(at.folder, at.name, flags, m_device, opened, mode))
        return ec;
    // Ownership passes to the caller, who must close fd.
    fd = opened.fd;
    opened.fd = -1;
    return {};
}

// The new handle is anchored at `folder` on the same device, with a cache of its own; a failure is
// kept in its m_openError.
DriveHandle DriveHandle::At(const Path& folder) const {
    DriveHandle handle;
    handle.m_anchor = folder;
    Place at;
    if ((handle.m_openError = Locate(folder, at)))
        return handle;
    Fd opened;
    // OpenEntry adds O_NOFOLLOW and the device check, so the new anchor is neither a link nor a
    // mount point.
    handle.m_openError = OpenEntry(at.folder, at.name, O_PATH | O_DIRECTORY, m_device, opened);
    if (!handle.m_openError) {
        handle.m_fd = opened.fd;
        handle.m_device = m_device;
        opened.fd = -1;
    }
    return handle;
}

bool DriveHandle::EntryExists(const Path& path) const {
    Place at;
    const bool located = !Locate(path, at);
    struct stat st;
    // True for any kind of entry, a link included, and on any device.
    return located && ::fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DriveHandle::IsDirectory(const Path& path) const {
    Place at;
    const bool located = !Locate(path, at);
    struct stat st;
    // The device check makes a mount point beneath the anchor count as no folder.
    return located && ::fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode) && st.st_dev == m_device;
}

std::optional<std::uint64_t> DriveHandle::RegularFileSize(const Path& path) const {
    Place at;
    const bool located = !Locate(path, at);
    struct stat st;
    if (!located || ::fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool DriveHandle::SameSizeAndRunnable(const Path& source, const Path& copy) const {
    Place at;
    const bool located = !Locate(copy, at);
    struct stat first, second;
    // The source is read by lstat on its own full path, not through the handle; when the source is
    // owner-executable the copy must be too, so a 0755 source and a 0644 copy differ.
    return located && ::lstat(source.c_str(), &first) == 0 &&
           ::fstatat(at.folder, at.name.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(first.st_mode) && S_ISREG(second.st_mode) && first.st_size == second.st_size &&
           (!(first.st_mode & S_IXUSR) || (second.st_mode & S_IXUSR));
}

bool DriveHandle::SameModificationTime(const Path& source, const Path& copy) const {
    Place at;
    const bool located = !Locate(copy, at);
    struct stat first, second;
    return located && ::stat(source.c_str(), &first) == 0 &&
           ::fstatat(at.folder, at.name.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
           std::abs(first.st_mtim.tv_sec - second.st_mtim.tv_sec) <= 2;
}

std::error_code DriveHandle::CopyModificationTime(const Path& source, const Path& copy) const {
    Place at;
    if (auto ec = Locate(copy, at))
        return ec;
    struct stat st;
    if (::stat(source.c_str(), &st) != 0)
        return LastError();
    const timespec times[2] = {st.st_atim, st.st_mtim}; // both, as in CopyFile
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself rather than of its target.
    return ::utimensat(at.folder, at.name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0
               ? std::error_code()
               : LastError();
}

std::error_code DriveHandle::CreateDirectory(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    // The 0777 is reduced by the process umask.
    return ::mkdirat(at.folder, at.name.c_str(), 0777) == 0 ? std::error_code() : LastError();
}

std::error_code DriveHandle::RemoveEmptyDirectory(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    // The cached folders are closed before the removal, whether or not it succeeds.
    Forget(path);
    return ::unlinkat(at.folder, at.name.c_str(), AT_REMOVEDIR) == 0 ? std::error_code()
                                                                     : LastError();
}

std::error_code DriveHandle::DeleteFile(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    return ::unlinkat(at.folder, at.name.c_str(), 0) == 0 ? std::error_code() : LastError();
}

std::error_code DriveHandle::RenameNoReplace(const Path& from, const Path& to) const {
    Place source, target;
    if (auto ec = Locate(from, source))
        return ec;
    if (auto ec = Locate(to, target))
        return ec;
    const auto ec = posix::RenameAtNoReplace(source.folder, source.name.c_str(), target.folder,
                                             target.name.c_str());
    // Cached folders under `from` are forgotten even when the move fails.
    Forget(from);
    return ec;
}

std::error_code DriveHandle::RenameReplace(const Path& from, const Path& to) const {
    Place source, target;
    if (auto ec = Locate(from, source))
        return ec;
    if (auto ec = Locate(to, target))
        return ec;
    const bool moved =
        ::renameat(source.folder, source.name.c_str(), target.folder, target.name.c_str()) == 0;
    const auto ec = moved ? std::error_code() : LastError();
    Forget(from);
    // `to` is forgotten too, since a folder replaced there is gone.
    Forget(to);
    return ec;
}

std::error_code DriveHandle::CopyFile(const Path& from, const Path& to, bool replace) const {
    std::string bytes;
    // The whole source is read into memory through fs::ReadFile on its own path, up to
    // kProgramFileLimit.
    if (auto ec = fs::ReadFile(from, bytes, kProgramFileLimit))
        return ec;
    // The copy keeps the permission bits, so a program copied onto a drive still runs.
    struct stat source;
    if (::stat(from.c_str(), &source) != 0)
        return LastError();
    Fd out;
    // Replacing truncates an existing file; otherwise O_EXCL fails with EEXIST when the target
    // exists. The mode, with setuid, setgid and sticky bits dropped, applies only on creation and
    // less the umask.
    if (auto ec = Open(to, O_WRONLY | O_CREAT | (replace ? O_TRUNC : O_EXCL), out.fd,
                       source.st_mode & 0777))
        return ec;
    // Checked after the open, so a pipe or device met at `to` is refused before any write.
    if (auto ec = IsRegular(out))
        return ec;
    if (auto ec = posix::WriteAll(out.fd, bytes))
        return ec;
    // Both times: FUSE drivers ignore a call that leaves the access time alone. A file
    // system that keeps no time leaves the copy to be compared next time.
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out.fd, times);
    // The close is checked, so a write-back error found at the close is reported.
    return posix::CloseChecked(out);
}

std::error_code DriveHandle::FlushFiles(const std::vector<Path>& files) const {
    if (files.empty())
        return {};
    Fd fd;
    // Only the first file is opened: syncfs covers its whole file system, and the fsync of that
    // one file flushes a FUSE driver's device.
    if (auto ec = Open(files.front(), O_RDONLY, fd.fd))
        return ec;
    // syncfs writes every file of the file system back; a FUSE driver (exFAT or
    // NTFS on Linux) flushes its device only for an fsync, and then for all files.
    return ::syncfs(fd.fd) == 0 && ::fsync(fd.fd) == 0 ? std::error_code() : LastError();
}

std::error_code DriveHandle::ListDirectory(const Path& path, std::vector<DirEntry>& out) const {
    out.clear();
    Fd folder;
    if (auto ec = Open(path, O_RDONLY | O_DIRECTORY, folder.fd))
        return ec;
    const int fd = folder.fd;
    // ListOpened takes the descriptor over and closes it.
    folder.fd = -1;
    return posix::ListOpened(fd, out);
}

std::error_code DriveHandle::SetAttributes(const Path& path, std::uint32_t attributes) const {
    Fd fd;
    if (auto ec = Open(path, O_RDONLY, fd.fd))
        return ec;
    return posix::SetAttributesOpened(fd.fd, attributes);
}

std::error_code DriveHandle::MakeOwnerWritable(const Path& path) const {
    Fd fd;
    if (auto ec = Open(path, O_RDONLY, fd.fd))
        return ec;
    struct stat st;
    if (::fstat(fd.fd, &st) != 0)
        return LastError();
    // Keeps all present mode bits, setuid and sticky included, and adds the owner's write bit.
    return ::fchmod(fd.fd, (st.st_mode & 07777) | S_IWUSR) == 0 ? std::error_code() : LastError();
}

void DriveHandle::KeepPermissions(const Path& from, const Path& to) const {
    Place at;
    struct stat st;
    // Unlike CopyFile, `from` is found through the handle; when it is missing or not a regular
    // file nothing is changed.
    if (Locate(from, at) || ::fstatat(at.folder, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return;
    Fd fd;
    if (Open(to, O_RDONLY, fd.fd))
        return;
    // Either may be refused (another user's file, a file system without owners).
    (void)::fchown(fd.fd, st.st_uid, st.st_gid);
    (void)::fchmod(fd.fd, st.st_mode & 07777);
}

std::error_code DriveHandle::ReadFile(const Path& path, std::string& bytes,
                                      std::uint64_t limit) const {
    bytes.clear();
    Fd fd;
    if (auto ec = Open(path, O_RDONLY, fd.fd))
        return ec.value() == ELOOP ? Error(EINVAL) : ec;
    return posix::ReadOpened(fd.fd, bytes, limit);
}

std::error_code DriveHandle::AppendToFile(const Path& path, std::string_view bytes,
                                          std::string_view prefixIfEmpty) const {
    // Checked before the open, as the open creates the file; only a new file makes the folder's
    // entry need a flush.
    const bool existed = EntryExists(path);
    Fd fd;
    if (auto ec = Open(path, O_WRONLY | O_CREAT | O_APPEND, fd.fd, 0666))
        return ec;
    struct stat st;
    if (::fstat(fd.fd, &st) != 0)
        return LastError();
    if (!S_ISREG(st.st_mode))
        return Error(EINVAL);
    // The prefix is written only when the file is empty at the open, whether it was just created
    // or existed empty.
    if (st.st_size == 0 && !prefixIfEmpty.empty()) {
        if (auto ec = posix::WriteAll(fd.fd, prefixIfEmpty))
            return ec;
    }
    if (auto ec = posix::WriteFlushedAndClose(fd, bytes))
        return ec;
    // For a new file the parent folder is flushed too, so the entry itself reaches the device.
    return existed ? std::error_code() : SyncDirectory(path.parent_path());
}

std::error_code DriveHandle::WriteFileFlushed(const Path& path, std::string_view bytes) const {
    // O_TRUNC leaves anything but a regular file as it is; that is refused below.
    Fd fd;
    if (auto ec = Open(path, O_WRONLY | O_CREAT | O_TRUNC, fd.fd, 0666))
        return ec;
    if (auto ec = IsRegular(fd))
        return ec;
    return posix::WriteFlushedAndClose(fd, bytes);
}

std::error_code DriveHandle::TruncateFileFlushed(const Path& path, std::uint64_t size) const {
    Fd fd;
    if (auto ec = Open(path, O_WRONLY, fd.fd))
        return ec;
    if (auto ec = IsRegular(fd))
        return ec;
    if (::ftruncate(fd.fd, static_cast<off_t>(size)) != 0)
        return LastError();
    // No bytes: this only flushes the truncated file and closes it.
    return posix::WriteFlushedAndClose(fd, {});
}

std::error_code DriveHandle::CreateEmptyFileIfMissing(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    // An existing entry of any kind, a link included, gives EEXIST and counts as success; opened
    // directly, with no device check and no O_NONBLOCK.
    Fd fd(::openat(at.folder, at.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   0666));
    if (fd.fd < 0)
        return errno == EEXIST ? std::error_code() : LastError();
    return posix::CloseChecked(fd);
}

std::error_code DriveHandle::SyncDirectory(const Path& path) const {
    Fd fd;
    if (auto ec = Open(path, O_RDONLY | O_DIRECTORY, fd.fd))
        return ec;
    // Folders on file systems that refuse fsync on folders count as flushed.
    return posix::SyncOpenedDirectory(fd.fd);
}

} // namespace sr::fs

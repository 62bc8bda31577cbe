/*
 * Thin wrappers over POSIX calls that report failure as an errno-based error_code. The stat-based
 * checks follow symlinks, while the lstat-based ones look at the link itself. Reading and writing
 * open with O_NOFOLLOW, so a symlink at the final name is refused.
 */
#include "platform/fs.h"

#include "platform/posix/descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sr::fs {

using posix::Fd;
using posix::LastError;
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

// access checks against the real user and group IDs, not the effective ones.
bool CanWrite(const Path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

bool IsDirectory(const Path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const Path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::error_code CreateDirectory(const Path& path) {
    // 0777 is reduced by the process umask, e.g. 0777 with umask 022 gives 0755.
    return ::mkdir(path.c_str(), 0777) == 0 ? Ok() : LastError();
}

std::error_code RenameReplace(const Path& from, const Path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? Ok() : LastError();
}

std::error_code ListDirectory(const Path& path, std::vector<DirEntry>& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    return posix::ListOpened(fd, out);
}

std::error_code ReadFile(const Path& path, std::string& bytes, std::uint64_t limit) {
    bytes.clear();
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.fd < 0)
        return errno == ELOOP ? std::error_code(EINVAL, std::system_category()) : LastError();
    return posix::ReadOpened(fd.fd, bytes, limit);
}

std::error_code WriteFileFlushed(const Path& path, std::string_view bytes) {
    // O_TRUNC empties an existing file before the new bytes go in.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.fd < 0)
        return LastError();
    return WriteFlushedAndClose(fd, bytes);
}

} // namespace sr::fs

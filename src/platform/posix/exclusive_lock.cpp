/*
 * Takes an exclusive flock on a file or a folder, blocking until any other holder lets go, and
 * keeps the descriptor in m_handle until Release closes it, which frees the lock.
 */
#include "platform/exclusive_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sr::platform {

namespace {

// flock waits until the holder closes its descriptor or ends, however it ends.
bool Wait(int fd) {
    // EINTR only means a signal broke the wait, so the lock is asked for again; any other failure
    // leaves errno set for the caller.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

std::error_code ExclusiveLock::OnFile(const std::filesystem::path& file, ExclusiveLock& out) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {errno, std::system_category()};
    if (!Wait(fd)) {
        const int error = errno;
        ::close(fd);
        return {error, std::system_category()};
    }
    out = ExclusiveLock();
    out.m_handle = fd;
    return {};
}

// Failure is silent here: the returned lock just keeps kNone.
ExclusiveLock ExclusiveLock::OnFolder(const std::filesystem::path& folder) {
    ExclusiveLock lock;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lock;
    if (!Wait(fd)) {
        ::close(fd);
        return lock;
    }
    lock.m_handle = fd;
    return lock;
}

void ExclusiveLock::Release() {
    if (m_handle != kNone)
        ::close(static_cast<int>(m_handle));
    m_handle = kNone;
}

} // namespace sr::platform

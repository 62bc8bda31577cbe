#include "platform/instance.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace sr::platform {

bool ClaimSingleInstance(const std::string& name) {
    std::error_code ec;
    const auto file = std::filesystem::temp_directory_path(ec) / (name + ".lock");
    if (ec)
        return true;
    // Opened without O_CREAT first: a sticky /tmp refuses O_CREAT on another
    // user's existing file, while reading it is enough for flock.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    return true; // the descriptor stays open, and the lock held, until the process ends
}

void ShowInTaskBar(void*) {}

} // namespace sr::platform

// A file that refuses to be written or moved for as long as the object lives: on
// Windows held open without sharing, on Linux marked immutable (root) or left
// to its owner read-only (others, where it only refuses writes).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

// A case this machine cannot hold a file for is skipped; under CI=true nothing may
// be skipped, so it fails.
#define SKIP_UNLESS_CI(reason)                                                                    \
    do {                                                                                          \
        const char* ci = std::getenv("CI");                                                       \
        if (ci && std::string_view(ci) == "true")                                                 \
            FAIL() << reason;                                                                     \
        GTEST_SKIP() << reason;                                                                   \
    } while (false)

namespace sr::test {

#ifdef _WIN32
// Holds the file open without sharing, so no other open succeeds.
class Unwritable {
  public:
    explicit Unwritable(const std::filesystem::path& file)
        : m_handle(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Unwritable() { Release(); }
    bool Holds() const { return m_handle != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Holds())
            ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE m_handle;
};
inline const std::set<int> kRefusedWrite = {ERROR_SHARING_VIOLATION};
#else
// Makes a file refuse writes, for root too (the immutable flag), or for its owner.
inline bool MakeUnwritable(const std::filesystem::path& file, bool on) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(file, on ? std::filesystem::perms::owner_read
                                              : std::filesystem::perms::owner_all);
        return true;
    }
    const int fd = ::open(file.c_str(), O_RDONLY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

class Unwritable {
  public:
    explicit Unwritable(const std::filesystem::path& file)
        : m_file(file), m_holds(MakeUnwritable(file, true)) {}
    ~Unwritable() { Release(); }
    bool Holds() const { return m_holds; }
    void Release() {
        if (m_holds)
            MakeUnwritable(m_file, false);
        m_holds = false;
    }

  private:
    std::filesystem::path m_file;
    bool m_holds;
};
inline const std::set<int> kRefusedWrite = {EACCES, EPERM};
#endif

} // namespace sr::test

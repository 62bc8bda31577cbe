// An exclusive lock that other processes wait for, held until the object goes:
// every change of a drive's vault and of the user's record files is made under one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace sr::platform {

class ExclusiveLock {
  public:
    ExclusiveLock() = default;
    ExclusiveLock(ExclusiveLock&& other) noexcept : m_handle(other.m_handle) {
        other.m_handle = kNone;
    }
    ExclusiveLock& operator=(ExclusiveLock&& other) noexcept;
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock();

    // Waits for the lock on `file`, which is created when missing.
    [[nodiscard]] static std::error_code OnFile(const std::filesystem::path& file,
                                                ExclusiveLock& out);
    // Waits for the lock on the folder itself (no file is made in it). Where the
    // system or the file system has no such lock, nothing is held.
    static ExclusiveLock OnFolder(const std::filesystem::path& folder);

    bool Held() const { return m_handle != kNone; }

  private:
    static constexpr std::intptr_t kNone = -1;
    void Release();
    std::intptr_t m_handle = kNone;
};

} // namespace sr::platform

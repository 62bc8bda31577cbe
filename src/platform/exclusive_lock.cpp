/*
 * A move hands the handle over and empties the source; reassignment and destruction release what
 * was held.
 */
#include "platform/exclusive_lock.h"

namespace sr::platform {

ExclusiveLock& ExclusiveLock::operator=(ExclusiveLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_handle = other.m_handle;
        other.m_handle = kNone;
    }
    return *this;
}

ExclusiveLock::~ExclusiveLock() {
    Release();
}

} // namespace sr::platform

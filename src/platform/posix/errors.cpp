#include "platform/errors.h"

#include <cerrno>
#include <cstring>

namespace sr::platform {

std::string ErrorText(int code) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text ? text : "";
}

int ErrorAlreadyExists() {
    return EEXIST;
}
int ErrorFileNotFound() {
    return ENOENT;
}
int ErrorNotEnoughMemory() {
    return ENOMEM;
}
bool IsNotFound(int code) {
    return code == ENOENT;
}

bool IsReadOnlyDrive(int code) {
    return code == EROFS;
}

bool IsPermissionDenied(int code) {
    return code == EACCES || code == EPERM;
}

bool IsDiskFull(int code) {
    return code == ENOSPC || code == EDQUOT;
}

} // namespace sr::platform

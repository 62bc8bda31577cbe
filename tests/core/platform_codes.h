// The platform error codes the tests expect, as each system reports them.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace sr::test {

#ifdef _WIN32
inline constexpr int kNotFound = ERROR_FILE_NOT_FOUND;
inline constexpr int kExists = ERROR_ALREADY_EXISTS;
// Windows refuses to open a folder as a file with "access denied".
inline constexpr int kIsAFolder = ERROR_ACCESS_DENIED;
inline constexpr int kReadOnlyDrive = ERROR_WRITE_PROTECT;
#else
inline constexpr int kNotFound = ENOENT;
inline constexpr int kExists = EEXIST;
inline constexpr int kIsAFolder = EISDIR;
inline constexpr int kReadOnlyDrive = EROFS;
#endif

} // namespace sr::test

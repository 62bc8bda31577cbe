// File-system calls on paths the program trusts: its own folder, the user's record
// folder, the files it writes for the desktop. What lies on a drive is reached
// through the drive handle (drivehandle.h) only. One backend per operating system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace sr::fs {

using Path = std::filesystem::path;

enum class EntryKind { File, Directory, Symlink, Other };

struct DirEntry {
    Path::string_type name;
    EntryKind kind;
};

// DOS-style attributes; set where the file system has them.
enum Attribute : std::uint32_t {
    AttrReadOnly = 0x1,
    AttrHidden = 0x2,
    AttrSystem = 0x4,
};

// The absolute form of `path` without "." and ".." or a trailing separator (a bare
// root keeps it), with a Windows drive letter in upper case; on Linux resolved
// through every symbolic link, the last component's too, so a path names the
// place it really leads to and the drive it lies on.
Path ResolvePath(const Path& path);
// True when this user may create entries in `folder` (always on Windows, where
// the operation itself tells).
bool CanWrite(const Path& folder);

// True when `a` and `b` lead to one and the same existing file or folder, reached
// by any names (through another mount of its file system, say).
bool SameEntry(const Path& a, const Path& b);

// True when something exists at `path`, a symbolic link followed to its target.
bool Exists(const Path& path);
// True when there is an entry at `path` itself: a symbolic link, dangling or not,
// counts as one.
bool EntryExists(const Path& path);
bool IsDirectory(const Path& path);
// True for a regular file that is not a symbolic link.
bool IsRegularFile(const Path& path);

std::error_code CreateDirectory(const Path& path);
std::error_code CreateDirectories(const Path& path);
// Moves `from` over `to`, replacing an existing file atomically.
[[nodiscard]] std::error_code RenameReplace(const Path& from, const Path& to);

// One folder level: names and kinds, hidden entries included, no "." or "..",
// in the order the system returns them.
std::error_code ListDirectory(const Path& path, std::vector<DirEntry>& out);

// What ReadFile reads at most unless told otherwise: far more than any text file
// of the program's needs, far less than a machine's memory.
inline constexpr std::uint64_t kDefaultReadLimit = 64ull << 20;
// The largest file a copy takes: a program or library of the program folder.
inline constexpr std::uint64_t kProgramFileLimit = 1ull << 30;
// Reads a regular file whole. A link is not followed, and a pipe, device or
// anything else that is not a plain file is refused without waiting on it; a file
// of more than `limit` bytes is refused before it is read (EFBIG, or
// ERROR_FILE_TOO_LARGE on Windows).
[[nodiscard]] std::error_code ReadFile(const Path& path, std::string& bytes,
                                       std::uint64_t limit = kDefaultReadLimit);
// Creates or truncates `path`, writes `bytes` and flushes the file to disk.
[[nodiscard]] std::error_code WriteFileFlushed(const Path& path, std::string_view bytes);

} // namespace sr::fs

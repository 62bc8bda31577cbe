// File-system calls the rest of the program needs, one backend per operating system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// True when something exists at `path`, a symbolic link followed to its target.
bool Exists(const Path& path);
// True when there is an entry at `path` itself: a symbolic link, dangling or not,
// counts as one.
bool EntryExists(const Path& path);
bool IsDirectory(const Path& path);
// True for a real folder (not a link to one) on the same device as `sameDeviceAs`.
bool IsRealDirectoryOn(const Path& path, const Path& sameDeviceAs);
// True for a regular file that is not a symbolic link.
bool IsRegularFile(const Path& path);
bool IsEmptyRegularFile(const Path& path);
// The size of a regular file that is not a link; nothing for anything else.
std::optional<std::uint64_t> RegularFileSize(const Path& path);
// True when both are regular files of the same size and, on Linux, `copy` can be
// run where `source` can (file systems such as exFAT show every file as runnable).
bool SameSizeAndRunnable(const Path& source, const Path& copy);
// True when both were last modified within the two seconds FAT keeps apart.
bool SameModificationTime(const Path& a, const Path& b);
// Gives `copy` the modification time of `source`.
std::error_code CopyModificationTime(const Path& source, const Path& copy);

std::error_code CreateDirectory(const Path& path);
std::error_code CreateDirectories(const Path& path);
std::error_code RemoveEmptyDirectory(const Path& path);
std::error_code DeleteFile(const Path& path);

// Moves `from` to `to`; fails when anything exists at `to`. Never copies.
[[nodiscard]] std::error_code RenameNoReplace(const Path& from, const Path& to);
// Moves `from` over `to`, replacing an existing file atomically.
[[nodiscard]] std::error_code RenameReplace(const Path& from, const Path& to);
// Copies the content, the modification time and (on Linux) the permission bits.
// Flushes nothing: a caller that copies many files flushes them once with FlushFiles.
[[nodiscard]] std::error_code CopyFile(const Path& from, const Path& to, bool replace);
// Makes the files' content durable in as few flush requests as the system allows,
// however many files there are: on Linux a syncfs of the file system that holds them
// and an fsync of one; on Windows, where flushing a whole volume needs
// administrator rights, one flush per file.
[[nodiscard]] std::error_code FlushFiles(const std::vector<Path>& files);

// One folder level: names and kinds, hidden entries included, no "." or "..",
// in the order the system returns them.
std::error_code ListDirectory(const Path& path, std::vector<DirEntry>& out);

std::error_code SetAttributes(const Path& path, std::uint32_t attributes);
std::error_code GetAttributes(const Path& path, std::uint32_t& attributes);
std::error_code MakeOwnerWritable(const Path& path);

// What ReadFile reads at most unless told otherwise: far more than any text file
// of the program's needs, far less than a machine's memory.
inline constexpr std::uint64_t kDefaultReadLimit = 64ull << 20;
// The largest file a copy takes: a program or library of the program folder.
inline constexpr std::uint64_t kProgramFileLimit = 1ull << 30;
// Reads a regular file whole. A link is not followed, and a pipe, device or
// anything else that is not a plain file is refused without waiting on it
// (ErrorNotAFile); a file of more than `limit` bytes is refused before it is read
// (ErrorFileTooLarge). A drive may carry any of these, planted by anyone.
[[nodiscard]] std::error_code ReadFile(const Path& path, std::string& bytes,
                                       std::uint64_t limit = kDefaultReadLimit);
// Appends `bytes` (with `prefixIfEmpty` first when the file is new or empty) and
// flushes the file to disk before returning.
[[nodiscard]] std::error_code AppendToFile(const Path& path, std::string_view bytes,
                                           std::string_view prefixIfEmpty = {});
// Creates or truncates `path`, writes `bytes` and flushes the file to disk.
[[nodiscard]] std::error_code WriteFileFlushed(const Path& path, std::string_view bytes);
// Cuts a file back to its first `size` bytes and flushes it to disk.
[[nodiscard]] std::error_code TruncateFileFlushed(const Path& path, std::uint64_t size);
// Creates an empty file unless something already exists there (never truncates).
[[nodiscard]] std::error_code CreateEmptyFileIfMissing(const Path& path);
// Flushes a folder's entries to disk (a no-op where the system has no such call).
std::error_code SyncDirectory(const Path& path);
// Replaces a file's whole content so that a crash leaves the old or the new one:
// `bytes` go to `twin`, which is flushed, renamed over `file`, and the folder flushed.
[[nodiscard]] std::error_code ReplaceFileFlushed(const Path& file, const Path& twin,
                                                 std::string_view bytes);

} // namespace sr::fs

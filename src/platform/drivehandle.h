// The drive handle: the only way the program reaches what lies on a drive (and in
// the user's record folder). A drive is untrusted: anyone may have placed links,
// mount points, pipes or devices on it. The handle is anchored at a folder, the
// drive's root, opened once; every path it is given must lie at or below that
// anchor, and every call walks there from the anchor without following a link and
// without crossing into another file system. Linux: openat2 with RESOLVE_BENEATH,
// RESOLVE_NO_SYMLINKS and RESOLVE_NO_XDEV where the kernel has it, else a walk
// component by component with O_NOFOLLOW and a device check. Windows: every
// component below the anchor is checked to be no reparse point (a link, junction
// or mounted volume) before the call.
#pragma once

#include "platform/fs.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace sr::fs {

class DriveHandle {
  public:
    // Opens `anchor`, a resolved path of a folder; links above it have been
    // followed by whoever resolved it. A handle whose anchor cannot be opened
    // fails every call with that error.
    explicit DriveHandle(Path anchor);
    DriveHandle(DriveHandle&& other) noexcept;
    DriveHandle& operator=(DriveHandle&& other) noexcept;
    DriveHandle(const DriveHandle&) = delete;
    DriveHandle& operator=(const DriveHandle&) = delete;
    ~DriveHandle();

    const Path& Anchor() const { return m_anchor; }
    // A handle anchored at `folder`, a real folder at or below this anchor, reached
    // as every other path is; one that fails every call where it is not.
    DriveHandle At(const Path& folder) const;

    // Queries; a link is seen as a link, never as what it leads to.
    bool EntryExists(const Path& path) const;
    // A real folder on the anchor's file system (not a link, not a mount point).
    bool IsDirectory(const Path& path) const;
    bool IsRegularFile(const Path& path) const { return RegularFileSize(path).has_value(); }
    bool IsEmptyRegularFile(const Path& path) const { return RegularFileSize(path) == 0u; }
    std::optional<std::uint64_t> RegularFileSize(const Path& path) const;
    // True when `copy` (here) is a regular file of `source`'s size (`source` is a
    // file of the program's, anywhere) and, on Linux, runs where `source` does.
    bool SameSizeAndRunnable(const Path& source, const Path& copy) const;
    bool SameModificationTime(const Path& source, const Path& copy) const;
    std::error_code CopyModificationTime(const Path& source, const Path& copy) const;

    std::error_code CreateDirectory(const Path& path) const;
    std::error_code CreateDirectories(const Path& path) const;
    std::error_code RemoveEmptyDirectory(const Path& path) const;
    std::error_code DeleteFile(const Path& path) const;
    [[nodiscard]] std::error_code RenameNoReplace(const Path& from, const Path& to) const;
    [[nodiscard]] std::error_code RenameReplace(const Path& from, const Path& to) const;
    // Copies a file from anywhere (the program folder) to `to` here, with its
    // modification time and (on Linux) permission bits; flushes nothing.
    [[nodiscard]] std::error_code CopyFile(const Path& from, const Path& to, bool replace) const;
    [[nodiscard]] std::error_code FlushFiles(const std::vector<Path>& files) const;
    std::error_code ListDirectory(const Path& path, std::vector<DirEntry>& out) const;
    std::error_code SetAttributes(const Path& path, std::uint32_t attributes) const;
    std::error_code MakeOwnerWritable(const Path& path) const;
    // Gives `to` the owner and permission bits of the plain file `from` where the
    // system allows (Linux; Windows files take their folder's security anyway).
    void KeepPermissions(const Path& from, const Path& to) const;

    // As fs::ReadFile: a plain file within `limit`, never a link, never waited on.
    [[nodiscard]] std::error_code ReadFile(const Path& path, std::string& bytes,
                                           std::uint64_t limit = kDefaultReadLimit) const;
    [[nodiscard]] std::error_code AppendToFile(const Path& path, std::string_view bytes,
                                               std::string_view prefixIfEmpty = {}) const;
    [[nodiscard]] std::error_code WriteFileFlushed(const Path& path, std::string_view bytes) const;
    [[nodiscard]] std::error_code TruncateFileFlushed(const Path& path, std::uint64_t size) const;
    [[nodiscard]] std::error_code CreateEmptyFileIfMissing(const Path& path) const;
    std::error_code SyncDirectory(const Path& path) const;
    [[nodiscard]] std::error_code ReplaceFileFlushed(const Path& file, const Path& twin,
                                                     std::string_view bytes) const;

    // Linux file managers hide the names listed in a folder's ".hidden" file: adds
    // `path`'s name there (`listed`) or takes it out again, leaving the file's other
    // lines as they were. Windows honours the hidden attribute and lists nothing, but
    // takes names out, so a drive protected on Linux comes back clean there too.
    std::error_code ListAsHidden(const Path& path, bool listed) const;

  private:
    DriveHandle() = default;
    struct Place;
    // Opens the folder that holds `path` from the anchor; fails for a path that
    // leaves the anchor, or whose way there holds a link or another file system.
    std::error_code Locate(const Path& path, Place& place) const;
#ifdef _WIN32
    // Locate for a call on the entry's own content or attributes: the entry itself
    // must be no reparse point either, unless it is the anchor.
    std::error_code LocateContent(const Path& path, Place& place) const;
#else
    // Opens the entry at `path` with open(2) `flags` (and no link followed, no
    // waiting on a pipe, no other file system); the descriptor is the caller's.
    std::error_code Open(const Path& path, int flags, int& fd, unsigned mode = 0) const;
    // Drops the folders kept at or below `path`, once it was removed or moved.
    void Forget(const Path& path) const;
#endif

    Path m_anchor;
    std::error_code m_openError;
    // Linux: the anchor's descriptor and its file system's device number, and the
    // folders below it walked to so far (by their path below the anchor), kept open
    // for the handle's life.
    int m_fd = -1;
    std::uint64_t m_device = 0;
    mutable std::map<std::string, int> m_folders;
};

} // namespace sr::fs

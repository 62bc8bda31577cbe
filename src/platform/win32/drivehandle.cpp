/*
 * Confines file operations to the folder tree under an anchor. Each method first turns its path
 * into a checked Place, then hands that path to the fs or win32 call that does the same job.
 * Locate refuses paths that leave the anchor and any link, junction or mounted folder on the way.
 * LocateContent also refuses a last component that is a reparse point. The constructor records in
 * m_openError whether the anchor is a folder, and every Locate returns that error first, so a
 * handle on a bad anchor fails every call.
 */
#include "platform/drivehandle.h"

#include "platform/win32/extended_path.h"
#include "platform/win32/pathcalls.h"

#include <windows.h>

// windows.h maps these names to their ...W functions; here they name ours.
#undef CreateDirectory
#undef DeleteFile
#undef CopyFile

namespace sr::fs {

namespace {

// Wraps a Windows error number as a std::error_code in the system category.
std::error_code Error(DWORD code) {
    return {static_cast<int>(code), std::system_category()};
}

DWORD AttributesOf(const Path& path) {
    return ::GetFileAttributesW(platform::win32::ExtendedPath(path).c_str());
}

// A path that cannot be read counts as no reparse point, so the call that follows reports the
// error itself.
bool IsReparsePoint(const Path& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

// Windows keeps nothing open: each call checks the way from the anchor first.
struct DriveHandle::Place {
    Path path;
};

// Stores GetLastError when the anchor cannot be read, and ERROR_DIRECTORY when it is not a folder;
// only the folder bit is checked.
DriveHandle::DriveHandle(Path anchor) : m_anchor(std::move(anchor)) {
    const DWORD attributes = AttributesOf(m_anchor);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        m_openError = Error(::GetLastError());
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        m_openError = Error(ERROR_DIRECTORY);
}

DriveHandle::DriveHandle(DriveHandle&& other) noexcept = default;
DriveHandle& DriveHandle::operator=(DriveHandle&& other) noexcept = default;
DriveHandle::~DriveHandle() = default;

// Every component between the anchor and the path's own name must be a real
// folder: a link, a junction or a mounted volume there is refused.
std::error_code DriveHandle::Locate(const Path& path, Place& place) const {
    if (m_openError)
        return m_openError;
    // Example: anchor C:\v and path C:\v\a\.\b\c give the relative a\b\c; parts become a, b, c,
    // the loop checks C:\v\a and C:\v\a\b, and the place is C:\v\a\b\c.
    const Path relative = path.lexically_normal().lexically_relative(m_anchor);
    // lexically_relative gives an empty path when the roots differ, which is reported as leaving
    // the anchor.
    if (relative.empty() || relative.is_absolute())
        return Error(ERROR_NOT_SAME_DEVICE);
    std::vector<Path> parts;
    for (const auto& part : relative) {
        if (part == "..")
            return Error(ERROR_NOT_SAME_DEVICE);
        // The anchor itself relativizes to '.', so it ends with no parts.
        if (!part.empty() && part != ".")
            parts.push_back(part);
    }
    Path current = m_anchor;
    // Only the folders before the last part are checked, so with Locate alone a method acts on a
    // final link as an entry.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        current /= parts[i];
        if (IsReparsePoint(current))
            return Error(ERROR_CANT_ACCESS_FILE);
    }
    // With a single part the loop ran zero times and current is still the anchor.
    place.path = parts.empty() ? m_anchor : current / parts.back();
    return {};
}

std::error_code DriveHandle::LocateContent(const Path& path, Place& place) const {
    if (auto ec = Locate(path, place))
        return ec;
    // The anchor is exempt, as the constructor already found it a folder.
    return place.path != m_anchor && IsReparsePoint(place.path) ? Error(ERROR_CANT_ACCESS_FILE)
                                                                : std::error_code();
}

DriveHandle DriveHandle::At(const Path& folder) const {
    // The new handle's anchor is folder as given, and any refusal goes into its m_openError, so a
    // failed At yields a handle that fails every call.
    DriveHandle handle;
    handle.m_anchor = folder;
    Place at;
    if ((handle.m_openError = LocateContent(folder, at)) || at.path == m_anchor)
        return handle;
    // A subfolder on another volume, or one that is no plain folder, is refused with
    // ERROR_DIRECTORY.
    if (!win32::IsRealDirectoryOn(at.path, m_anchor))
        handle.m_openError = Error(ERROR_DIRECTORY);
    return handle;
}

// Locate lets a link as the last component count as existing, even one that leads nowhere.
bool DriveHandle::EntryExists(const Path& path) const {
    Place at;
    return !Locate(path, at) && fs::EntryExists(at.path);
}

bool DriveHandle::IsDirectory(const Path& path) const {
    // The anchor was found a folder when the handle was made (a drive letter's root
    // is a reparse point to Wine, which maps letters to links).
    Place at;
    return !Locate(path, at) &&
           (at.path == m_anchor || win32::IsRealDirectoryOn(at.path, m_anchor));
}

std::optional<std::uint64_t> DriveHandle::RegularFileSize(const Path& path) const {
    Place at;
    return Locate(path, at) ? std::nullopt : win32::RegularFileSize(at.path);
}

// Only copy is located under the anchor; source is passed on unchecked, as in the time and copy
// calls below.
bool DriveHandle::SameSizeAndRunnable(const Path& source, const Path& copy) const {
    Place at;
    return !Locate(copy, at) && win32::SameSizeAndRunnable(source, at.path);
}

bool DriveHandle::SameModificationTime(const Path& source, const Path& copy) const {
    Place at;
    return !LocateContent(copy, at) && win32::SameModificationTime(source, at.path);
}

std::error_code DriveHandle::CopyModificationTime(const Path& source, const Path& copy) const {
    Place at;
    if (auto ec = LocateContent(copy, at))
        return ec;
    return win32::CopyModificationTime(source, at.path);
}

std::error_code DriveHandle::CreateDirectory(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    return fs::CreateDirectory(at.path);
}

std::error_code DriveHandle::RemoveEmptyDirectory(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    return win32::RemoveEmptyDirectory(at.path);
}

std::error_code DriveHandle::DeleteFile(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    return win32::DeleteFile(at.path);
}

// Both ends use Locate, so a link at either end is moved or replaced as an entry rather than
// followed.
std::error_code DriveHandle::RenameNoReplace(const Path& from, const Path& to) const {
    Place source, target;
    if (auto ec = Locate(from, source))
        return ec;
    if (auto ec = Locate(to, target))
        return ec;
    return win32::RenameNoReplace(source.path, target.path);
}

std::error_code DriveHandle::RenameReplace(const Path& from, const Path& to) const {
    Place source, target;
    if (auto ec = Locate(from, source))
        return ec;
    if (auto ec = Locate(to, target))
        return ec;
    return fs::RenameReplace(source.path, target.path);
}

std::error_code DriveHandle::CopyFile(const Path& from, const Path& to, bool replace) const {
    Place at;
    if (auto ec = LocateContent(to, at))
        return ec;
    return win32::CopyFile(from, at.path, replace);
}

// Every path is located before any is flushed, so one bad path flushes nothing.
std::error_code DriveHandle::FlushFiles(const std::vector<Path>& files) const {
    std::vector<Path> placed;
    for (const auto& file : files) {
        Place at;
        if (auto ec = Locate(file, at))
            return ec;
        placed.push_back(at.path);
    }
    return win32::FlushFiles(placed);
}

std::error_code DriveHandle::ListDirectory(const Path& path, std::vector<DirEntry>& out) const {
    // Cleared first so out is empty when locating fails.
    out.clear();
    Place at;
    if (auto ec = LocateContent(path, at))
        return ec;
    return fs::ListDirectory(at.path, out);
}

std::error_code DriveHandle::SetAttributes(const Path& path, std::uint32_t attributes) const {
    Place at;
    if (auto ec = LocateContent(path, at))
        return ec;
    return win32::SetAttributes(at.path, attributes);
}

std::error_code DriveHandle::MakeOwnerWritable(const Path& path) const {
    Place at;
    if (auto ec = LocateContent(path, at))
        return ec;
    return win32::MakeOwnerWritable(at.path);
}

// Locate is enough here because fs::ReadFile refuses a reparse point itself.
std::error_code DriveHandle::ReadFile(const Path& path, std::string& bytes,
                                      std::uint64_t limit) const {
    bytes.clear();
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    return fs::ReadFile(at.path, bytes, limit);
}

// Writing calls use LocateContent, because opening a final link would follow it.
std::error_code DriveHandle::AppendToFile(const Path& path, std::string_view bytes,
                                          std::string_view prefixIfEmpty) const {
    Place at;
    if (auto ec = LocateContent(path, at))
        return ec;
    return win32::AppendToFile(at.path, bytes, prefixIfEmpty);
}

std::error_code DriveHandle::WriteFileFlushed(const Path& path, std::string_view bytes) const {
    Place at;
    if (auto ec = LocateContent(path, at))
        return ec;
    return fs::WriteFileFlushed(at.path, bytes);
}

std::error_code DriveHandle::TruncateFileFlushed(const Path& path, std::uint64_t size) const {
    Place at;
    if (auto ec = LocateContent(path, at))
        return ec;
    return win32::TruncateFileFlushed(at.path, size);
}

std::error_code DriveHandle::CreateEmptyFileIfMissing(const Path& path) const {
    Place at;
    if (auto ec = Locate(path, at))
        return ec;
    return win32::CreateEmptyFileIfMissing(at.path);
}

// Does nothing; both paths are ignored.
void DriveHandle::KeepPermissions(const Path&, const Path&) const {}

std::error_code DriveHandle::SyncDirectory(const Path&) const {
    return {}; // Windows has no call that flushes a folder's entries
}

} // namespace sr::fs

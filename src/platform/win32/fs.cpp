/*
 * Carries out the file calls with Win32 functions. Every path goes through X into the extended
 * form, and files are opened with full sharing. Written data is flushed to the device before the
 * handle is closed, and the close result is checked. Exists and IsDirectory follow links and
 * junctions through FollowedAttributes. EntryExists, IsRegularFile, ReadFile and the size and
 * folder checks in win32 look at the entry itself and treat a reparse point as neither a plain
 * file nor a folder.
 */
#include "platform/fs.h"

#include "platform/win32/extended_path.h"
#include "platform/win32/pathcalls.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <windows.h>

// windows.h maps these names to their ...W functions; here they name ours.
#undef CreateDirectory
#undef DeleteFile
#undef CopyFile

namespace sr::fs {

namespace {

// Reads GetLastError, so it must run right after the failing call, before anything that could
// reset it.
std::error_code LastError() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}
std::error_code Ok() {
    return {};
}

std::wstring X(const Path& path) {
    return platform::win32::ExtendedPath(path);
}

// Other programs may read, write or delete an open file, as on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes SetFileAttributesW accepts.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_TEMPORARY;

// Closes a handle on scope exit.
struct Handle {
    HANDLE handle;
    explicit Handle(HANDLE value) : handle(value) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Skipped once Close has run, since Close leaves INVALID_HANDLE_VALUE behind.
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
    // Closing can report a failed write, so the result is checked where data was written.
    std::error_code Close() {
        // The handle is cleared before closing, so the destructor never closes it a second time,
        // even when CloseHandle fails.
        const HANDLE closing = handle;
        handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(closing) ? Ok() : LastError();
    }
};

HANDLE Open(const Path& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    return ::CreateFileW(X(path).c_str(), access, kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

std::error_code WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Each WriteFile takes at most 1 GiB so the count fits a DWORD; a 3 GiB buffer takes three
        // calls, and a short write continues from where it stopped.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return LastError();
        bytes.remove_prefix(written);
    }
    return Ok();
}

std::error_code FlushAndClose(Handle& file) {
    // On a failed flush the handle stays open, and the destructor closes it without checking the
    // result.
    if (!::FlushFileBuffers(file.handle))
        return LastError();
    return file.Close();
}

// Writes `bytes`, then flushes the file to the device and closes it: a write is
// done only when the device has it.
std::error_code WriteFlushedAndClose(Handle& file, std::string_view bytes) {
    if (auto ec = WriteAll(file.handle, bytes))
        return ec;
    return FlushAndClose(file);
}

// The attributes of what a link or junction leads to; invalid when it leads nowhere.
DWORD FollowedAttributes(const Path& path) {
    const DWORD own = ::GetFileAttributesW(X(path).c_str());
    // A missing entry, or one that is no reparse point, needs no following.
    if (own == INVALID_FILE_ATTRIBUTES || !(own & FILE_ATTRIBUTE_REPARSE_POINT))
        return own;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link, and
    // FILE_FLAG_BACKUP_SEMANTICS allows a folder to be opened; a link with no target fails here.
    Handle target(Open(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    BY_HANDLE_FILE_INFORMATION info;
    if (!target.Valid() || !::GetFileInformationByHandle(target.handle, &info))
        return INVALID_FILE_ATTRIBUTES;
    return info.dwFileAttributes;
}

bool IsPlainFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

// The root of the volume that holds `path` ("C:\", or a folder a volume is mounted on).
std::wstring VolumeOf(const Path& path) {
    // 32768 wide characters hold the longest extended path, and the buffer is then cut at its
    // first null; an empty result means failure.
    std::wstring volume(32768, L'\0');
    if (!::GetVolumePathNameW(X(path).c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return {};
    volume.resize(std::wcslen(volume.c_str()));
    return volume;
}

std::error_code ChangeAttributes(const Path& path, DWORD clear, DWORD set) {
    const DWORD current = ::GetFileAttributesW(X(path).c_str());
    if (current == INVALID_FILE_ATTRIBUTES)
        return LastError();
    // Example: READONLY|ARCHIVE with READONLY cleared gives ARCHIVE; READONLY|DIRECTORY gives 0
    // once the mask drops DIRECTORY, and 0 is written as NORMAL.
    const DWORD wanted = ((current & ~clear) | set) & kSettableAttributes;
    // FILE_ATTRIBUTE_NORMAL is how "no attributes" is written.
    return ::SetFileAttributesW(X(path).c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL)
               ? Ok()
               : LastError();
}

} // namespace

// Always true; the path is not checked.
bool CanWrite(const Path&) {
    return true;
}

// Follows links, so a link that leads nowhere does not exist here, while EntryExists still sees
// it.
bool Exists(const Path& path) {
    return FollowedAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool EntryExists(const Path& path) {
    return ::GetFileAttributesW(X(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const Path& path) {
    const DWORD attributes = FollowedAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Looks at the entry itself, so a link to a file is not a regular file.
bool IsRegularFile(const Path& path) {
    return IsPlainFile(::GetFileAttributesW(X(path).c_str()));
}

std::error_code CreateDirectory(const Path& path) {
    return ::CreateDirectoryW(X(path).c_str(), nullptr) ? Ok() : LastError();
}

std::error_code RenameReplace(const Path& from, const Path& to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk; an existing
    // target is replaced.
    return ::MoveFileExW(X(from).c_str(), X(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? Ok()
               : LastError();
}

std::error_code ListDirectory(const Path& path, std::vector<DirEntry>& out) {
    out.clear();
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW(X(path / L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty drive root has no "." or "..", so nothing at all matches there.
        const auto ec = LastError();
        return ec.value() == ERROR_FILE_NOT_FOUND && IsDirectory(path) ? Ok() : ec;
    }
    do {
        const std::wstring_view name = data.cFileName;
        // continue in a do-while jumps to the FindNextFileW test, so '.' and '..' are skipped
        // without ending the loop.
        if (name == L"." || name == L"..")
            continue;
        EntryKind kind = EntryKind::File;
        // The reparse bit is tested first, so a junction to a folder is listed as Symlink, not
        // Directory.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            kind = EntryKind::Symlink;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = EntryKind::Directory;
        out.push_back({std::wstring(name), kind});
    } while (::FindNextFileW(find, &data));
    // Read before FindClose can overwrite it; ERROR_NO_MORE_FILES is the normal end of the
    // listing.
    const DWORD readError = ::GetLastError();
    ::FindClose(find);
    return readError == ERROR_NO_MORE_FILES
               ? Ok()
               : std::error_code(static_cast<int>(readError), std::system_category());
}

std::error_code ReadFile(const Path& path, std::string& bytes, std::uint64_t limit) {
    bytes.clear();
    // A reparse point (a link or junction) is opened as itself and refused, as is
    // anything but a file on a disk (a pipe, a device).
    Handle file(Open(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.Valid())
        return LastError();
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file.handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return {ERROR_CANT_ACCESS_FILE, std::system_category()};
    // The size is checked before reading: with limit 100, a 150-byte file fails at once with
    // ERROR_FILE_TOO_LARGE.
    if ((std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow) > limit)
        return {ERROR_FILE_TOO_LARGE, std::system_category()};
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr))
            return LastError();
        if (got == 0)
            break;
        // Checked again for each chunk, since the file can grow after its size was read; after a
        // failure here or in ReadFile, bytes keeps what was read so far.
        if (bytes.size() + got > limit)
            return {ERROR_FILE_TOO_LARGE, std::system_category()};
        bytes.append(buffer, got);
    }
    return Ok();
}

std::error_code WriteFileFlushed(const Path& path, std::string_view bytes) {
    // CREATE_ALWAYS refuses an existing hidden or system file; truncating after
    // opening keeps the file's attributes, as O_TRUNC does.
    Handle file(Open(path, GENERIC_WRITE, OPEN_ALWAYS));
    if (!file.Valid())
        return LastError();
    // With the position at 0, SetEndOfFile empties the file.
    if (!::SetEndOfFile(file.handle))
        return LastError();
    return WriteFlushedAndClose(file, bytes);
}

namespace win32 {

// True only for a folder that is no reparse point and whose volume root equals that of
// sameDeviceAs, compared ignoring case; a root that cannot be found gives false.
bool IsRealDirectoryOn(const Path& path, const Path& sameDeviceAs) {
    const DWORD attributes = ::GetFileAttributesW(X(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    const std::wstring volume = VolumeOf(path);
    const std::wstring other = VolumeOf(sameDeviceAs);
    return !volume.empty() &&
           ::CompareStringOrdinal(volume.c_str(), static_cast<int>(volume.size()), other.c_str(),
                                  static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::uint64_t> RegularFileSize(const Path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(X(path).c_str(), GetFileExInfoStandard, &data) ||
        !IsPlainFile(data.dwFileAttributes))
        return std::nullopt;
    // The high and low halves are joined: high 1 and low 5 give 4294967301.
    return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// Both must be plain files of equal size; nothing else about them is compared.
bool SameSizeAndRunnable(const Path& source, const Path& copy) {
    WIN32_FILE_ATTRIBUTE_DATA first, second;
    return ::GetFileAttributesExW(X(source).c_str(), GetFileExInfoStandard, &first) &&
           ::GetFileAttributesExW(X(copy).c_str(), GetFileExInfoStandard, &second) &&
           IsPlainFile(first.dwFileAttributes) && IsPlainFile(second.dwFileAttributes) &&
           first.nFileSizeHigh == second.nFileSizeHigh && first.nFileSizeLow == second.nFileSizeLow;
}

bool SameModificationTime(const Path& a, const Path& b) {
    WIN32_FILE_ATTRIBUTE_DATA first, second;
    if (!::GetFileAttributesExW(X(a).c_str(), GetFileExInfoStandard, &first) ||
        !::GetFileAttributesExW(X(b).c_str(), GetFileExInfoStandard, &second))
        return false;
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // Write times up to exactly 20,000,000 ticks (2 s) apart count as the same.
    constexpr std::int64_t kTwoSeconds = 2 * 10'000'000; // in 100 ns ticks
    return std::abs(ticks(first.ftLastWriteTime) - ticks(second.ftLastWriteTime)) <= kTwoSeconds;
}

std::error_code CopyModificationTime(const Path& source, const Path& copy) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(X(source).c_str(), GetFileExInfoStandard, &data))
        return LastError();
    // Attribute access only, which a running program's own file also allows.
    Handle file(Open(copy, FILE_WRITE_ATTRIBUTES, OPEN_EXISTING));
    // Null creation and access times leave those times unchanged; only the write time is copied.
    if (!file.Valid() || !::SetFileTime(file.handle, nullptr, nullptr, &data.ftLastWriteTime))
        return LastError();
    return file.Close();
}

std::error_code RemoveEmptyDirectory(const Path& path) {
    return ::RemoveDirectoryW(X(path).c_str()) ? Ok() : LastError();
}

std::error_code DeleteFile(const Path& path) {
    return ::DeleteFileW(X(path).c_str()) ? Ok() : LastError();
}

std::error_code RenameNoReplace(const Path& from, const Path& to) {
    // Without MOVEFILE_COPY_ALLOWED (which MoveFileW implies) a move to another
    // volume fails with ERROR_NOT_SAME_DEVICE instead of copying and deleting;
    // without MOVEFILE_REPLACE_EXISTING an existing target gives ERROR_ALREADY_EXISTS.
    return ::MoveFileExW(X(from).c_str(), X(to).c_str(), 0) ? Ok() : LastError();
}

std::error_code CopyFile(const Path& from, const Path& to, bool replace) {
    // CopyFileW's third argument means fail if the target exists, hence !replace.
    return ::CopyFileW(X(from).c_str(), X(to).c_str(), !replace) ? Ok() : LastError();
}

std::error_code FlushFiles(const std::vector<Path>& files) {
    // Each file is opened for writing, flushed and closed in turn; the first failure stops the
    // loop, and earlier files stay flushed.
    for (const auto& path : files) {
        Handle file(Open(path, GENERIC_WRITE, OPEN_EXISTING, 0));
        if (!file.Valid())
            return LastError();
        if (auto ec = FlushAndClose(file))
            return ec;
    }
    return Ok();
}

std::error_code SetAttributes(const Path& path, std::uint32_t attributes) {
    // Only the AttrReadOnly, AttrHidden and AttrSystem bits follow attributes; the file's other
    // settable bits are kept.
    return ChangeAttributes(path, AttrReadOnly | AttrHidden | AttrSystem,
                            attributes & (AttrReadOnly | AttrHidden | AttrSystem));
}

std::error_code MakeOwnerWritable(const Path& path) {
    // Clears read-only and keeps the other settable attributes.
    return ChangeAttributes(path, FILE_ATTRIBUTE_READONLY, 0);
}

std::error_code AppendToFile(const Path& path, std::string_view bytes,
                             std::string_view prefixIfEmpty) {
    // FILE_APPEND_DATA sends every write to the end, and OPEN_ALWAYS creates a missing file.
    Handle file(Open(path, FILE_APPEND_DATA, OPEN_ALWAYS));
    if (!file.Valid())
        return LastError();
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.handle, &size))
        return LastError();
    // The prefix goes in only when the file was empty at opening, and it is flushed together with
    // bytes.
    if (size.QuadPart == 0 && !prefixIfEmpty.empty()) {
        if (auto ec = WriteAll(file.handle, prefixIfEmpty))
            return ec;
    }
    return WriteFlushedAndClose(file, bytes);
}

std::error_code TruncateFileFlushed(const Path& path, std::uint64_t size) {
    Handle file(Open(path, GENERIC_WRITE, OPEN_EXISTING));
    if (!file.Valid())
        return LastError();
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // A size past the current end lengthens the file; OPEN_EXISTING makes a missing file an error.
    if (!::SetFilePointerEx(file.handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.handle))
        return LastError();
    return FlushAndClose(file);
}

std::error_code CreateEmptyFileIfMissing(const Path& path) {
    Handle file(Open(path, GENERIC_WRITE, CREATE_NEW));
    if (!file.Valid())
        return ::GetLastError() == ERROR_FILE_EXISTS ? Ok() : LastError();
    return file.Close();
}

// Windows has no call that flushes a folder's entries.

} // namespace win32

} // namespace sr::fs

// What the drive handle does the same way on every system: whole folder chains,
// replacing a file through a twin, and the ".hidden" lists.
#include "platform/drivehandle.h"

#include <algorithm>

namespace sr::fs {

namespace {

// The ".hidden" file of a folder: one name a line. Adding and taking out a name
// are exact inverses, so the user's own lines and line ending come back byte for
// byte after a protect and an unprotect.
struct NameList {
    std::vector<std::string> lines;
    bool endsWithBreak = true; // how a new file ends, and kept for an existing one
};

NameList Parse(const std::string& content) {
    NameList list;
    if (content.empty())
        return list;
    list.endsWithBreak = content.back() == '\n';
    std::size_t start = 0;
    const std::size_t end = content.size() - (list.endsWithBreak ? 1 : 0);
    while (start <= end) {
        const std::size_t at = std::min(content.find('\n', start), end);
        list.lines.push_back(content.substr(start, at - start));
        start = at + 1;
    }
    return list;
}

std::string Join(const NameList& list) {
    std::string content;
    for (std::size_t i = 0; i < list.lines.size(); ++i)
        content += (i ? "\n" : "") + list.lines[i];
    if (list.endsWithBreak && !list.lines.empty())
        content += '\n';
    return content;
}

} // namespace

std::error_code DriveHandle::CreateDirectories(const Path& path) const {
    if (IsDirectory(path))
        return {};
    const Path parent = path.parent_path();
    if (parent != path && parent.native().size() > m_anchor.native().size()) {
        if (auto ec = CreateDirectories(parent))
            return ec;
    }
    // Another program may have made it meanwhile; a folder is all we need.
    const auto ec = CreateDirectory(path);
    return ec && IsDirectory(path) ? std::error_code() : ec;
}

std::error_code DriveHandle::ReplaceFileFlushed(const Path& file, const Path& twin,
                                                std::string_view bytes) const {
    // A name left or planted at the twin goes first: written through, a hard link
    // there would overwrite the file it shares its content with.
    if (EntryExists(twin)) {
        if (auto ec = DeleteFile(twin))
            return ec;
    }
    if (auto ec = WriteFileFlushed(twin, bytes))
        return ec;
    // A user who narrowed who may read the file keeps it so.
    KeepPermissions(file, twin);
    if (auto ec = RenameReplace(twin, file))
        return ec;
    return SyncDirectory(file.parent_path());
}

std::error_code DriveHandle::ListAsHidden(const Path& path, bool listed) const {
#ifdef _WIN32
    if (listed)
        return {};
#endif
    const Path folder = path.parent_path();
    const Path file = folder / ".hidden";
    // Only a plain file is read or replaced: a link could lead off the drive.
    const bool exists = EntryExists(file);
    if (exists && !IsRegularFile(file))
        return {};
    std::string content;
    if (exists) {
        if (auto ec = ReadFile(file, content))
            return ec;
    }
    NameList list = Parse(content);
    const auto utf8 = path.filename().u8string();
    const std::string name(utf8.begin(), utf8.end());
    const auto isName = [&](const std::string& line) {
        return line == name || line == name + "\r";
    };
    const auto count = std::count_if(list.lines.begin(), list.lines.end(), isName);
    if (listed == (count > 0))
        return {};
    // A rename can lose the file when the drive is cut off in the middle of it
    // (exFAT drivers do), so the user's lines are never put through one when the
    // file can be changed in place: a name is appended, and taken out again by
    // cutting the file back to where it was appended.
    const std::string tail = list.endsWithBreak ? name + "\n" : "\n" + name;
    if (listed)
        return AppendToFile(file, list.lines.empty() ? name + "\n" : tail);
    const auto removeFile = [&]() -> std::error_code {
        if (auto ec = DeleteFile(file))
            return ec;
        return SyncDirectory(folder);
    };
    if (count == 1 && list.lines.back() == name) {
        const std::size_t kept = list.lines.size() == 1 ? 0 : content.size() - tail.size();
        return kept > 0 ? TruncateFileFlushed(file, kept) : removeFile();
    }
    // Elsewhere in the file (the user moved it): the rest is written out whole.
    std::erase_if(list.lines, isName);
    const Path twin = folder / ".hidden.strongroom";
    DeleteFile(twin); // a twin left by an earlier run, or put there as a link
    if (list.lines.empty())
        return removeFile();
    return ReplaceFileFlushed(file, twin, Join(list));
}

} // namespace sr::fs

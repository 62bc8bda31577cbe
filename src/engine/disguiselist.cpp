/*
 * Reads, adds to and rewrites a drive's list of disguised folders, kept as a line file at the
 * drive's anchor beside a twin used for rewrites, and maps a folder name to and from its disguise
 * suffix. A read first checks both the list and its twin and stops when either is unusable, then
 * drops every line whose key does not name a path ending in a disguise suffix. A new or rewritten
 * list is made hidden and system, and a list that becomes empty is deleted along with its twin.
 */
#include "engine/disguiselist.h"

#include "engine/linekeys.h"
#include "operation/codes.h"
#include "support/linefile.h"
#include "support/text.h"

namespace sr::vault {

namespace {

Path ListPath(const fs::DriveHandle& drive) {
    return drive.Anchor() / kDisguiseListName;
}

Path TwinPath(const fs::DriveHandle& drive) {
    return drive.Anchor() / kDisguiseListTwinName;
}

} // namespace

// The first suffix in array order that the name ends in wins. The name must be strictly longer
// than the suffix, so a name made only of a suffix counts as undisguised. A name that cannot be
// converted to UTF-16 skips the loop and gives nothing.
std::optional<std::size_t> DisguiseSuffixIndex(const Path& path) {
    const auto name = text::PathToUtf16(path.filename());
    for (std::size_t i = 0; name && i < kDisguiseSuffixes.size(); ++i) {
        const auto suffix = kDisguiseSuffixes[i];
        if (name->size() > suffix.size() &&
            text::EqualsIgnoreCase(std::u16string_view(*name).substr(name->size() - suffix.size()),
                                   suffix))
            return i;
    }
    return std::nullopt;
}

std::optional<Path> WithoutDisguiseSuffix(const Path& path) {
    const auto index = DisguiseSuffixIndex(path);
    if (!index)
        return std::nullopt;
    // Conversion succeeded here, since an index was found; for example "photos" followed by suffix
    // 0 gives "photos".
    const auto name = *text::PathToUtf16(path.filename());
    return path.parent_path() /
           text::PathFromUtf16(name.substr(0, name.size() - kDisguiseSuffixes[*index].size()));
}

std::error_code ReadDisguiseList(const fs::DriveHandle& drive, PasswordMap& lines, Path* unusable) {
    // Both files are checked before anything is read, and the list is checked before its twin, so
    // `unusable` names the first bad one.
    for (const auto& file : {ListPath(drive), TwinPath(drive)}) {
        if (IsUnusableDriveFile(drive, file, kPasswordFileLimit)) {
            if (unusable)
                *unusable = file;
            return MakeError(kUnusableDriveFile);
        }
    }
    ReadPasswordFile(drive, ListPath(drive), lines);
    // A line this program wrote names a folder by its disguised name; any other
    // was put there by someone else and names nothing disguised.
    std::erase_if(lines, [&](const auto& line) {
        const auto path = KeyPath(line.first, drive.Anchor());
        // A key that gives no path, or a path whose name carries no disguise suffix, is erased.
        return !path || !WithoutDisguiseSuffix(*path);
    });
    return {};
}

std::error_code AddDisguiseLine(const fs::DriveHandle& drive, const std::u16string& key,
                                const std::u16string& verifier) {
    // This is tested before the append, so the attributes are set only when this call made the
    // file; an existing file keeps its own.
    const bool made = !drive.EntryExists(ListPath(drive));
    if (auto ec = AppendPasswordEntry(drive, ListPath(drive), key, verifier))
        return ec;
    if (made)
        drive.SetAttributes(ListPath(drive), fs::AttrHidden | fs::AttrSystem);
    return {};
}

std::error_code WriteDisguiseList(const fs::DriveHandle& drive, const PasswordMap& lines) {
    if (!lines.empty()) {
        // The new file takes the old one's place, without its attributes.
        if (auto ec = linefile::RewriteLines(drive, ListPath(drive), TwinPath(drive),
                                             FormatPasswordFile(lines))) {
            // A twin left behind would be another user's to remove on a shared drive.
            if (drive.IsRegularFile(TwinPath(drive)))
                drive.DeleteFile(TwinPath(drive));
            return ec;
        }
        drive.SetAttributes(ListPath(drive), fs::AttrHidden | fs::AttrSystem);
        return {};
    }
    // An empty list removes any twin first, then the list; when there is no list, nothing further
    // is done and the directory is not synced.
    if (drive.EntryExists(TwinPath(drive)))
        drive.DeleteFile(TwinPath(drive));
    if (!drive.EntryExists(ListPath(drive)))
        return {};
    if (auto ec = drive.DeleteFile(ListPath(drive)))
        return ec;
    // The anchor folder is synced so the deletion is recorded in the folder on disk.
    return drive.SyncDirectory(drive.Anchor());
}

std::optional<std::u16string> KeyNaming(const PasswordMap& lines, const Path& driveRoot,
                                        const Path& path, bool ignoresCase) {
    const auto keys = KeysNaming(lines, driveRoot, path, ignoresCase);
    // KeysNaming puts the best-matching keys first, and a key that knows its root ahead of one
    // that does not; only that front key is returned.
    return keys.empty() ? std::nullopt : std::optional(keys.front());
}

} // namespace sr::vault

#include "engine/rootentries.h"

#include "engine/disguiselist.h"
#include "platform/fs.h"
#include "support/foldercopy.h"
#include "support/text.h"

#include <string>

namespace sr::vault {

namespace {

bool NameIs(const Path& name, std::u16string_view expected) {
    const auto text = text::PathToUtf16(name);
    return text && text::EqualsIgnoreCase(*text, expected);
}

bool IsSystemEntry(const Path& name) {
    const auto& native = name.native();
    return NameIs(name, u"System Volume Information") || NameIs(name, u"$RECYCLE.BIN") ||
           name == "lost+found" || name == ".hidden" || name == ".Trash" ||
           native.starts_with(Path(".Trash-").native());
}

// How deep the program folder's own folders go (plugins/platforms).
constexpr int kProgramFolderDepth = 3;

// True for a folder that holds nothing but copy twins and folders of the same kind,
// `depth` levels down at most: the start of a copy of the program, cut off.
bool HoldsOnlyTwins(const fs::DriveHandle& drive, const Path& folder, int depth) {
    std::vector<fs::DirEntry> entries;
    if (drive.ListDirectory(folder, entries))
        return false;
    for (const auto& entry : entries) {
        const bool twin = entry.kind == fs::EntryKind::File &&
                          Path(entry.name).native().ends_with(Path(kCopyTwinSuffix).native());
        if (!twin && (entry.kind != fs::EntryKind::Directory || depth == 0 ||
                      !HoldsOnlyTwins(drive, folder / entry.name, depth - 1)))
            return false;
    }
    return true;
}

} // namespace

bool IsOwnDressing(const fs::DriveHandle& root, const DressingFile& file, const Path& programFolder,
                   bool* whole) {
    // Only as much of the placed file is read as the shipped one holds.
    std::string placed, shipped;
    if (fs::ReadFile(programFolder / file.source, shipped) ||
        root.ReadFile(root.Anchor() / file.onRoot, placed, shipped.size()) ||
        !shipped.starts_with(placed))
        return false;
    if (whole)
        *whole = placed.size() == shipped.size();
    return true;
}

std::optional<Path> CarriedProgram(const Path& programFolder) {
    // A link of that name is not followed: it may lead anywhere, the drive too.
    std::vector<fs::DirEntry> entries;
    (void)fs::ListDirectory(programFolder, entries);
    for (const auto& entry : entries) {
        if (Path(entry.name) == kProgramFolderName && entry.kind == fs::EntryKind::Directory)
            return programFolder / kProgramFolderName;
    }
    if (programFolder.filename() == kProgramFolderName ||
        fs::IsRegularFile(programFolder / "qt.conf"))
        return programFolder;
    return std::nullopt;
}

bool IsProgramCopy(const fs::DriveHandle& drive, const Path& folder) {
    for (const char* program : kProgramFiles) {
        if (drive.IsRegularFile(folder / program) ||
            drive.IsRegularFile(folder / (std::string(program) + kCopyTwinSuffix)))
            return true;
    }
    return HoldsOnlyTwins(drive, folder, kProgramFolderDepth);
}

bool HasRecyclerName(const Path& name) {
    return NameIs(name, u"RECYCLER.BIN1");
}

bool IsVaultFolder(const fs::DriveHandle& drive, const Path& parent, const Path& name) {
    if (name == kRecyclerName)
        return true;
    return HasRecyclerName(name) && drive.IsDirectory(parent / name / kVaultFolders[1]);
}

bool StaysOnRoot(const fs::DriveHandle& root, const fs::DirEntry& entry, const Path& programFolder,
                 const Path& programTop) {
    const Path name = entry.name;
    const bool folder = entry.kind == fs::EntryKind::Directory;
    if ((folder && ((name == kProgramFolderName && IsProgramCopy(root, root.Anchor() / name)) ||
                    name == programTop)) ||
        IsVaultFolder(root, root.Anchor(), name) || IsSystemEntry(name))
        return true;
    // The list of disguised folders stays where a restore looks for it.
    if (entry.kind == fs::EntryKind::File &&
        (name == kDisguiseListName || name == kDisguiseListTwinName))
        return true;
    for (const auto& file : kDressing) {
        if (name == file.onRoot)
            return IsOwnDressing(root, file, programFolder);
    }
    return false;
}

} // namespace sr::vault

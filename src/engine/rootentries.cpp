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

} // namespace

bool IsOwnDressing(const fs::DriveHandle& root, const DressingFile& file,
                   const Path& programFolder) {
    // Only as much of the placed file is read as the shipped one holds.
    std::string placed, shipped;
    return !fs::ReadFile(programFolder / file.source, shipped) &&
           !root.ReadFile(root.Anchor() / file.onRoot, placed, shipped.size()) && placed == shipped;
}

std::optional<Path> CarriedProgram(const Path& programFolder) {
    if (fs::IsDirectory(programFolder / kProgramFolderName))
        return programFolder / kProgramFolderName;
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
    return false;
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

#include "engine/bindmounts.h"
#include "engine/linekeys.h"
#include "engine/lock_engine.h"
#include "engine/lock_shared.h"
#include "engine/movelist.h"
#include "engine/ownitems.h"
#include "engine/placerules.h"
#include "engine/rootentries.h"
#include "engine/vault.h"
#include "engine/vaultpaths.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/places.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/foldercopy.h"
#include "support/formats.h"
#include "support/text.h"

#include <algorithm>
#include <set>

namespace sr {

using Path = std::filesystem::path;
using namespace lockshared;

namespace {

bool IsEmptyFolder(const fs::DriveHandle& drive, const Path& folder) {
    std::vector<fs::DirEntry> entries;
    return !drive.ListDirectory(folder, entries) && entries.empty();
}

Path Canonical(const Path& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

// Puts the entries a failed protect moved back on the root, newest first. One
// that cannot come back stays in the vault, guarded by its password line.
void UndoMoves(const fs::DriveHandle& root, const std::vector<Path>& moved) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        (void)root.RenameNoReplace(root.Anchor() / vault::VaultPath() / *it, root.Anchor() / *it);
}

// The names of a move that are not on the root (the vault has given back all it holds).
std::vector<Path> MissingFromRoot(const fs::DriveHandle& root, const std::set<Path>& names) {
    std::vector<Path> missing;
    for (const auto& name : names) {
        if (!root.EntryExists(root.Anchor() / name))
            missing.push_back(name);
    }
    return missing;
}

} // namespace

// Only a folder where people keep data is protected whole, and never one that
// holds the system's or the user's own folders.
bool LockEngine::IsSystemRoot(const Path& root) const {
    if (!platform::IsPersonalPlace(root))
        return true;
    const Path canonicalRoot = Canonical(root);
    for (const auto& folder : m_env.systemFolders) {
        const Path canonicalFolder = Canonical(folder);
        if (text::PathIsOrLiesIn(canonicalFolder, canonicalRoot, false))
            return true;
    }
    return false;
}

std::error_code LockEngine::CheckRoot(const Path& root, RootPlace& place) {
    const auto key = StorableText(root);
    if (!key)
        return MakeError(kUnstorablePath);
    place.key = *key;
    // The drive is reached from its root, the folder protected from there.
    const auto driveRoot = m_env.volumes->DriveRootOf(root);
    const fs::DriveHandle drive(driveRoot.value_or(root));
    const fs::DriveHandle here = drive.At(root);
    if (!here.IsDirectory(root))
        return PlatformError(platform::ErrorFileNotFound());
    // A protect or unprotect cut off part-way left its list of the names it moved,
    // some of them perhaps still (or again) on the root. A protect deletes the list
    // only once its moves, the dressing and the record are done.
    if (driveRoot && vault::IsDriveProtected(here, *driveRoot) &&
        here.EntryExists(root / vault::MoveListPath())) {
        place.cutOff = true;
        const auto listed = vault::ReadMoveList(here);
        place.halfProtected = std::any_of(listed.begin(), listed.end(), [&](const Path& name) {
            return here.EntryExists(root / name);
        });
    }
    if (!place.cutOff) {
        if (auto ec = CheckRecord(*key, drive))
            return ec;
    }
    if (IsSystemRoot(root))
        return MakeError(kUnsafeRoot);
    if (auto ec = CheckNotRecordFolder(root, m_env.records->Folder(), *m_env.volumes))
        return ec;
    if (auto ec = vault::CheckVaultFolders(here, &m_unusable))
        return ec;
    const auto lines =
        driveRoot ? m_passwords.find(vault::DriveKey(*driveRoot)) : m_passwords.end();
    if (lines == m_passwords.end())
        return MakeError(kUnusableDrive);
    place.driveRoot = *driveRoot;
    place.lines = &lines->second;
    const Path local = root / vault::VaultPath();
    if (!place.cutOff && here.EntryExists(local) && !IsEmptyFolder(here, local)) {
        // Protected already (a cut-off run is found above: its password finishes it), or holding
        // items locked one by one, which stay under their own passwords. Empty
        // folders without any password line are what a failed lock left: they go
        // (with the protect, not with a check before it).
        if (vault::IsDriveProtected(here, *driveRoot))
            return MakeError(kAlreadyLocked);
        const auto count = vault::ReadPasswordLines(here, root / m_passwordFilePath).size();
        if (count)
            return NotProtectedWhole(count);
        if (!vault::HoldsOnlyEmptyFolders(here, local) ||
            (!m_onlyRead && vault::RemoveEmptyFolders(here, local, false)))
            return MakeError(kTargetExists);
    }
    if (auto ec = vault::CheckWritableVolume(*m_env.volumes, root))
        return ec;
    if (!here.EntryExists(local) && !fs::CanWrite(root))
        return MakeError(kRootNotWritable);
    const auto lineKey = vault::LineKey(*driveRoot, root);
    if (!lineKey)
        return MakeError(kUnstorablePath);
    place.lineKey = *lineKey;
    // The running program's folder stays on the root, whatever its name; a program
    // that runs from deeper down would be moved away with the folder that holds it.
    // The root may be another mount of the program's own file system, and the
    // program may run from a bind mount of one of the root's folders.
    const Path program = m_env.volumes->OnWholeMount(Canonical(m_env.programFolder));
    for (Path up = program; !m_env.programFolder.empty(); up = up.parent_path()) {
        if (up == Canonical(root) || fs::SameEntry(up, root)) {
            const Path inRoot = program.lexically_relative(up);
            if (std::distance(inRoot.begin(), inRoot.end()) > 1)
                return MakeError(kProgramInside);
            place.programTop = inRoot;
            break;
        }
        if (up == up.parent_path())
            break;
    }
    return CheckMountsOf(here, place);
}

// What is mounted at the top of the root cannot move into the vault, and what the
// root holds that is mounted at another place too stays in view there; what stays
// on the root may be either.
std::error_code LockEngine::CheckMountsOf(const fs::DriveHandle& here, const RootPlace& place) {
    const Path& root = here.Anchor();
    const auto stays = [&](const Path& name) {
        const auto kind =
            here.IsDirectory(root / name) ? fs::EntryKind::Directory : fs::EntryKind::File;
        return vault::StaysOnRoot(here, {name.native(), kind}, m_env.programFolder,
                                  place.programTop);
    };
    const auto volumes = m_env.volumes->List();
    for (const auto& volume : volumes) {
        if (volume.root.parent_path() == root && volume.root != root &&
            !stays(volume.root.filename())) {
            m_named = volume.root.filename();
            return MakeError(kMountedOnRoot);
        }
    }
    for (const auto& shown : MountsShowing(volumes, root, true)) {
        if (!stays(*shown.inside.begin())) {
            m_named = shown.at;
            return MakeError(kMountedElsewhere);
        }
    }
    return {};
}

std::error_code LockEngine::Protect(const Path& root, const std::u16string& password) {
    RootPlace place;
    if (auto ec = CheckRoot(root, place))
        return ec;
    const fs::DriveHandle here = fs::DriveHandle(place.driveRoot).At(root);
    const Path local = root / vault::VaultPath();
    Path programTop = place.programTop;

    // What this protect creates is removed again when it fails, so a failed
    // protect never leaves the root "protected" with a password nobody set.
    const Path passwordFile = root / m_passwordFilePath;
    const bool createdTree = !here.EntryExists(root / vault::kRecyclerName);
    const bool createdPasswordFile = !here.EntryExists(passwordFile);
    // A password file that was there before gets back its exact bytes should this
    // protect fail after adding its line; one that cannot be read keeps the line,
    // which the next unprotect with that password tidies away.
    std::string fileBefore;
    const bool readBefore =
        !createdPasswordFile && !here.ReadFile(passwordFile, fileBefore, vault::kPasswordFileLimit);
    bool appended = false;
    auto undo = [&](std::error_code ec) {
        if (here.EntryExists(local) && !IsEmptyFolder(here, local))
            return ec; // entries that could not come back keep their password and list
        here.DeleteFile(root / vault::MoveListPath());
        if (createdTree)
            vault::RemoveVaultTree(here);
        else if (createdPasswordFile)
            here.DeleteFile(passwordFile);
        else if (appended && readBefore)
            (void)here.ReplaceFileFlushed(passwordFile, root / vault::TemporaryFilePath(),
                                          fileBefore); // or the next unprotect tidies it
        return ec;
    };

    if (place.cutOff) {
        // Finished with the password the drive already has; any other is told the
        // drive is half protected, or protected already, not that its new password
        // is wrong.
        const auto refused = MakeError(place.halfProtected ? kHalfProtected : kAlreadyLocked);
        const auto stored = vault::FindRootLine(here, place.driveRoot);
        const auto ec = stored ? Opens(stored->value, password, OldDigest::Exact, root) : refused;
        if (ec)
            return ec == MakeError(kWrongPassword) ? refused : ec;
    } else {
        std::u16string verifier;
        if (auto ec = NewVerifier(password, m_env.verifierCost, verifier))
            return ec;
        if (!here.EntryExists(local)) {
            if (auto ec = vault::CreateVault(here, &m_warnings))
                return undo(ec);
        }
        if (auto ec = vault::AppendPasswordEntry(here, passwordFile, place.lineKey, verifier))
            return undo(ec);
        appended = true;
        (*place.lines)[place.lineKey] = verifier;
    }

    std::vector<fs::DirEntry> entries;
    if (auto ec = here.ListDirectory(root, entries))
        return undo(ec);
    // On a drive that ignores case the program may run under another spelling of
    // its folder's name: the folder stays under the name the drive gives it.
    if (!programTop.empty() && platform::NamesIgnoreCase(*m_env.volumes, root)) {
        for (const auto& entry : entries) {
            if (text::PathIsOrLiesIn(Path(entry.name), programTop, true))
                programTop = entry.name;
        }
    }
    std::vector<Path> names;
    for (const auto& entry : entries) {
        if (!vault::StaysOnRoot(here, entry, m_env.programFolder, programTop))
            names.push_back(entry.name);
    }
    if (auto ec = vault::WriteMoveList(here, names))
        return undo(ec);
    std::vector<Path> moved;
    for (const auto& name : names) {
        if (auto ec = here.RenameNoReplace(root / name, local / name)) {
            // Nothing stays half protected; the person learns what held it back.
            UndoMoves(here, moved);
            m_named = name;
            m_unmovedReason = ec;
            m_partly = here.EntryExists(local) && !IsEmptyFolder(here, local);
            return undo(MakeError(kEntryNotMoved));
        }
        moved.push_back(name);
        Report(ProgressStep::MovingEntries, moved.size(), names.size());
    }

    // The root is protected: what fails from here on is a warning.
    DressRoot(here, !place.programTop.empty());
    if (!m_env.records->IsLocked(place.key)) {
        m_warnings.Note(WarningStep::Records,
                        m_env.records->AddLockRecord(place.key, kProtectRoot));
        m_warnings.Note(WarningStep::Records,
                        m_env.records->AddLockHistory(place.key, kProtectRoot));
    }
    m_warnings.Note(WarningStep::Flush, here.SyncDirectory(local));
    m_warnings.Note(WarningStep::Flush, here.SyncDirectory(root));
    // Everything is in place: a list left behind only costs the next unprotect a
    // few lookups, so a failure to delete it is not the protect's.
    here.DeleteFile(root / vault::MoveListPath());
    m_warnings.Note(WarningStep::Flush, here.SyncDirectory(root / vault::ContainerPath()));
    return {};
}

void LockEngine::DressRoot(const fs::DriveHandle& root, bool programOnRoot) {
    // Nothing here replaces a file of the user's: an entry of the same name that
    // could not move keeps its content. A failure to write the readme, desktop.ini
    // or the .hidden list (a full drive, a failed flush) is a warning: the root is
    // protected already.
    const Path& program = m_env.programFolder;
    std::vector<Path> dressed;
    for (const auto& file : vault::kDressing) {
        const Path placed = root.Anchor() / file.onRoot;
        if (!fs::Exists(program / file.source))
            continue;
        // A user's file of that name stays; the program's own, cut short, is written anew.
        bool whole = false;
        if (root.EntryExists(placed) && (!vault::IsOwnDressing(root, file, program, &whole) ||
                                         whole || root.DeleteFile(placed)))
            continue;
        // A copy cut short (a full drive) is not the program's own and would stay.
        if (auto ec = root.CopyFile(program / file.source, placed, false)) {
            root.DeleteFile(placed);
            m_warnings.Note(WarningStep::DriveFiles, ec);
            continue;
        }
        dressed.push_back(placed);
        if (file.onRoot == vault::kDesktopIni) {
            m_warnings.Note(WarningStep::DriveFiles,
                            root.SetAttributes(placed, fs::AttrHidden | fs::AttrSystem));
            m_warnings.Note(WarningStep::DriveFiles, root.ListAsHidden(placed, true));
        }
    }
    m_warnings.Note(WarningStep::DriveFiles, root.FlushFiles(dressed));
    // The copy of the program the drive carries, unless the program runs from a
    // folder of this root: the drive then carries the folder the person copied.
    const Path carried = root.Anchor() / vault::kProgramFolderName;
    const auto source = vault::CarriedProgram(program);
    if (!programOnRoot && source && fs::ResolvePath(*source) != fs::ResolvePath(carried)) {
        // A user's folder of that name that could not move keeps its files.
        std::error_code ec;
        const bool made = !root.EntryExists(carried);
        if (!made && !vault::IsProgramCopy(root, carried))
            ec = std::make_error_code(std::errc::file_exists);
        else if (!(ec = root.CreateDirectories(carried)))
            ec = CopyFolder(root, *source, carried, vault::kProgramFolderName,
                            [this](std::uint64_t done, std::uint64_t total) {
                                Report(ProgressStep::CopyingProgram, done, total);
                            });
        // A first copy that failed (a full drive) leaves no empty folders behind, which
        // the next protect would take for a user's.
        if (ec && made)
            (void)vault::RemoveEmptyFolders(root, carried); // what holds files stays
        m_warnings.Note(WarningStep::ProgramCopy, ec);
    }
    root.SetAttributes(root.Anchor(), fs::AttrReadOnly);
}

std::error_code LockEngine::Unprotect(const Path& root, const std::u16string& password) {
    const Path driveRoot = m_env.volumes->DriveRootOf(root).value_or(root);
    const fs::DriveHandle here = fs::DriveHandle(driveRoot).At(root);
    if (auto ec = vault::CheckVaultFolders(here, &m_unusable))
        return ec;
    const Path passwordFile = root / m_passwordFilePath;
    const Path local = root / vault::VaultPath();
    if (vault::VaultHoldsNothing(here)) {
        // Not protected. What a protect stopped before its password line, or an
        // unprotect stopped after its last move, left behind goes.
        if (!here.EntryExists(root / vault::kRecyclerName))
            return MakeError(kNoVault);
        const auto listed = vault::ReadMoveList(here);
        m_missing = MissingFromRoot(here, {listed.begin(), listed.end()});
        if (here.EntryExists(local)) // the empty folders a failed lock left, reported below if left
            (void)vault::RemoveEmptyFolders(here, local, false);
        if (auto ec = vault::RemoveVaultTree(here, &m_warnings))
            return ec;
        m_warnings.Note(WarningStep::Flush, here.SyncDirectory(root));
        return MakeError(m_missing.empty() ? kNoVault : kEntriesMissing);
    }
    // The root's own line decides, never another's: a drive that only holds items
    // locked one by one is not opened with one of their passwords.
    const auto stored = vault::FindRootLine(here, driveRoot);
    if (!stored)
        return NotProtectedWhole(vault::ReadPasswordLines(here, passwordFile).size());
    if (auto ec = Opens(stored->value, password, OldDigest::Exact, root))
        return ec;
    // Without a "local" folder (an unprotect stopped while it removed the vault)
    // nothing is left to move, and the rest of the vault goes below.
    std::vector<fs::DirEntry> entries;
    if (here.EntryExists(local)) {
        if (auto ec = here.ListDirectory(local, entries))
            return ec;
    }
    // The names an interrupted protect or unprotect was moving must turn up too;
    // the list of this run holds them as well, in case it is cut off in turn.
    std::vector<Path> names = vault::ReadMoveList(here);
    std::set<Path> expected(names.begin(), names.end());
    for (const auto& entry : entries) {
        if (!expected.contains(entry.name))
            names.push_back(entry.name);
    }
    // The dressing goes first, so a user's own file of the same name comes back
    // under its own name, and its space is free for the list below. Only the
    // program's own copies go: a user's file of that name left on the root by an
    // interrupted protect stays.
    // A dressing file that cannot go never keeps the data in the vault.
    for (const auto& file : vault::kDressing) {
        if (vault::IsOwnDressing(here, file, m_env.programFolder))
            m_warnings.Note(WarningStep::DriveFiles, here.DeleteFile(root / file.onRoot));
    }
    // Moving back needs no space; the list only helps to name what a cut-off run
    // loses, so a full drive (or a list too long to keep) is opened without it
    // rather than not at all.
    if (auto ec = vault::WriteMoveList(here, names)) {
        if (!platform::IsDiskFull(ec.value()) && ec != std::errc::file_too_large)
            return ec;
        here.DeleteFile(root / vault::MoveListTwinPath());
    }
    // The .hidden list never blocks an unprotect.
    if (!here.EntryExists(root / vault::kDesktopIni))
        m_warnings.Note(WarningStep::DriveFiles,
                        here.ListAsHidden(root / vault::kDesktopIni, false));
    std::size_t back = 0;
    for (const auto& entry : entries) {
        const Path source = local / entry.name;
        const Path target = root / entry.name;
        // The rename itself tells whether the name is free, which spares two
        // lookups per entry; only a taken name looks for a numbered one.
        auto ec = here.RenameNoReplace(source, target);
        if (IsAlreadyExists(ec)) {
            const Path numbered = MakeUniquePath(here, target);
            ec = here.RenameNoReplace(source, numbered);
            if (!ec)
                m_renamed.emplace_back(entry.name, numbered.filename());
        }
        if (ec && !here.EntryExists(source)) {
            expected.insert(entry.name); // gone from the vault since it was listed
            continue;
        }
        if (ec) {
            // The rest stays in the vault, and so does the password line.
            m_partly = back > 0;
            return MoveError(ec);
        }
        Report(ProgressStep::MovingEntries, ++back, entries.size());
    }
    // Whatever this run moved is back; a name of the interrupted run, or one that
    // left the vault during this run, that is on neither side now was lost.
    m_missing = MissingFromRoot(here, expected);

    // Everything is back: what fails from here on is a warning.
    const auto key = text::PathToUtf16(root).value_or(u"");
    if (m_env.records->IsLocked(key)) {
        m_warnings.Note(WarningStep::Records, m_env.records->AddLockRecord(key, kUnprotectRoot));
        m_warnings.Note(WarningStep::Records, m_env.records->AddLockHistory(key, kUnprotectRoot));
    }
    m_warnings.Note(WarningStep::DriveFiles, vault::RemoveVaultTree(here, &m_warnings));
    m_warnings.Note(WarningStep::Flush, here.SyncDirectory(root));
    return m_missing.empty() ? std::error_code() : MakeError(kEntriesMissing);
}

} // namespace sr

#include "engine/disguiselist.h"
#include "engine/linekeys.h"
#include "engine/lock_engine.h"
#include "engine/lock_shared.h"
#include "engine/ownitems.h"
#include "engine/placerules.h"
#include "engine/vault.h"
#include "engine/vaultpaths.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/formats.h"
#include "support/text.h"

namespace sr {

using Path = std::filesystem::path;
using namespace lockshared;

namespace {

Path Marker(const Path& item) {
    Path marker = item;
    marker += vault::kMarkerExtension;
    return marker;
}

// The items of `lines` locked under the file name `name` and still in the vault:
// where a marker that moved along with its folder was locked.
std::vector<Path> LockedUnderName(const fs::DriveHandle& drive, const vault::PasswordMap& lines,
                                  const Path& name, bool ignoresCase) {
    const Path& root = drive.Anchor();
    const auto wanted = text::PathToUtf16(name).value_or(u"");
    std::vector<Path> found;
    for (const auto& line : lines) {
        const auto entry = vault::KeyPath(line.first, root);
        if (!entry || *entry == root)
            continue;
        const auto entryName = text::PathToUtf16(entry->filename()).value_or(u"");
        const bool same =
            ignoresCase ? text::EqualsIgnoreCase(entryName, wanted) : entryName == wanted;
        // An item whose marker is at its own place is not the one that moved.
        if (same && !drive.IsEmptyRegularFile(Marker(*entry)) &&
            drive.EntryExists(root / vault::VaultPath() / entry->lexically_relative(root)))
            found.push_back(*entry);
    }
    return found;
}

// The nearest folder above `item` that a line of `lines` locks: an entry in it has
// no line of its own and comes back with it.
std::optional<Path> LockedFolderAbove(const vault::PasswordMap& lines, const Path& root,
                                      const Path& item, bool ignoresCase) {
    for (Path folder = item.parent_path(); text::PathIsOrLiesIn(folder, root, false, true);
         folder = folder.parent_path()) {
        if (vault::AnyKeyNames(lines, root, folder, ignoresCase))
            return folder;
    }
    return std::nullopt;
}

} // namespace

std::error_code LockEngine::Locate(const Path& item, std::u16string& key, Path& root) const {
    const auto storable = StorableText(item);
    if (!storable)
        return MakeError(kUnstorablePath);
    const auto driveRoot = m_env.volumes->DriveRootOf(item);
    if (!driveRoot)
        return MakeError(kNoVault);
    key = *storable;
    root = *driveRoot;
    return {};
}

std::error_code LockEngine::CheckItem(const Path& item, ItemPlace& place) {
    if (auto ec = Locate(item, place.key, place.root))
        return ec == MakeError(kNoVault) ? MakeError(kUnusableDrive) : ec;
    const Path& root = place.root;
    const fs::DriveHandle drive(root);
    // A drive's top is protected, not locked.
    const Path relative = item.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return MakeError(vault::IsDriveProtected(drive, root) ? kInProtectedRoot : kDriveRootItem);
    if (auto ec = CheckRecord(place.key, drive))
        return ec;
    place.ignoresCase = platform::NamesIgnoreCase(*m_env.volumes, root);
    // The drive must be one whose passwords are kept before anything moves, so an
    // item never sits in the vault without its password line.
    const auto lines = m_passwords.find(vault::DriveKey(root));
    if (lines == m_passwords.end())
        return MakeError(kUnusableDrive);
    place.lines = &lines->second;
    const auto lineKey = vault::LineKey(root, item);
    if (!lineKey)
        return MakeError(kUnstorablePath);
    place.lineKey = *lineKey;
    // An item of a root protected whole is unlocked with it, one of a folder that
    // is locked would land in that folder in the vault and come back with it, and
    // one in a disguised folder would come back to its disguised name.
    vault::PasswordMap disguised;
    if (auto ec = vault::ReadDisguiseList(drive, disguised, &m_unusable))
        return ec;
    if (auto ec = vault::CheckPlace({drive, lines->second, disguised, place.ignoresCase}, item))
        return ec;
    if (auto ec = CheckNotRecordFolder(item, m_env.records->Folder(), *m_env.volumes))
        return ec;
    if (auto ec = vault::CheckVaultFolders(drive, &m_unusable))
        return ec;
    if (!drive.EntryExists(item))
        return PlatformError(platform::ErrorFileNotFound());
    if (auto ec = vault::CheckWritableVolume(*m_env.volumes, item))
        return ec;
    if (!drive.EntryExists(root / vault::VaultPath()) && !fs::CanWrite(root))
        return MakeError(kRootNotWritable);
    return {};
}

std::error_code LockEngine::Lock(const Path& item, const std::u16string& password,
                                 OperationCode code) {
    ItemPlace place;
    if (auto ec = CheckItem(item, place))
        return ec;
    const Path& root = place.root;
    const fs::DriveHandle drive(root);
    const bool ignoresCase = place.ignoresCase;
    vault::PasswordMap& lines = *place.lines;
    const Path relative = item.lexically_relative(root);
    const Path local = root / vault::VaultPath();

    // The marker's name is tried before anything moves: a name the drive cannot
    // extend by ".kvlt" is refused, instead of an item locked without a trace at
    // its place. The marker itself is made once the item is in the vault.
    if (code == kLockWithMarker && !drive.EntryExists(Marker(item))) {
        if (auto ec = drive.CreateEmptyFileIfMissing(Marker(item)))
            return platform::IsReadOnlyDrive(ec.value()) || platform::IsPermissionDenied(ec.value())
                       ? ec
                       : MakeError(kNoMarker);
        drive.DeleteFile(Marker(item));
    }
    // The slow hash comes before the vault's folders: a run stopped during it
    // leaves nothing behind.
    std::u16string verifier;
    if (auto ec = NewVerifier(password, m_env.verifierCost, verifier))
        return ec;
    if (!drive.EntryExists(local)) {
        if (auto ec = vault::CreateVault(drive, &m_warnings))
            return ec;
    }
    // A lock that fails takes away the folders it made in the vault: left there,
    // they would keep the drive from being protected.
    const Path target = local / relative;
    const auto fail = [&](std::error_code ec) {
        (void)vault::RemoveEmptiedFolders(drive, target.parent_path()); // or by the next protect
        return ec;
    };
    if (auto ec = drive.CreateDirectories(target.parent_path()))
        return fail(ec);
    if (drive.EntryExists(target)) {
        // Empty folders with no line that names them are left by a lock that failed
        // in an earlier version; anything else is an item's.
        if (vault::AnyKeyNames(lines, root, item, ignoresCase) ||
            !vault::HoldsOnlyEmptyFolders(drive, target) ||
            vault::RemoveEmptyFolders(drive, target))
            return MakeError(kTargetExists);
    }

    // The password line goes first: an item in the vault without its line could
    // never be unlocked, while a line without its item is harmless and replaced
    // by the next lock.
    if (auto ec =
            vault::AppendPasswordEntry(drive, root / m_passwordFilePath, place.lineKey, verifier)) {
        // A line that reached the file but not the disk would name an item that is
        // not locked: the file is written again from the lines read before (unless
        // it was too full to be written to at all).
        if (ec != std::errc::file_too_large)
            (void)vault::RewritePasswordFile(drive, lines);
        return fail(ec);
    }
    if (auto ec = drive.RenameNoReplace(item, target)) {
        (void)vault::RewritePasswordFile(drive, lines);
        return fail(MoveError(ec));
    }
    lines[place.lineKey] = verifier;

    // The item is locked: what fails from here on is a warning.
    if (code == kLockWithMarker)
        m_warnings.Note(WarningStep::DriveFiles, drive.CreateEmptyFileIfMissing(Marker(item)));
    if (!m_env.records->IsLocked(place.key)) {
        m_warnings.Note(WarningStep::Records, m_env.records->AddLockRecord(place.key, code));
        m_warnings.Note(WarningStep::Records, m_env.records->AddLockHistory(place.key, code));
    }
    m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(item.parent_path()));
    m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(target.parent_path()));
    return {};
}

std::error_code LockEngine::Unlock(const Path& item, const std::u16string& password) {
    std::u16string key;
    Path root;
    if (auto ec = Locate(item, key, root))
        return ec;
    const fs::DriveHandle drive(root);
    if (auto ec = vault::CheckVaultFolders(drive, &m_unusable))
        return ec;
    auto& map = m_passwords[vault::DriveKey(root)];
    if (item == root)
        return NotProtectedWhole(map.size());
    const bool ignoresCase = platform::NamesIgnoreCase(*m_env.volumes, root);
    const auto keys = vault::KeysNaming(map, root, item, ignoresCase);
    // The entry a line stands for is spelled as the line spells it: on a drive that
    // ignores case, "photos" opens the item locked as "Photos", which comes back
    // under its own name, and never lets a line go whose item is still in the vault.
    const Path entry = keys.empty() ? item : vault::KeyPath(keys.front(), root).value_or(item);
    const Path stored = root / vault::VaultPath() / entry.lexically_relative(root);
    const bool inVault = drive.EntryExists(stored);
    const auto recorded = m_env.records->FindLocked(key);
    // An unlock stopped after moving the item back left its password line (and
    // maybe its record and emptied vault folders): with the item at its place and
    // not in the vault, this run finishes it.
    const bool movedBack = !inVault && !keys.empty() && drive.EntryExists(entry);
    // An entry of a root protected whole has no line of its own: it comes back with
    // its root.
    if (keys.empty()) {
        if (const auto whole = vault::ProtectedWholeAbove(drive, item)) {
            m_named = *whole;
            return MakeError(kInProtectedRoot);
        }
        if (const auto folder = LockedFolderAbove(map, root, item, ignoresCase)) {
            m_named = *folder;
            return MakeError(kInLockedFolder);
        }
    }
    if (!inVault && !movedBack) {
        if (recorded) // the drive says nothing is locked here: dropped, or at the next look
            (void)m_env.records->AddLockRecord(*recorded, kUnlockItem);
        // A marker moved along with its folder: where its item was locked.
        if (keys.empty() && drive.IsEmptyRegularFile(Marker(item))) {
            m_lockedAs = LockedUnderName(drive, map, item.filename(), ignoresCase);
            if (!m_lockedAs.empty())
                return MakeError(kMovedMarker);
        }
        return MakeError(kNoVault);
    }
    // In the vault without a line of its own: the password file lost it.
    if (keys.empty()) {
        m_named = entry;
        return MakeError(kDamagedLine);
    }
    if (auto ec = Opens(map.at(keys.front()), password, OldDigest::Prefix, entry))
        return ec;

    Path target = entry;
    if (inVault) {
        target = MakeUniquePath(drive, entry);
        if (auto ec = drive.CreateDirectories(target.parent_path()))
            return ec;
        if (auto ec = drive.RenameNoReplace(stored, target))
            return MoveError(ec);
        if (target != entry)
            m_renamed.emplace_back(entry.lexically_relative(root), target.lexically_relative(root));
    }
    // The item is back: what fails from here on is a warning. The vault's folders
    // that this emptied go, so that a vault that holds nothing more reads as
    // absent; where that fails, the password line stays, and the next unlock of the
    // item (found at its place) finishes the job.
    const auto tidied = vault::RemoveEmptiedFolders(drive, stored.parent_path());
    m_warnings.Note(WarningStep::DriveFiles, tidied);
    // Only our own empty marker is removed, never a user's file of that name.
    if (drive.IsEmptyRegularFile(Marker(entry)))
        m_warnings.Note(WarningStep::DriveFiles, drive.DeleteFile(Marker(entry)));
    if (recorded) {
        m_warnings.Note(WarningStep::Records, m_env.records->AddLockRecord(*recorded, kUnlockItem));
        m_warnings.Note(WarningStep::Records, m_env.records->AddLockHistory(key, kUnlockItem));
    }
    if (!tidied) {
        for (const auto& named : keys)
            map.erase(named);
        m_warnings.Note(WarningStep::DriveFiles, vault::RewritePasswordFile(drive, map));
    }
    m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(target.parent_path()));
    return {};
}

} // namespace sr

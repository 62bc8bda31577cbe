#include "engine/lock_engine.h"

#include "engine/bindmounts.h"
#include "engine/disguiselist.h"
#include "engine/linekeys.h"
#include "engine/movelist.h"
#include "engine/ownitems.h"
#include "engine/placerules.h"
#include "engine/rootentries.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/places.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/foldercopy.h"
#include "support/formats.h"
#include "support/language.h"
#include "support/text.h"

#include <algorithm>
#include <set>

namespace sr {

namespace {

using Path = std::filesystem::path;

std::error_code PlatformError(int code) {
    return {code, std::system_category()};
}

bool IsAlreadyExists(std::error_code ec) {
    return ec.value() == platform::ErrorAlreadyExists() && ec.category() == std::system_category();
}

// A rename's failure, with "already exists" reported as the engine's own code.
std::error_code MoveError(std::error_code ec) {
    return IsAlreadyExists(ec) ? MakeError(kTargetExists) : ec;
}

// The path as it goes into the password and record files; nothing when the line
// files cannot hold it faithfully.
std::optional<std::u16string> StorableText(const Path& path) {
    auto textPath = text::PathToUtf16(path);
    if (textPath && textPath->find_first_of(u"\r\n") != std::u16string::npos)
        return std::nullopt;
    return textPath;
}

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

Path Marker(const Path& item) {
    Path marker = item;
    marker += vault::kMarkerExtension;
    return marker;
}

// A list as a message shows it: a few items, then how many more; a list a hostile
// drive made up may hold millions.
template <typename Item, typename Show>
std::string ShownList(const std::vector<Item>& items, Show show) {
    constexpr std::size_t kShown = 20;
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i)
        list += (i ? ", " : "") + show(items[i]);
    if (items.size() > kShown)
        list += ", \u2026 (+" + std::to_string(items.size() - kShown) + ")";
    return list;
}

// "a", "b": the names as the message lists them.
std::string QuotedNames(const std::vector<Path>& names) {
    return ShownList(names, text::QuotedForDisplay);
}

// "a" → "a(1)": the entries that came back under new names.
std::string RenamedNames(const std::vector<std::pair<Path, Path>>& renamed) {
    return ShownList(renamed, [](const auto& names) {
        return text::QuotedForDisplay(names.first) + " \u2192 " +
               text::QuotedForDisplay(names.second);
    });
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

// The names of a move that are not on the root (the vault has given back all it holds).
std::vector<Path> MissingFromRoot(const fs::DriveHandle& root, const std::set<Path>& names) {
    std::vector<Path> missing;
    for (const auto& name : names) {
        if (!root.EntryExists(root.Anchor() / name))
            missing.push_back(name);
    }
    return missing;
}

// A verifier of a new password; a hash library that cannot work (no memory) stores
// nothing.
std::error_code NewVerifier(const std::u16string& password, VerifierCost cost,
                            std::u16string& verifier) {
    verifier = MakeVerifier(password, cost);
    return verifier.empty() ? PlatformError(platform::ErrorNotEnoughMemory()) : std::error_code();
}

} // namespace

LockEngine::LockEngine(const EngineEnvironment& environment)
    : m_env(environment), m_passwordFilePath(vault::PasswordFilePath()) {}

std::error_code LockEngine::Initialize() {
    m_passwords.clear();
    for (const auto& volume : m_env.volumes->List()) {
        using platform::DriveType;
        if (volume.type != DriveType::Removable && volume.type != DriveType::Fixed &&
            volume.type != DriveType::Remote)
            continue;
        m_passwords[vault::DriveKey(volume.root)];
    }
    return {};
}

// Only the drive this run works on, whose lock it holds, is repaired and read: on
// another drive a twin may be the rewrite in progress of a copy run by another
// user, and removing it would lose that copy's change.
void LockEngine::LoadPasswords(const Path& path) {
    const auto root = m_env.volumes->DriveRootOf(path);
    if (!root)
        return;
    const auto lines = m_passwords.find(vault::DriveKey(*root));
    const fs::DriveHandle drive(*root);
    if (lines == m_passwords.end() || vault::CheckVaultFolders(drive))
        return; // a damaged vault is refused by the operation that needs it
    if (!m_onlyRead)
        vault::RepairInterruptedRewrite(drive);
    vault::ReadPasswordFile(drive, *root / m_passwordFilePath, lines->second);
}

std::error_code LockEngine::Execute(std::filesystem::path& path, const std::u16string& password,
                                    OperationCode code) {
    DropTrailingSeparator(path);
    LoadPasswords(path);
    std::error_code result;
    switch (code) {
    case kLockWithMarker:
    case kLockHidden:
        result = Lock(path, password, code);
        break;
    case kProtectRoot:
        result = Protect(path, password);
        break;
    case kUnlockItem:
        result = Unlock(path, password);
        break;
    case kUnprotectRoot:
        result = Unprotect(path, password);
        break;
    default:
        break;
    }
    if (result)
        m_errorText = FailureText(result, code);
    return result;
}

std::error_code LockEngine::Check(std::filesystem::path& path, OperationCode code) {
    if (code != kLockWithMarker && code != kLockHidden && code != kProtectRoot)
        return {};
    DropTrailingSeparator(path);
    m_onlyRead = true;
    LoadPasswords(path);
    ItemPlace item;
    RootPlace root;
    const std::error_code result =
        code == kProtectRoot ? CheckRoot(path, root) : CheckItem(path, item);
    m_onlyRead = false;
    if (result)
        m_errorText = FailureText(result, code);
    return result;
}

std::string LockEngine::FailureText(std::error_code result, OperationCode code) const {
    std::string text = ErrorTextForCode(result, Engine::Lock, *m_env.language);
    if (result == MakeError(kEntriesMissing))
        text = FormatMessage(text, QuotedNames(m_missing));
    if (result == MakeError(kMovedMarker))
        text = FormatMessage(text, QuotedNames(m_lockedAs));
    // A protect is told what stands in its way, an unlock how to open the items.
    if (result == MakeError(kItemsOnly))
        text = FormatMessage(code == kProtectRoot ? m_env.language->GetString("Messages/MSG0157")
                                                  : text,
                             std::to_string(m_lockedItems));
    if (result == MakeError(kUnusableDriveFile))
        text = FormatMessage(text, QuotedNames({m_unusable}));
    if (result == MakeError(kMountedOnRoot) || result == MakeError(kDamagedLine) ||
        result == MakeError(kMountedElsewhere) || result == MakeError(kInLockedFolder))
        text = FormatMessage(text, QuotedNames({m_named}));
    // An unlock is told which drive or folder protected whole holds the item.
    if (result == MakeError(kInProtectedRoot) && code == kUnlockItem)
        text =
            FormatMessage(m_env.language->GetString("Messages2/MSG0160"), QuotedNames({m_named}));
    if (result == MakeError(kEntryNotMoved))
        text = FormatMessage(text, QuotedNames({m_named})) + "\n" +
               ErrorTextForCode(m_unmovedReason, Engine::Lock, *m_env.language);
    // Part of the move happened: where the entries are now, and what brings them back.
    if (m_partly)
        text += "\n" + m_env.language->GetString(code == kProtectRoot ? "Messages/MSG0138"
                                                                      : "Messages/MSG0139");
    return text;
}

std::string LockEngine::GetWarningMessage() const {
    return m_warnings.Text(*m_env.language);
}

void LockEngine::Report(ProgressStep step, std::uint64_t done, std::uint64_t total) const {
    if (m_env.progress)
        m_env.progress(step, done, total);
}

std::string LockEngine::GetNoticeMessage() const {
    if (m_renamed.empty())
        return {};
    return FormatMessage(m_env.language->GetString("Messages2/MSG0165"), RenamedNames(m_renamed));
}

std::error_code LockEngine::Opens(const std::u16string& stored, const std::u16string& password,
                                  OldDigest rule, const Path& guarded) {
    if (!CanBeOpened(stored, rule)) {
        m_named = guarded;
        return MakeError(kDamagedLine);
    }
    return PasswordOpens(stored, password, rule) ? std::error_code() : MakeError(kWrongPassword);
}

// A record of this computer's blocks a lock or protect only while the drive shows
// its item locked; otherwise it is out of date and goes.
std::error_code LockEngine::CheckRecord(const std::u16string& key, const fs::DriveHandle& drive) {
    const auto recorded = m_env.records->FindLocked(key);
    if (!recorded)
        return {};
    if (vault::ShowsLocked(drive, text::PathFromUtf16(*recorded)))
        return MakeError(kAlreadyLocked);
    // Out of date: dropped (or by a later operation; a check only reads).
    if (!m_onlyRead)
        (void)m_env.records->AddLockRecord(*recorded, kUnlockItem);
    return {};
}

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

// A root that holds no line of its own is not protected: it may hold items locked
// one by one, each opened with its own password.
std::error_code LockEngine::NotProtectedWhole(std::size_t lockedItems) {
    m_lockedItems = lockedItems;
    return MakeError(lockedItems ? kItemsOnly : kNoVault);
}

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
        if (!fs::Exists(program / file.source) || root.EntryExists(placed))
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

#include "disguise/disguise_engine.h"

#include "engine/disguiselist.h"
#include "engine/linekeys.h"
#include "engine/ownitems.h"
#include "engine/placerules.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/formats.h"
#include "support/language.h"
#include "support/text.h"

#include <algorithm>

namespace sr {

namespace {

using Path = std::filesystem::path;

std::error_code PlatformError(int code) {
    return {code, std::system_category()};
}

Path WithSuffix(const Path& folder, std::u16string_view suffix) {
    Path disguised = folder;
    disguised += text::PathFromUtf16(std::u16string(suffix));
    return disguised;
}

// True when a protect may have moved `path` into a vault: the drive, or a folder
// that holds `path`, is protected as a whole.
bool MayBeInVault(const fs::DriveHandle& drive, const Path& path) {
    for (Path folder = path.parent_path(); text::PathIsOrLiesIn(folder, drive.Anchor(), false);
         folder = folder.parent_path()) {
        if (vault::IsDriveProtected(drive.At(folder), drive.Anchor()))
            return true;
        if (folder == drive.Anchor())
            break;
    }
    return false;
}

// True for a line left by a disguise or restore that stopped between its two
// steps: the folder is at its own name, and not at the disguised one (nor, the
// drive being protected, perhaps in a vault). A line whose folder is nowhere to be
// seen stays: it may be away for a while.
bool IsLeftOver(const fs::DriveHandle& drive, const Path& disguised) {
    const auto original = vault::WithoutDisguiseSuffix(disguised);
    return original && !drive.IsDirectory(disguised) && drive.IsDirectory(*original) &&
           !MayBeInVault(drive, disguised);
}

} // namespace

// Drops the lines a step cut short left, and this computer's records of them.
void DisguiseEngine::DropLeftOvers(const fs::DriveHandle& drive, vault::PasswordMap& list) {
    for (auto line = list.begin(); line != list.end();) {
        const auto disguised = vault::KeyPath(line->first, drive.Anchor());
        if (!disguised || !IsLeftOver(drive, *disguised)) {
            ++line;
            continue;
        }
        const auto original = text::PathToUtf16(*vault::WithoutDisguiseSuffix(*disguised));
        if (!m_onlyRead && original && !m_env.records->DisguiseRecordsNaming(*original).empty())
            (void)m_env.records->AddDisguiseRecord(*original, {}, line->second, kRestore);
        line = list.erase(line);
    }
}

std::u16string_view DisguiseEngine::Suffix(OperationCode code) {
    if (code < kDisguiseRecycleBin || code > kDisguiseNetworkPlaces)
        return {};
    return vault::kDisguiseSuffixes[code - kDisguiseRecycleBin];
}

std::error_code DisguiseEngine::Execute(std::filesystem::path& path, const std::u16string& password,
                                        OperationCode code) {
    DropTrailingSeparator(path);
    std::error_code result;
    if (code >= kDisguiseRecycleBin && code <= kDisguiseNetworkPlaces)
        result = Disguise(path, password, code);
    else if (code == kRestore)
        result = Restore(path, password);
    if (result)
        m_errorText = FailureText(result, code);
    return result;
}

std::error_code DisguiseEngine::Check(std::filesystem::path& path, OperationCode code) {
    if (!IsDisguise(code))
        return {};
    DropTrailingSeparator(path);
    FolderPlace place;
    m_onlyRead = true;
    std::error_code result = CheckFolder(path, place);
    // The new name is known once the type is.
    if (!result && code != kDisguiseAnyType)
        result = CheckNewName(path, code, place).error;
    m_onlyRead = false;
    if (result)
        m_errorText = FailureText(result, code);
    return result;
}

std::string DisguiseEngine::FailureText(std::error_code result, OperationCode code) const {
    if (code == kRestore && result == MakeError(kInProtectedRoot))
        return m_env.language->GetString("Messages/MSG0148");
    const std::string text = ErrorTextForCode(result, Engine::Disguise, *m_env.language);
    if (result == MakeError(kUnusableDriveFile))
        return FormatMessage(text, text::QuotedForDisplay(m_unusable));
    // The folder is where it was, under its disguised name: not the vault's text.
    if (result == MakeError(kDamagedLine))
        return FormatMessage(m_env.language->GetString("Messages2/MSG0172"),
                             text::QuotedForDisplay(m_damaged));
    return text;
}

std::string DisguiseEngine::GetWarningMessage() const {
    return m_warnings.Text(*m_env.language);
}

// Disguises work on the drives locks work on, which carry their list.
std::error_code DisguiseEngine::DriveRootOf(const Path& folder, Path& root) const {
    using platform::DriveType;
    const auto volume = m_env.volumes->VolumeOf(folder);
    if (!volume || (volume->type != DriveType::Removable && volume->type != DriveType::Fixed &&
                    volume->type != DriveType::Remote))
        return MakeError(kNoVault);
    root = volume->root;
    return {};
}

bool DisguiseEngine::IgnoresCase(const Path& root) const {
    return platform::NamesIgnoreCase(*m_env.volumes, root);
}

std::optional<DisguiseEngine::Found> DisguiseEngine::FindOnDrive(const fs::DriveHandle& drive,
                                                                 const vault::PasswordMap& list,
                                                                 const Path& path) const {
    const Path& root = drive.Anchor();
    const bool ignoresCase = IgnoresCase(root);
    // By its disguised name, then by its own name with each suffix: one whose folder
    // is on the drive goes first.
    std::optional<Found> found;
    const auto consider = [&](const Path& disguised) {
        const auto key = vault::KeyNaming(list, root, disguised, ignoresCase);
        if (!key)
            return;
        const auto spelled = vault::KeyPath(*key, root);
        const auto original = spelled ? vault::WithoutDisguiseSuffix(*spelled) : std::nullopt;
        if (!original || (found && drive.IsDirectory(found->disguised)))
            return;
        found = Found{*spelled, *original, list.at(*key), *key};
    };
    consider(path);
    for (const auto suffix : vault::kDisguiseSuffixes)
        consider(WithSuffix(path, suffix));
    return found;
}

// A folder disguised before its drive carried a list has only this computer's
// record, found by either name. Sticks mounted in turn at one place may each have
// had a folder of that path disguised: every such record, those whose folder is on
// this drive first.
std::vector<DisguiseEngine::Found> DisguiseEngine::FindRecorded(const fs::DriveHandle& drive,
                                                                const Path& path) const {
    std::vector<Found> found;
    const auto text = text::PathToUtf16(path);
    if (!text)
        return found;
    for (const auto& record : m_env.records->DisguiseRecordsNaming(*text)) {
        if (record.passwordDigest.empty())
            continue; // a listing only: the folder's drive carries its line
        found.push_back(Found{text::PathFromUtf16(record.disguisedPath),
                              text::PathFromUtf16(record.path), record.passwordDigest,
                              std::nullopt});
    }
    std::stable_partition(found.begin(), found.end(),
                          [&](const Found& f) { return drive.IsDirectory(f.disguised); });
    return found;
}

std::vector<DisguiseEngine::Found> DisguiseEngine::FindCandidates(const fs::DriveHandle& drive,
                                                                  const vault::PasswordMap& list,
                                                                  const Path& path) const {
    if (auto onDrive = FindOnDrive(drive, list, path))
        return {*onDrive};
    return FindRecorded(drive, path);
}

std::optional<DisguiseEngine::Found> DisguiseEngine::OpenedBy(const std::vector<Found>& candidates,
                                                              const std::u16string& password) {
    // Old records hold a digest, compared without regard to case, as it always was.
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Found& f) {
        return PasswordOpens(f.verifier, password, OldDigest::IgnoringCase);
    });
    return found == candidates.end() ? std::nullopt : std::optional(*found);
}

std::error_code DisguiseEngine::NotOpened(const std::vector<Found>& candidates) {
    const bool damaged = std::none_of(candidates.begin(), candidates.end(), [](const Found& f) {
        return CanBeOpened(f.verifier, OldDigest::IgnoringCase);
    });
    if (!damaged)
        return MakeError(kWrongPassword);
    m_damaged = candidates.front().disguised;
    return MakeError(kDamagedLine);
}

std::error_code DisguiseEngine::CheckFolder(const Path& folder, FolderPlace& place) {
    // The five-field record lines cannot hold a ";" or a line break faithfully.
    const auto key = text::PathToUtf16(folder);
    if (!key || key->find_first_of(u";\r\n") != std::u16string::npos)
        return MakeError(kUnstorablePath);
    place.key = *key;
    if (auto ec = DriveRootOf(folder, place.root))
        return ec == MakeError(kNoVault) ? MakeError(kUnusableDrive) : ec;
    const Path& root = place.root;
    const fs::DriveHandle drive(root);
    const bool ignoresCase = IgnoresCase(root);
    if (auto ec = vault::CheckVaultFolders(drive, &m_unusable))
        return ec;
    vault::PasswordMap locked;
    vault::ReadPasswordFile(drive, root / vault::PasswordFilePath(), locked);
    if (auto ec = vault::ReadDisguiseList(drive, place.before, &m_unusable))
        return ec;
    // Lines left by a step cut short go with this change.
    auto& list = place.list;
    list = place.before;
    DropLeftOvers(drive, list);
    if (FindOnDrive(drive, list, folder))
        return MakeError(kAlreadyDisguised);
    // A record of this computer's names a folder disguised before drives carried
    // their list; one whose folder is not here may be another stick's, and stays.
    for (const auto& recorded : FindRecorded(drive, folder)) {
        if (drive.IsDirectory(recorded.disguised))
            return MakeError(kAlreadyDisguised);
    }
    if (auto ec = vault::CheckFolderToDisguise({drive, locked, list, ignoresCase}, folder))
        return ec;
    if (auto ec = CheckNotRecordFolder(folder, m_env.records->Folder(), *m_env.volumes))
        return ec;
    // A drive root, a file, a link or a mount point is not a folder to disguise.
    if (folder == root || !drive.IsDirectory(folder))
        return MakeError(kNotAFolder);
    return vault::CheckWritableVolume(*m_env.volumes, folder);
}

DisguiseEngine::NewName DisguiseEngine::CheckNewName(const Path& folder, OperationCode code,
                                                     const FolderPlace& place) const {
    NewName name;
    name.path = WithSuffix(folder, Suffix(code));
    const auto lineKey = vault::LineKey(place.root, name.path);
    const auto text = text::PathToUtf16(name.path);
    if (!lineKey || !text)
        name.error = MakeError(kUnstorablePath);
    else if (fs::DriveHandle(place.root).EntryExists(name.path))
        name.error = MakeError(kTargetExists);
    else {
        name.lineKey = *lineKey;
        name.text = *text;
    }
    return name;
}

std::error_code DisguiseEngine::Disguise(const Path& folder, const std::u16string& password,
                                         OperationCode code) {
    FolderPlace place;
    if (auto ec = CheckFolder(folder, place))
        return ec;
    const Path& root = place.root;
    const fs::DriveHandle drive(root);
    const auto& before = place.before;
    const auto& list = place.list;
    const NewName name = CheckNewName(folder, code, place);
    if (name.error)
        return name.error;
    const Path& disguised = name.path;
    const std::u16string& lineKey = name.lineKey;
    const std::u16string& newName = name.text;

    const std::u16string verifier = MakeVerifier(password, m_env.verifierCost);
    if (verifier.empty())
        return PlatformError(platform::ErrorNotEnoughMemory());
    // The drive's line goes first: a disguised folder without it could not be
    // restored elsewhere, while a line whose folder is not disguised is dropped by
    // the next disguise or restore.
    auto after = list;
    after[lineKey] = verifier;
    const bool append = list.size() == before.size() && !before.contains(lineKey);
    if (auto ec = append ? vault::AddDisguiseLine(drive, lineKey, verifier)
                         : vault::WriteDisguiseList(drive, after)) {
        // A line that reached the file but not the disk is written away again.
        (void)vault::WriteDisguiseList(drive, before);
        return ec;
    }
    if (auto ec = drive.RenameNoReplace(folder, disguised)) {
        (void)vault::WriteDisguiseList(drive, list); // or by the next disguise or restore
        return ec;
    }
    // The folder is disguised: what fails from here on is a warning.
    m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(folder.parent_path()));
    // This computer's record and history only list the folder: its verifier travels
    // on the drive, and a copy here could open another stick's folder of that path.
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseRecord(place.key, newName, {}, code));
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseHistory(place.key, newName, {}, code));
    return {};
}

std::error_code DisguiseEngine::Restore(Path& folder, const std::u16string& password) {
    Path root;
    if (auto ec = DriveRootOf(folder, root))
        return ec;
    const fs::DriveHandle drive(root);
    vault::PasswordMap list;
    if (auto ec = vault::ReadDisguiseList(drive, list, &m_unusable))
        return ec;
    const auto candidates = FindCandidates(drive, list, folder);
    if (candidates.empty() && drive.EntryExists(folder))
        return MakeError(drive.IsDirectory(folder) ? kNotDisguised : kNotAFolder);
    if (candidates.empty())
        return MakeError(kNothingToRestore);
    const auto found = OpenedBy(candidates, password);
    if (!found)
        return NotOpened(candidates);
    const std::u16string& verifier = found->verifier;
    Path target = found->original;
    if (drive.IsDirectory(found->disguised)) {
        target = MakeUniquePath(drive, found->original);
        if (auto ec = drive.RenameNoReplace(found->disguised, target))
            return ec;
        // The folder is back: what fails from here on is a warning (a line or a
        // record left behind is dropped by the next restore, which finds the folder
        // in place).
        m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(target.parent_path()));
    } else if (MayBeInVault(drive, found->disguised)) {
        return MakeError(kInProtectedRoot); // it may be in the vault of a protect
    } else if (!found->lineKey || !drive.IsDirectory(found->original)) {
        // Otherwise a disguise or restore stopped with the folder at its own name,
        // and only its line (and record) is left to drop. A record alone whose
        // folder is not here may be another stick's, and stays.
        return PlatformError(platform::ErrorFileNotFound());
    }
    if (found->lineKey) {
        list.erase(*found->lineKey);
        DropLeftOvers(drive, list);
        m_warnings.Note(WarningStep::DriveFiles, vault::WriteDisguiseList(drive, list));
    }
    const auto originalText = text::PathToUtf16(found->original).value_or(u"");
    const auto disguisedText = text::PathToUtf16(found->disguised).value_or(u"");
    m_warnings.Note(WarningStep::Records, m_env.records->AddDisguiseRecord(
                                              originalText, disguisedText, verifier, kRestore));
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseHistory(originalText, disguisedText, {}, kRestore));
    folder = target;
    return {};
}

} // namespace sr

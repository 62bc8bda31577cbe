#include "application/facade.h"

#include "disguise/disguise_engine.h"
#include "engine/bindmounts.h"
#include "engine/lock_engine.h"
#include "engine/ownitems.h"
#include "engine/vault.h"
#include "engine/vaultpaths.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/exclusive_lock.h"
#include "platform/fs.h"
#include "platform/volumes.h"
#include "support/language.h"
#include "support/text.h"

#include <memory>

namespace sr {

// The locks every change of a drive's vault or of the user's record files is made
// under, so that copies of the program and the tool running at once take turns:
// the user's records lock first, then the drive's.
struct OperationLocks {
    platform::ExclusiveLock records;
    platform::ExclusiveLock drive;
};

namespace {

std::unique_ptr<IOperation> MakeEngine(Engine kind, const EngineEnvironment& environment) {
    if (kind == Engine::Disguise)
        return std::make_unique<DisguiseEngine>(environment);
    return std::make_unique<LockEngine>(environment);
}

std::error_code TakeLocks(const EngineEnvironment& env, const std::filesystem::path& path,
                          OperationLocks& locks) {
    const auto folder = env.records->Folder();
    if (auto ec = fs::CreateDirectories(folder))
        return ec;
    if (auto ec = platform::ExclusiveLock::OnFile(folder / "operation.lock", locks.records))
        return ec;
    if (const auto root = env.volumes->DriveRootOf(path))
        locks.drive = platform::ExclusiveLock::OnFolder(*root);
    return {};
}

// Where a path really leads: through every link, and from the mount of its whole
// file system where it was given through a bind mount of a folder.
std::filesystem::path Resolved(const EngineEnvironment& env, const std::filesystem::path& path) {
    return env.volumes->OnWholeMount(fs::ResolvePath(path));
}

} // namespace

COperation::COperation(const EngineEnvironment& environment) : m_env(environment) {
    const platform::VolumeTable* volumes = m_env.volumes;
    m_env.records->SetCaseRule([volumes](const std::u16string& path) {
        return platform::NamesIgnoreCase(*volumes, text::PathFromUtf16(path));
    });
}

std::error_code COperation::Prepare(std::filesystem::path& path, OperationCode code,
                                    OperationLocks* locks) {
    // Paths are resolved before their drive is looked up: a relative path from a
    // shell whose folder was moved into a vault resolves into it and is refused.
    const auto real = fs::ResolvePath(path);
    path = m_env.volumes->OnWholeMount(real);
    m_warningText.clear();
    m_noticeText.clear();
    std::filesystem::path shownAt;
    std::error_code result = CheckNotBindMount(real, code, *m_env.volumes, shownAt);
    if (!result)
        result = CheckNotOwnItem(path, code, m_env.programFolder, *m_env.volumes);
    if (result) {
        m_errorText = FormatMessage(ErrorTextForCode(result, Engine::Lock, *m_env.language),
                                    text::QuotedForDisplay(shownAt));
        return result;
    }
    // The records folder is where the locks are taken: a failure there names it.
    if (locks) {
        if (auto ec = TakeLocks(m_env, path, *locks)) {
            m_errorText = RecordsFolderText(MakeError(kRecordsUnusable), ec);
            return MakeError(kRecordsUnusable);
        }
    }
    // Records are read again (and a rewrite cut short finished) under the locks only.
    if (locks)
        m_env.records->ReloadRecords();
    return {};
}

std::error_code COperation::Run(Engine kind, std::filesystem::path& path,
                                const std::u16string& password, std::optional<OperationCode> code) {
    OperationLocks locks;
    if (auto ec = Prepare(path, code.value_or(kUnlockItem), &locks))
        return ec;
    // An unlock that was given no code brings back a whole drive or one item,
    // decided under the locks: another copy may be protecting the drive.
    const OperationCode chosen = code.value_or(IsProtected(path) ? kUnprotectRoot : kUnlockItem);
    auto engine = MakeEngine(kind, m_env);
    std::error_code result = engine->Initialize();
    if (!result)
        result = engine->Execute(path, password, chosen);
    if (result)
        m_errorText = engine->GetErrorMessage();
    m_warningText = engine->GetWarningMessage();
    m_noticeText = engine->GetNoticeMessage();
    return result;
}

std::error_code COperation::Lock(std::filesystem::path& path, const std::u16string& password,
                                 OperationCode code) {
    if (m_env.registerMarkerType)
        m_env.registerMarkerType();
    return Run(Engine::Lock, path, password, code);
}
std::error_code COperation::Unlock(std::filesystem::path& path, const std::u16string& password,
                                   OperationCode code) {
    return Run(Engine::Lock, path, password, code);
}
std::error_code COperation::Unlock(std::filesystem::path& path, const std::u16string& password) {
    return Run(Engine::Lock, path, password, std::nullopt);
}
std::error_code COperation::Disguise(std::filesystem::path& path, const std::u16string& password,
                                     OperationCode code) {
    return Run(Engine::Disguise, path, password, code);
}
std::error_code COperation::Undisguise(std::filesystem::path& path, const std::u16string& password,
                                       OperationCode code) {
    return Run(Engine::Disguise, path, password, code);
}

std::error_code COperation::CheckLock(std::filesystem::path path, OperationCode code) {
    return Check(Engine::Lock, path, code);
}
std::error_code COperation::CheckDisguise(std::filesystem::path path, OperationCode code) {
    return Check(Engine::Disguise, path, code);
}

// A check waits for no lock and changes nothing: it may not hang the window while
// another copy works, nor repair what that copy is in the middle of. The operation
// checks everything again under the locks.
std::error_code COperation::Check(Engine kind, std::filesystem::path& path, OperationCode code) {
    if (auto ec = Prepare(path, code, nullptr))
        return ec;
    auto engine = MakeEngine(kind, m_env);
    std::error_code result = engine->Initialize();
    if (!result)
        result = engine->Check(path, code);
    if (result)
        m_errorText = engine->GetErrorMessage();
    return result;
}

std::error_code COperation::ChangePassword(std::filesystem::path& path,
                                           const std::u16string& current,
                                           const std::u16string& next) {
    OperationLocks locks;
    if (auto ec = Prepare(path, kChangePassword, &locks))
        return ec;
    // A root or an item the lock engine guards, else a disguised folder.
    LockEngine locker(m_env);
    std::error_code result = locker.Initialize();
    if (!result)
        result = locker.ChangePassword(path, current, next);
    const IOperation* answered = &locker;
    DisguiseEngine disguiser(m_env);
    if (result == MakeError(kNoVault)) {
        answered = &disguiser;
        result = disguiser.ChangePassword(path, current, next);
        if (result == MakeError(kNotDisguised))
            result = MakeError(kNothingToChange);
    }
    if (result)
        m_errorText = result == MakeError(kNothingToChange)
                          ? ErrorTextForCode(result, Engine::Lock, *m_env.language)
                          : answered->GetErrorMessage();
    m_warningText = answered->GetWarningMessage();
    return result;
}

std::string COperation::RecordsFolderText(std::error_code what, std::error_code reason) const {
    return FormatMessage(ErrorTextForCode(what, Engine::Lock, *m_env.language),
                         text::QuotedForDisplay(m_env.records->Folder())) +
           "\n" + platform::ErrorText(reason.value()); // the system's own words: it is no drive
}

std::error_code COperation::ReadRecords() {
    const auto& folder = m_env.records->Folder();
    std::error_code result;
    // A file in the folder's place reads on Windows as a folder that is not there,
    // and a link that leads nowhere everywhere.
    if (fs::Exists(folder) && !fs::IsDirectory(folder))
        result = {platform::ErrorAlreadyExists(), std::system_category()};
    else if (!fs::Exists(folder) && fs::DriveHandle(folder.parent_path()).EntryExists(folder))
        result = {platform::ErrorFileNotFound(), std::system_category()};
    if (!result)
        result = m_env.records->LoadLockFiles();
    if (const auto disguises = m_env.records->LoadDisguiseFiles(); !result)
        result = disguises;
    if (result)
        m_errorText = RecordsFolderText(MakeError(kRecordsUnreadable), result);
    return result ? MakeError(kRecordsUnreadable) : std::error_code();
}

bool COperation::IsProtected(const std::filesystem::path& root) const {
    const auto resolved = Resolved(m_env, root);
    const auto driveRoot = m_env.volumes->DriveRootOf(resolved).value_or(resolved);
    return vault::IsDriveProtected(fs::DriveHandle(driveRoot).At(resolved), driveRoot);
}

bool COperation::NamesMarker(const std::filesystem::path& path) const {
    if (!vault::HasMarkerExtension(path))
        return false;
    const auto resolved = Resolved(m_env, path);
    const auto driveRoot = m_env.volumes->DriveRootOf(resolved);
    return !driveRoot || !vault::ShowsLocked(fs::DriveHandle(*driveRoot), resolved);
}

bool COperation::IsDriveRoot(const std::filesystem::path& path) const {
    const auto resolved = Resolved(m_env, path);
    return m_env.volumes->DriveRootOf(resolved) == resolved;
}

std::filesystem::path COperation::DropStaleRecords(const std::filesystem::path& root) {
    const auto resolved = Resolved(m_env, root);
    OperationLocks locks;
    if (TakeLocks(m_env, resolved, locks))
        return resolved;
    m_env.records->ReloadRecords();
    // The drive of a record of `root` or below it, where one is mounted. A place
    // that a mount of a folder covers now (a bind mount) shows another place's
    // entries: its record cannot be judged there, and stays.
    const auto driveOf = [&](const std::u16string& text) -> std::optional<fs::DriveHandle> {
        const auto path = text::PathFromUtf16(text);
        const auto relative = path.lexically_relative(resolved);
        if (relative.empty() || *relative.begin() == "..")
            return std::nullopt;
        const auto volume = m_env.volumes->VolumeOf(path);
        if (!volume || volume->mountedFolder != volume->mountedFolder.root_path())
            return std::nullopt;
        return fs::DriveHandle(volume->root);
    };
    // A record that cannot be dropped now is dropped at the next look.
    std::vector<LockRecord> lockRecords;
    m_env.records->GetLockRecords(kRecord, lockRecords);
    for (const auto& record : lockRecords) {
        const auto drive = driveOf(record.path);
        if (drive && !vault::ShowsLocked(*drive, text::PathFromUtf16(record.path)))
            (void)m_env.records->AddLockRecord(record.path, kUnlockItem);
    }
    // A folder restored while the drive was mounted at another place is neither
    // at its place nor in the vault (where a protect or a lock of a folder above
    // takes it).
    std::vector<DisguiseRecord> disguises;
    m_env.records->GetDisguiseRecords(kRecord, disguises);
    for (const auto& record : disguises) {
        const auto drive = driveOf(record.path);
        const auto disguised = text::PathFromUtf16(record.disguisedPath);
        if (drive && !drive->IsDirectory(disguised) && !vault::ShowsLocked(*drive, disguised))
            (void)m_env.records->AddDisguiseRecord(record.path, {}, record.passwordDigest,
                                                   kRestore);
    }
    return resolved;
}

void COperation::ReloadLockFiles() {
    m_env.records->LoadLockFiles();
}
void COperation::ReloadDisguiseFiles() {
    m_env.records->LoadDisguiseFiles();
}
void COperation::RefreshLockRecords() {
    m_env.records->GetLockRecords(kRecord, m_lockRecords);
}
void COperation::RefreshLockHistory() {
    m_env.records->GetLockRecords(kHistory, m_lockHistory);
}
void COperation::RefreshDisguiseRecords() {
    m_env.records->GetDisguiseRecords(kRecord, m_disguiseRecords);
}
void COperation::RefreshDisguiseHistory() {
    m_env.records->GetDisguiseRecords(kHistory, m_disguiseHistory);
}

} // namespace sr

// The one path every operation takes: a fresh engine per call, initialised,
// executed once, its error text kept for the caller.
#pragma once

#include "engine/environment.h"
#include "operation/codes.h"
#include "operation/operation.h"
#include "records/records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sr {

struct OperationLocks;

class COperation {
  public:
    // Hands the records the volume table's case rule: names on a drive are
    // compared as its file system compares them.
    explicit COperation(const EngineEnvironment& environment);

    // Each returns the failure: an engine code or a platform code, each in its own
    // category; success may come with a warning (GetWarningMessage).
    std::error_code Lock(std::filesystem::path& path, const std::u16string& password,
                         OperationCode code);
    std::error_code Unlock(std::filesystem::path& path, const std::u16string& password,
                           OperationCode code);
    // Unlocks an item, or the whole drive when `path` is a root protected whole.
    std::error_code Unlock(std::filesystem::path& path, const std::u16string& password);
    std::error_code Disguise(std::filesystem::path& path, const std::u16string& password,
                             OperationCode code);
    std::error_code Undisguise(std::filesystem::path& path, const std::u16string& password,
                               OperationCode code);

    // The refusals of a lock (`code` a lock of items) or a disguise of `path` that
    // no password changes, so a front end asks for none in vain; the text kept as
    // for a failed operation. Moves nothing.
    std::error_code CheckLock(std::filesystem::path path, OperationCode code);
    // `code` the chosen type, or kDisguiseAnyType before it is chosen.
    std::error_code CheckDisguise(std::filesystem::path path, OperationCode code);

    // Gives what `path` names the password `next`, once `current` opens it: a root
    // protected whole, a locked item, or a disguised folder by either name. Only
    // its password line changes; nothing moves.
    std::error_code ChangePassword(std::filesystem::path& path, const std::u16string& current,
                                   const std::u16string& next);

    // Tells `progress` of the long steps of every later operation.
    void SetProgress(Progress progress) { m_env.progress = std::move(progress); }

    // The text of the last failure (kept until the next failure replaces it).
    const std::string& GetErrorMessage() const { return m_errorText; }
    // What failed after the last operation took effect; empty when nothing did.
    const std::string& GetWarningMessage() const { return m_warningText; }
    // What the person should know of the last operation that took effect (entries
    // that came back under new names); empty when there is nothing.
    const std::string& GetNoticeMessage() const { return m_noticeText; }

    // True when `root` is protected as a whole (it has its own password line), as
    // opposed to a drive that holds only items locked one by one.
    bool IsProtected(const std::filesystem::path& root) const;
    // True when an unlock given `path` means the item its name stands for without
    // ".kvlt": the name is a marker's, not that of an item locked under it.
    bool NamesMarker(const std::filesystem::path& path) const;
    // True when `path` is the root of a drive of the volume table.
    bool IsDriveRoot(const std::filesystem::path& path) const;

    // Drops this user's lock and disguise records of `root` and below that the drive
    // there does not show as locked or disguised; returns the path as resolved.
    std::filesystem::path DropStaleRecords(const std::filesystem::path& root);

    // Reads every record and history file again from disk: kRecordsUnreadable, its
    // text kept, when one of them cannot be read.
    std::error_code ReadRecords();
    // Reads a family's record and history files again from disk.
    void ReloadLockFiles();
    void ReloadDisguiseFiles();
    // Copies of the record lists for the window's tables.
    void RefreshLockRecords();
    void RefreshLockHistory();
    void RefreshDisguiseRecords();
    void RefreshDisguiseHistory();
    const std::vector<LockRecord>& LockRecords() const { return m_lockRecords; }
    const std::vector<LockRecord>& LockHistory() const { return m_lockHistory; }
    const std::vector<DisguiseRecord>& DisguiseRecords() const { return m_disguiseRecords; }
    const std::vector<DisguiseRecord>& DisguiseHistory() const { return m_disguiseHistory; }

  private:
    // Resolves `path` and takes the operation locks for an operation `code` (none
    // for a check, given no `locks`): the failure, its text kept, when the
    // operation may not go ahead.
    std::error_code Prepare(std::filesystem::path& path, OperationCode code, OperationLocks* locks);
    // `code` nothing: an unlock of whatever `path` is, decided under the locks.
    std::error_code Run(Engine kind, std::filesystem::path& path, const std::u16string& password,
                        std::optional<OperationCode> code);
    std::error_code Check(Engine kind, std::filesystem::path& path, OperationCode code);
    // `what` naming the records folder, then the system's `reason`.
    std::string RecordsFolderText(std::error_code what, std::error_code reason) const;

    std::string m_errorText;
    std::string m_warningText;
    std::string m_noticeText;
    EngineEnvironment m_env; // its own copy, which the progress is set on
    std::vector<LockRecord> m_lockRecords;
    std::vector<LockRecord> m_lockHistory;
    std::vector<DisguiseRecord> m_disguiseRecords;
    std::vector<DisguiseRecord> m_disguiseHistory;
};

} // namespace sr

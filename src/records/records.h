// The per-user record and history files of locked and disguised items.
#pragma once

#include "operation/codes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace sr {

class CLanguageManager;

struct LockRecord {
    std::u16string type;
    std::u16string path;
    std::u16string time;
};

struct DisguiseRecord {
    std::u16string type;
    std::u16string path;
    std::u16string disguisedPath;
    std::u16string time;
    std::u16string passwordDigest;
};

// Which list of a family: the current records or the history.
enum RecordKind { kRecord = 0, kHistory = 1 };

class CRecordManager {
  public:
    // The program's instance over the user's application-data folder.
    static CRecordManager& Instance();

    // A manager over `folder`, labelling entries with `language`'s texts.
    CRecordManager(std::filesystem::path folder, const CLanguageManager& language);
    CRecordManager(const CRecordManager&) = delete;
    CRecordManager& operator=(const CRecordManager&) = delete;

    // Reads the record files again, as another copy of the program may have
    // changed them, and finishes an interrupted rewrite; the history files are
    // only ever appended to and stay as read. Called under the operation lock.
    std::error_code ReloadRecords();
    std::error_code LoadLockFiles();
    std::error_code LoadDisguiseFiles();
    std::error_code ReadLockFile(RecordKind kind);
    std::error_code ReadDisguiseFile(RecordKind kind);

    [[nodiscard]] std::error_code AddLockRecord(const std::u16string& path, OperationCode code);
    [[nodiscard]] std::error_code AddLockHistory(const std::u16string& path, OperationCode code);
    // With kRestore, removes a record of `path`: the one of `passwordDigest` where one
    // is given, else (or where there is none) one that holds no digest.
    [[nodiscard]] std::error_code AddDisguiseRecord(const std::u16string& path,
                                                    const std::u16string& disguisedPath,
                                                    const std::u16string& passwordDigest,
                                                    OperationCode code);
    [[nodiscard]] std::error_code AddDisguiseHistory(const std::u16string& path,
                                                     const std::u16string& disguisedPath,
                                                     const std::u16string& passwordDigest,
                                                     OperationCode code);

    bool IsLocked(const std::u16string& path) const;
    // The path of the lock record that matches `path` (without regard to case).
    std::optional<std::u16string> FindLocked(const std::u16string& path) const;
    // The disguise records of folders disguised from `path` or as `path`: more than
    // one where sticks mounted in turn at one place each had such a folder.
    std::vector<DisguiseRecord> DisguiseRecordsNaming(const std::u16string& path) const;

    // A history is read from its file each time it is asked for.
    int GetLockRecords(RecordKind kind, std::vector<LockRecord>& out);
    int GetDisguiseRecords(RecordKind kind, std::vector<DisguiseRecord>& out);

    [[nodiscard]] std::error_code SaveLockRecords();
    [[nodiscard]] std::error_code SaveDisguiseRecords();

    const std::filesystem::path& Folder() const { return m_folder; }

    // Whether the file system that holds `path` takes names that differ in letter
    // case only for one name: only there does a record of "Report.txt" stand for
    // "report.txt". Until set, the system's usual rule.
    using CaseRule = std::function<bool(const std::u16string& path)>;
    void SetCaseRule(CaseRule ignoresCase) { m_ignoresCase = std::move(ignoresCase); }

  private:
    std::u16string Label(OperationCode code) const;
    std::filesystem::path FilePath(const char* stem, const char* extension) const;
    void FinishRewrites(const char* recordStem, const char* historyStem);
    // The case rule of the drive that holds `path`.
    bool IgnoresCase(const std::u16string& path) const;

    std::filesystem::path m_folder;
    const CLanguageManager& m_language;
    std::vector<LockRecord> m_lockRecords;
    std::vector<LockRecord> m_lockHistory;
    std::vector<DisguiseRecord> m_disguiseRecords;
    std::vector<DisguiseRecord> m_disguiseHistory;
    CaseRule m_ignoresCase;
};

// Local time as "YYYY-MM-DD hh:mm:ss".
std::u16string CurrentTimeText();

} // namespace sr

/*
 * Keeps the user's records of locked and disguised items in one folder, as two families of line
 * files: the current records and the histories. The current records are held in memory, read at
 * construction and again by ReloadRecords; histories are read from disk only when asked for.
 * Adding an entry appends one line and updates memory only after the write succeeds, while
 * removing one (unlock or restore) edits memory and rewrites the whole file. Paths are matched by
 * the case rule given through SetCaseRule, or the platform default until one is set.
 */
#include "records/records.h"

#include "operation/codes.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/userdirs.h"
#include "platform/volumes.h"
#include "records/labels.h"
#include "records/recordlines.h"
#include "support/language.h"
#include "support/linefile.h"
#include "support/text.h"

#include <algorithm>
#include <ctime>

namespace sr {

namespace {

// File stems only: ".ini" and the ".tmp" of a rewrite are added by FilePath and SaveList.
constexpr const char* kLockRecordFile = "EncryptRecord";
constexpr const char* kLockHistoryFile = "EncryptHistory";
constexpr const char* kDisguiseRecordFile = "CamouflageRecord";
constexpr const char* kDisguiseHistoryFile = "CamouflageHistory";

// Replaces `list` with the lines of `file` that parse; a line that does not parse is skipped, so
// one bad line does not cost the rest. The list is cleared first, so after a read error it is
// empty.
template <typename Record, typename Parse>
std::error_code ReadList(const std::filesystem::path& file, std::vector<Record>& list,
                         Parse parse) {
    list.clear();
    std::vector<std::u16string> lines;
    // No file yet (or no folder) is an empty list; any other failure is said.
    if (auto ec = linefile::ReadLines(fs::DriveHandle(file.parent_path()), file, lines))
        return ec.category() == std::system_category() && platform::IsNotFound(ec.value())
                   ? std::error_code()
                   : ec;
    for (const auto& line : lines) {
        if (auto record = parse(line))
            list.push_back(std::move(*record));
    }
    return {};
}

// Creates the folder, formats every record and hands all lines to RewriteLines with the ".ini"
// name and its ".tmp" twin, the pair FinishRewrites later checks.
template <typename Record, typename Format>
std::error_code SaveList(const std::filesystem::path& folder, const char* stem,
                         const std::vector<Record>& list, Format format) {
    if (auto ec = fs::CreateDirectories(folder))
        return ec;
    std::vector<std::u16string> lines;
    for (const auto& record : list)
        lines.push_back(format(record));
    return linefile::RewriteLines(fs::DriveHandle(folder), folder / (std::string(stem) + ".ini"),
                                  folder / (std::string(stem) + ".tmp"), lines);
}

// True when a record of `recorded` stands for `path`, on a drive that takes names
// differing in case only for one name (`ignoresCase`) or not.
bool SamePath(const std::u16string& recorded, const std::u16string& path, bool ignoresCase) {
    // The exact match is tried first; the case-free comparison is made only where the drive's rule
    // allows it.
    return recorded == path || (ignoresCase && text::EqualsIgnoreCase(recorded, path));
}

// Erases only the first match, so a second record of the same path stays; with no match the list
// is unchanged.
template <typename Record>
void RemoveFirst(std::vector<Record>& list, const std::u16string& path, bool ignoresCase) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (SamePath(it->path, path, ignoresCase)) {
            list.erase(it);
            return;
        }
    }
}

} // namespace

std::u16string CurrentTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two calls take their arguments in opposite order.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The buffer holds only ASCII digits and separators, which are valid UTF-8, so the conversion
    // gives a value.
    return *text::Utf8ToUtf16(buffer);
}

// Built on first call, which is when the record files are first read.
CRecordManager& CRecordManager::Instance() {
    static CRecordManager instance(platform::ApplicationDataFolder() / "KestrelVaultExt",
                                   *CLanguageManager::GetInstance());
    return instance;
}

CRecordManager::CRecordManager(std::filesystem::path folder, const CLanguageManager& language)
    : m_folder(std::move(folder)), m_language(language) {
    // The result is not checked; a failure shows up later in the reads and writes.
    fs::CreateDirectories(m_folder);
    // The histories only grow; they are read when they are shown.
    ReadLockFile(kRecord);
    ReadDisguiseFile(kRecord);
}

std::filesystem::path CRecordManager::FilePath(const char* stem, const char* extension) const {
    return m_folder / (std::string(stem) + extension);
}

std::u16string CRecordManager::Label(OperationCode code) const {
    // A missing text gives an empty label.
    return text::Utf8ToUtf16(m_language.GetString(LabelKey(code))).value_or(u"");
}

// Finishes a rewrite that stopped between removing the old file and renaming its
// twin; other leftover twins are dropped. Only under the operation lock: another
// copy's rewrite in progress looks just the same.
void CRecordManager::FinishRewrites(const char* recordStem, const char* historyStem) {
    // E.g. with EncryptRecord.tmp present and EncryptRecord.ini absent, the twin becomes the .ini;
    // where both exist the .ini is kept and the twin is deleted.
    for (const char* stem : {recordStem, historyStem}) {
        const fs::DriveHandle folder(m_folder);
        const auto ini = FilePath(stem, ".ini");
        const auto tmp = FilePath(stem, ".tmp");
        if (folder.EntryExists(tmp) && !folder.EntryExists(ini))
            (void)folder.RenameNoReplace(tmp, ini); // or again at the next reload
        if (folder.EntryExists(tmp))
            folder.DeleteFile(tmp);
    }
}

std::error_code CRecordManager::ReloadRecords() {
    // Both families are repaired before any record file is read.
    FinishRewrites(kLockRecordFile, kLockHistoryFile);
    FinishRewrites(kDisguiseRecordFile, kDisguiseHistoryFile);
    const auto first = ReadLockFile(kRecord);
    const auto second = ReadDisguiseFile(kRecord);
    // Both reads always run; the lock error is reported before the disguise one.
    return first ? first : second;
}

std::error_code CRecordManager::LoadLockFiles() {
    const auto first = ReadLockFile(kRecord);
    const auto second = ReadLockFile(kHistory);
    return first ? first : second;
}

std::error_code CRecordManager::LoadDisguiseFiles() {
    const auto first = ReadDisguiseFile(kRecord);
    const auto second = ReadDisguiseFile(kHistory);
    return first ? first : second;
}

std::error_code CRecordManager::ReadLockFile(RecordKind kind) {
    // Any other kind is ignored with success.
    if (kind != kRecord && kind != kHistory)
        return {};
    return ReadList(FilePath(kind == kRecord ? kLockRecordFile : kLockHistoryFile, ".ini"),
                    kind == kRecord ? m_lockRecords : m_lockHistory, recordlines::ParseLockLine);
}

std::error_code CRecordManager::ReadDisguiseFile(RecordKind kind) {
    if (kind != kRecord && kind != kHistory)
        return {};
    return ReadList(FilePath(kind == kRecord ? kDisguiseRecordFile : kDisguiseHistoryFile, ".ini"),
                    kind == kRecord ? m_disguiseRecords : m_disguiseHistory,
                    recordlines::ParseDisguiseLine);
}

std::error_code CRecordManager::AddLockRecord(const std::u16string& path, OperationCode code) {
    // Undoing a lock removes its record and rewrites the file; every other code appends a line.
    if (code == kUnlockItem || code == kUnprotectRoot) {
        RemoveFirst(m_lockRecords, path, IgnoresCase(path));
        // The file is rewritten even when no record matched.
        return SaveLockRecords();
    }
    // Field order: type (the label), path, time.
    const LockRecord record{Label(code), path, CurrentTimeText()};
    if (auto ec = linefile::AppendLine(fs::DriveHandle(m_folder), FilePath(kLockRecordFile, ".ini"),
                                       recordlines::FormatLockLine(record)))
        return ec;
    // Memory is updated only after the line is on disk.
    m_lockRecords.push_back(record);
    return {};
}

std::error_code CRecordManager::AddLockHistory(const std::u16string& path, OperationCode code) {
    // Histories are only appended to; m_lockHistory changes when the file is read again.
    const LockRecord record{Label(code), path, CurrentTimeText()};
    return linefile::AppendLine(fs::DriveHandle(m_folder), FilePath(kLockHistoryFile, ".ini"),
                                recordlines::FormatLockLine(record));
}

std::error_code CRecordManager::AddDisguiseRecord(const std::u16string& path,
                                                  const std::u16string& disguisedPath,
                                                  const std::u16string& passwordDigest,
                                                  OperationCode code) {
    if (code == kRestore) {
        // Two sticks mounted in turn at one place may each have a folder of this
        // path disguised: the record of the verifier given goes, else one that
        // holds none (a listing of a folder whose drive carries its verifier).
        const bool ignoresCase = IgnoresCase(path);
        // `digest` nothing: any record of the path.
        const auto recordOf = [&](std::optional<std::u16string_view> digest) {
            return std::find_if(m_disguiseRecords.begin(), m_disguiseRecords.end(),
                                [&](const DisguiseRecord& record) {
                                    return SamePath(record.path, path, ignoresCase) &&
                                           (!digest || record.passwordDigest == *digest);
                                });
        };
        // A non-empty digest finds only a record with that digest; an empty one matches any record
        // of the path. E.g. with records (P, "x") and (P, ""), a restore with digest "y" finds
        // none, so the fallback below removes (P, "").
        auto it =
            recordOf(passwordDigest.empty() ? std::nullopt
                                            : std::optional<std::u16string_view>(passwordDigest));
        if (it == m_disguiseRecords.end())
            it = recordOf(u"");
        if (it != m_disguiseRecords.end())
            m_disguiseRecords.erase(it);
        // Rewritten even if nothing was removed.
        return SaveDisguiseRecords();
    }
    const DisguiseRecord record{Label(code), path, disguisedPath, CurrentTimeText(),
                                passwordDigest};
    // Like the lock record, the entry is kept only once it is on disk, so memory
    // never lists a folder whose disguise was undone after a failed write.
    if (auto ec =
            linefile::AppendLine(fs::DriveHandle(m_folder), FilePath(kDisguiseRecordFile, ".ini"),
                                 recordlines::FormatDisguiseLine(record)))
        return ec;
    m_disguiseRecords.push_back(record);
    return {};
}

std::error_code CRecordManager::AddDisguiseHistory(const std::u16string& path,
                                                   const std::u16string& disguisedPath,
                                                   const std::u16string& passwordDigest,
                                                   OperationCode code) {
    // Only appended to the file; the history list in memory is not touched.
    const DisguiseRecord record{Label(code), path, disguisedPath, CurrentTimeText(),
                                passwordDigest};
    return linefile::AppendLine(fs::DriveHandle(m_folder), FilePath(kDisguiseHistoryFile, ".ini"),
                                recordlines::FormatDisguiseLine(record));
}

// Asked once per look-up: the rule comes from the volume table, which reads the
// system's list of mounts.
bool CRecordManager::IgnoresCase(const std::u16string& path) const {
    // With no rule set, the platform default applies to every path.
    return m_ignoresCase ? m_ignoresCase(path) : platform::kIgnoresCaseByDefault;
}

bool CRecordManager::IsLocked(const std::u16string& path) const {
    return FindLocked(path).has_value();
}

// Returns the path as stored: a query for "c:\report.txt" can give "C:\Report.txt" where the
// drive's rule ignores case.
std::optional<std::u16string> CRecordManager::FindLocked(const std::u16string& path) const {
    const bool ignoresCase = IgnoresCase(path);
    for (const auto& record : m_lockRecords) {
        if (SamePath(record.path, path, ignoresCase))
            return record.path;
    }
    return std::nullopt;
}

std::vector<DisguiseRecord>
CRecordManager::DisguiseRecordsNaming(const std::u16string& path) const {
    std::vector<DisguiseRecord> found;
    const bool ignoresCase = IgnoresCase(path);
    for (const auto& record : m_disguiseRecords) {
        // Matches either the original path or the disguised one.
        if (SamePath(record.path, path, ignoresCase) ||
            SamePath(record.disguisedPath, path, ignoresCase))
            found.push_back(record);
    }
    return found;
}

int CRecordManager::GetLockRecords(RecordKind kind, std::vector<LockRecord>& out) {
    if (kind == kRecord) {
        out = m_lockRecords;
    } else if (kind == kHistory) {
        // The read's error is dropped; after a failed read the history is empty. The return value
        // is 0 in every case, and another kind leaves `out` unchanged.
        ReadLockFile(kHistory);
        out = m_lockHistory;
    }
    return 0;
}

int CRecordManager::GetDisguiseRecords(RecordKind kind, std::vector<DisguiseRecord>& out) {
    if (kind == kRecord) {
        out = m_disguiseRecords;
    } else if (kind == kHistory) {
        // Same as for locks: read fresh, error dropped.
        ReadDisguiseFile(kHistory);
        out = m_disguiseHistory;
    }
    return 0;
}

std::error_code CRecordManager::SaveLockRecords() {
    // Writes the whole file from memory, replacing what other copies may have added since the last
    // reload.
    return SaveList(m_folder, kLockRecordFile, m_lockRecords, recordlines::FormatLockLine);
}

std::error_code CRecordManager::SaveDisguiseRecords() {
    return SaveList(m_folder, kDisguiseRecordFile, m_disguiseRecords,
                    recordlines::FormatDisguiseLine);
}

} // namespace sr

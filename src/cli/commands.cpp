/*
 * Implements the command-line tool's commands on top of the operation facade. Each changing
 * command goes through Run: an optional check that can refuse before any password is asked, then
 * the password prompt, one facade call, the end of the progress line, and finally Report. Report
 * turns the facade's error, notice and warning texts into output and an exit status. The listing
 * commands first reread the record files, then refresh the facade's copies and print them as text
 * or JSON. The constructor installs the progress callback on the facade and the destructor removes
 * it.
 */
#include "application/facade.h"
#include "cli/output.h"
#include "cli/tool.h"
#include "engine/vaultpaths.h"
#include "platform/fs.h"
#include "support/language.h"
#include "support/text.h"

#include <map>
#include <ostream>
#include <type_traits>

namespace sr::cli {

namespace {

using Path = std::filesystem::path;

std::string Display(const Path& path) {
    return text::PathForDisplay(path);
}

std::string Display(const std::u16string& value) {
    return text::Utf16ToUtf8Lossy(value);
}

using FacadeMethod = std::error_code (COperation::*)(Path&, const std::u16string&, OperationCode);

// The facade's `method` with one operation code.
auto Calling(COperation& facade, FacadeMethod method, OperationCode code) {
    // Captures the facade by reference and the method and code by value, so the returned call must
    // not outlive the facade. The path goes by reference because the facade may rewrite it.
    return [&facade, method, code](Path& path, const std::u16string& password) {
        return (facade.*method)(path, password, code);
    };
}

} // namespace

Tool::Tool(COperation& facade, const CLanguageManager& language, Console console,
           platform::DiskFacts* disks)
    : m_facade(facade), m_language(language), m_console(std::move(console)), m_disks(disks) {
    // Progress is reported to the error stream only when the console is set to show it.
    if (m_console.showsProgress)
        m_facade.SetProgress([this](ProgressStep step, std::uint64_t done, std::uint64_t total) {
            ShowProgress(step, done, total);
        });
}

// The facade may outlive the tool: it reports to nobody after it.
Tool::~Tool() {
    m_facade.SetProgress({});
}

void Tool::ShowProgress(ProgressStep step, std::uint64_t done, std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    // An update within 100 ms of the last shown one is dropped unless it is the final one (done >=
    // total). Example: updates every 30 ms are shown at 0 and 120 ms, about one in four, plus the
    // last.
    if (done < total && now - m_progressAt < std::chrono::milliseconds(100))
        return;
    m_progressAt = now;
    // Each step on a line of its own.
    if (m_progressShown && step != m_progressStep)
        m_console.err << '\n';
    m_progressStep = step;
    m_progressShown = true;
    const char* key =
        step == ProgressStep::MovingEntries ? "MainWnd/StepMoving" : "MainWnd/StepCopying";
    // The carriage return rewrites the same line, so one step shows as a counter updating in
    // place.
    m_console.err << '\r' << Text(key) << ": " << done << '/' << total << std::flush;
}

void Tool::EndProgress() {
    // Ends the counter line so later output starts on a fresh line; Run calls it after the
    // operation whether it failed or not.
    if (m_progressShown)
        m_console.err << '\n';
    m_progressShown = false;
}

// Runs one operation and reports it with the action's success or failure text.
template <typename Call>
int Tool::Run(Call call, Path path, PasswordKind kind, Action action, const CommonOptions& options,
              const Check& check) {
    // A check that returns an error ends the command as a failure before any password is asked,
    // with the text the facade kept for that refusal.
    if (check && check(path))
        return Report(true, path, action);
    const auto password = AskPassword(kind, options.passwordFromStdin);
    // An absent password ends with the usage status, and the facade is never called.
    if (!password)
        return kExitUsage;
    // Any non-zero error code counts as failure. The facade may have rewritten `path`, so Report
    // names the path as the facade left it.
    const bool failed = static_cast<bool>(call(path, *password));
    EndProgress();
    return Report(failed, path, action);
}

int Tool::Report(bool failed, const Path& path, Action action) {
    const OutcomeTexts texts = TextsOf(action);
    if (failed) {
        // The failure text is a prefix joined directly to the facade's own message.
        PrintError(Text(texts.failure) + m_facade.GetErrorMessage());
        return kExitFailure;
    }
    const std::string success = Text(texts.success);
    // Some success texts hold a place for the path and are formatted with it; the others print as
    // they are.
    m_console.out << (texts.successNamesPath ? FormatMessage(success, Display(path)) : success)
                  << '\n';
    if (!m_facade.GetNoticeMessage().empty())
        m_console.out << m_facade.GetNoticeMessage() << '\n';
    // Done, but a step after the move failed: said, with a status of its own.
    if (!m_facade.GetWarningMessage().empty()) {
        PrintError(m_facade.GetWarningMessage());
        return kExitWarning;
    }
    return kExitSuccess;
}

template <typename Record> void Tool::PrintList(const std::vector<Record>& list, bool json) {
    constexpr bool kDisguise = std::is_same_v<Record, DisguiseRecord>;
    auto& out = m_console.out;
    if (!json) {
        for (const auto& r : list)
            out << Display(r.time) << "  " << Display(r.type) << "  " << Display(r.path) << '\n';
        return;
    }
    // The JSON array is written by hand: every element but the first is preceded by a comma, and
    // no newline follows, so callers end the line.
    out << '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        out << (i ? "," : "") << "{\"path\":" << JsonString(list[i].path);
        // Only disguise records carry a disguisedPath field.
        if constexpr (kDisguise)
            out << ",\"disguisedPath\":" << JsonString(list[i].disguisedPath);
        out << ",\"type\":" << JsonString(list[i].type) << ",\"time\":" << JsonString(list[i].time)
            << '}';
    }
    out << ']';
}

// A protect, lock or disguise asks for no password where none could make it work.
Tool::Check Tool::CheckingLock(OperationCode code) {
    // The returned check captures `this`, so it is valid only while the tool lives. An error from
    // CheckLock means no password could make the lock work.
    return [this, code](const Path& path) { return m_facade.CheckLock(path, code); };
}

int Tool::Protect(const Path& root, const CommonOptions& options) {
    return Run(Calling(m_facade, &COperation::Lock, kProtectRoot), fs::ResolvePath(root),
               PasswordKind::New, Action::Protect, options, CheckingLock(kProtectRoot));
}

int Tool::Unprotect(const Path& root, const CommonOptions& options) {
    return Run(Calling(m_facade, &COperation::Unlock, kUnprotectRoot), fs::ResolvePath(root),
               PasswordKind::Existing, Action::Unlock, options);
}

int Tool::Lock(const Path& item, bool withMarker, const CommonOptions& options) {
    const OperationCode code = withMarker ? kLockWithMarker : kLockHidden;
    return Run(Calling(m_facade, &COperation::Lock, code), fs::ResolvePath(item), PasswordKind::New,
               Action::Lock, options, CheckingLock(code));
}

int Tool::Unlock(const Path& item, const CommonOptions& options) {
    // A marker file names its item, as when the window is opened on one.
    const Path named = m_facade.NamesMarker(item) ? vault::WithoutMarkerExtension(item) : item;
    // The overload without a code lets the facade decide, under its locks, whether this is a
    // locked item or a whole protected drive.
    return Run(
        [this](Path& p, const std::u16string& password) { return m_facade.Unlock(p, password); },
        fs::ResolvePath(named), PasswordKind::Existing, Action::Unlock, options);
}

int Tool::Disguise(const Path& folder, const std::string& as, const CommonOptions& options) {
    static const std::map<std::string, OperationCode> kCodes = {
        {"recycle-bin", kDisguiseRecycleBin},
        {"printers", kDisguisePrinters},
        {"network-connections", kDisguiseNetworkConnections},
        {"network-places", kDisguiseNetworkPlaces}};
    // at() finds each of the four names the parser accepts for --as; any other string would throw.
    const OperationCode code = kCodes.at(as);
    return Run(Calling(m_facade, &COperation::Disguise, code), fs::ResolvePath(folder),
               PasswordKind::New, Action::Disguise, options,
               [this, code](const Path& path) { return m_facade.CheckDisguise(path, code); });
}

int Tool::Restore(const Path& folder, const CommonOptions& options) {
    return Run(Calling(m_facade, &COperation::Undisguise, kRestore), fs::ResolvePath(folder),
               PasswordKind::Existing, Action::Restore, options);
}

int Tool::ChangePassword(const Path& path, const CommonOptions& options) {
    const Path named = m_facade.NamesMarker(path) ? vault::WithoutMarkerExtension(path) : path;
    // Both passwords are read before the path is resolved or anything is checked, so a missing one
    // ends with the usage status and nothing touched.
    const auto current =
        AskPassword(PasswordKind::Existing, options.passwordFromStdin, "MainWnd/CurrentPassword");
    if (!current)
        return kExitUsage;
    const auto next =
        AskPassword(PasswordKind::New, options.passwordFromStdin, "MainWnd/NewPassword");
    if (!next)
        return kExitUsage;
    Path resolved = fs::ResolvePath(named);
    // `resolved` is passed by reference, so Report names it as the facade leaves it.
    const bool failed = static_cast<bool>(m_facade.ChangePassword(resolved, *current, *next));
    return Report(failed, resolved, Action::ChangePassword);
}

// Lists that could not be read would look like nothing locked: said instead.
bool Tool::RecordsUnreadable() {
    // An empty error code means every record and history file was read.
    if (!m_facade.ReadRecords())
        return false;
    PrintError(m_facade.GetErrorMessage());
    return true;
}

int Tool::Status(const std::optional<Path>& root, const CommonOptions& options) {
    auto& out = m_console.out;
    // The drive decides: records of the root that it does not show as locked go.
    const auto resolved = root ? std::optional(m_facade.DropStaleRecords(*root)) : std::nullopt;
    if (RecordsUnreadable())
        return kExitFailure;
    m_facade.RefreshLockRecords();
    m_facade.RefreshDisguiseRecords();
    // Without a root this is false, and neither the root nor its protected state is printed.
    const bool isProtected = resolved && m_facade.IsProtected(*resolved);
    if (options.json) {
        out << '{';
        if (resolved)
            out << "\"root\":" << JsonString(text::PathToUtf16Lossless(*resolved))
                << ",\"protected\":" << (isProtected ? "true" : "false") << ',';
        out << "\"locked\":";
        PrintList(m_facade.LockRecords(), true);
        out << ",\"disguised\":";
        PrintList(m_facade.DisguiseRecords(), true);
        out << "}\n";
        return kExitSuccess;
    }
    if (resolved)
        out << Display(*resolved) << ": " << (isProtected ? "protected" : "not protected")
            << "\n\n";
    out << Text("MainWnd/Locked") << ":\n";
    PrintList(m_facade.LockRecords(), false);
    out << '\n' << Text("MainWnd/DisguiseValid") << ":\n";
    PrintList(m_facade.DisguiseRecords(), false);
    return kExitSuccess;
}

int Tool::History(bool disguise, const CommonOptions& options) {
    if (RecordsUnreadable())
        return kExitFailure;
    if (disguise) {
        m_facade.RefreshDisguiseHistory();
        PrintList(m_facade.DisguiseHistory(), options.json);
    } else {
        m_facade.RefreshLockHistory();
        PrintList(m_facade.LockHistory(), options.json);
    }
    // PrintList writes no newline after a JSON array, whereas the text lines already end with one.
    if (options.json)
        m_console.out << '\n';
    return kExitSuccess;
}

} // namespace sr::cli

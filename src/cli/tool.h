// The tool's commands over the operation facade. Each returns the exit status:
// 0 on success, 1 when the operation failed, 2 on a usage error, 3 when it was
// done but a later step failed (a record not written, a write the drive did not
// confirm): the warning names the step.
#pragma once

#include "application/actions.h"
#include "operation/codes.h"
#include "operation/operation.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sr {
class COperation;
class CLanguageManager;
namespace platform {
class DiskFacts;
}
} // namespace sr

namespace sr::cli {

enum ExitStatus { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2, kExitWarning = 3 };

struct CommonOptions {
    bool passwordFromStdin = false;
    bool json = false;
};

// Where the tool talks: the terminal for the program, strings for its tests.
struct Console {
    std::ostream& out;
    std::ostream& err;
    // One line typed without echo at a terminal, or read from standard input;
    // nothing at the end of the input.
    std::function<std::optional<std::string>()> readSecretLine;
    // Whether `err` is a terminal, where long steps show how far they are.
    bool showsProgress = false;
};

enum class PasswordKind { Existing, New };

class Tool {
  public:
    // `disks` gives the drive list its facts; null asks the system.
    Tool(COperation& facade, const CLanguageManager& language, Console console,
         platform::DiskFacts* disks = nullptr);
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    int Protect(const std::filesystem::path& root, const CommonOptions& options);
    int Unprotect(const std::filesystem::path& root, const CommonOptions& options);
    int Lock(const std::filesystem::path& item, bool withMarker, const CommonOptions& options);
    int Unlock(const std::filesystem::path& item, const CommonOptions& options);
    int Disguise(const std::filesystem::path& folder, const std::string& as,
                 const CommonOptions& options);
    int Restore(const std::filesystem::path& folder, const CommonOptions& options);
    // Asks the current password, then the new one (twice at a terminal).
    int ChangePassword(const std::filesystem::path& path, const CommonOptions& options);
    int Status(const std::optional<std::filesystem::path>& root, const CommonOptions& options);
    int History(bool disguise, const CommonOptions& options);
    // The disks and their partitions; only removable disks unless `all`.
    int Drives(bool all, const CommonOptions& options);

    std::ostream& Out() { return m_console.out; }
    std::ostream& Err() { return m_console.err; }

  private:
    // The current language's text of a key, with backslash-n pairs made line breaks.
    std::string Text(const char* key) const;
    void PrintError(const std::string& message);
    // The password, or nothing after the language's message for empty or
    // mismatching input was printed.
    std::optional<std::u16string> AskPassword(PasswordKind kind, bool fromStdin,
                                              const char* promptKey = "MainWnd/InputPassword");
    // One line, prompted for at a terminal; empty at the end of the input, nothing
    // after the message for a line that is not UTF-8 was printed.
    std::optional<std::u16string> Ask(const char* promptKey, bool fromStdin);
    // What no password could make work, refused before any is asked: a failure, its
    // text kept by the facade.
    using Check = std::function<std::error_code(const std::filesystem::path&)>;
    template <typename Call>
    int Run(Call call, std::filesystem::path path, PasswordKind kind, Action action,
            const CommonOptions& options, const Check& check = {});
    Check CheckingLock(OperationCode code);
    // Tells the outcome `failed` of `action` on `path`: its exit status.
    int Report(bool failed, const std::filesystem::path& path, Action action);
    template <typename Record> void PrintList(const std::vector<Record>& list, bool json);
    // True, after saying so, when the record or history files cannot be read.
    bool RecordsUnreadable();
    // Shows how far a long step is on one line of the terminal, a few times a second.
    void ShowProgress(ProgressStep step, std::uint64_t done, std::uint64_t total);
    // Ends the progress line, if one is shown, so that what follows starts afresh.
    void EndProgress();

    COperation& m_facade;
    const CLanguageManager& m_language;
    Console m_console;
    platform::DiskFacts* m_disks;
    bool m_progressShown = false;
    ProgressStep m_progressStep = ProgressStep::MovingEntries;
    std::chrono::steady_clock::time_point m_progressAt{};
};

// Parses a command line and runs its command with `tool`.
int RunCommandLine(int argc, char** argv, Tool& tool);

} // namespace sr::cli

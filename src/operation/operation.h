// The operation interface every engine implements, and the long steps it reports.
#pragma once

#include "operation/codes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace sr {

// The long steps an operation reports while it works.
enum class ProgressStep { MovingEntries, CopyingProgram };
// Told how far a step is (`done` of `total`), as often as it moves on; the front
// end decides how often to show it.
using Progress = std::function<void(ProgressStep step, std::uint64_t done, std::uint64_t total)>;

class IOperation {
  public:
    virtual ~IOperation() = default;
    virtual std::error_code Initialize() = 0;
    // `path` loses one trailing separator (a bare root keeps it) in place. A
    // failure is an engine code (engine category) or a platform code (system
    // category), never a bare number: the two share numbers.
    virtual std::error_code Execute(std::filesystem::path& path, const std::u16string& password,
                                    OperationCode code) = 0;
    // The refusals of `code` at `path` that no password changes (the place, the
    // drive, the records), so a front end asks for no password in vain. Moves
    // nothing; `path` as for Execute.
    virtual std::error_code Check(std::filesystem::path& path, OperationCode code) = 0;
    // The text of the last failure, UTF-8.
    virtual std::string GetErrorMessage() const = 0;
    // What failed after the operation took effect, UTF-8; empty when nothing did.
    virtual std::string GetWarningMessage() const = 0;
    // What a person should know of an operation that took effect (entries that came
    // back under new names), UTF-8; empty when there is nothing.
    virtual std::string GetNoticeMessage() const { return {}; }
};

// Drops one trailing separator unless the path is a bare root ("E:\", "/").
void DropTrailingSeparator(std::filesystem::path& path);

} // namespace sr

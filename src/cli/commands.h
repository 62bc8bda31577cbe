// The tool's commands over the operation facade. Each returns the exit status:
// 0 on success, 1 when the operation failed, 2 on a usage error, 3 when it was
// done but a later step failed (a record not written, a write the drive did not
// confirm): the warning names the step.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sr::cli {

enum ExitStatus { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2, kExitWarning = 3 };

struct CommonOptions {
    bool passwordFromStdin = false;
    bool json = false;
};

int Protect(const std::filesystem::path& root, const CommonOptions& options);
int Unprotect(const std::filesystem::path& root, const CommonOptions& options);
int Lock(const std::filesystem::path& item, bool withMarker, const CommonOptions& options);
int Unlock(const std::filesystem::path& item, const CommonOptions& options);
int Disguise(const std::filesystem::path& folder, const std::string& as,
             const CommonOptions& options);
int Restore(const std::filesystem::path& folder, const CommonOptions& options);
int Status(const std::optional<std::filesystem::path>& root, const CommonOptions& options);
int History(bool disguise, const CommonOptions& options);
// The disks and their partitions; only removable disks unless `all`.
int Drives(bool all, const CommonOptions& options);

} // namespace sr::cli

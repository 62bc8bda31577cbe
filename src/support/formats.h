// Size texts and free names.
#pragma once

#include "platform/drivehandle.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sr {

// "1.50 KB", "14.91 GB", "1023 Bytes": units of 1,024 with two decimals, shown
// with `decimalMark` (the language's, CLanguageManager::DecimalMark) whatever the
// process's locale.
std::string FormatSize(std::int64_t bytes, std::string_view decimalMark);

// `path` itself when nothing exists there, otherwise the first free variant with a
// number in parentheses before the extension: "b(1)", "report(2).txt", "my(1).data";
// looked up on `drive`.
std::filesystem::path MakeUniquePath(const fs::DriveHandle& drive,
                                     const std::filesystem::path& path);

} // namespace sr

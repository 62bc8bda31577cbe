// UTF-16LE line files: the password, record and history files. A new file starts
// with the byte-order mark and every line ends with CR LF, on every system. Files
// are reached through the drive handle of their folder's drive (or of the user's
// record folder).
#pragma once

#include "platform/drivehandle.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sr::linefile {

// The lines of a file's content; the byte-order mark is optional and CR LF or LF
// end a line.
std::vector<std::u16string> ParseLines(std::string_view bytes);
// The content of a file holding these lines, byte-order mark first.
std::string FormatLines(const std::vector<std::u16string>& lines);

// Appends one line and flushes it to disk.
[[nodiscard]] std::error_code AppendLine(const fs::DriveHandle& drive,
                                         const std::filesystem::path& file,
                                         std::u16string_view line);
// Reads every line, as ParseLines does.
std::error_code ReadLines(const fs::DriveHandle& drive, const std::filesystem::path& file,
                          std::vector<std::u16string>& lines);
// Replaces the file's content: the whole list goes to `twin`, which is flushed and
// then renamed over `file`, so there is never a moment without the file.
[[nodiscard]] std::error_code RewriteLines(const fs::DriveHandle& drive,
                                           const std::filesystem::path& file,
                                           const std::filesystem::path& twin,
                                           const std::vector<std::u16string>& lines);

} // namespace sr::linefile

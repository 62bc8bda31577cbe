// UTF-16LE line files: the password, record and history files. A new file starts
// with the byte-order mark and every line ends with CR LF, on every system.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sr::linefile {

// Appends one line and flushes it to disk.
std::error_code AppendLine(const std::filesystem::path& file, std::u16string_view line);
// Reads every line; the byte-order mark is optional and CR LF or LF end a line.
std::error_code ReadLines(const std::filesystem::path& file, std::vector<std::u16string>& lines);
// Replaces the file's content: the whole list goes to `twin`, which is flushed and
// then renamed over `file`, so there is never a moment without the file.
std::error_code RewriteLines(const std::filesystem::path& file, const std::filesystem::path& twin,
                             const std::vector<std::u16string>& lines);

} // namespace sr::linefile

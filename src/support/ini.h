// INI reading and writing with the results of the Windows profile calls, written
// once for both systems. Files are UTF-16LE with a byte-order mark, or UTF-8 with
// or without one; texts come and go as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sr::ini {

// One value, or `fallback` when the file, section or key is missing; the result is
// cut to `size` - 1 characters. Section and key names ignore letter case.
std::string GetValue(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view fallback, std::size_t size);
// Every section name, as many as fit a buffer of `size` characters.
std::vector<std::string> GetSectionNames(const std::filesystem::path& file, std::size_t size);
// Every line of one section (blank and comment lines left out), as many as fit a
// buffer of `size` characters.
std::vector<std::string> GetSectionLines(const std::filesystem::path& file,
                                         std::string_view section, std::size_t size);
// Stores one value, creating the file or the section when needed.
std::error_code WriteValue(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view value);

// Cuts UTF-8 text to at most `count` characters (code points).
std::string CutToCharacters(std::string_view text, std::size_t count);

} // namespace sr::ini

// INI reading and writing with the results of the Windows profile calls, written
// once for both systems. Files are UTF-16LE with a byte-order mark, or UTF-8 with
// or without one; texts come and go as UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sr::ini {

enum class Encoding { Utf8, Utf8Bom, Utf16Le };

// The lines of one INI text and how it was stored, so that writing it back keeps
// its encoding and line ends.
struct Document {
    Encoding encoding = Encoding::Utf8;
    bool crlf = false;
    std::vector<std::string> lines;
};

// Parsing and formatting, apart from any file.
Document Parse(std::string_view bytes);
std::string Format(const Document& doc);

// One value, or `fallback` when the section or key is missing; the result is cut
// to `size` - 1 characters. Section and key names ignore letter case.
std::string GetValue(const Document& doc, std::string_view section, std::string_view key,
                     std::string_view fallback, std::size_t size);
// Every section name, as many as fit a buffer of `size` characters.
std::vector<std::string> GetSectionNames(const Document& doc, std::size_t size);
// Every line of one section (blank and comment lines left out), as many as fit a
// buffer of `size` characters.
std::vector<std::string> GetSectionLines(const Document& doc, std::string_view section,
                                         std::size_t size);
// Stores one value, adding the section when needed.
void SetValue(Document& doc, std::string_view section, std::string_view key,
              std::string_view value);

// The file's document; a file that cannot be read gives an empty one.
Document Read(const std::filesystem::path& file);
std::string GetValue(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view fallback, std::size_t size);
// Stores one value in the file, creating the file or the section when needed.
[[nodiscard]] std::error_code WriteValue(const std::filesystem::path& file,
                                         std::string_view section, std::string_view key,
                                         std::string_view value);

// Cuts UTF-8 text to at most `count` characters (code points).
std::string CutToCharacters(std::string_view text, std::size_t count);

} // namespace sr::ini

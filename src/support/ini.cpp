/*
 * Works on INI text as a vector of lines and keeps the encoding and line-end style that Parse
 * found, so Format writes them back the same way. A lookup finds the first section with a matching
 * name, then the first content line in it whose trimmed key matches; both ignore ASCII letter
 * case. Readers cut results the way fixed-size buffers would. Values are counted in characters,
 * lists in UTF-16 units. WriteValue reads the file, edits it through SetValue and replaces the
 * whole file.
 */
#include "support/ini.h"

#include "platform/fs.h"
#include "support/text.h"

#include <algorithm>
#include <optional>

namespace sr::ini {

namespace {

std::string_view Trim(std::string_view s) {
    // Only space, tab and CR count as blank, and a line of nothing but those gives an empty view.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Names compare without regard to the case of ASCII letters, whatever the locale.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    // Anything after the first ']' is ignored, so "[ Main ] ; note" names Main, while "[a" without
    // a close is no header.
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

bool IsContent(std::string_view line) {
    line = Trim(line);
    return !line.empty() && line.front() != ';' && line.front() != '#';
}

// Lines [first, last) of the first section with this name.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const Document& doc,
                                                               std::string_view section) {
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
        const auto name = SectionName(doc.lines[i]);
        if (!name || !SameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < doc.lines.size() && !SectionName(doc.lines[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const Document& doc, std::pair<std::size_t, std::size_t> range,
                                   std::string_view key) {
    for (std::size_t i = range.first; i < range.second; ++i) {
        const std::string_view line = doc.lines[i];
        const auto eq = line.find('=');
        // Comment lines and lines without '=' never match, and the first matching line wins.
        if (IsContent(line) && eq != std::string_view::npos &&
            SameName(Trim(line.substr(0, eq)), key))
            return i;
    }
    return std::nullopt;
}

// Keeps whole entries while they fit a buffer of `size` characters, each with its
// terminating NUL and one more NUL closing the list.
std::vector<std::string> FitBuffer(std::vector<std::string> entries, std::size_t size) {
    // Starts at 1 for the list's closing NUL and stops at the first entry that does not fit. With
    // size 10, "abc" and "defg" give 1 + 4 = 5, then 5 + 5 = 10, so both are kept.
    std::size_t used = 1;
    std::size_t kept = 0;
    for (const auto& entry : entries) {
        const auto units = text::Utf8ToUtf16(entry).value_or(u"").size() + 1;
        if (used + units > size)
            break;
        used += units;
        ++kept;
    }
    entries.resize(kept);
    return entries;
}

} // namespace

std::string CutToCharacters(std::string_view textIn, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < textIn.size(); ++i) {
        // A byte that is not 10xxxxxx starts a code point, so the cut always falls before a lead
        // byte; "héllo" with count 2 stops at the 'l' and gives "hé".
        if ((static_cast<unsigned char>(textIn[i]) & 0xC0) != 0x80) {
            if (chars == count)
                return std::string(textIn.substr(0, i));
            ++chars;
        }
    }
    return std::string(textIn);
}

Document Parse(std::string_view bytes) {
    Document doc;
    std::string content;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        doc.encoding = Encoding::Utf16Le;
        content = text::Utf16ToUtf8Lossy(text::DecodeUtf16Le(bytes.substr(2)));
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        doc.encoding = Encoding::Utf8Bom;
        content = bytes.substr(3);
    } else {
        content = bytes;
    }
    // One CRLF anywhere marks the whole document, so Format writes every line with CRLF.
    doc.crlf = content.find("\r\n") != std::string::npos;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        doc.lines.push_back(std::move(line));
        // A final newline adds no empty line: "a\nb\n" gives [a, b], while "a\n\n" gives [a, ""].
        start = end + 1;
    }
    return doc;
}

std::string Format(const Document& doc) {
    std::string content;
    // Every line gets an end, the last one too, so a file that lacked a final newline gains one.
    for (const auto& line : doc.lines)
        content += line + (doc.crlf ? "\r\n" : "\n");
    switch (doc.encoding) {
    case Encoding::Utf16Le:
        return "\xFF\xFE" + text::EncodeUtf16Le(text::Utf8ToUtf16(content).value_or(u""));
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + content;
    case Encoding::Utf8:
        break;
    }
    return content;
}

std::string GetValue(const Document& doc, std::string_view section, std::string_view key,
                     std::string_view fallback, std::size_t size) {
    // A size of 64 allows 63 characters, as a buffer keeps one for its NUL; a size of 0 gives an
    // empty text.
    const std::size_t limit = size == 0 ? 0 : size - 1;
    const auto range = FindSection(doc, section);
    const auto line = range ? FindKey(doc, *range, key) : std::nullopt;
    if (!line)
        return CutToCharacters(fallback, limit);
    const std::string_view entry = doc.lines[*line];
    std::string_view value = Trim(entry.substr(entry.find('=') + 1));
    // Only one pair of matching outer quotes is taken off: 'x' gives x, while "x' stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return CutToCharacters(value, limit);
}

std::vector<std::string> GetSectionNames(const Document& doc, std::size_t size) {
    std::vector<std::string> names;
    for (const auto& line : doc.lines) {
        if (const auto name = SectionName(line))
            names.emplace_back(*name);
    }
    return FitBuffer(std::move(names), size);
}

std::vector<std::string> GetSectionLines(const Document& doc, std::string_view section,
                                         std::size_t size) {
    std::vector<std::string> lines;
    if (const auto range = FindSection(doc, section)) {
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (IsContent(doc.lines[i]))
                lines.emplace_back(Trim(doc.lines[i]));
        }
    }
    return FitBuffer(std::move(lines), size);
}

void SetValue(Document& doc, std::string_view section, std::string_view key,
              std::string_view value) {
    // A value the reader would change (spaces around it, or a pair of enclosing
    // quotes it takes off) goes in quotes, which the reader takes off again.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    // A value with a leading space is stored inside double quotes. GetValue's trim then keeps the
    // space, and its quote removal gives the value back.
    const std::string stored =
        Trim(value) != value || quoted ? "\"" + std::string(value) + "\"" : std::string(value);
    const std::string entry = std::string(key) + "=" + stored;
    if (const auto range = FindSection(doc, section)) {
        if (const auto line = FindKey(doc, *range, key)) {
            doc.lines[*line] = entry;
        } else {
            std::size_t at = range->second;
            // A new key goes after the section's last non-blank line, so blank lines before the
            // next header stay between the sections.
            while (at > range->first && Trim(doc.lines[at - 1]).empty())
                --at;
            doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        }
    } else {
        // A new section is set off by one blank line unless the document is empty or already ends
        // with a blank line.
        if (!doc.lines.empty() && !Trim(doc.lines.back()).empty())
            doc.lines.emplace_back();
        doc.lines.push_back("[" + std::string(section) + "]");
        doc.lines.push_back(entry);
    }
}

Document Read(const std::filesystem::path& file) {
    std::string bytes;
    // Any read failure gives an empty document, which Format writes as plain UTF-8 with LF line
    // ends.
    if (fs::ReadFile(file, bytes))
        return {};
    return Parse(bytes);
}

std::string GetValue(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view fallback, std::size_t size) {
    return GetValue(Read(file), section, key, fallback, size);
}

std::error_code WriteValue(const std::filesystem::path& file, std::string_view section,
                           std::string_view key, std::string_view value) {
    Document doc = Read(file);
    SetValue(doc, section, key, value);
    auto twin = file;
    twin += ".new";
    // Writing to a flushed .new twin and renaming it over the file leaves the file either old or
    // new; a failed write leaves it as it was.
    if (auto ec = fs::WriteFileFlushed(twin, Format(doc)))
        return ec;
    return fs::RenameReplace(twin, file);
}

} // namespace sr::ini

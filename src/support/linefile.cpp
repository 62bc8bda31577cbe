#include "support/linefile.h"

#include "support/text.h"

namespace sr::linefile {

namespace {

constexpr std::string_view kByteOrderMark = "\xFF\xFE";

std::string EncodeLine(std::u16string_view line) {
    std::u16string withEnd(line);
    withEnd += u"\r\n";
    return text::EncodeUtf16Le(withEnd);
}

// True when the content ends where a line does, or holds no line yet.
bool EndsWithLineEnd(std::string_view bytes) {
    return bytes.empty() || bytes == kByteOrderMark || bytes.ends_with(std::string_view("\n\0", 2));
}

} // namespace

std::error_code AppendLine(const fs::DriveHandle& drive, const std::filesystem::path& file,
                           std::u16string_view line) {
    // Every line is written with its end. A file that does not end with one (a
    // write cut off by a full drive or an unplug, a file saved by an editor) gets
    // one first, so the new line starts a line of its own and every line before it
    // reads as it did; only an odd last byte, half a character no reader takes, goes.
    std::string lineEnd;
    if (const auto size = drive.RegularFileSize(file).value_or(0); size > 0) {
        std::string bytes;
        if (auto ec = drive.ReadFile(file, bytes))
            return ec;
        if (bytes.size() % 2) {
            if (auto ec = drive.TruncateFileFlushed(file, bytes.size() - 1))
                return ec;
            bytes.pop_back();
        }
        if (!EndsWithLineEnd(bytes))
            lineEnd = EncodeLine(u"");
    }
    return drive.AppendToFile(file, lineEnd + EncodeLine(line), kByteOrderMark);
}

std::vector<std::u16string> ParseLines(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(2);
    const std::u16string content = text::DecodeUtf16Le(bytes);
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find(u'\n', start);
        const bool terminated = end != std::u16string::npos;
        if (!terminated)
            end = content.size();
        std::u16string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = terminated ? end + 1 : end;
    }
    return lines;
}

std::string FormatLines(const std::vector<std::u16string>& lines) {
    std::string bytes(kByteOrderMark);
    for (const auto& line : lines)
        bytes += EncodeLine(line);
    return bytes;
}

std::error_code ReadLines(const fs::DriveHandle& drive, const std::filesystem::path& file,
                          std::vector<std::u16string>& lines) {
    lines.clear();
    std::string bytes;
    if (auto ec = drive.ReadFile(file, bytes))
        return ec;
    lines = ParseLines(bytes);
    return {};
}

std::error_code RewriteLines(const fs::DriveHandle& drive, const std::filesystem::path& file,
                             const std::filesystem::path& twin,
                             const std::vector<std::u16string>& lines) {
    return drive.ReplaceFileFlushed(file, twin, FormatLines(lines));
}

} // namespace sr::linefile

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

// Where the last whole line of a file's content ends (after the byte-order mark
// where no line does, or a part of one).
std::size_t EndOfWholeLines(std::string_view bytes) {
    for (std::size_t at = bytes.size() & ~std::size_t{1}; at >= 2; at -= 2) {
        if (bytes[at - 2] == '\n' && bytes[at - 1] == '\0')
            return at;
    }
    return bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

} // namespace

std::error_code AppendLine(const fs::DriveHandle& drive, const std::filesystem::path& file,
                           std::u16string_view line) {
    // Every line is written with its end. A file that ends in part of a line was cut
    // off while a line was written (a full drive, an unplug), and that line was
    // never taken into account: it goes, so the new line starts a line of its own.
    if (drive.RegularFileSize(file).value_or(0) > 0) {
        std::string bytes;
        if (auto ec = drive.ReadFile(file, bytes))
            return ec;
        if (const auto end = EndOfWholeLines(bytes); end < bytes.size()) {
            if (auto ec = drive.TruncateFileFlushed(file, end))
                return ec;
        }
    }
    return drive.AppendToFile(file, EncodeLine(line), kByteOrderMark);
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

#include "support/linefile.h"

#include "platform/fs.h"
#include "support/text.h"

namespace sr::linefile {

namespace {

constexpr std::string_view kByteOrderMark = "\xFF\xFE";

std::string EncodeLine(std::u16string_view line) {
    std::u16string withEnd(line);
    withEnd += u"\r\n";
    return text::EncodeUtf16Le(withEnd);
}

} // namespace

std::error_code AppendLine(const std::filesystem::path& file, std::u16string_view line) {
    return fs::AppendToFile(file, EncodeLine(line), kByteOrderMark);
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

std::error_code ReadLines(const std::filesystem::path& file, std::vector<std::u16string>& lines) {
    lines.clear();
    std::string bytes;
    if (auto ec = fs::ReadFile(file, bytes))
        return ec;
    lines = ParseLines(bytes);
    return {};
}

std::error_code RewriteLines(const std::filesystem::path& file, const std::filesystem::path& twin,
                             const std::vector<std::u16string>& lines) {
    return fs::ReplaceFileFlushed(file, twin, FormatLines(lines));
}

} // namespace sr::linefile

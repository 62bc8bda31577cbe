#include "support/formats.h"

#include <charconv>

namespace sr {

std::string FormatSize(std::int64_t bytes, std::string_view decimalMark) {
    struct Unit {
        std::int64_t size;
        const char* name;
    };
    static constexpr Unit kUnits[] = {
        {std::int64_t(1) << 40, " TB"},
        {std::int64_t(1) << 30, " GB"},
        {std::int64_t(1) << 20, " MB"},
        {std::int64_t(1) << 10, " KB"},
    };
    for (const auto& unit : kUnits) {
        if (bytes >= unit.size) {
            char buffer[64];
            const auto end =
                std::to_chars(buffer, buffer + sizeof buffer,
                              static_cast<double>(bytes) / static_cast<double>(unit.size),
                              std::chars_format::fixed, 2);
            std::string number(buffer, end.ptr);
            return number.replace(number.find('.'), 1, decimalMark) + unit.name;
        }
    }
    return std::to_string(bytes) + " Bytes";
}

std::filesystem::path MakeUniquePath(const fs::DriveHandle& drive,
                                     const std::filesystem::path& path) {
    // A dangling link counts as taken: a rename onto it would fail.
    if (!drive.EntryExists(path))
        return path;
    // The extension starts at the last dot of the name, as the Windows path splitter
    // sees it: "my.data" numbers as "my(1).data".
    using String = std::filesystem::path::string_type;
    const String name = path.filename().native();
    auto dot = name.rfind('.');
    if (dot == String::npos)
        dot = name.size();
    const String stem = name.substr(0, dot);
    const String extension = name.substr(dot);
    for (unsigned n = 1;; ++n) {
        const std::string number = "(" + std::to_string(n) + ")";
        const auto candidate =
            path.parent_path() / (stem + String(number.begin(), number.end()) + extension);
        if (!drive.EntryExists(candidate))
            return candidate;
    }
}

} // namespace sr

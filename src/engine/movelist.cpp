#include "engine/movelist.h"

#include "engine/vault.h"
#include "support/text.h"

#include <string>

namespace sr::vault {

namespace {

// Names are UTF-16LE after a byte-order mark, as in every vault file, so a list
// written on one system reads on the other; each ends with a zero unit, which no
// name holds, while a line break can be a real name's. Lists written before were
// in the system's own form (bytes on Linux, UTF-16 on Windows) without the mark.
constexpr std::string_view kByteOrderMark = "\xFF\xFE";
using Unit = Path::value_type;

bool IsPlainName(const Path& name) {
    return !name.empty() && name == name.filename() && !name.has_root_path() && name != "." &&
           name != "..";
}

template <typename Units, typename Name>
void Split(const Units& units, Name name, std::vector<Path>& names) {
    std::size_t start = 0;
    for (std::size_t end; (end = units.find(typename Units::value_type{}, start)) != Units::npos;
         start = end + 1) {
        Path path = name(units.substr(start, end - start));
        if (IsPlainName(path))
            names.push_back(std::move(path));
    }
}

} // namespace

std::vector<Path> ReadMoveList(const fs::DriveHandle& root) {
    std::vector<Path> names;
    std::string bytes;
    if (root.ReadFile(root.Anchor() / MoveListPath(), bytes, kMoveListLimit))
        return names;
    if (bytes.starts_with(kByteOrderMark)) {
        const auto units = text::DecodeUtf16Le(std::string_view(bytes).substr(2));
        Split(
            units, [](const std::u16string& n) { return text::PathFromUtf16Lossless(n); }, names);
        return names;
    }
    Path::string_type units(bytes.size() / sizeof(Unit), Unit{});
    bytes.copy(reinterpret_cast<char*>(units.data()), units.size() * sizeof(Unit));
    Split(
        units, [](const Path::string_type& n) { return Path(n); }, names);
    return names;
}

std::error_code WriteMoveList(const fs::DriveHandle& root, const std::vector<Path>& names) {
    std::u16string units;
    for (const auto& name : names) {
        units += text::PathToUtf16Lossless(name);
        units += u'\0';
    }
    // A longer list would be refused when it is read back.
    const std::string bytes = std::string(kByteOrderMark) + text::EncodeUtf16Le(units);
    if (bytes.size() > kMoveListLimit)
        return std::make_error_code(std::errc::file_too_large);
    return root.ReplaceFileFlushed(root.Anchor() / MoveListPath(),
                                   root.Anchor() / MoveListTwinPath(), bytes);
}

} // namespace sr::vault

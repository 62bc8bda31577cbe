#include "engine/movelist.h"

#include "platform/fs.h"

#include <string>

namespace sr::vault {

namespace {

// Names are stored in the system's own form (bytes on Linux, UTF-16 on Windows),
// each ended by a zero unit: no name holds one, while a line break or a name that
// is not valid text can be a real entry's name.
using Unit = Path::value_type;

bool IsPlainName(const Path& name) {
    return !name.empty() && name == name.filename() && !name.has_root_path() && name != "." &&
           name != "..";
}

} // namespace

std::vector<Path> ReadMoveList(const Path& root) {
    std::vector<Path> names;
    std::string bytes;
    if (fs::ReadFile(root / MoveListPath(), bytes))
        return names;
    Path::string_type units(bytes.size() / sizeof(Unit), Unit{});
    bytes.copy(reinterpret_cast<char*>(units.data()), units.size() * sizeof(Unit));
    std::size_t start = 0;
    for (std::size_t end; (end = units.find(Unit{}, start)) != Path::string_type::npos;
         start = end + 1) {
        Path name(units.substr(start, end - start));
        if (IsPlainName(name))
            names.push_back(std::move(name));
    }
    return names;
}

std::error_code WriteMoveList(const Path& root, const std::vector<Path>& names) {
    std::string bytes;
    for (const auto& name : names) {
        const auto& units = name.native();
        bytes.append(reinterpret_cast<const char*>(units.c_str()),
                     (units.size() + 1) * sizeof(Unit));
    }
    return fs::ReplaceFileFlushed(root / MoveListPath(), root / MoveListTwinPath(), bytes);
}

} // namespace sr::vault

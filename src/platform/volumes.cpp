#include "platform/volumes.h"

#include <algorithm>

namespace sr::platform {

namespace {

bool IsUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) // a trailing separator on the root
            break;
        if (p == path.end())
            return false;
#ifdef _WIN32
        if (_wcsicmp(p->c_str(), r->c_str()) != 0)
            return false;
#else
        if (*p != *r)
            return false;
#endif
    }
    return true;
}

} // namespace

std::optional<std::size_t> HolderOf(const std::vector<Volume>& volumes,
                                    const std::filesystem::path& path) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const auto length = volumes[i].root.native().size();
        if (IsUnder(path, volumes[i].root) &&
            (!best || length > volumes[*best].root.native().size()))
            best = i;
    }
    return best;
}

void AddHomeRoot(std::vector<Volume>& volumes, const std::filesystem::path& home,
                 bool mountPointWritable(const std::filesystem::path&)) {
    if (home.empty() || !home.has_relative_path())
        return;
    const auto holder = HolderOf(volumes, home);
    if (!holder || volumes[*holder].root == home || mountPointWritable(volumes[*holder].root))
        return;
    const auto& holding = volumes[*holder];
    volumes.push_back(
        {home, holding.type, holding.mountedFolder / home.lexically_relative(holding.root)});
}

std::optional<std::filesystem::path>
VolumeTable::DriveRootOf(const std::filesystem::path& path) const {
    const auto volumes = List();
    const auto holder = HolderOf(volumes, path);
    if (!holder)
        return std::nullopt;
    return volumes[*holder].root;
}

} // namespace sr::platform

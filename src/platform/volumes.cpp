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

std::optional<std::filesystem::path>
VolumeTable::DriveRootOf(const std::filesystem::path& path) const {
    std::optional<std::filesystem::path> best;
    std::size_t bestLength = 0;
    for (const auto& volume : List()) {
        const auto length = volume.root.native().size();
        if (IsUnder(path, volume.root) && (!best || length > bestLength)) {
            best = volume.root;
            bestLength = length;
        }
    }
    return best;
}

} // namespace sr::platform

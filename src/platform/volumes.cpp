/*
 * Matches paths to the volumes a table lists and maps them across bind mounts, comparing path
 * components without touching the file system. HolderOf picks the volume with the longest matching
 * root. VolumeOf, DriveRootOf and OnWholeMount build on it and call List() afresh on every call.
 * AddHomeRoot appends a home-folder volume, which HolderOf then prefers for paths below home
 * because its root is longer.
 */
#include "platform/volumes.h"

#include <algorithm>
#include <string>

namespace sr::platform {

namespace {

// Component prefix test: root "/home" holds "/home/ann" but not "/homework", and an empty root
// holds every path.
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
        // Of two roots of equal length, the first one listed is kept.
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
    Volume homeRoot = volumes[*holder];
    // Example: holder root "/" showing "/" and home "/home/ann" give a volume whose root and
    // mountedFolder are both "/home/ann"; a bind showing "/data" at "/srv" with home "/srv/ann"
    // gives mountedFolder "/data/ann".
    homeRoot.mountedFolder /= home.lexically_relative(homeRoot.root);
    homeRoot.root = home;
    volumes.push_back(std::move(homeRoot));
}

std::optional<std::filesystem::path>
VolumeTable::DriveRootOf(const std::filesystem::path& path) const {
    const auto volume = VolumeOf(path);
    return volume ? std::optional(volume->root) : std::nullopt;
}

std::optional<Volume> VolumeTable::VolumeOf(const std::filesystem::path& path) const {
    const auto volumes = List();
    const auto holder = HolderOf(volumes, path);
    return holder ? std::optional(volumes[*holder]) : std::nullopt;
}

std::filesystem::path VolumeTable::OnWholeMount(const std::filesystem::path& path) const {
    const auto volumes = List();
    const auto holder = HolderOf(volumes, path);
    if (!holder || volumes[*holder].fileSystem.empty())
        return path;
    const Volume& bind = volumes[*holder];
    // Example: a bind at "/srv/x" showing folder "/data" of a file system also mounted whole at
    // "/" turns "/srv/x/f" into "/data/f" inside it; below is then "data/f", and the result is
    // "/data/f".
    const auto inFileSystem = bind.mountedFolder / path.lexically_relative(bind.root);
    // The mount that shows the most of the file system, the whole of it where listed.
    const Volume* whole = nullptr;
    for (const auto& volume : volumes) {
        if (volume.fileSystem == bind.fileSystem && IsUnder(inFileSystem, volume.mountedFolder) &&
            (!whole || volume.mountedFolder.native().size() < whole->mountedFolder.native().size()))
            whole = &volume;
    }
    // A match whose folder is no shorter than the bind's own shows no more of the file system, so
    // the path stays as given.
    if (!whole || whole->mountedFolder.native().size() >= bind.mountedFolder.native().size())
        return path;
    const auto below = inFileSystem.lexically_relative(whole->mountedFolder);
    if (below.empty() || below == ".")
        return whole->root;
    // The bind's own root ends in "/." inside: the place keeps no trailing separator.
    const auto place = (whole->root / below).lexically_normal();
    return place.has_filename() ? place : place.parent_path();
}

bool NamesIgnoreCase(const VolumeTable& volumes, const std::filesystem::path& path) {
    const auto volume = volumes.VolumeOf(path);
    return volume ? volume->ignoresCase : kIgnoresCaseByDefault;
}

} // namespace sr::platform

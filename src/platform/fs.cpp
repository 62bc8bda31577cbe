#include "platform/fs.h"

namespace sr::fs {

std::error_code CreateDirectories(const Path& path) {
    if (IsDirectory(path))
        return {};
    const Path parent = path.parent_path();
    if (!parent.empty() && parent != path) {
        if (auto ec = CreateDirectories(parent))
            return ec;
    }
    // Another program may have made it meanwhile; a folder is all we need.
    const auto ec = CreateDirectory(path);
    return ec && IsDirectory(path) ? std::error_code() : ec;
}

std::error_code ReplaceFileFlushed(const Path& file, const Path& twin, std::string_view bytes) {
    if (auto ec = WriteFileFlushed(twin, bytes))
        return ec;
    if (auto ec = RenameReplace(twin, file))
        return ec;
    return SyncDirectory(file.parent_path());
}

} // namespace sr::fs

#include "platform/fs.h"

#include <algorithm>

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

void UpdateHiddenList(const Path& folder, const std::string& name, bool hidden) {
    const Path list = folder / ".hidden";
    std::string content;
    if (Exists(list, false) && ReadFile(list, content))
        return; // unreadable: leave it as it is
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const auto end = content.find('\n', start);
        lines.push_back(content.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The last element is what follows the last line break: empty when there is one.
    const bool listed = std::find(lines.begin(), lines.end(), name) != lines.end();
    if (hidden == listed)
        return;
    if (hidden) {
        if (lines.back().empty())
            lines.back() = name, lines.push_back("");
        else
            lines.push_back(name);
    } else {
        std::erase(lines, name);
    }
    std::string updated;
    for (std::size_t i = 0; i < lines.size(); ++i)
        updated += (i ? "\n" : "") + lines[i];
    if (updated.empty()) {
        DeleteFile(list);
        return;
    }
    const Path twin = folder / ".hidden.tmp";
    if (WriteFileFlushed(twin, updated) || RenameReplace(twin, list))
        DeleteFile(twin);
}

} // namespace sr::fs

#include "platform/fs.h"

namespace sr::fs {

namespace {

// Absolute, without "." and "..", and without a trailing separator unless a bare root.
Path AbsoluteNormal(const Path& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec)
        absolute = path;
    absolute = absolute.lexically_normal();
    if (absolute.has_relative_path() && absolute.filename().empty())
        absolute = absolute.parent_path();
    return absolute;
}

} // namespace

Path ResolvePath(const Path& path) {
    const Path absolute = AbsoluteNormal(path);
#ifdef _WIN32
    // Drive letters ignore case: "e:\x" and "E:\x" are one path, on one drive.
    std::wstring text = absolute.native();
    if (text.size() >= 2 && text[1] == L':' && text[0] >= L'a' && text[0] <= L'z')
        text[0] = static_cast<wchar_t>(text[0] - L'a' + L'A');
    return text;
#else
    // Every link on the way is followed, the last one too: the rules judge the
    // place a path leads to, and a drive reached through a link is keyed by its
    // real root. A part that does not exist (an item in a vault) stays as written.
    std::error_code ec;
    const Path resolved = std::filesystem::weakly_canonical(absolute, ec);
    if (ec)
        return absolute;
    return AbsoluteNormal(resolved);
#endif
}

bool SameEntry(const Path& a, const Path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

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

} // namespace sr::fs

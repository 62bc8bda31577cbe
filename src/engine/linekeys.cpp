/*
 * Builds and matches password-line keys by their path below a drive root. LineKey makes a key from
 * a live path. KeyBelowRoot splits a key into the components after its root, either the first
 * three characters "X:\" or the text after "//". MatchKey compares those components with the ones
 * Below takes from the current path. KeysNaming and AnyKeyNames scan a map with MatchKey, and
 * KeyPath turns a key back into a path.
 */
#include "engine/linekeys.h"

#include "support/text.h"

#include <algorithm>

namespace sr::vault {

namespace {

constexpr std::u16string_view kLinuxRootEnd = u"//";

// A key qualifies with an ASCII letter, a colon and either slash: "E:\photos" does and "E:" does
// not, since it is shorter than 3.
bool IsWindowsKey(std::u16string_view key) {
    return key.size() >= 3 &&
           ((key[0] >= u'A' && key[0] <= u'Z') || (key[0] >= u'a' && key[0] <= u'z')) &&
           key[1] == u':' && (key[2] == u'\\' || key[2] == u'/');
}

// Empty parts are dropped, so "a//b" gives {"a", "b"}; a backslash separates parts only in Windows
// keys.
std::vector<std::u16string> Split(std::u16string_view text, bool windows) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (const char16_t c : text) {
        if (c == u'/' || (windows && c == u'\\')) {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// The path below the drive root, as components; nothing when `path` does not lie
// on that drive or cannot be written as text. On Windows the drive root is the
// path's own drive letter, whatever folder stands in for a drive.
std::optional<std::vector<std::u16string>> Below(const Path& driveRoot, const Path& path) {
#ifdef _WIN32
    const Path relative = path.lexically_relative(path.root_path());
    (void)driveRoot;
#else
    const Path relative = path.lexically_relative(driveRoot);
#endif
    // An empty result means the path lies outside the root; for the root itself the result is ".",
    // which gives no components.
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    std::vector<std::u16string> parts;
    for (const auto& part : relative) {
        if (part == "." || part.empty())
            continue;
        const auto text = text::PathToUtf16(part);
        if (!text)
            return std::nullopt;
        parts.push_back(*text);
    }
    return parts;
}

} // namespace

std::optional<std::u16string> LineKey(const Path& driveRoot, const Path& path) {
    const auto whole = text::PathToUtf16(path);
    // A key holding a line break would split its line in the line file, so such a path is refused.
    if (!whole || whole->find_first_of(u"\r\n") != std::u16string::npos)
        return std::nullopt;
    // A path that already has the Windows key form is stored whole.
    if (IsWindowsKey(*whole))
        return whole;
    const auto root = text::PathToUtf16(driveRoot);
    const auto below = Below(driveRoot, path);
    if (!root || !below)
        return std::nullopt;
    std::u16string key = *root;
    // Trailing slashes are trimmed so a root of "/media/usb/" still joins as
    // "/media/usb//photos/2019", and the root "/" gives "//photos".
    while (!key.empty() && key.back() == u'/')
        key.pop_back();
    key += kLinuxRootEnd;
    for (std::size_t i = 0; i < below->size(); ++i)
        key += (i ? u"/" : u"") + (*below)[i];
    return key;
}

std::vector<std::u16string> KeysNaming(const PasswordMap& map, const Path& driveRoot,
                                       const Path& item, bool ignoresCase) {
    std::vector<std::u16string> keys;
    auto best = KeyMatch::None;
    for (const auto& [key, value] : map) {
        const auto match = MatchKey(key, driveRoot, item, ignoresCase);
        // The enum is ordered None < IgnoringCase < Exact; a weaker match is skipped, and a
        // stronger one clears the keys kept so far.
        if (match == KeyMatch::None || match < best)
            continue;
        if (match > best)
            keys.clear();
        best = match;
        // Keys that know their root go to the front and the others to the back, so the
        // root-knowing key is the one KeyNaming picks.
        keys.insert(KeyKnowsItsRoot(key) ? keys.begin() : keys.end(), key);
    }
    return keys;
}

bool AnyKeyNames(const PasswordMap& map, const Path& driveRoot, const Path& path,
                 bool ignoresCase) {
    return std::any_of(map.begin(), map.end(), [&](const auto& line) {
        return KeyNames(line.first, driveRoot, path, ignoresCase);
    });
}

bool KeyKnowsItsRoot(std::u16string_view key) {
    return IsWindowsKey(key) || key.find(kLinuxRootEnd) != std::u16string_view::npos;
}

std::optional<std::vector<std::u16string>> KeyBelowRoot(std::u16string_view key) {
    if (IsWindowsKey(key))
        return Split(key.substr(3), true);
    const auto end = key.find(kLinuxRootEnd);
    if (end == std::u16string_view::npos)
        return std::nullopt;
    return Split(key.substr(end + kLinuxRootEnd.size()), false);
}

std::vector<std::u16string> KeyComponents(std::u16string_view key) {
    if (auto below = KeyBelowRoot(key))
        return *below;
    return Split(key, false);
}

KeyMatch MatchKey(std::u16string_view key, const Path& driveRoot, const Path& path,
                  bool ignoresCase) {
    const auto stored = KeyBelowRoot(key);
    std::optional<std::vector<std::u16string>> below;
    std::vector<std::u16string> wanted;
    if (stored) {
        below = Below(driveRoot, path);
        wanted = *stored;
    } else if (const auto whole = text::PathToUtf16(path)) {
        // A Linux key written before names the whole path as mounted then.
        below = std::vector<std::u16string>{*whole};
        wanted = {std::u16string(key)};
    }
    // Paths of different depth never match.
    if (!below || below->size() != wanted.size())
        return KeyMatch::None;
    if (*below == wanted)
        return KeyMatch::Exact;
    if (!ignoresCase)
        return KeyMatch::None;
    // When case is ignored, each component must still match on its own.
    for (std::size_t i = 0; i < below->size(); ++i) {
        if (!text::EqualsIgnoreCase((*below)[i], wanted[i]))
            return KeyMatch::None;
    }
    return KeyMatch::IgnoringCase;
}

bool KeyNames(std::u16string_view key, const Path& driveRoot, const Path& path, bool ignoresCase) {
    return MatchKey(key, driveRoot, path, ignoresCase) != KeyMatch::None;
}

std::optional<Path> KeyPath(std::u16string_view key, const Path& driveRoot) {
    const auto below = KeyBelowRoot(key);
    // A key that does not know its root is read back as the whole path it holds.
    if (!below)
        return text::PathFromUtf16(key);
        // As in Below: on Windows a key's path lies below its own drive letter.
#ifdef _WIN32
    Path path = driveRoot.root_path();
#else
    Path path = driveRoot;
#endif
    for (const auto& part : *below) {
        const Path name = text::PathFromUtf16(part);
        // A component that is empty, rooted, "." or "..", or that holds a separator, is refused,
        // so the path built stays below the root.
        if (name.empty() || name.has_root_path() || name == "." || name == ".." ||
            name != name.filename())
            return std::nullopt;
        path /= name;
    }
    return path;
}

} // namespace sr::vault

#include "engine/placerules.h"

#include "engine/linekeys.h"
#include "operation/codes.h"
#include "platform/places.h"
#include "support/text.h"

#include <algorithm>

namespace sr::vault {

namespace {

bool IsUnder(const Path& path, const Path& ancestor) {
    const auto relative = path.lexically_relative(ancestor);
    return !relative.empty() && *relative.begin() != "." && *relative.begin() != "..";
}

bool SameName(const Path& a, const Path& b, bool ignoresCase) {
    if (a == b)
        return true;
    const auto textA = text::PathToUtf16(a);
    const auto textB = text::PathToUtf16(b);
    return ignoresCase && textA && textB && text::EqualsIgnoreCase(*textA, *textB);
}

// True when `path` lies strictly below `folder`, names compared as the drive does.
bool LiesBelow(const Path& path, const Path& folder, bool ignoresCase) {
    auto part = path.begin();
    for (const auto& wanted : folder) {
        if (wanted.empty())
            continue;
        if (part == path.end() || !SameName(*part, wanted, ignoresCase))
            return false;
        ++part;
    }
    return part != path.end();
}

bool HoldsEntryOf(const PasswordMap& map, const Path& driveRoot, const Path& folder,
                  bool ignoresCase) {
    return std::any_of(map.begin(), map.end(), [&](const auto& line) {
        const auto entry = KeyPath(line.first, driveRoot);
        return entry && LiesBelow(entry->lexically_normal(), folder, ignoresCase);
    });
}

// The checks of the folders from `first` up to the drive's root.
std::error_code CheckFoldersUp(const DriveLines& lines, const Path& first) {
    const Path& root = lines.drive.Anchor();
    for (Path folder = first; IsUnder(folder, root) || folder == root;
         folder = folder.parent_path()) {
        if (IsDriveProtected(lines.drive.At(folder), root))
            return MakeError(kInProtectedRoot);
        if (folder == root)
            break;
        if (AnyKeyNames(lines.locked, root, folder, lines.ignoresCase))
            return MakeError(kInProtectedRoot);
        if (AnyKeyNames(lines.disguised, root, folder, lines.ignoresCase))
            return MakeError(kInDisguised);
    }
    return {};
}

} // namespace

std::error_code CheckPlace(const DriveLines& lines, const Path& item) {
    if (!platform::IsPersonalPlace(item) || !platform::MayHoldVault(lines.drive.Anchor()))
        return MakeError(kUnsafeRoot);
    return CheckFoldersUp(lines, item.parent_path());
}

std::error_code CheckFolderToDisguise(const DriveLines& lines, const Path& folder) {
    if (!platform::IsPersonalPlace(folder) || !platform::MayHoldVault(lines.drive.Anchor()))
        return MakeError(kUnsafeRoot);
    if (auto ec = CheckFoldersUp(lines, folder))
        return ec;
    const Path& root = lines.drive.Anchor();
    if (HoldsEntryOf(lines.locked, root, folder, lines.ignoresCase) ||
        HoldsEntryOf(lines.disguised, root, folder, lines.ignoresCase))
        return MakeError(kHoldsLocked);
    return {};
}

} // namespace sr::vault

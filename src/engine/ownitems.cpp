#include "engine/ownitems.h"

#include "engine/errors.h"
#include "engine/operation.h"
#include "engine/rootentries.h"
#include "platform/fs.h"

namespace sr {

namespace {

using Path = std::filesystem::path;

bool IsOrLiesIn(const Path& path, const Path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

bool IsInVault(const Path& path) {
    Path parent = path.root_path();
    for (const auto& part : path.relative_path()) {
        if (!part.empty() && vault::IsVaultFolder(parent, part))
            return true;
        parent /= part;
    }
    return false;
}

std::error_code CheckNotOwnItem(const Path& path, int code, const Path& programFolder) {
    if (code == kUnlockItem || code == kUnprotectRoot || code == kRestore)
        return {};
    if (IsInVault(path))
        return MakeError(kOwnItem);
    if (programFolder.empty())
        return {};
    const Path program = fs::ResolvePath(programFolder);
    const bool holdsProgram =
        (code == kLockWithMarker || code == kLockHidden) && IsOrLiesIn(program, path);
    return IsOrLiesIn(path, program) || holdsProgram ? MakeError(kOwnItem) : std::error_code();
}

} // namespace sr

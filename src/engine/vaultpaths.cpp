/*
 * Builds the vault's fixed paths and recognises marker names. These paths are all relative and
 * begin at the first of kVaultFolders. Each getter that returns a const reference builds its path
 * once into a function-local static, so later calls share one object; ContainerPath builds a new
 * path on each call.
 */
#include "engine/vaultpaths.h"

#include <string_view>

namespace sr::vault {

Path ContainerPath() {
    return kVaultFolders[0] / kVaultFolders[1] / kVaultFolders[2] / kVaultFolders[3];
}

const Path& VaultPath() {
    // Appending an empty element leaves a trailing separator on the folder path.
    static const Path path = ContainerPath() / kVaultFolders[4] / "";
    return path;
}

const Path& PasswordFilePath() {
    static const Path path = ContainerPath() / "kvltpwd.ini";
    return path;
}

const Path& TemporaryFilePath() {
    static const Path path = ContainerPath() / "kvltpwd.tmp";
    return path;
}

const Path& MoveListPath() {
    static const Path path = ContainerPath() / "kvltmove.lst";
    return path;
}

const Path& MoveListTwinPath() {
    static const Path path = ContainerPath() / "kvltmove.tmp";
    return path;
}

bool HasMarkerExtension(const Path& path) {
    const auto& name = path.native();
    const std::string_view extension = kMarkerExtension;
    // ".kvlt" alone names no item.
    if (path.filename().native().size() <= extension.size())
        return false;
    // The tail of the whole native path is tested, with A–Z folded to lower case, so "Photo.KVLT"
    // matches.
    const auto tail = name.size() - extension.size();
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const auto c = name[tail + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != extension[i])
            return false;
    }
    return true;
}

Path WithoutMarkerExtension(const Path& path) {
    const auto& name = path.native();
    return HasMarkerExtension(path)
               ? Path(name.substr(0, name.size() - std::string_view(kMarkerExtension).size()))
               : path;
}

} // namespace sr::vault

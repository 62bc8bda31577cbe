#include "engine/vaultpaths.h"

namespace sr::vault {

Path ContainerPath() {
    return kVaultFolders[0] / kVaultFolders[1] / kVaultFolders[2] / kVaultFolders[3];
}

const Path& VaultPath() {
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

} // namespace sr::vault

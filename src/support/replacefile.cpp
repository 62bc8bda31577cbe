/*
 * Replaces a file's content through a flushed twin that is renamed over it; the first failing
 * step's error is returned.
 */
#include "support/replacefile.h"

#include "platform/fs.h"

namespace sr {

std::error_code ReplaceFileFlushed(const std::filesystem::path& file,
                                   const std::filesystem::path& twin, std::string_view bytes) {
    if (auto ec = fs::WriteFileFlushed(twin, bytes))
        return ec;
    if (auto ec = fs::RenameReplace(twin, file))
        return ec;
    // Syncing the folder makes the rename itself last.
    return fs::SyncDirectory(file.parent_path());
}

} // namespace sr

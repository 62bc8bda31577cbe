/*
 * Drops one trailing separator from a path in place; a bare root has no relative path and keeps
 * its own.
 */
#include "operation/operation.h"

namespace sr {

void DropTrailingSeparator(std::filesystem::path& path) {
    const auto& native = path.native();
    if (native.empty() || !path.has_relative_path())
        return;
    const auto last = native.back();
    if (last == std::filesystem::path::preferred_separator || last == '/')
        path = native.substr(0, native.size() - 1);
}

} // namespace sr

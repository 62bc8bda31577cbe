// A folder where part of a file system is mounted (a bind mount) shows that part
// whatever is moved or renamed: an item chosen there cannot be hidden.
#pragma once

#include "operation/codes.h"

#include <filesystem>
#include <system_error>

namespace sr {

namespace platform {
class VolumeTable;
}

// Refuses, with kBindMounted, a lock or disguise (operation `code`) of `path`
// (absolute, links resolved) where a folder of a file system is mounted: moving
// that folder into a vault or renaming it would leave its content in view at
// `path`. Every other operation passes.
std::error_code CheckNotBindMount(const std::filesystem::path& path, OperationCode code,
                                  const platform::VolumeTable& volumes);

} // namespace sr

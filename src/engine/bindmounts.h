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

// Refuses a lock or disguise (operation `code`) of `path` (absolute, links
// resolved) that would leave what it hides in view: with kBindMounted where a
// folder of a file system is mounted at `path` (moving or renaming that folder
// leaves its content at `path`), with kMountedElsewhere where `path` or something
// in it is mounted at another place, which `shownAt` names. Every other operation
// passes.
std::error_code CheckNotBindMount(const std::filesystem::path& path, OperationCode code,
                                  const platform::VolumeTable& volumes,
                                  std::filesystem::path& shownAt);

} // namespace sr

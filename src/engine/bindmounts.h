// A folder where part of a file system is mounted (a bind mount) shows that part
// whatever is moved or renamed: an item chosen there cannot be hidden.
#pragma once

#include "operation/codes.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace sr {

namespace platform {
class VolumeTable;
struct Volume;
} // namespace platform

// A mount at another place that shows what lies at a path: where it is, and what
// it shows, relative to that path ("." for the path itself).
struct ShownElsewhere {
    std::filesystem::path at;
    std::filesystem::path inside;
};
// The mounts of `volumes`, none at `path` or inside it, that show `path` or
// something in it (with `strictly`, only something in it): moving or renaming
// `path` or what it holds leaves that in view there.
std::vector<ShownElsewhere> MountsShowing(const std::vector<platform::Volume>& volumes,
                                          const std::filesystem::path& path, bool strictly);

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

// Replacing a file's whole content so that a crash leaves either the old or the
// new content, never a mix or nothing.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace sr {

// Writes `bytes` to `twin`, flushes it, renames it over `file` and flushes the
// folder.
std::error_code ReplaceFileFlushed(const std::filesystem::path& file,
                                   const std::filesystem::path& twin, std::string_view bytes);

} // namespace sr

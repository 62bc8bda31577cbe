// The Windows calls the drive handle makes once it has checked the way to a path
// (drivehandle.cpp): Windows opens by path, so these take paths.
#pragma once

#include "platform/fs.h"

#include <optional>

namespace sr::fs::win32 {

// A real folder (no reparse point) on the volume that holds `sameDeviceAs`.
bool IsRealDirectoryOn(const Path& path, const Path& sameDeviceAs);
// The size of a plain file (no folder, reparse point or device).
std::optional<std::uint64_t> RegularFileSize(const Path& path);
bool SameSizeAndRunnable(const Path& source, const Path& copy);
// True when both were last modified within the two seconds FAT keeps apart.
bool SameModificationTime(const Path& a, const Path& b);
std::error_code CopyModificationTime(const Path& source, const Path& copy);
std::error_code RemoveEmptyDirectory(const Path& path);
std::error_code DeleteFile(const Path& path);
// Fails when anything exists at `to`; never copies.
std::error_code RenameNoReplace(const Path& from, const Path& to);
std::error_code CopyFile(const Path& from, const Path& to, bool replace);
// One flush per file: flushing a whole volume needs administrator rights.
std::error_code FlushFiles(const std::vector<Path>& files);
std::error_code SetAttributes(const Path& path, std::uint32_t attributes);
std::error_code MakeOwnerWritable(const Path& path);
std::error_code AppendToFile(const Path& path, std::string_view bytes,
                             std::string_view prefixIfEmpty);
std::error_code TruncateFileFlushed(const Path& path, std::uint64_t size);
std::error_code CreateEmptyFileIfMissing(const Path& path);

} // namespace sr::fs::win32

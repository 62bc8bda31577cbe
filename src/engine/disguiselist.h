// The list of disguised folders a drive carries at its root, so that a folder
// disguised on one computer is restored on another, at any mount point or drive
// letter and on either system. One line per disguised folder, in the password
// file's form: the folder's disguised path keyed as password lines are
// (linekeys.h), and the verifier of its password. The disguise type is the
// suffix the key ends in. The file goes when its last line does.
#pragma once

#include "engine/vault.h"

#include <array>
#include <optional>
#include <string_view>

namespace sr::vault {

inline constexpr const char* kDisguiseListName = ".KestrelVaultExt-disguise";
inline constexpr const char* kDisguiseListTwinName = ".KestrelVaultExt-disguise.new";

// The suffixes a disguise appends to a folder's name, one per disguise type.
inline constexpr std::array<std::u16string_view, 4> kDisguiseSuffixes = {
    u".{645FF040-5081-101B-9F08-00AA002F954E}", // Recycle Bin
    u".{2227A280-3AEA-1069-A2DE-08002B30309D}", // Printers
    u".{992CFFA0-F557-101A-88EC-00DD010CCC48}", // Network Connections
    u".{208D2C60-3AEA-1069-A2D7-08002B30309D}", // network places
};

// `path`'s name without the disguise suffix it ends in (in any letter case);
// nothing when it ends in none.
std::optional<Path> WithoutDisguiseSuffix(const Path& path);
// The index in kDisguiseSuffixes of the suffix `path`'s name ends in.
std::optional<std::size_t> DisguiseSuffixIndex(const Path& path);

// The list at the root `drive` is anchored at. Fails with kUnusableDriveFile when
// the file (or its twin) is no plain file within its limit, naming it in `unusable`.
[[nodiscard]] std::error_code ReadDisguiseList(const fs::DriveHandle& drive, PasswordMap& lines,
                                               Path* unusable = nullptr);
// Adds a line, flushed, making the file (hidden) where there is none.
[[nodiscard]] std::error_code AddDisguiseLine(const fs::DriveHandle& drive,
                                              const std::u16string& key,
                                              const std::u16string& verifier);
// Writes the list anew through its twin; an empty list removes the file.
[[nodiscard]] std::error_code WriteDisguiseList(const fs::DriveHandle& drive,
                                                const PasswordMap& lines);

// The key of `lines` that names the disguised folder `path`, an exact match over
// one that ignores case; nothing when none does.
std::optional<std::u16string> KeyNaming(const PasswordMap& lines, const Path& driveRoot,
                                        const Path& path, bool ignoresCase);

} // namespace sr::vault

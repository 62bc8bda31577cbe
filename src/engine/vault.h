// The vault tree under a root and its password file. A root is reached through a
// drive handle anchored at it (the drive's root, or a folder protected whole).
#pragma once

#include "engine/vaultpaths.h"
#include "operation/warnings.h"
#include "platform/drivehandle.h"

#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace sr::vault {

// Entry key (the locked item's or root's path, linekeys.h) to its verifier or, in
// lines written before, its digest.
using PasswordMap = std::map<std::u16string, std::u16string>;
struct PasswordLine {
    std::u16string key;
    std::u16string value;
};
// Drive key to that drive's entries.
using PasswordTable = std::map<std::u16string, PasswordMap>;

// The key under which a drive's entries are kept: its root as text (upper-cased
// on Windows, where drive letters ignore case).
std::u16string DriveKey(const Path& root);

// Builds the vault tree under `root`; an existing tree and its password file stay
// as they are. Fails when a folder of the tree or the password file cannot be made;
// the .hidden list that cannot be written never fails it, and goes to `warnings`.
[[nodiscard]] std::error_code CreateVault(const fs::DriveHandle& root,
                                          Warnings* warnings = nullptr);
// The most a vault's password file and its move list may hold: tens of thousands of
// item lines, hundreds of thousands of names of the top level (tens of thousands of
// the longest). A larger file is not the program's: it is never read whole,
// and nothing writes one (a protect of a root with more names is refused before
// anything moves). The peak memory of reading each at its limit is in
// docs/DRIVE-FILES.md.
inline constexpr std::uint64_t kPasswordFileLimit = 16ull << 20;
inline constexpr std::uint64_t kMoveListLimit = 16ull << 20;

// True for a file of the program's on a drive that is there and no plain file, or
// larger than `limit`. A check made before the operation's locks reads while other
// copies replace such files through twins: a file that vanishes meanwhile is not
// there, and one caught between two names is looked at again.
bool IsUnusableDriveFile(const fs::DriveHandle& drive, const Path& file, std::uint64_t limit);

// Refuses a vault whose folders are links, files or mount points: each existing
// vault folder must be a real folder on the root's own file system
// (kDamagedVault). Refuses one whose password file or move list (or their twins)
// is not a plain file within its limit (kUnusableDriveFile, naming it in `unusable`).
[[nodiscard]] std::error_code CheckVaultFolders(const fs::DriveHandle& root,
                                                Path* unusable = nullptr);
// Removes the vault tree (password file, move list, folders, the recycler's
// desktop.ini); folders that still hold something stay. Fails when anything else
// is left; the .hidden list that cannot be written goes to `warnings`.
std::error_code RemoveVaultTree(const fs::DriveHandle& root, Warnings* warnings = nullptr);

// True for a folder that holds nothing but folders that hold nothing, all the way
// down: what a lock that failed half-way left in a vault.
bool HoldsOnlyEmptyFolders(const fs::DriveHandle& drive, const Path& folder);
// Removes the empty folders below `folder` and, with `itself`, `folder` too; a
// folder that holds anything else stays. Fails when anything is left.
[[nodiscard]] std::error_code RemoveEmptyFolders(const fs::DriveHandle& drive, const Path& folder,
                                                 bool itself = true);

// True when `root`'s vault holds nothing to guard: nothing but empty folders in
// its "local" folder and no password line (also when there is no vault at all). Such a vault is
// left by the last unlock, or by a protect stopped before its password line.
bool VaultHoldsNothing(const fs::DriveHandle& root);
// `root`'s own line in its password file (its value a verifier or an old digest):
// the last line whose key names `root` on the drive at `driveRoot`. A root that moved since
// (a folder protected whole and then renamed or moved, or a drive protected so far
// on Linux and now mounted elsewhere) has no such line; its line is then found by
// the old rule, the last line, among the lines that can be its own: those that
// name no item of its vault, and on a drive, where items have lines of their own
// in the same file, only lines written before (whose keys do not know their root).
std::optional<PasswordLine> FindRootLine(const fs::DriveHandle& root, const Path& driveRoot);
// True when `root` is protected as a whole: it has its own password line. A drive
// that only holds single locked items is not.
bool IsDriveProtected(const fs::DriveHandle& root, const Path& driveRoot);
// True when the drive at `driveRoot` shows `path` as locked: a protected root, or
// an item at its place in the vault. A record of this computer's that says more
// is out of date (the drive was unlocked elsewhere, or another stick is there).
bool ShowsLocked(const fs::DriveHandle& drive, const Path& path);
// After an unlock: removes `folder` and each folder above it, up to and including
// the vault's "local" folder, for as long as they are empty. An empty folder left
// there would keep the drive reading as protected, so a failure is reported.
[[nodiscard]] std::error_code RemoveEmptiedFolders(const fs::DriveHandle& root, const Path& folder);

// Lines are split at their last ";" (verifiers and digests never hold one), so a
// key that holds ";" reads back whole; a line without one is skipped. In the map
// a later line wins over an earlier one with the same key.
std::optional<PasswordLine> ParsePasswordLine(std::u16string_view line);
std::u16string FormatPasswordLine(const std::u16string& key, const std::u16string& value);
// The lines of a password file's content, and the map they make.
std::vector<PasswordLine> ParsePasswordLines(std::string_view bytes);
void ParsePasswordFile(std::string_view bytes, PasswordMap& map);
// The lines a rewrite stores for `map`, in key order.
std::vector<std::u16string> FormatPasswordFile(const PasswordMap& map);
// The same read from a file; a file that cannot be read holds no line.
std::vector<PasswordLine> ReadPasswordLines(const fs::DriveHandle& drive, const Path& file);
void ReadPasswordFile(const fs::DriveHandle& drive, const Path& file, PasswordMap& map);
[[nodiscard]] std::error_code AppendPasswordEntry(const fs::DriveHandle& drive, const Path& file,
                                                  const std::u16string& key,
                                                  const std::u16string& digest);
[[nodiscard]] std::error_code RewritePasswordFile(const fs::DriveHandle& root,
                                                  const PasswordMap& map);
// Finishes or drops the temporary twin of an interrupted rewrite.
void RepairInterruptedRewrite(const fs::DriveHandle& root);

// The 64 bytes of the recycler folder's desktop.ini, and whether `file` holds them
// (only then is it the program's to replace or delete).
std::string_view RecyclerDesktopIni();
bool IsRecyclerDesktopIni(const fs::DriveHandle& drive, const Path& file);

} // namespace sr::vault

// The top-level entries of a root that are not the user's to hide: the vault, the
// program folder, the files protection places there, and what the system owns.
#pragma once

#include "engine/vaultpaths.h"
#include "platform/drivehandle.h"

#include <optional>

namespace sr::vault {

// A file protection places on the root, and the file of the program folder it is
// copied from.
struct DressingFile {
    const char* onRoot;
    const char* source;
};
inline constexpr DressingFile kDressing[] = {
    {"ZUDUzurede-Readme.txt", "ZUDUzurede-Readme.txt"},
    {"desktop.ini", "Description.ini"},
};
inline constexpr const char* kDesktopIni = "desktop.ini";

// True when the file at `root` holds the same bytes as the copy the program
// ships, or a beginning of them (a copy cut off while it was written): only then is
// it the program's to complete, leave in place or delete, never a user's file of
// that name. `whole` is told whether it holds all of them.
bool IsOwnDressing(const fs::DriveHandle& root, const DressingFile& file, const Path& programFolder,
                   bool* whole = nullptr);

// The programs a copy of the program folder carries, for either system.
inline constexpr const char* kProgramFiles[] = {"Strongroom", "Strongroom.exe", "strongroom-cli",
                                                "strongroom-cli.exe"};

// The folder a protected drive gets as its copy of the program running from
// `programFolder`: a "KestrelVaultExt" folder inside it (a program folder laid out
// with its copy inside), or else the program folder itself when it is one laid out
// to be carried: named "KestrelVaultExt", or under any name holding the settings
// that let its programs find what it carries (qt.conf). A folder the programs
// were built in is neither, and nothing is copied from it.
std::optional<Path> CarriedProgram(const Path& programFolder);

// True for a folder that is a copy of the program: it holds one of the programs or
// the twin of one, or (a first copy cut off before it wrote a program) nothing but
// folders and twins.
// A folder of the program folder's name without one is a user's, which protection
// hides like any other entry and never copies into.
bool IsProgramCopy(const fs::DriveHandle& drive, const Path& folder);

// "RECYCLER.BIN1" in any letter case.
bool HasRecyclerName(const Path& name);
// True for a folder that is a vault: "RECYCLER.BIN1" in `parent`, or the same name
// in another letter case where it holds the vault's folders (a file system that
// ignores case shows the vault under the name a user gave it).
bool IsVaultFolder(const fs::DriveHandle& drive, const Path& parent, const Path& name);

// True for a top-level entry that protection leaves on `root`: the vault, the
// program folder (the folder "KestrelVaultExt" when it is a copy of the program,
// and `programTop`, the folder the running program lies in), the program's own
// dressing files, the list of disguised folders, and what the system keeps there
// (its volume information and recycle bin, lost+found, the desktop's trash folders
// and the ".hidden" list).
bool StaysOnRoot(const fs::DriveHandle& root, const fs::DirEntry& entry, const Path& programFolder,
                 const Path& programTop);

} // namespace sr::vault

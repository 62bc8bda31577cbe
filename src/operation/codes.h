// The codes of what an operation does and of how it failed. Engine codes and
// platform codes travel as one 32-bit result; inside, std::error_code keeps them
// apart by category.
#pragma once

#include <string>
#include <system_error>

namespace sr {

class CLanguageManager;

// What an operation does; the records label their lines by it.
enum OperationCode : int {
    kLockWithMarker = 0,
    kLockHidden = 1,
    kProtectRoot = 2,
    kUnlockItem = 3,
    kUnprotectRoot = 4,
    kDisguiseRecycleBin = 5,
    kDisguisePrinters = 6,
    kDisguiseNetworkConnections = 7,
    kDisguiseNetworkPlaces = 8,
    kRestore = 9,
    kChangePassword = 10,
    // A disguise checked before its type is chosen; never run, never recorded.
    kDisguiseAnyType = 11,
};

// A disguise as one of the four types, or one whose type is not chosen yet.
constexpr bool IsDisguise(OperationCode code) {
    return (code >= kDisguiseRecycleBin && code <= kDisguiseNetworkPlaces) ||
           code == kDisguiseAnyType;
}

enum EngineCode : int {
    kWrongPassword = 86,
    kAlreadyLocked = 1001,
    kNoVault = 1002,
    kAlreadyDisguised = 1003,
    kNotDisguised = 1004,
    kTargetExists = 1005,
    kUnsafeRoot = 1006,        // not a place where people keep data (the system, a whole home)
    kDamagedVault = 1007,      // a vault folder is a link, a file or on another file system
    kUnstorablePath = 1008,    // the path cannot be stored in the record lines
    kNotAFolder = 1009,        // disguise needs an existing folder that is not a drive root
    kEntriesMissing = 1010,    // entries being moved are on neither side
    kOwnItem = 1011,           // the vault, something in it, or the running program's folder
    kNoMarker = 1012,          // the marker file cannot be made beside the item
    kRootNotWritable = 1013,   // the user may not make the vault at the drive's top level
    kProgramInside = 1014,     // protect would move the running program with a folder
    kInProtectedRoot = 1015,   // a lock of an item of a root protected whole
    kItemsOnly = 1016,         // a root not protected whole, with items locked one by one
    kEntryNotMoved = 1017,     // protect could not move an entry and undid its moves
    kUnusableDriveFile = 1018, // a vault file is no plain file, or larger than its limit
    kHoldsLocked = 1019,       // locked or disguised folders in the way of a disguise or lock
    kInDisguised = 1020,       // a lock or disguise inside a disguised folder
    kNothingToRestore = 1021,  // a restore of a name that is neither folder nor disguised
    kNothingToChange = 1022,   // a password change where nothing is protected, locked or disguised
    kSystemFileSystem = 1023,  // a lock or disguise on the system's own file system (Linux)
    kUnusableDrive = 1024,     // a lock, protect or disguise on no drive the program works on
    kBindMounted = 1025,       // a lock or disguise of a folder where a folder is mounted
    kReadOnlyDrive = 1026,     // a lock, protect or disguise on a drive that takes no writes
    kMountedOnRoot = 1027,     // a protect of a root with a drive or folder mounted at its top
    kDriveRootItem = 1028,     // a lock of a drive's root, which is protected instead
    kHalfProtected = 1029,     // a protect of a root that a cut-off protect or unprotect left
    kDamagedLine = 1030,       // a password line no password can open
    kRecordsUnusable = 1031,   // the user's records folder cannot be made or written
    kRecordsUnreadable = 1032, // a record or history file cannot be read
    kMountedElsewhere = 1033,  // a lock or disguise of what is also mounted at another place
    kMovedMarker = 1034,       // an unlock by a marker that moved along with its folder
    kInLockedFolder = 1035,    // an unlock of an entry of a folder locked whole
};

const std::error_category& EngineCategory();
std::error_code MakeError(EngineCode code);

// Which engine's texts a code takes (the two engines word "wrong password" apart).
enum class Engine { Lock, Disguise };

// A language text for engine codes, the platform's message for platform codes.
std::string ErrorTextForCode(std::error_code ec, Engine engine, const CLanguageManager& language);

} // namespace sr

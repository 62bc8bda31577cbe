// The operation interface every engine implements, and what an engine needs from
// the rest of the program. Tests hand engines their own environment.
#pragma once

#include "engine/verifier.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace sr {

class CLanguageManager;
class CRecordManager;
namespace platform {
class VolumeTable;
}

// Operation codes.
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
};

struct EngineEnvironment {
    const platform::VolumeTable* volumes;
    CRecordManager* records;
    const CLanguageManager* language;
    // The folder of the running program: the files a protected root carries come
    // from here, and its top-level folder on a root is never moved.
    std::filesystem::path programFolder;
    // Folders whose drive, or any ancestor of which, is never protected whole.
    std::vector<std::filesystem::path> systemFolders;
    // The cost of the verifiers new password lines get (lowered by the tests only).
    VerifierCost verifierCost = ProgramVerifierCost();
};

// The running program's environment: the system's volumes, the user's records,
// the language beside the executable.
const EngineEnvironment& DefaultEnvironment();

class IOperation {
  public:
    virtual ~IOperation() = default;
    virtual std::error_code Initialize() = 0;
    // `path` loses one trailing separator (a bare root keeps it) in place. A
    // failure is an engine code (engine category) or a platform code (system
    // category), never a bare number: the two share numbers.
    virtual std::error_code Execute(std::filesystem::path& path, const std::u16string& password,
                                    int code) = 0;
    // The text of the last failure, UTF-8.
    virtual std::string GetErrorMessage() const = 0;
    // What failed after the operation took effect, UTF-8; empty when nothing did.
    virtual std::string GetWarningMessage() const = 0;
};

// Drops one trailing separator unless the path is a bare root ("E:\", "/").
void DropTrailingSeparator(std::filesystem::path& path);

} // namespace sr

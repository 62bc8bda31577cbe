// What an engine needs from the rest of the program. Tests hand engines their own.
#pragma once

#include "operation/operation.h"
#include "passwords/verifier.h"

#include <filesystem>
#include <vector>

namespace sr {

class CLanguageManager;
class CRecordManager;
namespace platform {
class VolumeTable;
}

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
    // Registers the marker file type before a lock, so the markers it leaves open
    // the program; the running program's does, a test's leaves the user's file
    // types alone.
    void (*registerMarkerType)() = nullptr;
    // Told of the long steps; none by default.
    Progress progress = {};
};

} // namespace sr

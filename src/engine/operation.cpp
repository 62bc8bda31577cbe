/*
 * Builds the shared engine environment once and trims trailing separators from operation paths.
 */
#include "engine/operation.h"

#include "platform/userdirs.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/language.h"

namespace sr {

const EngineEnvironment& DefaultEnvironment() {
    // Static, so the table outlives the raw pointer the environment keeps.
    static const auto volumes = platform::SystemVolumeTable();
    static const EngineEnvironment environment{
        volumes.get(), &CRecordManager::Instance(), CLanguageManager::GetInstance(),
        platform::ExecutableFolder(), platform::SystemFolders()};
    return environment;
}

void DropTrailingSeparator(std::filesystem::path& path) {
    const auto& native = path.native();
    // A bare root such as "E:\" or "/" has no relative path and keeps its separator.
    if (native.empty() || !path.has_relative_path())
        return;
    const auto last = native.back();
    // Either separator counts: "E:\Data\" or "E:\Data/" becomes "E:\Data".
    if (last == std::filesystem::path::preferred_separator || last == '/')
        path = native.substr(0, native.size() - 1);
}

} // namespace sr

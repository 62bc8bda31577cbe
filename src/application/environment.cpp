#include "application/environment.h"

#include "platform/userdirs.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/filetype.h"
#include "support/language.h"

namespace sr {

// Builds the running program's environment on the first call and returns that same object on every
// later call.
const EngineEnvironment& DefaultEnvironment() {
    // `volumes` is a static declared first, so it lives as long as `environment`, which holds only
    // its raw pointer. Both statics are initialised once, on the first call, even with several
    // threads.
    static const auto volumes = platform::SystemVolumeTable();
    static const EngineEnvironment environment{.volumes = volumes.get(),
                                               .records = &CRecordManager::Instance(),
                                               .language = CLanguageManager::GetInstance(),
                                               .programFolder = platform::ExecutableFolder(),
                                               .systemFolders = platform::SystemFolders(),
                                               .registerMarkerType = &RegisterMarkerType};
    return environment;
}

} // namespace sr

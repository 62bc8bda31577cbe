// The INI reader on any file (language files, desktop.ini, config.ini).
#include "scratch_file.h"
#include "support/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = ScratchFile(data, size);
    // Every lookup parses the whole file again, so a few sections reach all of the
    // parsing; more would only repeat it.
    const auto sections = sr::ini::GetSectionNames(file, 4096);
    for (std::size_t i = 0; i < sections.size() && i < 3; ++i) {
        sr::ini::GetSectionLines(file, sections[i], 4096);
        sr::ini::GetValue(file, sections[i], "Language", "", 4096);
    }
    return 0;
}

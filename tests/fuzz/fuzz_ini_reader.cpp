// The INI reader on any file (language files, desktop.ini, config.ini).
#include "scratch_file.h"
#include "support/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = ScratchFile(data, size);
    for (const auto& section : sr::ini::GetSectionNames(file, 4096)) {
        sr::ini::GetSectionLines(file, section, 4096);
        sr::ini::GetValue(file, section, "Language", "", 4096);
    }
    return 0;
}

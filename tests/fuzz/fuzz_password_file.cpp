// The password file of a drive, as a hostile drive may hold it.
#include "engine/vault.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = ScratchFile(data, size);
    sr::vault::PasswordMap map;
    sr::vault::ReadPasswordFile(file, map);
    sr::vault::ReadPasswordLines(file);
    return 0;
}

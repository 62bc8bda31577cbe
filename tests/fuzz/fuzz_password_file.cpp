// The password file of a drive, as a hostile drive may hold it. Each line that
// parses, written back and parsed again, gives the same fields; the whole file,
// rewritten from what was read and read again, gives the same entries.
#include "engine/vault.h"
#include "platform/fs.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = ScratchFile(data, size);
    for (const auto& line : sr::vault::ReadPasswordLines(file)) {
        const auto again =
            sr::vault::ParsePasswordLine(sr::vault::FormatPasswordLine(line.key, line.value));
        if (!again || again->key != line.key || again->value != line.value)
            __builtin_trap();
    }
    sr::vault::PasswordMap map;
    sr::vault::ReadPasswordFile(file, map);
    const auto root = ScratchFolder();
    sr::fs::CreateDirectories(root / sr::vault::PasswordFilePath().parent_path());
    if (sr::vault::RewritePasswordFile(root, map))
        __builtin_trap();
    sr::vault::PasswordMap again;
    sr::vault::ReadPasswordFile(root / sr::vault::PasswordFilePath(), again);
    if (again != map)
        __builtin_trap();
    return 0;
}

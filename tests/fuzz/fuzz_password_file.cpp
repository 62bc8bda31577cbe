// The password file of a drive, as a hostile drive may hold it. Each line that
// parses, written back and parsed again, gives the same fields; the whole file,
// rewritten from what was read and read again, gives the same entries.
#include "engine/vault.h"
#include "support/linefile.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& line : sr::vault::ParsePasswordLines(bytes)) {
        const auto again =
            sr::vault::ParsePasswordLine(sr::vault::FormatPasswordLine(line.key, line.value));
        if (!again || again->key != line.key || again->value != line.value)
            __builtin_trap();
    }
    sr::vault::PasswordMap map;
    sr::vault::ParsePasswordFile(bytes, map);
    sr::vault::PasswordMap again;
    sr::vault::ParsePasswordFile(sr::linefile::FormatLines(sr::vault::FormatPasswordFile(map)),
                                 again);
    if (again != map)
        __builtin_trap();
    return 0;
}

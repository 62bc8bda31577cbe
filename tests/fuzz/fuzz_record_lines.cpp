// Lines of the lock and disguise record files, in UTF-16 as they are stored. A line
// that parses, written back and parsed again, gives the same fields.
#include "records/recordlines.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string line(size / 2, u'\0');
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (const auto record = sr::recordlines::ParseEncrypt(line)) {
        const auto again = sr::recordlines::ParseEncrypt(sr::recordlines::FormatEncrypt(*record));
        if (!again || again->type != record->type || again->path != record->path ||
            again->time != record->time)
            __builtin_trap();
    }
    if (const auto record = sr::recordlines::ParseCamouflage(line)) {
        const auto again =
            sr::recordlines::ParseCamouflage(sr::recordlines::FormatCamouflage(*record));
        if (!again || again->type != record->type || again->path != record->path ||
            again->disguisedPath != record->disguisedPath || again->time != record->time ||
            again->passwordDigest != record->passwordDigest)
            __builtin_trap();
    }
    return 0;
}

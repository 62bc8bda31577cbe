// The lock and disguise record files, in UTF-16 as they are stored. A line that
// parses, written back and parsed again, gives the same fields.
#include "records/recordlines.h"
#include "support/linefile.h"

#include <cstdint>
#include <string_view>

namespace {

void CheckLine(std::u16string_view line) {
    if (const auto record = sr::recordlines::ParseLockLine(line)) {
        const auto again = sr::recordlines::ParseLockLine(sr::recordlines::FormatLockLine(*record));
        if (!again || again->type != record->type || again->path != record->path ||
            again->time != record->time)
            __builtin_trap();
    }
    if (const auto record = sr::recordlines::ParseDisguiseLine(line)) {
        const auto again =
            sr::recordlines::ParseDisguiseLine(sr::recordlines::FormatDisguiseLine(*record));
        if (!again || again->type != record->type || again->path != record->path ||
            again->disguisedPath != record->disguisedPath || again->time != record->time ||
            again->passwordDigest != record->passwordDigest)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& line : sr::linefile::ParseLines(bytes))
        CheckLine(line);
    return 0;
}

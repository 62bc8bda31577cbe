// Lines of the lock and disguise record files, in UTF-16 as they are stored.
#include "records/recordlines.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string line(size / 2, u'\0');
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (auto record = sr::recordlines::ParseEncrypt(line))
        sr::recordlines::FormatEncrypt(*record);
    if (auto record = sr::recordlines::ParseCamouflage(line))
        sr::recordlines::FormatCamouflage(*record);
    return 0;
}

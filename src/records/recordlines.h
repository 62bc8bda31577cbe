// The line formats of the record and history files.
#pragma once

#include "records/records.h"

#include <optional>

namespace sr::recordlines {

std::u16string FormatEncrypt(const ENCRYPT_RECORD& record);
std::u16string FormatCamouflage(const CAMOUFLAGE_RECORD& record);
// Lock lines are read from the right (time, then type), so a path that holds ";"
// reads back whole. Lines that cannot be read give nothing.
std::optional<ENCRYPT_RECORD> ParseEncrypt(std::u16string_view line);
std::optional<CAMOUFLAGE_RECORD> ParseCamouflage(std::u16string_view line);

} // namespace sr::recordlines

// The line formats of the record and history files.
#pragma once

#include "records/records.h"

#include <optional>

namespace sr::recordlines {

std::u16string FormatLockLine(const LockRecord& record);
std::u16string FormatDisguiseLine(const DisguiseRecord& record);
// Lock lines are read from the right (time, then type), so a path that holds ";"
// reads back whole. Lines that cannot be read give nothing.
std::optional<LockRecord> ParseLockLine(std::u16string_view line);
std::optional<DisguiseRecord> ParseDisguiseLine(std::u16string_view line);

} // namespace sr::recordlines

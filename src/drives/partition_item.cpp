#include "drives/partition_item.h"

#include "support/text.h"

#include <algorithm>

namespace sr {

std::optional<std::filesystem::path> DriveRootOf(const PARTITION_ITEM& item) {
    // A drive letter root or a mount point is never a bare number, so "*" and the
    // ordinals that replace it are the only roots that are not real.
    const bool ordinal = std::all_of(item.letter.begin(), item.letter.end(),
                                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (item.letter.empty() || item.letter == u"*" || ordinal)
        return std::nullopt;
    return text::PathFromUtf16(item.letter);
}

} // namespace sr

#include "cli/output.h"

#include "support/text.h"

#include <cstdio>

namespace sr::cli {

namespace {

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

} // namespace

std::string JsonString(std::u16string_view value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size();) {
        const char16_t unit = value[i];
        // A pair is a high surrogate directly followed by a low one; it is converted as one
        // two-unit piece.
        const bool paired = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < value.size() &&
                            value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF;
        const std::size_t length = paired ? 2 : 1;
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || (IsSurrogate(unit) && !paired)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
            out += escaped;
        } else {
            out += *text::Utf16ToUtf8(value.substr(i, length));
        }
        i += length;
    }
    return out + "\"";
}

} // namespace sr::cli

#include "platform/textcase.h"

#include <locale.h>
#include <wctype.h>

namespace sr::platform {

namespace {

// A locale object of its own: the process's locale, which Qt sets from the
// environment, plays no part.
locale_t CaseLocale() {
    static const locale_t locale = [] {
        const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return utf8 ? utf8 : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

bool IsSurrogate(wint_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Maps each unit that stays a single unit; surrogate halves stay as they are.
std::u16string Mapped(std::u16string_view text, wint_t (*map)(wint_t, locale_t)) {
    std::u16string out(text);
    for (auto& unit : out) {
        if (IsSurrogate(unit))
            continue;
        const wint_t mapped = map(unit, CaseLocale());
        if (mapped <= 0xFFFF && !IsSurrogate(mapped))
            unit = static_cast<char16_t>(mapped);
    }
    return out;
}

} // namespace

std::u16string LowerCase(std::u16string_view text) {
    return Mapped(text, towlower_l);
}

std::u16string UpperCase(std::u16string_view text) {
    return Mapped(text, towupper_l);
}

} // namespace sr::platform

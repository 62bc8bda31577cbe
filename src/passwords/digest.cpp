#include "passwords/digest.h"

// Every stored digest depends on each product and sum being rounded on its own:
// no compiler setting may fuse them into multiply-adds (as -march=haswell with
// GCC's -ffp-contract=fast, or MinGW's default GNU mode, would). The GCC pragma
// holds against any flag; clang's holds against all but -ffp-contract=fast.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#include <array>
#include <cmath>
#include <cstdint>

namespace sr {

namespace {

constexpr std::u16string_view kSalt = u"Vault Keeper Salt Words";

// Conversion to a signed 32-bit integer toward zero; out of range (and NaN)
// gives the x86 "integer indefinite" value.
std::int32_t Trunc(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::u16string Pass(std::u16string_view text, bool second) {
    std::int32_t a = 0, b = 0, c = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto i = static_cast<std::int32_t>(index + 1);
        const auto unit = static_cast<std::int32_t>(static_cast<std::uint16_t>(text[index]));
        const double product = static_cast<double>(WrapMul(WrapMul(unit, i), i));
        a = Trunc((std::sqrt(static_cast<double>(unit)) * i + 1.0) * product + a) % 100000;
        const float p = static_cast<float>(unit) * static_cast<float>(unit);
        b = WrapAdd(Trunc(static_cast<double>(i) * static_cast<double>(p)), WrapMul(i, b)) % 100000;
        c = WrapAdd(Trunc(static_cast<float>(std::sqrt(static_cast<double>(a)))), b) % 100000;
    }
    const std::array<std::int32_t, 3> firstThird = {second ? a : c, b, second ? c : a};
    std::u16string out(15, u'\0');
    for (int j = 0; j < 15; ++j) {
        const std::int32_t x = firstThird[j / 5];
        char16_t ch = static_cast<char16_t>((x + 35 + j * j * j) % 128);
        const auto step = static_cast<std::uint32_t>(35 + 7 * j);
        while (!IsDigestCharacter(ch))
            ch = static_cast<char16_t>((static_cast<std::uint32_t>(ch) + step) % 128);
        out[j] = ch;
    }
    return out;
}

} // namespace

bool IsDigestCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

std::u16string PasswordDigest(std::u16string_view password) {
    std::u16string salted(password);
    salted += kSalt;
    const std::u16string first = Pass(salted, false);
    return first + Pass(first, true);
}

} // namespace sr

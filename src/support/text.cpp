/*
 * Converts text among UTF-8, UTF-16, native paths and UTF-16LE bytes, and compares paths component
 * by component. Private helpers do the per-code-point work: they encode and decode one UTF-8
 * sequence, append one code point as UTF-16, and decode UTF-16 with U+FFFD for lone surrogates.
 * Strict conversions return nothing on malformed input, while lossy ones keep the substitutes. On
 * Windows the native wide path is copied unit by unit. Elsewhere native bytes are read as UTF-8,
 * and the lossless pair keeps undecodable bytes as units U+DC80 to U+DCFF.
 */
#include "support/text.h"

#include "platform/textcase.h"

namespace sr::text {

namespace {

// Every caller passes a decoded code point no higher than 0x10FFFF, and its range picks the byte
// count: U+00E9 gives 0xC3 (0xC0 | 0xE9 >> 6) and then 0xA9 (0x80 | 0xE9 & 0x3F).
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes UTF-16; malformed units give U+FFFD and clear `faithful`.
std::string FromUtf16(std::u16string_view in, bool& faithful) {
    faithful = true;
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            // A high unit followed by a low one forms one code point: D83D DD12 gives 0x10000 +
            // (0x3D << 10) + 0x112 = 0x1F512.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A high unit with no low unit after it, or a low unit standing alone.
            faithful = false;
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Decodes the UTF-8 sequence at `in[i]` into `cp`; its length, or 0 when the
// bytes there are not valid UTF-8.
std::size_t DecodeOne(std::string_view in, std::size_t i, char32_t& cp) {
    const auto byte = static_cast<unsigned char>(in[i]);
    std::size_t extra = 0;
    // The lead byte sets how many continuation bytes follow; a stray continuation byte (0x80 to
    // 0xBF) or a lead from 0xF8 up is rejected.
    if (byte < 0x80) {
        cp = byte;
    } else if ((byte & 0xE0) == 0xC0) {
        extra = 1;
        cp = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        extra = 2;
        cp = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        extra = 3;
        cp = byte & 0x07;
    } else {
        return 0;
    }
    // The last continuation byte sits at i + extra, so that index must lie inside the input.
    if (extra > 0 && i + extra >= in.size())
        return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(in[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms by the least value each length may carry (C0 80 decodes to 0, below
    // 0x80), values beyond 0x10FFFF, and surrogates written as UTF-8, so a decoded value is never
    // a surrogate.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return 1 + extra;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    // From 0x10000 a pair is needed: 0x1F512 less 0x10000 is 0xF512, giving D800 + 0x3D and DC00 +
    // 0x112.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

} // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Each byte yields at most one unit, so this reserve covers the result; empty input gives an
    // empty string, not nothing.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        char32_t cp = 0;
        const std::size_t length = DecodeOne(in, i, cp);
        if (!length)
            return std::nullopt;
        AppendUtf16(out, cp);
        i += length;
    }
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
    bool faithful = true;
    std::string out = FromUtf16(utf16, faithful);
    if (!faithful)
        return std::nullopt;
    return out;
}

std::string Utf16ToUtf8Lossy(std::u16string_view utf16) {
    bool faithful = true;
    return FromUtf16(utf16, faithful);
}

#ifdef _WIN32
// The wide native string already holds UTF-16 units, so this always has a value, and the functions
// below dereference it unchecked.
std::optional<std::u16string> PathToUtf16(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return std::u16string(native.begin(), native.end());
}
std::filesystem::path PathFromUtf16(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}
std::filesystem::path PathFromUtf8(std::string_view text) {
    const auto wide = Utf8ToUtf16(text);
    return wide ? PathFromUtf16(*wide) : std::filesystem::path();
}
std::optional<std::string> PathToUtf8(const std::filesystem::path& path) {
    const auto wide = PathToUtf16(path);
    return Utf16ToUtf8(*wide);
}
std::string PathForDisplay(const std::filesystem::path& path) {
    return Utf16ToUtf8Lossy(*PathToUtf16(path));
}
std::u16string PathToUtf16Lossless(const std::filesystem::path& path) {
    return *PathToUtf16(path);
}
std::filesystem::path PathFromUtf16Lossless(std::u16string_view text) {
    return PathFromUtf16(text);
}
#else
// Native paths here are bytes; nothing when they are not valid UTF-8.
std::optional<std::u16string> PathToUtf16(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.native());
}
std::filesystem::path PathFromUtf16(std::u16string_view text) {
    return Utf16ToUtf8Lossy(text);
}
std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::string(text);
}
std::optional<std::string> PathToUtf8(const std::filesystem::path& path) {
    // The check only rejects; accepted bytes come back unchanged.
    if (!Utf8ToUtf16(path.native()))
        return std::nullopt;
    return path.native();
}
std::string PathForDisplay(const std::filesystem::path& path) {
    return path.native();
}
std::u16string PathToUtf16Lossless(const std::filesystem::path& path) {
    const std::string& in = path.native();
    std::u16string out;
    for (std::size_t i = 0; i < in.size();) {
        char32_t cp = 0;
        std::size_t length = DecodeOne(in, i, cp);
        if (!length) { // a byte of no UTF-8 sequence: kept as U+DC80..U+DCFF
            // Only bytes from 0x80 up fail to decode, so 0xFF becomes U+DCFF; a decoded character
            // is never a surrogate, so the escape cannot collide with one.
            cp = 0xDC00 | static_cast<unsigned char>(in[i]);
            length = 1;
        }
        AppendUtf16(out, cp);
        i += length;
    }
    return out;
}
std::filesystem::path PathFromUtf16Lossless(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool paired = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                            text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (paired) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // An escaped byte goes back as itself, undoing PathToUtf16Lossless exactly.
            out.push_back(static_cast<char>(unit & 0xFF));
        } else {
            // Other lone surrogates, which PathToUtf16Lossless never produces, become U+FFFD.
            AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
        }
    }
    return out;
}
#endif

// Sized once and filled by index, so the loops compile to a few instructions a
// unit: record and password files of many thousand lines pass through here.
std::string EncodeUtf16Le(std::u16string_view text) {
    // Low byte first: U+00E9 becomes E9 00.
    std::string bytes(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
    // An odd trailing byte is dropped by the halving.
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return text;
}

std::string QuotedForDisplay(const std::filesystem::path& path) {
    return "\"" + PathForDisplay(path) + "\"";
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    // The unit counts of the original texts must match before the lowered forms are compared.
    return a.size() == b.size() && platform::LowerCase(a) == platform::LowerCase(b);
}

bool PathIsOrLiesIn(const std::filesystem::path& path, const std::filesystem::path& folder,
                    bool ignoresCase, bool strictly) {
    // Exact equality first; the case-insensitive test applies only with ignoresCase and only when
    // both names convert to UTF-16.
    const auto same = [&](const std::filesystem::path& a, const std::filesystem::path& b) {
        if (a == b)
            return true;
        const auto textA = PathToUtf16(a);
        const auto textB = PathToUtf16(b);
        return ignoresCase && textA && textB && EqualsIgnoreCase(*textA, *textB);
    };
    auto part = path.begin();
    // Folder components must match the leading components of path in order; an empty folder has
    // none, so it matches any path.
    for (const auto& wanted : folder) {
        if (wanted.empty())
            continue; // a trailing separator
        // Empty components from trailing separators in path are passed over.
        while (part != path.end() && part->empty())
            ++part;
        if (part == path.end() || !same(*part, wanted))
            return false;
        ++part;
    }
    while (part != path.end() && part->empty())
        ++part;
    // With folder /a, path /a/b leaves b unmatched and lies strictly inside, while /a/ leaves only
    // an empty name, so it counts only when strictly is false.
    return !strictly || part != path.end();
}

} // namespace sr::text

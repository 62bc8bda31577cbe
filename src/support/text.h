// The one place where text changes encoding: UTF-8, UTF-16 and native paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sr::text {

// Strict conversions: malformed input gives nothing rather than altered text.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);
// Lossy conversion for display only: malformed units become U+FFFD.
std::string Utf16ToUtf8Lossy(std::u16string_view utf16);

// A path as UTF-16 text for the line files and the digest; nothing when the path
// cannot be written as text faithfully (a Linux name that is not UTF-8).
std::optional<std::u16string> PathToUtf16(const std::filesystem::path& path);
std::optional<std::string> PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf16(std::u16string_view text);
std::filesystem::path PathFromUtf8(std::string_view text);
// A path for messages: malformed units become U+FFFD on Windows; a Linux name that
// is not UTF-8 keeps its bytes, as a terminal shows it.
std::string PathForDisplay(const std::filesystem::path& path);
// The path for display in double quotes, as messages name what they concern.
std::string QuotedForDisplay(const std::filesystem::path& path);

// Every path as UTF-16 and back, unchanged: on Linux a byte that is part of no
// UTF-8 sequence becomes a unit U+DC80 to U+DCFF (no valid text holds one alone).
std::u16string PathToUtf16Lossless(const std::filesystem::path& path);
std::filesystem::path PathFromUtf16Lossless(std::u16string_view text);

// UTF-16LE byte serialisation for the line files.
std::string EncodeUtf16Le(std::u16string_view text);
std::u16string DecodeUtf16Le(std::string_view bytes);

// Case-insensitive comparison, as the record comparisons of paths and digests use
// it; the process's locale plays no part.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// True when `path` is `folder` or lies in it (only strictly in it, with `strictly`),
// names compared component by component, without regard to case where `ignoresCase`
// says the file system ignores it.
bool PathIsOrLiesIn(const std::filesystem::path& path, const std::filesystem::path& folder,
                    bool ignoresCase, bool strictly = false);

} // namespace sr::text

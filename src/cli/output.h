// The JSON the command-line tool prints.
#pragma once

#include <string>
#include <string_view>

namespace sr::cli {

// A JSON string literal, always valid UTF-8. A unit that is no text on its own (a
// lone UTF-16 surrogate: a Windows name's, or a Linux name's byte that is no
// UTF-8, as text::PathToUtf16Lossless keeps it) is written as its \u escape, so
// a reader can tell it apart and give the name back as it was.
std::string JsonString(std::u16string_view value);

} // namespace sr::cli

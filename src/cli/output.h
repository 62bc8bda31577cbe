// Texts and printing for the command-line tool.
#pragma once

#include <string>

namespace sr::cli {

// The current language's text of a key, with backslash-n pairs made line breaks.
std::string Text(const char* key);
void PrintError(const std::string& message);
// A JSON string literal.
std::string JsonString(const std::string& value);

} // namespace sr::cli

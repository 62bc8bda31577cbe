// The JSON the command-line tool prints.
#pragma once

#include <string>

namespace sr::cli {

// A JSON string literal.
std::string JsonString(const std::string& value);

} // namespace sr::cli

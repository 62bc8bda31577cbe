// Terminal input for the command-line tool.
#pragma once

#include <optional>
#include <string>

namespace sr::platform {

// Reads one line from the terminal without echo; nothing when input ended.
std::optional<std::string> ReadSecretLine();
bool StdinIsTerminal();
bool StderrIsTerminal();

} // namespace sr::platform

// What the lock engine's files (items, roots, passwords) share.
#pragma once

#include "passwords/verifier.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace sr::lockshared {

std::error_code PlatformError(int code);

// True for the system's "already exists".
bool IsAlreadyExists(std::error_code ec);

// A rename's failure, with "already exists" reported as the engine's own code.
std::error_code MoveError(std::error_code ec);

// The path as it goes into the password and record files; nothing when the line
// files cannot hold it faithfully.
std::optional<std::u16string> StorableText(const std::filesystem::path& path);

// A verifier of a new password; a hash library that cannot work (no memory) stores
// nothing.
std::error_code NewVerifier(const std::u16string& password, VerifierCost cost,
                            std::u16string& verifier);

} // namespace sr::lockshared

/*
 * Helpers the lock engine shares. They wrap platform numbers as system-category codes, map a
 * rename's "already exists" to the engine's target-exists code, refuse path text with line breaks,
 * and build new password verifiers.
 */
#include "engine/lock_shared.h"

#include "operation/codes.h"
#include "platform/errors.h"
#include "support/text.h"

namespace sr::lockshared {

std::error_code PlatformError(int code) {
    return {code, std::system_category()};
}

bool IsAlreadyExists(std::error_code ec) {
    return ec.value() == platform::ErrorAlreadyExists() && ec.category() == std::system_category();
}

std::error_code MoveError(std::error_code ec) {
    return IsAlreadyExists(ec) ? MakeError(kTargetExists) : ec;
}

std::optional<std::u16string> StorableText(const std::filesystem::path& path) {
    auto textPath = text::PathToUtf16(path);
    // A CR or LF would split a line of the line files; a path that fails to convert stays nullopt.
    if (textPath && textPath->find_first_of(u"\r\n") != std::u16string::npos)
        return std::nullopt;
    return textPath;
}

std::error_code NewVerifier(const std::u16string& password, VerifierCost cost,
                            std::u16string& verifier) {
    verifier = MakeVerifier(password, cost);
    // An empty verifier is taken as the hash failing for lack of memory.
    return verifier.empty() ? PlatformError(platform::ErrorNotEnoughMemory()) : std::error_code();
}

} // namespace sr::lockshared

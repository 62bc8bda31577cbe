/*
 * Prepares a password-line change and writes it through functions the caller supplies.
 * MakeLineChange must fill the verifier first. WriteLineChange applies the change to a copy of the
 * lines, and when the write reports a failure it reads the file back to see whether the change
 * took effect anyway.
 */
#include "engine/linechange.h"

#include "platform/errors.h"

namespace sr::vault {

namespace {

// This is true only when the new key holds exactly this verifier and no old key other than the new
// one is left.
bool Holds(const PasswordMap& lines, const LineChange& change) {
    const auto line = lines.find(change.newKey);
    if (line == lines.end() || line->second != change.verifier)
        return false;
    for (const auto& key : change.oldKeys) {
        if (key != change.newKey && lines.contains(key))
            return false;
    }
    return true;
}

} // namespace

std::error_code MakeLineChange(std::vector<std::u16string> oldKeys, std::u16string newKey,
                               std::u16string_view password, VerifierCost cost,
                               LineChange& change) {
    change = {std::move(oldKeys), std::move(newKey), MakeVerifier(password, cost)};
    // An empty verifier is reported as a lack of memory.
    if (change.verifier.empty())
        return {platform::ErrorNotEnoughMemory(), std::system_category()};
    return {};
}

std::error_code WriteLineChange(const PasswordMap& lines, const LineChange& change,
                                const std::function<std::error_code(const PasswordMap&)>& write,
                                const std::function<void(PasswordMap&)>& readBack,
                                std::error_code& unconfirmed) {
    PasswordMap changed = lines;
    // The old keys are erased before the new one is set, so a new key that also appears among the
    // old keys keeps its new line.
    for (const auto& key : change.oldKeys)
        changed.erase(key);
    changed[change.newKey] = change.verifier;
    const auto ec = write(changed);
    if (!ec)
        return {};
    PasswordMap now;
    readBack(now);
    if (!Holds(now, change))
        return ec; // the old line stands: the old password still opens the entry
    // The change is on disk, so the call succeeds, and the write's failure is reported only
    // through `unconfirmed`.
    unconfirmed = ec;
    return {};
}

} // namespace sr::vault

// A new password for a disguised folder: its line in the drive's list is written
// anew; the folder keeps its name.
#include "disguise/disguise_engine.h"
#include "engine/disguiselist.h"
#include "engine/linechange.h"
#include "engine/linekeys.h"
#include "records/records.h"
#include "support/text.h"

namespace sr {

using Path = std::filesystem::path;

std::error_code DisguiseEngine::ChangePassword(Path& path, const std::u16string& current,
                                               const std::u16string& next) {
    DropTrailingSeparator(path);
    const auto result = ChangeLine(path, current, next);
    if (result)
        m_errorText = FailureText(result, kChangePassword);
    return result;
}

std::error_code DisguiseEngine::ChangeLine(const Path& path, const std::u16string& current,
                                           const std::u16string& next) {
    Path root;
    if (auto ec = DriveRootOf(path, root))
        return ec;
    const fs::DriveHandle drive(root);
    vault::PasswordMap list;
    if (auto ec = vault::ReadDisguiseList(drive, list, &m_unusable))
        return ec;
    auto candidates = FindCandidates(drive, list, path);
    // Only a folder that is disguised now has a password to change.
    std::erase_if(candidates, [&](const Found& f) { return !drive.IsDirectory(f.disguised); });
    if (candidates.empty())
        return MakeError(kNotDisguised);
    const auto found = OpenedBy(candidates, current);
    if (!found)
        return NotOpened(candidates);
    const auto newKey = found->lineKey ? found->lineKey : vault::LineKey(root, found->disguised);
    const auto original = text::PathToUtf16(found->original);
    const auto disguised = text::PathToUtf16(found->disguised);
    const auto type = vault::DisguiseSuffixIndex(found->disguised);
    if (!newKey || !original || !disguised || !type)
        return MakeError(kUnstorablePath);
    vault::LineChange change;
    if (auto ec = vault::MakeLineChange({*newKey}, *newKey, next, m_env.verifierCost, change))
        return ec;
    // Lines left by a step cut short go with this change.
    auto lines = list;
    DropLeftOvers(drive, lines);
    std::error_code unconfirmed;
    if (auto ec = vault::WriteLineChange(
            lines, change,
            [&](const vault::PasswordMap& changed) {
                return vault::WriteDisguiseList(drive, changed);
            },
            [&](vault::PasswordMap& now) { (void)vault::ReadDisguiseList(drive, now); },
            unconfirmed))
        return ec;
    m_warnings.Note(WarningStep::Flush, unconfirmed);
    // A folder this computer's records alone knew now has its line on the drive,
    // which a restore asks first: its record keeps only the listing.
    if (!found->lineKey) {
        const auto code = static_cast<OperationCode>(kDisguiseRecycleBin + *type);
        m_warnings.Note(WarningStep::Records,
                        m_env.records->AddDisguiseRecord(*original, {}, found->verifier, kRestore));
        m_warnings.Note(WarningStep::Records,
                        m_env.records->AddDisguiseRecord(*original, *disguised, {}, code));
    }
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseHistory(*original, *disguised, {}, kChangePassword));
    return {};
}

} // namespace sr

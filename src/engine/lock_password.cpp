// A new password for what the lock engine guards: a root protected whole, or an
// item locked on a drive. Only the entry's password line changes, through one
// rewrite of its password file; nothing moves.
#include "engine/linekeys.h"
#include "engine/lock_engine.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/text.h"

namespace sr {

using Path = std::filesystem::path;

std::error_code LockEngine::ChangePassword(Path& path, const std::u16string& current,
                                           const std::u16string& next) {
    DropTrailingSeparator(path);
    LoadPasswords(path);
    std::u16string key;
    Path driveRoot;
    std::error_code result = Locate(path, key, driveRoot);
    if (!result) {
        // A folder protected whole is a root of its own; an item's line is on its drive.
        const fs::DriveHandle drive(driveRoot);
        const bool wholeRoot =
            drive.IsDirectory(path) && vault::IsDriveProtected(drive.At(path), driveRoot);
        result = wholeRoot ? ChangeRootLine(path, driveRoot, current, next)
                           : ChangeItemLine(path, driveRoot, current, next);
    }
    if (result)
        m_errorText = FailureText(result, kChangePassword);
    return result;
}

std::error_code LockEngine::ChangeRootLine(const Path& root, const Path& driveRoot,
                                           const std::u16string& current,
                                           const std::u16string& next) {
    const fs::DriveHandle here = fs::DriveHandle(driveRoot).At(root);
    if (auto ec = vault::CheckVaultFolders(here, &m_unusable))
        return ec;
    if (root != driveRoot) // the drive's own file was repaired when it was read
        vault::RepairInterruptedRewrite(here);
    const auto line = vault::FindRootLine(here, driveRoot);
    if (!line)
        return MakeError(kNoVault);
    if (auto ec = Opens(line->value, current, OldDigest::Exact, root))
        return ec;
    const auto newKey = vault::LineKey(driveRoot, root);
    if (!newKey)
        return MakeError(kUnstorablePath);
    vault::LineChange change;
    if (auto ec = vault::MakeLineChange({line->key}, *newKey, next, m_env.verifierCost, change))
        return ec;
    vault::PasswordMap lines;
    vault::ReadPasswordFile(here, root / m_passwordFilePath, lines);
    return WriteChange(here, lines, change, text::PathToUtf16(root).value_or(u""));
}

std::error_code LockEngine::ChangeItemLine(const Path& item, const Path& driveRoot,
                                           const std::u16string& current,
                                           const std::u16string& next) {
    const fs::DriveHandle drive(driveRoot);
    if (auto ec = vault::CheckVaultFolders(drive, &m_unusable))
        return ec;
    const auto lines = m_passwords.find(vault::DriveKey(driveRoot));
    if (lines == m_passwords.end())
        return MakeError(kNoVault);
    if (item == driveRoot)
        return NotProtectedWhole(lines->second.size());
    const auto keys = vault::KeysNaming(lines->second, driveRoot, item,
                                        platform::NamesIgnoreCase(*m_env.volumes, driveRoot));
    if (keys.empty())
        return MakeError(kNoVault);
    // Spelled as its line spells it, as an unlock finds it. An item back at its
    // place is not locked any more: the unlock that stopped there finishes.
    const Path entry = vault::KeyPath(keys.front(), driveRoot).value_or(item);
    if (!drive.EntryExists(driveRoot / vault::VaultPath() / entry.lexically_relative(driveRoot)))
        return MakeError(kNoVault);
    if (auto ec = Opens(lines->second.at(keys.front()), current, OldDigest::Prefix, entry))
        return ec;
    const auto newKey = vault::LineKey(driveRoot, entry);
    if (!newKey)
        return MakeError(kUnstorablePath);
    vault::LineChange change;
    if (auto ec = vault::MakeLineChange(keys, *newKey, next, m_env.verifierCost, change))
        return ec;
    return WriteChange(drive, lines->second, change, text::PathToUtf16(entry).value_or(u""));
}

std::error_code LockEngine::WriteChange(const fs::DriveHandle& root,
                                        const vault::PasswordMap& lines,
                                        const vault::LineChange& change,
                                        const std::u16string& recordKey) {
    const Path file = root.Anchor() / m_passwordFilePath;
    std::error_code unconfirmed;
    if (auto ec = vault::WriteLineChange(
            lines, change,
            [&](const vault::PasswordMap& changed) {
                return vault::RewritePasswordFile(root, changed);
            },
            [&](vault::PasswordMap& now) {
                // A twin left by a failed rename goes, so it cannot take effect later;
                // beside a file the rename removed, it is the new file.
                vault::RepairInterruptedRewrite(root);
                vault::ReadPasswordFile(root, file, now);
            },
            unconfirmed))
        return ec;
    m_warnings.Note(WarningStep::Flush, unconfirmed);
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddLockHistory(recordKey, kChangePassword));
    return {};
}

} // namespace sr

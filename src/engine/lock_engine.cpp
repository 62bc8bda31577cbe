#include "engine/lock_engine.h"

#include "engine/lock_shared.h"
#include "engine/vault.h"
#include "engine/vaultpaths.h"
#include "operation/codes.h"
#include "platform/drivehandle.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/language.h"
#include "support/text.h"

namespace sr {

using Path = std::filesystem::path;
using namespace lockshared;

namespace {

// A list as a message shows it: a few items, then how many more; a list a hostile
// drive made up may hold millions.
template <typename Item, typename Show>
std::string ShownList(const std::vector<Item>& items, Show show) {
    constexpr std::size_t kShown = 20;
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i)
        list += (i ? ", " : "") + show(items[i]);
    if (items.size() > kShown)
        list += ", \u2026 (+" + std::to_string(items.size() - kShown) + ")";
    return list;
}

// "a", "b": the names as the message lists them.
std::string QuotedNames(const std::vector<Path>& names) {
    return ShownList(names, text::QuotedForDisplay);
}

// "a" → "a(1)": the entries that came back under new names.
std::string RenamedNames(const std::vector<std::pair<Path, Path>>& renamed) {
    return ShownList(renamed, [](const auto& names) {
        return text::QuotedForDisplay(names.first) + " \u2192 " +
               text::QuotedForDisplay(names.second);
    });
}

} // namespace

LockEngine::LockEngine(const EngineEnvironment& environment)
    : m_env(environment), m_passwordFilePath(vault::PasswordFilePath()) {}

std::error_code LockEngine::Initialize() {
    m_passwords.clear();
    for (const auto& volume : m_env.volumes->List()) {
        using platform::DriveType;
        if (volume.type != DriveType::Removable && volume.type != DriveType::Fixed &&
            volume.type != DriveType::Remote)
            continue;
        m_passwords[vault::DriveKey(volume.root)];
    }
    return {};
}

// Only the drive this run works on, whose lock it holds, is repaired and read: on
// another drive a twin may be the rewrite in progress of a copy run by another
// user, and removing it would lose that copy's change.
void LockEngine::LoadPasswords(const Path& path) {
    const auto root = m_env.volumes->DriveRootOf(path);
    if (!root)
        return;
    const auto lines = m_passwords.find(vault::DriveKey(*root));
    const fs::DriveHandle drive(*root);
    if (lines == m_passwords.end() || vault::CheckVaultFolders(drive))
        return; // a damaged vault is refused by the operation that needs it
    if (!m_onlyRead)
        vault::RepairInterruptedRewrite(drive);
    vault::ReadPasswordFile(drive, *root / m_passwordFilePath, lines->second);
}

std::error_code LockEngine::Execute(std::filesystem::path& path, const std::u16string& password,
                                    OperationCode code) {
    DropTrailingSeparator(path);
    LoadPasswords(path);
    std::error_code result;
    switch (code) {
    case kLockWithMarker:
    case kLockHidden:
        result = Lock(path, password, code);
        break;
    case kProtectRoot:
        result = Protect(path, password);
        break;
    case kUnlockItem:
        result = Unlock(path, password);
        break;
    case kUnprotectRoot:
        result = Unprotect(path, password);
        break;
    default:
        break;
    }
    if (result)
        m_errorText = FailureText(result, code);
    return result;
}

std::error_code LockEngine::Check(std::filesystem::path& path, OperationCode code) {
    if (code != kLockWithMarker && code != kLockHidden && code != kProtectRoot)
        return {};
    DropTrailingSeparator(path);
    m_onlyRead = true;
    LoadPasswords(path);
    ItemPlace item;
    RootPlace root;
    const std::error_code result =
        code == kProtectRoot ? CheckRoot(path, root) : CheckItem(path, item);
    m_onlyRead = false;
    if (result)
        m_errorText = FailureText(result, code);
    return result;
}

std::string LockEngine::FailureText(std::error_code result, OperationCode code) const {
    std::string text = ErrorTextForCode(result, Engine::Lock, *m_env.language);
    if (result == MakeError(kEntriesMissing))
        text = FormatMessage(text, QuotedNames(m_missing));
    if (result == MakeError(kMovedMarker))
        text = FormatMessage(text, QuotedNames(m_lockedAs));
    // A protect is told what stands in its way, an unlock how to open the items.
    if (result == MakeError(kItemsOnly))
        text = FormatMessage(code == kProtectRoot ? m_env.language->GetString("Messages/MSG0157")
                                                  : text,
                             std::to_string(m_lockedItems));
    if (result == MakeError(kUnusableDriveFile))
        text = FormatMessage(text, QuotedNames({m_unusable}));
    if (result == MakeError(kMountedOnRoot) || result == MakeError(kDamagedLine) ||
        result == MakeError(kMountedElsewhere) || result == MakeError(kInLockedFolder))
        text = FormatMessage(text, QuotedNames({m_named}));
    // An unlock is told which drive or folder protected whole holds the item.
    if (result == MakeError(kInProtectedRoot) && code == kUnlockItem)
        text =
            FormatMessage(m_env.language->GetString("Messages2/MSG0160"), QuotedNames({m_named}));
    if (result == MakeError(kEntryNotMoved))
        text = FormatMessage(text, QuotedNames({m_named})) + "\n" +
               ErrorTextForCode(m_unmovedReason, Engine::Lock, *m_env.language);
    // Part of the move happened: where the entries are now, and what brings them back.
    if (m_partly)
        text += "\n" + m_env.language->GetString(code == kProtectRoot ? "Messages/MSG0138"
                                                                      : "Messages/MSG0139");
    return text;
}

std::string LockEngine::GetWarningMessage() const {
    return m_warnings.Text(*m_env.language);
}

void LockEngine::Report(ProgressStep step, std::uint64_t done, std::uint64_t total) const {
    if (m_env.progress)
        m_env.progress(step, done, total);
}

std::string LockEngine::GetNoticeMessage() const {
    if (m_renamed.empty())
        return {};
    return FormatMessage(m_env.language->GetString("Messages2/MSG0165"), RenamedNames(m_renamed));
}

std::error_code LockEngine::Opens(const std::u16string& stored, const std::u16string& password,
                                  OldDigest rule, const Path& guarded) {
    if (!CanBeOpened(stored, rule)) {
        m_named = guarded;
        return MakeError(kDamagedLine);
    }
    return PasswordOpens(stored, password, rule) ? std::error_code() : MakeError(kWrongPassword);
}

// A record of this computer's blocks a lock or protect only while the drive shows
// its item locked; otherwise it is out of date and goes.
std::error_code LockEngine::CheckRecord(const std::u16string& key, const fs::DriveHandle& drive) {
    const auto recorded = m_env.records->FindLocked(key);
    if (!recorded)
        return {};
    if (vault::ShowsLocked(drive, text::PathFromUtf16(*recorded)))
        return MakeError(kAlreadyLocked);
    // Out of date: dropped (or by a later operation; a check only reads).
    if (!m_onlyRead)
        (void)m_env.records->AddLockRecord(*recorded, kUnlockItem);
    return {};
}

// A root that holds no line of its own is not protected: it may hold items locked
// one by one, each opened with its own password.
std::error_code LockEngine::NotProtectedWhole(std::size_t lockedItems) {
    m_lockedItems = lockedItems;
    return MakeError(lockedItems ? kItemsOnly : kNoVault);
}

} // namespace sr

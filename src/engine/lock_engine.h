// The lock engine: locks and unlocks single items, protects and unprotects roots.
// Every move is a rename within one volume; nothing is copied or enciphered.
// lock_items.cpp holds the single items, lock_roots.cpp the roots, lock_password.cpp
// the password changes, and lock_engine.cpp what they share.
#pragma once

#include "engine/environment.h"
#include "engine/linechange.h"
#include "engine/vault.h"
#include "operation/codes.h"
#include "operation/operation.h"
#include "operation/warnings.h"
#include "platform/drivehandle.h"

#include <vector>

namespace sr {

class LockEngine final : public IOperation {
  public:
    explicit LockEngine(const EngineEnvironment& environment);

    // Loads the password tables of every removable, fixed and remote drive.
    std::error_code Initialize() override;
    std::error_code Execute(std::filesystem::path& path, const std::u16string& password,
                            OperationCode code) override;
    // Runs the refusals of a lock of single items or a protect, reading only:
    // nothing on the drive or in the records is repaired or tidied. Every other
    // code passes.
    std::error_code Check(std::filesystem::path& path, OperationCode code) override;
    // Gives the root protected whole or the item at `path` the password `next`,
    // once `current` opens it. Only its password line changes; nothing moves.
    std::error_code ChangePassword(std::filesystem::path& path, const std::u16string& current,
                                   const std::u16string& next);
    std::string GetErrorMessage() const override { return m_errorText; }
    std::string GetWarningMessage() const override;
    std::string GetNoticeMessage() const override;

  private:
    // What a lock of an item has learnt of its place once no rule refuses it.
    struct ItemPlace {
        std::u16string key; // the record key
        std::filesystem::path root;
        std::u16string lineKey;
        bool ignoresCase = false;
        vault::PasswordMap* lines = nullptr; // the drive's password lines
    };
    // Everything that refuses a lock of `item` before its password is used.
    std::error_code CheckItem(const std::filesystem::path& item, ItemPlace& place);
    // What a protect of a root has learnt of it once no rule refuses it.
    struct RootPlace {
        std::u16string key; // the record key
        std::filesystem::path driveRoot;
        std::u16string lineKey;
        std::filesystem::path programTop; // the program's folder on the root, if there
        vault::PasswordMap* lines = nullptr;
        // A protect or unprotect cut off part-way left its list of moved names: the
        // root's own password finishes the protect (the moves, the dressing, this
        // computer's record). Half protected: some of those names are on the root.
        bool cutOff = false;
        bool halfProtected = false;
    };
    // Everything that refuses a protect of `root` before its password is used.
    std::error_code CheckRoot(const std::filesystem::path& root, RootPlace& place);
    // The mounts that keep a protect of `here`'s root from hiding what it holds.
    std::error_code CheckMountsOf(const fs::DriveHandle& here, const RootPlace& place);
    std::error_code Lock(const std::filesystem::path& item, const std::u16string& password,
                         OperationCode code);
    std::error_code Unlock(const std::filesystem::path& item, const std::u16string& password);
    std::error_code Protect(const std::filesystem::path& root, const std::u16string& password);
    std::error_code Unprotect(const std::filesystem::path& root, const std::u16string& password);
    std::error_code ChangeRootLine(const std::filesystem::path& root,
                                   const std::filesystem::path& driveRoot,
                                   const std::u16string& current, const std::u16string& next);
    std::error_code ChangeItemLine(const std::filesystem::path& item,
                                   const std::filesystem::path& driveRoot,
                                   const std::u16string& current, const std::u16string& next);
    // Puts `change` into the password file of `root`, whose lines are `lines`.
    std::error_code WriteChange(const fs::DriveHandle& root, const vault::PasswordMap& lines,
                                const vault::LineChange& change, const std::u16string& recordKey);
    // The text of a failure of the operation `code`.
    std::string FailureText(std::error_code result, OperationCode code) const;

    // The record key of `item` and its drive root, or why it has none.
    std::error_code Locate(const std::filesystem::path& item, std::u16string& key,
                           std::filesystem::path& root) const;
    void LoadPasswords(const std::filesystem::path& path);
    std::error_code CheckRecord(const std::u16string& key, const fs::DriveHandle& drive);
    std::error_code NotProtectedWhole(std::size_t lockedItems);
    // Nothing when `password` opens the line `stored` of `guarded`; kWrongPassword,
    // or kDamagedLine where no password could.
    std::error_code Opens(const std::u16string& stored, const std::u16string& password,
                          OldDigest rule, const std::filesystem::path& guarded);
    bool IsSystemRoot(const std::filesystem::path& root) const;
    // `programOnRoot`: the running program's folder is a top-level folder of the root.
    void DressRoot(const fs::DriveHandle& root, bool programOnRoot);
    // Tells the front end, if it asked, how far a long step is.
    void Report(ProgressStep step, std::uint64_t done, std::uint64_t total) const;

    const EngineEnvironment& m_env;
    std::filesystem::path m_passwordFilePath;
    vault::PasswordTable m_passwords;
    std::string m_errorText;
    std::vector<std::filesystem::path> m_missing;  // names an unprotect could not find
    std::vector<std::filesystem::path> m_lockedAs; // where a moved marker's item was locked
    std::size_t m_lockedItems = 0;                 // items on a root not protected whole
    std::filesystem::path m_named; // the entry, mount point or folder a failure names
    std::error_code m_unmovedReason;
    std::filesystem::path m_unusable; // a vault file that is no plain file or too large
    bool m_partly = false;            // a failed protect or unprotect left entries on both sides
    bool m_onlyRead = false;          // a check runs: nothing is repaired or tidied
    // Entries that came back under a new name, as "was" and "is", from the root.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_renamed;
    Warnings m_warnings;
};

} // namespace sr

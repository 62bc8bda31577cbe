// The lock engine: locks and unlocks single items, protects and unprotects roots.
// Every move is a rename within one volume; nothing is copied or enciphered.
#pragma once

#include "engine/errors.h"
#include "engine/operation.h"
#include "engine/vault.h"

#include <vector>

namespace sr {

class CEncrypt final : public IOperation {
  public:
    explicit CEncrypt(const EngineEnvironment& environment);

    // Loads the password tables of every removable, fixed and remote drive.
    int Initialize() override;
    int Execute(std::filesystem::path& path, const std::u16string& password, int code) override;
    std::string GetErrorMessage() const override { return m_errorText; }

  private:
    std::error_code Lock(const std::filesystem::path& item, const std::u16string& password,
                         int code);
    std::error_code Unlock(const std::filesystem::path& item, const std::u16string& password);
    std::error_code Protect(const std::filesystem::path& root, const std::u16string& password);
    std::error_code Unprotect(const std::filesystem::path& root, const std::u16string& password);

    std::error_code CheckRecord(const std::u16string& key, const std::filesystem::path& driveRoot);
    std::error_code NotProtectedWhole(std::size_t lockedItems);
    bool IsSystemRoot(const std::filesystem::path& root) const;
    std::error_code DressRoot(const std::filesystem::path& root) const;

    const EngineEnvironment& m_env;
    std::filesystem::path m_passwordFilePath;
    vault::PasswordTable m_passwords;
    std::string m_errorText;
    std::vector<std::filesystem::path> m_missing; // names an unprotect could not find
    std::size_t m_lockedItems = 0;                // items on a root not protected whole
};

} // namespace sr

// The one path every operation takes: a fresh engine per call, initialised,
// executed once, its error text kept for the caller.
#pragma once

#include "engine/operation.h"
#include "records/records.h"

#include <memory>

namespace sr {

class COperationFactory {
  public:
    static COperationFactory& Instance();
    // Kind 0 is the lock engine, kind 1 the disguise engine; any other kind gives null.
    std::unique_ptr<IOperation> CreateOperation(int kind,
                                                const EngineEnvironment& environment) const;
};

class COperation {
  public:
    // The program's facade over the default environment.
    static COperation& Instance();
    explicit COperation(const EngineEnvironment& environment) : m_env(environment) {}

    // Each returns the failure: an engine code or a platform code, each in its own
    // category; success may come with a warning (GetWarningMessage).
    std::error_code Encrypt(std::filesystem::path& path, const std::u16string& password, int code);
    std::error_code Decrypt(std::filesystem::path& path, const std::u16string& password, int code);
    std::error_code Disguise(std::filesystem::path& path, const std::u16string& password, int code);
    std::error_code Undisguise(std::filesystem::path& path, const std::u16string& password,
                               int code);

    // The text of the last failure (kept until the next failure replaces it).
    const std::string& GetErrorMessage() const { return m_errorText; }
    // What failed after the last operation took effect; empty when nothing did.
    const std::string& GetWarningMessage() const { return m_warningText; }

    // True when `root` is protected as a whole (it has its own password line), as
    // opposed to a drive that holds only items locked one by one.
    bool IsProtected(const std::filesystem::path& root) const;

    // Drops this user's lock records of `root` and below that the drive there does
    // not show as locked; returns the path as resolved.
    std::filesystem::path DropStaleRecords(const std::filesystem::path& root);

    // Reads a family's record and history files again from disk.
    void ReloadEncryptFiles();
    void ReloadCamouflageFiles();
    // Copies of the record lists for the window's tables.
    void RefreshEncryptRecords();
    void RefreshEncryptHistory();
    void RefreshCamouflageRecords();
    void RefreshCamouflageHistory();
    const std::vector<ENCRYPT_RECORD>& EncryptRecords() const { return m_encryptRecords; }
    const std::vector<ENCRYPT_RECORD>& EncryptHistory() const { return m_encryptHistory; }
    const std::vector<CAMOUFLAGE_RECORD>& CamouflageRecords() const { return m_camouflageRecords; }
    const std::vector<CAMOUFLAGE_RECORD>& CamouflageHistory() const { return m_camouflageHistory; }

  private:
    std::error_code Run(int kind, std::filesystem::path& path, const std::u16string& password,
                        int code);

    std::string m_errorText;
    std::string m_warningText;
    const EngineEnvironment& m_env;
    std::vector<ENCRYPT_RECORD> m_encryptRecords;
    std::vector<ENCRYPT_RECORD> m_encryptHistory;
    std::vector<CAMOUFLAGE_RECORD> m_camouflageRecords;
    std::vector<CAMOUFLAGE_RECORD> m_camouflageHistory;
};

} // namespace sr

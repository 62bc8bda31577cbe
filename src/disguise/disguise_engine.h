// The disguise engine: renames a folder with a shell class-identifier suffix, so
// the file manager shows a system object in its place, and renames it back.
#pragma once

#include "engine/environment.h"
#include "engine/vault.h"
#include "operation/codes.h"
#include "operation/operation.h"
#include "operation/warnings.h"
#include "platform/drivehandle.h"

#include <optional>
#include <vector>

namespace sr {

class DisguiseEngine final : public IOperation {
  public:
    explicit DisguiseEngine(const EngineEnvironment& environment) : m_env(environment) {}

    std::error_code Initialize() override { return {}; }
    std::error_code Execute(std::filesystem::path& path, const std::u16string& password,
                            OperationCode code) override;
    // Runs the refusals of a disguise, reading only (no record is tidied); every
    // other code passes.
    std::error_code Check(std::filesystem::path& path, OperationCode code) override;
    // Gives the disguised folder `path` names (by either name) the password `next`,
    // once `current` opens it. Only its line in the drive's list changes; one that
    // this computer's records alone knew gets a line there.
    std::error_code ChangePassword(std::filesystem::path& path, const std::u16string& current,
                                   const std::u16string& next);
    std::string GetErrorMessage() const override { return m_errorText; }
    std::string GetWarningMessage() const override;

    // The suffix of a disguise code (5 to 8); empty for any other code.
    static std::u16string_view Suffix(OperationCode code);

  private:
    // Where a restore finds a disguised folder: its disguised path, the path it
    // goes back to, and the verifier (or old digest) that opens it.
    struct Found {
        std::filesystem::path disguised;
        std::filesystem::path original;
        std::u16string verifier;
        std::optional<std::u16string> lineKey; // its line in the drive's list
    };

    // What a disguise has learnt of its folder's place once no rule refuses it.
    struct FolderPlace {
        std::u16string key; // the record key
        std::filesystem::path root;
        vault::PasswordMap before; // the drive's list as read
        vault::PasswordMap list;   // the same without the lines of steps cut short
    };
    // Everything that refuses a disguise of `folder` before its password is used.
    std::error_code CheckFolder(const std::filesystem::path& folder, FolderPlace& place);
    // The name a disguise as `code` gives `folder`, or why it cannot take it.
    struct NewName {
        std::error_code error;
        std::filesystem::path path;
        std::u16string lineKey; // its line on the drive's list
        std::u16string text;    // as the records hold it
    };
    NewName CheckNewName(const std::filesystem::path& folder, OperationCode code,
                         const FolderPlace& place) const;
    std::error_code Disguise(const std::filesystem::path& folder, const std::u16string& password,
                             OperationCode code);
    // On success `folder` names the place the folder came back to.
    std::error_code Restore(std::filesystem::path& folder, const std::u16string& password);
    // The root of the drive `folder` lies on, or why there is none to work on.
    std::error_code DriveRootOf(const std::filesystem::path& folder,
                                std::filesystem::path& root) const;
    bool IgnoresCase(const std::filesystem::path& root) const;
    // The disguised folder `path` names by its disguised or its original name: in
    // the drive's list, or in this computer's records.
    std::optional<Found> FindOnDrive(const fs::DriveHandle& drive, const vault::PasswordMap& list,
                                     const std::filesystem::path& path) const;
    std::vector<Found> FindRecorded(const fs::DriveHandle& drive,
                                    const std::filesystem::path& path) const;
    // Every disguised folder `path` may name: the drive's line, else this
    // computer's records.
    std::vector<Found> FindCandidates(const fs::DriveHandle& drive, const vault::PasswordMap& list,
                                      const std::filesystem::path& path) const;
    // The first of `candidates` that `password` opens; nothing when none.
    // kWrongPassword for `candidates` none of which the password opened, or
    // kDamagedLine where no password could open any.
    std::error_code NotOpened(const std::vector<Found>& candidates);
    static std::optional<Found> OpenedBy(const std::vector<Found>& candidates,
                                         const std::u16string& password);
    void DropLeftOvers(const fs::DriveHandle& drive, vault::PasswordMap& list);
    std::error_code ChangeLine(const std::filesystem::path& path, const std::u16string& current,
                               const std::u16string& next);
    std::string FailureText(std::error_code result, OperationCode code) const;

    const EngineEnvironment& m_env;
    std::string m_errorText;
    std::filesystem::path m_unusable; // a file of the drive's that is no plain file
    std::filesystem::path m_damaged;  // a disguised folder whose line no password opens
    bool m_onlyRead = false;          // a check runs: no record is tidied
    Warnings m_warnings;
};

} // namespace sr

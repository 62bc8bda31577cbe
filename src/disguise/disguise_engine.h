// The disguise engine: renames a folder with a shell class-identifier suffix, so
// the file manager shows a system object in its place, and renames it back.
#pragma once

#include "operation/codes.h"
#include "operation/operation.h"
#include "operation/warnings.h"
#include "platform/drivehandle.h"

namespace sr {

class DisguiseEngine final : public IOperation {
  public:
    explicit DisguiseEngine(const EngineEnvironment& environment) : m_env(environment) {}

    std::error_code Initialize() override { return {}; }
    std::error_code Execute(std::filesystem::path& path, const std::u16string& password,
                            OperationCode code) override;
    std::string GetErrorMessage() const override { return m_errorText; }
    std::string GetWarningMessage() const override;

    // The suffix of a disguise code (5 to 8); empty for any other code.
    static std::u16string_view Suffix(OperationCode code);

  private:
    std::error_code Disguise(const std::filesystem::path& folder, const std::u16string& password,
                             OperationCode code);
    std::error_code Restore(const std::filesystem::path& folder, const std::u16string& password);
    fs::DriveHandle DriveOf(const std::filesystem::path& folder) const;

    const EngineEnvironment& m_env;
    std::string m_errorText;
    Warnings m_warnings;
};

} // namespace sr

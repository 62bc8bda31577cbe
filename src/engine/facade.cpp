/*
 * Builds a fresh engine on each call through a singleton factory and runs it over the facade's
 * environment; it also forwards record reloads and list copies to the record manager. Kind 0
 * serves both lock directions and kind 1 both disguise directions, and the code argument is passed
 * through to Execute.
 */
#include "engine/facade.h"

#include "disguise/camouflage.h"
#include "engine/encrypt.h"

namespace sr {

COperationFactory& COperationFactory::Instance() {
    // A function-local static, built on the first call and shared after that.
    static COperationFactory factory;
    return factory;
}

std::unique_ptr<IOperation>
COperationFactory::CreateOperation(int kind, const EngineEnvironment& environment) const {
    switch (kind) {
    case 0:
        return std::make_unique<CEncrypt>(environment);
    case 1:
        return std::make_unique<CCamouflage>(environment);
    default:
        return nullptr;
    }
}

COperation& COperation::Instance() {
    static COperation facade(DefaultEnvironment());
    return facade;
}

int COperation::Run(int kind, std::filesystem::path& path, const std::u16string& password,
                    int code) {
    auto engine = COperationFactory::Instance().CreateOperation(kind, m_env);
    int result = engine->Initialize();
    // Execute runs only when Initialize returned 0.
    if (result == 0)
        result = engine->Execute(path, password, code);
    // The error text changes only on failure, so after a success it still holds the text of the
    // previous failure.
    if (result != 0)
        m_errorText = engine->GetErrorMessage();
    return result;
}

int COperation::Encrypt(std::filesystem::path& path, const std::u16string& password, int code) {
    return Run(0, path, password, code);
}
int COperation::Decrypt(std::filesystem::path& path, const std::u16string& password, int code) {
    return Run(0, path, password, code);
}
int COperation::Disguise(std::filesystem::path& path, const std::u16string& password, int code) {
    return Run(1, path, password, code);
}
int COperation::Undisguise(std::filesystem::path& path, const std::u16string& password, int code) {
    return Run(1, path, password, code);
}

void COperation::ReloadEncryptFiles() {
    m_env.records->LoadEncryptFiles();
}
void COperation::ReloadCamouflageFiles() {
    m_env.records->LoadCamouflageFiles();
}
void COperation::RefreshEncryptRecords() {
    // kRecord and kHistory choose which list the record manager copies into the member.
    m_env.records->GetEncryptRecords(kRecord, m_encryptRecords);
}
void COperation::RefreshEncryptHistory() {
    m_env.records->GetEncryptRecords(kHistory, m_encryptHistory);
}
void COperation::RefreshCamouflageRecords() {
    m_env.records->GetCamouflageRecords(kRecord, m_camouflageRecords);
}
void COperation::RefreshCamouflageHistory() {
    m_env.records->GetCamouflageRecords(kHistory, m_camouflageHistory);
}

} // namespace sr

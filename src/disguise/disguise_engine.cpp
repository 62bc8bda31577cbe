#include "disguise/disguise_engine.h"

#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/formats.h"
#include "support/text.h"

namespace sr {

namespace {

using Path = std::filesystem::path;

std::error_code PlatformError(int code) {
    return {code, std::system_category()};
}

} // namespace

// The drive that holds a folder, reached from its root; a folder on no listed
// drive from the folder that holds it.
fs::DriveHandle DisguiseEngine::DriveOf(const Path& folder) const {
    return fs::DriveHandle(m_env.volumes->DriveRootOf(folder).value_or(folder.parent_path()));
}

std::u16string_view DisguiseEngine::Suffix(OperationCode code) {
    switch (code) {
    case kDisguiseRecycleBin:
        return u".{645FF040-5081-101B-9F08-00AA002F954E}";
    case kDisguisePrinters:
        return u".{2227A280-3AEA-1069-A2DE-08002B30309D}";
    case kDisguiseNetworkConnections:
        return u".{992CFFA0-F557-101A-88EC-00DD010CCC48}";
    case kDisguiseNetworkPlaces:
        return u".{208D2C60-3AEA-1069-A2D7-08002B30309D}";
    default:
        return {};
    }
}

std::error_code DisguiseEngine::Execute(std::filesystem::path& path, const std::u16string& password,
                                        OperationCode code) {
    DropTrailingSeparator(path);
    std::error_code result;
    if (code >= kDisguiseRecycleBin && code <= kDisguiseNetworkPlaces)
        result = Disguise(path, password, code);
    else if (code == kRestore)
        result = Restore(path, password);
    if (result)
        m_errorText = ErrorTextForCode(result, Engine::Disguise, *m_env.language);
    return result;
}

std::string DisguiseEngine::GetWarningMessage() const {
    return m_warnings.Text(*m_env.language);
}

std::error_code DisguiseEngine::Disguise(const Path& folder, const std::u16string& password,
                                         OperationCode code) {
    // The five-field record lines cannot hold a ";" or a line break faithfully.
    const auto key = text::PathToUtf16(folder);
    if (!key || key->find_first_of(u";\r\n") != std::u16string::npos)
        return MakeError(kUnstorablePath);
    std::u16string disguised;
    if (m_env.records->FindDisguised(*key, disguised))
        return MakeError(kAlreadyDisguised);
    // A drive root, a file, a link or a mount point is not a folder to disguise.
    const fs::DriveHandle drive = DriveOf(folder);
    if (folder == drive.Anchor() || !drive.IsDirectory(folder))
        return MakeError(kNotAFolder);

    const std::u16string newName = *key + std::u16string(Suffix(code));
    const std::u16string digest = MakeVerifier(password, m_env.verifierCost);
    if (digest.empty())
        return PlatformError(platform::ErrorNotEnoughMemory());
    // The record goes first: a disguised folder without its record could not be
    // restored, while a record of a folder still at its own name is dropped by
    // the next restore.
    if (auto ec = m_env.records->AddDisguiseRecord(*key, newName, digest, code)) {
        // A line that reached the file but not the disk would name a folder that is
        // not disguised: the file is written again from the records read before.
        (void)m_env.records->SaveDisguiseRecords();
        return ec;
    }
    if (auto ec = drive.RenameNoReplace(folder, text::PathFromUtf16(newName))) {
        // Left in place, the record is dropped by the next restore (see above).
        (void)m_env.records->AddDisguiseRecord(*key, newName, digest, kRestore);
        return ec;
    }
    // The folder is disguised: what fails from here on is a warning.
    m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(folder.parent_path()));
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseHistory(*key, newName, digest, code));
    return {};
}

std::error_code DisguiseEngine::Restore(const Path& folder, const std::u16string& password) {
    const auto key = text::PathToUtf16(folder);
    std::u16string disguised;
    if (!key || !m_env.records->FindDisguised(*key, disguised))
        return MakeError(kNotDisguised);
    // The verifier of the record the password opens (old records hold a digest,
    // compared without regard to case, as it always was).
    std::u16string digest;
    for (const auto& stored : m_env.records->DisguiseVerifiers(*key)) {
        if (PasswordOpens(stored, password, OldDigest::IgnoringCase)) {
            digest = stored;
            break;
        }
    }
    if (digest.empty())
        return MakeError(kWrongPassword);
    const Path disguisedPath = text::PathFromUtf16(disguised);
    const fs::DriveHandle drive = DriveOf(folder);
    if (drive.EntryExists(disguisedPath)) {
        const Path target = MakeUniquePath(drive, folder);
        if (auto ec = drive.RenameNoReplace(disguisedPath, target))
            return ec;
        // The folder is back: what fails from here on is a warning (a record left
        // behind is dropped by the next restore, which finds the folder in place).
        m_warnings.Note(WarningStep::Flush, drive.SyncDirectory(target.parent_path()));
    } else if (!drive.IsDirectory(folder)) {
        // Otherwise a disguise or restore stopped with the folder at its own
        // name, and only the record is left to drop.
        return PlatformError(platform::ErrorFileNotFound());
    }
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseRecord(*key, disguised, digest, kRestore));
    m_warnings.Note(WarningStep::Records,
                    m_env.records->AddDisguiseHistory(*key, disguised, digest, kRestore));
    return {};
}

} // namespace sr

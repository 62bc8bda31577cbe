// Temporary folders declared as drives through the injected volume table, with
// their own records folder and the shipped language files.
#pragma once

#include "application/facade.h"
#include "platform/disks.h"
#include "platform/volumes.h"
#include "records/records.h"
#include "support/language.h"

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace sr::test {

using Path = std::filesystem::path;

// Verifiers as cheap as the hash allows, so the suites run in seconds; what they
// test of a verifier does not depend on its cost.
inline constexpr VerifierCost kTestVerifierCost{1, 64};

class FakeVolumeTable final : public platform::VolumeTable {
  public:
    std::vector<platform::Volume> volumes;
    std::vector<platform::Volume> List() const override { return volumes; }
};

// Disks and volumes as recorded facts.
class FakeDiskFacts final : public platform::DiskFacts {
  public:
    bool opens = true;
    std::vector<platform::VolumeFacts> volumes;
    std::map<std::uint32_t, platform::DiskGeometry> disks;

    bool ReadVolumes(std::vector<platform::VolumeFacts>& out) override {
        if (opens)
            out = volumes;
        return opens;
    }
    std::optional<platform::DiskGeometry> ReadGeometry(std::uint32_t disk) override {
        const auto it = disks.find(disk);
        return it == disks.end() ? std::nullopt : std::optional(it->second);
    }
};

// An operation's result, compared with the numbers the tests name: 0, an engine
// code (86, 1001 and up, in the engine's category) or a platform code (in the
// system's): the two share numbers, so a platform 86 is no wrong password.
struct Outcome {
    std::error_code error;
    bool operator==(int code) const;
    bool operator==(const Outcome& other) const { return error == other.error; }
};
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// A fresh temporary folder, removed with everything below it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const Path& path() const { return m_path; }

  private:
    Path m_path;
};

// One test world: drives under a temporary folder, a program folder beside them
// with the shipped files, the user's records folder, and a facade over them.
class World {
  public:
    explicit World(int driveCount = 1, platform::DriveType type = platform::DriveType::Removable);

    Path drive(int index = 0) const { return volumes.volumes.at(index).root; }
    COperation& facade() { return *m_facade; }
    CRecordManager& records() { return *m_records; }
    // A new record manager reading the same folder, as a second start would.
    std::unique_ptr<CRecordManager> ReloadRecords() const;

    Outcome Run(int code, Path path, const std::u16string& password);

    TempFolder temp;
    FakeVolumeTable volumes;
    Path programFolder;
    Path recordsFolder;
    std::unique_ptr<CLanguageManager> language;

  private:
    std::unique_ptr<CRecordManager> m_records;
    EngineEnvironment m_env;
    std::unique_ptr<COperation> m_facade;
};

// Paths and UTF-8 texts as the UTF-16 the records hold.
std::u16string U(const Path& path);
std::u16string U(const std::string& utf8);

void WriteText(const Path& file, const std::string& content);
std::string ReadText(const Path& file);
// False where the system or the user's rights allow no symbolic links (Wine has
// none; Windows needs a privilege for them).
bool TryCreateSymlink(const Path& target, const Path& link);
// Sorted relative paths of everything below `root`, with file contents.
std::vector<std::string> Manifest(const Path& root);

} // namespace sr::test

/*
 * Builds isolated test worlds. TempFolder makes a fresh folder under the system temp directory and
 * removes its whole tree when destroyed. World puts drive folders, a program folder holding the
 * shipped files, and a records folder under that TempFolder, then joins them through an engine
 * environment into a facade. Run turns a test's operation number into a facade call, and Outcome
 * compares the resulting error with a plain number. The other helpers write, read, link and list
 * files for assertions.
 */
#include "core/temp_drive.h"

#include "operation/codes.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "support/text.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace sr::test {

namespace fsys = std::filesystem;

TempFolder::TempFolder() {
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart: process 4242 gets strongroom-test-4242-0, then -1.
    static std::atomic<int> counter{0};
    m_path = fsys::temp_directory_path() /
             ("strongroom-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears anything left at this name by an earlier process that had the same id.
    fsys::remove_all(m_path);
    fsys::create_directories(m_path);
}

namespace {

// Removes a tree through the drive handle, which reaches every name the program
// makes (to the C runtime on Windows a last component "com8.{...}" is a serial port).
void RemoveTree(const fs::DriveHandle& top, const Path& path) {
    std::error_code ec;
    // Entries the tests or the program made read-only must not stop the clean-up.
    fsys::permissions(path, fsys::perms::owner_all, fsys::perm_options::add, ec);
    top.SetAttributes(path, 0);
    std::vector<fs::DirEntry> entries;
    // ListDirectory is tested with "!", so a false result means the listing worked; children are
    // removed depth-first before their now-empty directory.
    if (top.IsDirectory(path) && !top.ListDirectory(path, entries)) {
        for (const auto& entry : entries)
            RemoveTree(top, path / entry.name);
        top.RemoveEmptyDirectory(path);
    } else if (top.DeleteFile(path)) {
        top.RemoveEmptyDirectory(path); // a link to a folder, on Windows
    }
}

} // namespace

TempFolder::~TempFolder() {
    // The handle is opened on the parent so that the top folder itself can be removed.
    RemoveTree(fs::DriveHandle(m_path.parent_path()), m_path);
}

World::World(int driveCount, platform::DriveType type) {
    for (int i = 0; i < driveCount; ++i) {
        const Path root = temp.path() / ("drive" + std::to_string(i));
        fsys::create_directories(root);
        // Every drive root is declared in the fake volume table with the same type.
        volumes.volumes.push_back({root, type});
    }
    programFolder = temp.path() / "program";
    fsys::create_directories(programFolder / "KestrelVaultExt");
    // The test files are written after this copy, so they replace any shipped file of the same
    // name.
    fsys::copy(STRONGROOM_DIST_DIR, programFolder,
               fsys::copy_options::recursive | fsys::copy_options::overwrite_existing);
    WriteText(programFolder / "ZUDUzurede-Readme.txt", "readme");
    WriteText(programFolder / "Description.ini", "[.ShellClassInfo]\r\nIconResource=x\r\n");
    WriteText(programFolder / "KestrelVaultExt" / "payload.txt", "payload");
    WriteText(programFolder / "KestrelVaultExt" / "strongroom-cli", "program");
    recordsFolder = temp.path() / "appdata" / "KestrelVaultExt";
    // Order matters: records take the language, m_env keeps pointers to volumes, records and
    // language, and the facade, built last, uses m_env.
    language = std::make_unique<CLanguageManager>(programFolder);
    m_records = std::make_unique<CRecordManager>(recordsFolder, *language);
    m_env = EngineEnvironment{&volumes,      m_records.get(),        language.get(),
                              programFolder, {temp.path() / "home"}, kTestVerifierCost};
    m_facade = std::make_unique<COperation>(m_env);
}

std::unique_ptr<CRecordManager> World::ReloadRecords() const {
    // A separate manager reads only what is already stored in the folder.
    return std::make_unique<CRecordManager>(recordsFolder, *language);
}

Outcome World::Run(int number, Path path, const std::u16string& password) {
    const auto code = static_cast<OperationCode>(number);
    switch (code) {
    case kLockWithMarker:
    case kLockHidden:
    case kProtectRoot:
        return {m_facade->Lock(path, password, code)};
    case kUnlockItem:
    case kUnprotectRoot:
        return {m_facade->Unlock(path, password, code)};
    case kRestore:
        return {m_facade->Undisguise(path, password, code)};
    // Every other number, including unknown ones, goes to Disguise.
    default:
        return {m_facade->Disguise(path, password, code)};
    }
}

bool Outcome::operator==(int code) const {
    if (code == 0)
        return !error;
    // Example: 1005 is compared as an engine error, while 5 and 1100 are compared as system errors
    // with those values.
    const bool engine = code == kWrongPassword || (code > 1000 && code < 1100);
    return error == (engine ? MakeError(static_cast<EngineCode>(code))
                            : std::error_code(code, std::system_category()));
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    // An empty error prints "success 0".
    return out << (outcome.error ? outcome.error.category().name() : "success") << " "
               << outcome.error.value();
}

std::u16string U(const Path& path) {
    return *text::PathToUtf16(path);
}
std::u16string U(const std::string& utf8) {
    return *text::Utf8ToUtf16(utf8);
}

void WriteText(const Path& file, const std::string& content) {
    fs::CreateDirectories(file.parent_path());
    // Binary mode writes "\r\n" byte for byte, as Description.ini needs.
    std::ofstream(file, std::ios::binary) << content;
}

bool TryCreateSymlink(const Path& target, const Path& link) {
    std::error_code ec;
    if (fsys::is_directory(target))
        fsys::create_directory_symlink(target, link, ec);
    else
        fsys::create_symlink(target, link, ec);
    // The error_code overloads report failure here instead of throwing.
    return !ec;
}

std::string ReadText(const Path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> Manifest(const Path& root) {
    std::vector<std::string> entries;
    for (const auto& entry : fsys::recursive_directory_iterator(root)) {
        std::string line = entry.path().lexically_relative(root).string();
        // A large file (a sparse one a test planted) is told by its size.
        if (entry.is_regular_file() && !entry.is_symlink())
            line += entry.file_size() > (1u << 20)
                        ? " (" + std::to_string(entry.file_size()) + " bytes)"
                        : " = " + ReadText(entry.path());
        entries.push_back(line);
    }
    // Sorting makes the result independent of the unspecified order in which the directory is
    // iterated.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace sr::test

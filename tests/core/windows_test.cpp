// What the Windows backend does on a Windows system (run under Wine in CI).
#ifdef _WIN32

#include "core/temp_drive.h"
#include "engine/linekeys.h"
#include "engine/rootentries.h"
#include "engine/vault.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "platform/userdirs.h"
#include "platform/volumes.h"
#include "support/text.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <gtest/gtest.h>
#include <windows.h>

// windows.h maps this name to CreateDirectoryW; here it names the backend's.
#undef CreateDirectory

using namespace sr;
using sr::test::TempFolder;
using sr::test::WriteText;

namespace {

std::vector<std::wstring> Names(const std::filesystem::path& folder) {
    std::vector<fs::DirEntry> entries;
    EXPECT_FALSE(fs::ListDirectory(folder, entries));
    std::vector<std::wstring> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

} // namespace

TEST(Windows, HiddenAndSystemAttributesAreSetAndReadBack) {
    TempFolder temp;
    const auto file = temp.path() / "file";
    WriteText(file, "x");
    // The sets the program uses: hidden and system on the vault and desktop.ini,
    // read-only alone on a protected root, none when cleaning up. (Wine, for a
    // user other than root, cannot change the hidden and system attributes of a
    // file that is read-only.)
    for (const std::uint32_t wanted : {std::uint32_t(fs::AttrHidden | fs::AttrSystem), 0u,
                                       std::uint32_t(fs::AttrReadOnly), 0u}) {
        ASSERT_FALSE(fs::DriveHandle(temp.path()).SetAttributes(file, wanted));
        EXPECT_EQ(::GetFileAttributesW(file.c_str()) &
                      (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY),
                  wanted);
    }
}

// Windows cuts the trailing periods off the last component of a name it creates
// and keeps them in a middle component, so a vault made with the periods in its
// names ends up under names without them and cannot be reached through the
// periods again. The vault constants hold the names as they stand on disk.
TEST(Windows, TrailingPeriodsOfVaultNamesAsWindowsHandlesThem) {
    TempFolder temp;
    const auto recycler = temp.path() / vault::kVaultFolders[0];
    ASSERT_FALSE(fs::CreateDirectory(recycler));
    const std::wstring withPeriods = vault::kVaultFolders[1].native() + L"....";
    ASSERT_TRUE(::CreateDirectoryW((recycler / withPeriods).c_str(), nullptr));
    EXPECT_EQ(Names(recycler), std::vector<std::wstring>{vault::kVaultFolders[1].native()});
    ASSERT_FALSE(fs::CreateDirectory(recycler / vault::kVaultFolders[1] / vault::kVaultFolders[2]));
    EXPECT_EQ(::GetFileAttributesW((recycler / withPeriods / vault::kVaultFolders[2]).c_str()),
              INVALID_FILE_ATTRIBUTES);

    // "com8.{...}" as a last component is the serial port COM8 to the plain
    // calls; the backend creates and finds the folder under its own name.
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(temp.path())));
    const auto dollars = recycler / vault::kVaultFolders[1] / vault::kVaultFolders[2];
    EXPECT_EQ(Names(dollars), std::vector<std::wstring>{vault::kVaultFolders[3].native()});
    EXPECT_TRUE(fs::DriveHandle(temp.path()).IsDirectory(dollars / vault::kVaultFolders[3]));
    EXPECT_TRUE(fs::IsRegularFile(temp.path() / vault::PasswordFilePath()));
}

TEST(Windows, LongPathsBelowTheVaultWork) {
    TempFolder temp;
    auto deep = temp.path() / vault::VaultPath();
    for (int i = 0; i < 12; ++i)
        deep /= std::wstring(40, wchar_t(L'a' + i));
    ASSERT_GT(deep.native().size(), std::size_t(MAX_PATH));
    ASSERT_FALSE(fs::CreateDirectories(deep));
    ASSERT_FALSE(fs::WriteFileFlushed(deep / "f", "deep"));
    std::string bytes;
    ASSERT_FALSE(fs::ReadFile(deep / "f", bytes));
    EXPECT_EQ(bytes, "deep");
}

TEST(Windows, RecordsLiveInAppData) {
    const wchar_t* appData = ::_wgetenv(L"APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(platform::ApplicationDataFolder(), std::filesystem::path(appData));
}

// The test script declares drive letters as removable drives of this system and
// names them in STRONGROOM_TEST_REMOVABLE_DRIVES ("E:\;F:\").
TEST(Windows, LogicalDrivesAndTheirTypes) {
    const auto volumes = platform::SystemVolumeTable()->List();
    const auto typeOf = [&](const std::wstring& root) {
        for (const auto& v : volumes)
            if (v.root.native() == root)
                return v.type;
        return platform::DriveType::Unknown;
    };
    EXPECT_EQ(typeOf(L"C:\\"), platform::DriveType::Fixed);
    const char* declared = std::getenv("STRONGROOM_TEST_REMOVABLE_DRIVES");
    if (!declared)
        GTEST_SKIP() << "no removable drives declared (STRONGROOM_TEST_REMOVABLE_DRIVES)";
    std::string list = declared;
    for (std::size_t start = 0; start < list.size();) {
        const auto end = std::min(list.find(';', start), list.size());
        const auto root = std::filesystem::path(list.substr(start, end - start)).native();
        EXPECT_EQ(typeOf(root), platform::DriveType::Removable) << list;
        start = end + 1;
    }
}

// A drive letter in lower case and forward slashes (as a file dialog gives them)
// name the same item, whatever its script: it locks, and unlocks under the other
// spelling.
TEST(Windows, DriveLettersAndSeparatorsInAnySpelling) {
    sr::test::World world;
    for (const wchar_t* name :
         {L"doc.txt", L"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442 \u65e5\u672c.txt"}) {
        WriteText(world.drive() / "d" / name, "doc");
        std::wstring spelled = (world.drive() / "d" / name).native();
        spelled[0] = static_cast<wchar_t>(std::towlower(spelled[0]));
        std::replace(spelled.begin(), spelled.end(), L'\\', L'/');
        ASSERT_EQ(world.Run(0, spelled, u"pw"), 0) << world.facade().GetErrorMessage();
        EXPECT_FALSE(fs::Exists(world.drive() / "d" / name));
        ASSERT_EQ(world.Run(3, world.drive() / "d" / name, u"pw"), 0)
            << world.facade().GetErrorMessage();
        EXPECT_EQ(sr::test::ReadText(world.drive() / "d" / name), "doc");
    }
}

// A name Windows allows but UTF-16 text does not (an unpaired surrogate) goes
// through the engine's decisions and messages without an exception: protect moves
// it like any other (Wine's file systems cannot hold such a name, so the decision
// is asked directly).
TEST(Windows, NamesWithUnpairedSurrogatesAreHandledLikeAnyOther) {
    sr::test::TempFolder temp;
    const std::wstring odd = std::wstring(L"odd") + wchar_t(0xD800) + L"name";
    EXPECT_FALSE(vault::StaysOnRoot(fs::DriveHandle(temp.path()), {odd, fs::EntryKind::File},
                                    temp.path(), {}));
    EXPECT_FALSE(vault::StaysOnRoot(fs::DriveHandle(temp.path()), {odd, fs::EntryKind::Directory},
                                    temp.path(), {}));
    EXPECT_FALSE(text::PathForDisplay(temp.path() / odd).empty());
    EXPECT_TRUE(vault::LineKey("E:\\", std::wstring(L"E:\\") + odd).has_value());
}

#endif

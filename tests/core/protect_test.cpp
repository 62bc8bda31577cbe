#include "core/temp_drive.h"
#include "engine/movelist.h"
#include "engine/vault.h"
#include "passwords/digest.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "support/linefile.h"
#include "support/text.h"

#include <gtest/gtest.h>

using namespace sr;
using sr::test::Manifest;
using sr::test::ReadText;
using sr::test::World;
using sr::test::WriteText;

namespace {

void FillRoot(const std::filesystem::path& root) {
    WriteText(root / "docs" / "a.txt", "a");
    WriteText(root / "docs" / "sub" / "b.bin", std::string("\0\1\2", 3));
    WriteText(root / "a.txt", "top");
    WriteText(root / ".hidden", "dot");
    WriteText(root / "Grüße 密码", "unicode");
    std::filesystem::create_directories(root / "empty");
}

} // namespace

TEST(Protect, RoundTripBringsBackEveryByte) {
    World world;
    const auto root = world.drive();
    FillRoot(root);
    const auto before = Manifest(root);
    ASSERT_EQ(world.Run(2, root, u"pw"), 0);

    // The top level shows the dressing, the vault and what is never moved.
    std::vector<std::string> top;
    for (const auto& e : std::filesystem::directory_iterator(root))
        top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{".hidden", "KestrelVaultExt", "RECYCLER.BIN1",
                                             "ZUDUzurede-Readme.txt", "desktop.ini"}));
    EXPECT_EQ(ReadText(root / "KestrelVaultExt" / "payload.txt"), "payload");
#ifndef _WIN32
    EXPECT_EQ(ReadText(root / ".hidden"), "dot\nRECYCLER.BIN1\ndesktop.ini");
#endif
    EXPECT_TRUE(vault::IsDriveProtected(fs::DriveHandle(root), root));
    EXPECT_FALSE(fs::EntryExists(root / vault::MoveListPath()));
    EXPECT_TRUE(world.records().IsLocked(*text::PathToUtf16(root)));

    EXPECT_EQ(world.Run(4, root, u"wrong"), 86);
    EXPECT_EQ(world.Run(2, root, u"pw"), 1001);
    // As an unprotect cut off after moving "docs" back leaves it: its list names
    // everything, and the run that finishes the job finds every name.
    ASSERT_FALSE(
        vault::WriteMoveList(fs::DriveHandle(root), {"docs", "a.txt", "empty", "Grüße 密码"}));
    std::filesystem::rename(root / vault::VaultPath() / "docs", root / "docs");
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    auto after = Manifest(root);
    std::erase_if(after, [](const std::string& e) { return e.starts_with("KestrelVaultExt"); });
    EXPECT_EQ(after, before);
    EXPECT_FALSE(world.records().IsLocked(*text::PathToUtf16(root)));
}

TEST(Protect, RefusesAFilledVaultAndRestoresUnderFreeNames) {
    World world;
    const auto root = world.drive();
    WriteText(root / "report.txt", "old");
    ASSERT_EQ(world.Run(2, root, u"pw"), 0);
    WriteText(root / "report.txt", "new");
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    EXPECT_EQ(ReadText(root / "report.txt"), "new");
    EXPECT_EQ(ReadText(root / "report(1).txt"), "old");

    World filled;
    WriteText(filled.drive() / vault::VaultPath() / "x", "x");
    WriteText(filled.drive() / "y", "y");
    EXPECT_EQ(filled.Run(2, filled.drive(), u"pw"), 1005);
    EXPECT_EQ(ReadText(filled.drive() / "y"), "y");
    EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(filled.drive()), filled.drive()));
}

TEST(Protect, TheRootsOwnLineDecides) {
    World world;
    const auto root = world.drive();
    ASSERT_EQ(world.Run(2, root, u"first"), 0);
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                      u"other;" + PasswordDigest(u"second")));
    EXPECT_EQ(world.Run(4, root, u"second"), 86);
    EXPECT_EQ(world.Run(4, root, u"first"), 0);
}

TEST(Protect, AFailedOrInterruptedProtectLeavesNoPasswordNobodySet) {
    // Interrupted after creating the vault, before the password line: the drive
    // reads as not protected, and an unprotect clears what was left while saying
    // that nothing was locked.
    World world;
    const auto root = world.drive();
    WriteText(root / "keep", "k");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    ASSERT_FALSE(vault::IsDriveProtected(fs::DriveHandle(root), root));
    EXPECT_EQ(world.Run(4, root, u"anything"), 1002);
    EXPECT_FALSE(fs::Exists(root / "RECYCLER.BIN1"));
    EXPECT_EQ(ReadText(root / "keep"), "k");
    // With no vault at all there is nothing to unprotect.
    EXPECT_EQ(world.Run(4, root, u"anything"), 1002);

    // A protect that fails removes the vault it made.
    World cdrom(1, platform::DriveType::CdRom);
    EXPECT_EQ(cdrom.Run(2, cdrom.drive(), u"pw"), 1024);
    EXPECT_FALSE(fs::Exists(cdrom.drive() / "RECYCLER.BIN1"));
}

// A drive or folder mounted at the top of the root cannot be renamed into the
// vault: the protect is refused, naming it, before any password.
TEST(Protect, RefusesARootWithSomethingMountedAtItsTop) {
    World world;
    const auto root = world.drive();
    WriteText(root / "keep", "k");
    std::filesystem::create_directories(root / "mounted");
    world.volumes.volumes.push_back({root / "mounted", platform::DriveType::Removable});
    const auto before = Manifest(root);
    EXPECT_EQ(test::Outcome{world.facade().CheckLock(root, kProtectRoot)}, 1027);
    EXPECT_NE(world.facade().GetErrorMessage().find("\"mounted\""), std::string::npos)
        << world.facade().GetErrorMessage();
    EXPECT_EQ(world.Run(2, root, u"pw"), 1027);
    EXPECT_EQ(Manifest(root), before);
}

TEST(Protect, InterruptedMovesAreFinishedByUnprotect) {
    World world;
    const auto root = world.drive();
    FillRoot(root);
    const auto before = Manifest(root);
    // As a protect killed half-way leaves it: vault, password line, some entries moved.
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    ASSERT_FALSE(vault::AppendPasswordEntry(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                            *text::PathToUtf16(root), PasswordDigest(u"pw")));
    std::filesystem::rename(root / "docs", root / vault::VaultPath() / "docs");
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    EXPECT_EQ(Manifest(root), before);
}

TEST(Protect, UnprotectNamesEntriesOfAnInterruptedMoveThatAreGone) {
    // As a drive cut off in the middle of a protect leaves it: the list of what was
    // being moved, "docs" in the vault, "a.txt" still on the root, and the entry
    // whose rename was cut in half in neither place.
    World world;
    const auto root = world.drive();
    FillRoot(root);
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    ASSERT_FALSE(vault::AppendPasswordEntry(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                            *text::PathToUtf16(root), PasswordDigest(u"pw")));
    ASSERT_FALSE(
        vault::WriteMoveList(fs::DriveHandle(root), {"docs", "a.txt", "empty", "Grüße 密码"}));
    std::filesystem::rename(root / "docs", root / vault::VaultPath() / "docs");
    std::filesystem::remove(root / "Grüße 密码");

    EXPECT_EQ(world.Run(4, root, u"wrong"), 86);
    EXPECT_EQ(world.Run(4, root, u"pw"), 1010);
    const auto message = world.facade().GetErrorMessage();
    const std::string lost = "\"" + *text::PathToUtf8("Grüße 密码") + "\"";
    EXPECT_NE(message.find(lost), std::string::npos) << message;
    EXPECT_EQ(message.find("docs"), std::string::npos) << message;
    // Everything that survived is back and the drive is no longer protected.
    EXPECT_EQ(ReadText(root / "docs" / "a.txt"), "a");
    EXPECT_EQ(ReadText(root / "a.txt"), "top");
    EXPECT_FALSE(fs::Exists(root / "RECYCLER.BIN1"));
}

TEST(Protect, NeverMovesTheRunningProgramsFolder) {
    World world;
    const auto root = world.drive();
    WriteText(root / "MyTools" / "Strongroom", "exe");
    WriteText(root / "data", "d");
    const auto program = root / "MyTools";
    sr::EngineEnvironment env{
        &world.volumes,         &world.records(), world.language.get(), program, {},
        test::kTestVerifierCost};
    COperation facade(env);
    std::filesystem::path path = root;
    ASSERT_FALSE(facade.Lock(path, u"pw", kProtectRoot));
    EXPECT_EQ(ReadText(root / "MyTools" / "Strongroom"), "exe");
    EXPECT_FALSE(fs::Exists(root / "data"));
}

// Only the program folder itself stays; a root whose own path holds its name is
// protected like any other, and so is a user's folder with the name in its own.
TEST(Protect, ProgramFolderNameInTheRootsPathMovesEverything) {
    World world(0);
    const auto root = world.temp.path() / "KestrelVaultExt-backup";
    std::filesystem::create_directories(root);
    world.volumes.volumes.push_back({root, platform::DriveType::Removable});
    WriteText(root / "data", "d");
    WriteText(root / "old KestrelVaultExt" / "x", "x");
    ASSERT_EQ(world.Run(2, root, u"pw"), 0);
    EXPECT_FALSE(fs::Exists(root / "data"));
    EXPECT_FALSE(fs::Exists(root / "old KestrelVaultExt"));
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    EXPECT_EQ(ReadText(root / "data"), "d");
    EXPECT_EQ(ReadText(root / "old KestrelVaultExt" / "x"), "x");
}

TEST(Protect, RefusesTheSystemAndHomeRoots) {
    World world;
    const auto home = world.temp.path() / "home";
    std::filesystem::create_directories(home / "me");
    world.volumes.volumes.push_back({world.temp.path(), platform::DriveType::Fixed});
    for (const auto& root : {world.temp.path(), home}) {
        EXPECT_EQ(world.Run(2, root, u"pw"), 1006);
        EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0122"));
        EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(root), root));
    }
    EXPECT_TRUE(fs::Exists(home / "me"));
}

TEST(Protect, RefusesVaultFoldersThatAreLinksOrFiles) {
    for (int variant = 0; variant < 4; ++variant) {
        World world;
        const auto root = world.drive();
        const auto outside = world.temp.path() / "outside";
        std::filesystem::create_directories(outside);
        WriteText(root / "data", "d");
        const auto recycler = root / "RECYCLER.BIN1";
        bool made = true;
        if (variant == 0) {
            made = test::TryCreateSymlink(outside, recycler);
        } else if (variant == 1) {
            WriteText(recycler, "file");
        } else if (variant == 2) {
            ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
            ASSERT_TRUE(std::filesystem::remove(root / vault::VaultPath()));
            made = test::TryCreateSymlink(outside, root / vault::VaultPath().parent_path());
        } else {
            // Writing the move list through this link would create a file outside.
            ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
            made = test::TryCreateSymlink(outside / "victim", root / vault::MoveListTwinPath());
        }
        if (!made)
            continue; // no links on this system, so none to refuse
        // A folder out of place damages the vault; a file out of place is named.
        const int refusal = variant == 3 ? 1018 : 1007;
        EXPECT_EQ(world.Run(2, root, u"pw"), refusal) << variant;
        EXPECT_EQ(world.Run(0, root / "data", u"pw"), refusal) << variant;
        EXPECT_EQ(ReadText(root / "data"), "d");
        EXPECT_TRUE(std::filesystem::is_empty(outside));
    }
}

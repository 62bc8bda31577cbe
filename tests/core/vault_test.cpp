#include "core/temp_drive.h"
#include "engine/linekeys.h"
#include "engine/movelist.h"
#include "engine/vault.h"
#include "passwords/digest.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "support/linefile.h"
#include "support/text.h"

#include <gtest/gtest.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::World;
using sr::test::WriteText;

TEST(VaultPaths, NamesAsTheyStandOnDisk) {
    EXPECT_EQ(vault::VaultPath().generic_string(),
              "RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/"
              "com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}/local/");
    EXPECT_EQ(vault::PasswordFilePath().generic_string(),
              "RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/"
              "com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}/kvltpwd.ini");
    EXPECT_EQ(vault::TemporaryFilePath().filename(), "kvltpwd.tmp");
}

// Protected means the root's own password line; a vault that holds nothing reads
// as absent, and one that holds only items locked one by one is not protected.
TEST(VaultPaths, ProtectedMeansTheRootsOwnLine) {
    World world;
    const auto root = world.drive();
    fs::CreateDirectories(root / vault::VaultPath());
    EXPECT_TRUE(vault::VaultHoldsNothing(fs::DriveHandle(root)));
    for (const char* content : {"", "\xFF\xFE"}) {
        WriteText(root / vault::PasswordFilePath(), content);
        EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(root), root));
        EXPECT_TRUE(vault::VaultHoldsNothing(fs::DriveHandle(root)));
    }
    WriteText(root / vault::VaultPath() / "d1" / "f", "f");
    EXPECT_FALSE(vault::VaultHoldsNothing(fs::DriveHandle(root)));
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                      *vault::LineKey(root, root / "d1" / "f") + u";v"));
    EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(root), root));
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                      *vault::LineKey(root, root) + u";v"));
    EXPECT_TRUE(vault::IsDriveProtected(fs::DriveHandle(root), root));
}

// The recycler's desktop.ini is written where it is missing; one that holds other
// bytes may be a user's own (a folder of that name made before the vault) and stays.
TEST(Vault, CreationKeepsExistingContentAndAnyOtherDesktopIni) {
    World world;
    const auto root = world.drive();
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    EXPECT_EQ(vault::RecyclerDesktopIni().size(), 64u);
    EXPECT_EQ(ReadText(root / "RECYCLER.BIN1" / "desktop.ini"),
              "[.ShellClassInfo]\r\r\nCLSID={645FF040-5081-101B-9F08-00AA002F954E}");
    EXPECT_EQ(ReadText(root / vault::PasswordFilePath()), "");
    WriteText(root / vault::VaultPath() / "kept", "k");
    WriteText(root / vault::PasswordFilePath(), "lines");
    WriteText(root / "RECYCLER.BIN1" / "desktop.ini", "changed");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    EXPECT_EQ(ReadText(root / vault::VaultPath() / "kept"), "k");
    EXPECT_EQ(ReadText(root / vault::PasswordFilePath()), "lines");
    EXPECT_EQ(ReadText(root / "RECYCLER.BIN1" / "desktop.ini"), "changed");
    std::filesystem::remove(root / "RECYCLER.BIN1" / "desktop.ini");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    EXPECT_EQ(ReadText(root / "RECYCLER.BIN1" / "desktop.ini"), vault::RecyclerDesktopIni());
    // One cut off while it was written (empty, or a beginning) is completed.
    for (const std::string cut : {"", "[.ShellClassInfo]\r"}) {
        WriteText(root / "RECYCLER.BIN1" / "desktop.ini", cut);
        ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
        EXPECT_EQ(ReadText(root / "RECYCLER.BIN1" / "desktop.ini"), vault::RecyclerDesktopIni());
    }

    // Nor does removing the vault take a user's desktop.ini with it.
    World own;
    WriteText(own.drive() / "RECYCLER.BIN1" / "desktop.ini", "my ini");
    WriteText(own.drive() / "top.txt", "t");
    ASSERT_EQ(own.Run(2, own.drive(), u"pw"), 0);
    ASSERT_EQ(own.Run(4, own.drive(), u"pw"), 0);
    EXPECT_EQ(ReadText(own.drive() / "RECYCLER.BIN1" / "desktop.ini"), "my ini");
    EXPECT_EQ(ReadText(own.drive() / "top.txt"), "t");

    // One that a cut-off protect left empty goes with the vault.
    World cut;
    WriteText(cut.drive() / "RECYCLER.BIN1" / "desktop.ini", "");
    WriteText(cut.drive() / "top.txt", "t");
    ASSERT_EQ(cut.Run(2, cut.drive(), u"pw"), 0);
    ASSERT_EQ(cut.Run(4, cut.drive(), u"pw"), 0);
    EXPECT_FALSE(std::filesystem::exists(cut.drive() / "RECYCLER.BIN1"));
}

TEST(PasswordFile, ReadingRules) {
    World world;
    const auto file = world.drive() / "pw.ini";
    for (const auto* line :
         {u"E:\\a;FIRST", u"no separator", u"E:\\a;SECOND", u"E:\\b;", u"E:\\semi;colon;DIGEST"})
        ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(file.parent_path()), file, line));
    vault::PasswordMap map;
    vault::ReadPasswordFile(fs::DriveHandle(file.parent_path()), file, map);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map[u"E:\\a"], u"SECOND");
    EXPECT_EQ(map[u"E:\\b"], u"");
    EXPECT_EQ(map[u"E:\\semi;colon"], u"DIGEST");
    const auto lines = vault::ReadPasswordLines(fs::DriveHandle(file.parent_path()), file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back().value, u"DIGEST");
    EXPECT_TRUE(vault::ReadPasswordLines(fs::DriveHandle(world.drive()), world.drive() / "missing")
                    .empty());
}

TEST(PasswordFile, InterruptedRewriteRepair) {
    World world;
    const auto root = world.drive();
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    const auto file = root / vault::PasswordFilePath();
    const auto twin = root / vault::TemporaryFilePath();
    // A twin beside a missing file is a finished rewrite: it becomes the file.
    ASSERT_FALSE(linefile::RewriteLines(fs::DriveHandle(root), twin, root / "scratch", {u"K;D"}));
    std::filesystem::remove(file);
    vault::RepairInterruptedRewrite(fs::DriveHandle(root));
    EXPECT_FALSE(fs::Exists(twin));
    EXPECT_EQ(vault::ReadPasswordLines(fs::DriveHandle(file.parent_path()), file).back().value,
              u"D");
    // Beside a whole file a twin may be cut short: the file stays, the twin goes.
    WriteText(twin, "\xFF\xFE"
                    "c\0u\0");
    vault::RepairInterruptedRewrite(fs::DriveHandle(root));
    EXPECT_FALSE(fs::Exists(twin));
    EXPECT_EQ(vault::ReadPasswordLines(fs::DriveHandle(file.parent_path()), file).back().value,
              u"D");
}

TEST(LockEngine, DrivesOutsideThePasswordTableAreRefusedBeforeAnythingMoves) {
    for (auto type :
         {platform::DriveType::CdRom, platform::DriveType::RamDisk, platform::DriveType::Unknown}) {
        World world(1, type);
        WriteText(world.drive() / "item", "x");
        EXPECT_EQ(world.Run(0, world.drive() / "item", u"pw"), 1024);
        EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0154"));
        EXPECT_EQ(ReadText(world.drive() / "item"), "x");
        EXPECT_FALSE(fs::Exists(world.drive() / "RECYCLER.BIN1"));
        EXPECT_EQ(world.Run(2, world.drive(), u"pw"), 1024);
        EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(world.drive()), world.drive()));
    }
}

TEST(MoveList, KeepsEveryNameAndSkipsWhatIsNotOne) {
    World world;
    const auto root = world.drive();
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    EXPECT_TRUE(vault::ReadMoveList(fs::DriveHandle(root)).empty());
    std::vector<std::filesystem::path> names = {"a.txt", "Grüße 密码", "x;y"};
#ifndef _WIN32
    names.push_back("line\nbreak");
    names.push_back(std::string("bad\xff", 4));
#endif
    ASSERT_FALSE(vault::WriteMoveList(fs::DriveHandle(root), names));
    EXPECT_EQ(vault::ReadMoveList(fs::DriveHandle(root)), names);
    EXPECT_FALSE(fs::EntryExists(root / vault::MoveListTwinPath()));

    // UTF-16LE after a byte-order mark, as every vault file, so that the other
    // system reads the same names; a list in the system's own form, as earlier
    // versions wrote it, still reads.
    std::string written;
    ASSERT_FALSE(fs::ReadFile(root / vault::MoveListPath(), written));
    ASSERT_TRUE(written.starts_with("\xFF\xFE"));
    EXPECT_NE(text::DecodeUtf16Le(written.substr(2)).find(*text::PathToUtf16(names[1]) + u'\0'),
              std::u16string::npos);
    std::filesystem::path::string_type native;
    for (const auto& name : names)
        native += name.native() + std::filesystem::path::value_type{};
    WriteText(root / vault::MoveListPath(),
              std::string(reinterpret_cast<const char*>(native.data()),
                          native.size() * sizeof(std::filesystem::path::value_type)));
    EXPECT_EQ(vault::ReadMoveList(fs::DriveHandle(root)), names);

    // A list from a hostile drive: paths that leave the root, an empty name and a
    // last name cut short are dropped.
    ASSERT_FALSE(
        vault::WriteMoveList(fs::DriveHandle(root), {"..", "../outside", "a/b", ".", "", "kept"}));
    std::string bytes;
    ASSERT_FALSE(fs::ReadFile(root / vault::MoveListPath(), bytes));
    WriteText(root / vault::MoveListPath(), bytes + "cut");
    EXPECT_EQ(vault::ReadMoveList(fs::DriveHandle(root)),
              std::vector<std::filesystem::path>{"kept"});
}

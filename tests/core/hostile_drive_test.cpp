// Drives prepared by someone else: files the program reads that are no plain files
// or far too large, links where the program walks, twins that differ by case only,
// and the debris of failed runs. Each must be refused or handled before anything
// moves, and nothing outside the drive may change.
#include "core/temp_drive.h"
#include "engine/vault.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "support/linefile.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace sr::test {
namespace {

namespace fsys = std::filesystem;

// Runs `work` and fails the test when it has not finished within a few seconds:
// a pipe read without care would wait forever.
template <typename Work> auto Promptly(Work work) {
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting after 20 s";
        std::_Exit(1); // the worker would hold the process forever
    }
    return result.get();
}

// What may stand where the vault's password file or move list should be.
enum class Planted { Fifo, LinkToZero, Sparse };

bool Plant(Planted kind, const Path& file) {
    switch (kind) {
    case Planted::Fifo:
#ifdef _WIN32
        return false;
#else
        return ::mkfifo(file.c_str(), 0666) == 0;
#endif
    case Planted::LinkToZero:
        return TryCreateSymlink("/dev/zero", file);
    case Planted::Sparse:
        WriteText(file, "");
        fsys::resize_file(file, 8ull << 30); // 8 GiB that take no room
        return true;
    }
    return false;
}

TEST(HostileDrive, VaultFilesThatAreNoPlainFilesOrTooLargeAreRefusedByName) {
    for (const auto kind : {Planted::Fifo, Planted::LinkToZero, Planted::Sparse}) {
        for (const auto& planted : {vault::PasswordFilePath(), vault::MoveListPath()}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " at " << planted);
            World world;
            const auto root = world.drive();
            WriteText(root / "docs.txt", "docs");
            ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
            fsys::remove(root / planted);
            if (!Plant(kind, root / planted))
                continue; // this system has no such thing to plant
            const auto before = Manifest(root);
            EXPECT_FALSE(Promptly([&] { return world.facade().IsProtected(root); }));
            for (const int code : {0, 2, 3, 4}) {
                const auto target = code == 0 || code == 3 ? root / "docs.txt" : root;
                EXPECT_EQ(Promptly([&] { return world.Run(code, target, u"pw"); }), 1018) << code;
                EXPECT_NE(world.facade().GetErrorMessage().find(planted.filename().string()),
                          std::string::npos)
                    << world.facade().GetErrorMessage();
            }
            EXPECT_EQ(Manifest(root), before);
        }
    }
    // A password file that one more line would take past its limit is never
    // appended to: the drive would no longer open.
    World world;
    const auto root = world.drive();
    WriteText(root / "docs.txt", "docs");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    fsys::resize_file(root / vault::PasswordFilePath(), vault::kPasswordFileLimit - 100);
    EXPECT_FALSE(world.Run(0, root / "docs.txt", u"pw") == 0);
    EXPECT_EQ(ReadText(root / "docs.txt"), "docs");
    EXPECT_EQ(fsys::file_size(root / vault::PasswordFilePath()), vault::kPasswordFileLimit - 100);
}

#ifndef _WIN32
// The copy of the program a protected drive carries is refreshed without writing
// through a link planted in it, nor changing anything a link leads to: the
// planted folder outside the drive keeps its read-only file and gets nothing new.
TEST(HostileDrive, TheProgramCopyIsNeverWrittenThroughALink) {
    World world;
    const auto root = world.drive();
    const auto outside = world.temp.path() / "elsewhere";
    WriteText(outside / "English.ini", "theirs");
    fsys::permissions(outside / "English.ini", fsys::perms::owner_read);
    WriteText(root / "KestrelVaultExt" / "strongroom-cli", "an older copy");
    WriteText(root / "docs.txt", "docs");
    fsys::create_directories(world.programFolder / "KestrelVaultExt" / "Languages");
    WriteText(world.programFolder / "KestrelVaultExt" / "Languages" / "English.ini", "ours");
    ASSERT_TRUE(TryCreateSymlink(outside, root / "KestrelVaultExt" / "Languages"));
    const auto before = Manifest(outside);
    ASSERT_EQ(world.Run(2, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_FALSE(world.facade().GetWarningMessage().empty());
    EXPECT_EQ(Manifest(outside), before);
    EXPECT_EQ(fsys::status(outside / "English.ini").permissions() & fsys::perms::all,
              fsys::perms::owner_read);
    ASSERT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "docs.txt"), "docs");
}

// A first copy of the program that fails (here a file too large to copy, as a full
// drive would make it fail) leaves no empty folders, which the next protect would
// take for the user's own.
TEST(HostileDrive, AFailedFirstCopyOfTheProgramLeavesNoFolders) {
    World world;
    const auto root = world.drive();
    WriteText(root / "docs.txt", "docs");
    WriteText(world.programFolder / "KestrelVaultExt" / "lib" / "huge.so", "");
    fsys::resize_file(world.programFolder / "KestrelVaultExt" / "lib" / "huge.so",
                      fs::kProgramFileLimit + 1);
    ASSERT_EQ(world.Run(2, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_FALSE(world.facade().GetWarningMessage().empty());
    EXPECT_FALSE(fsys::exists(root / "KestrelVaultExt"));
    ASSERT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "docs.txt"), "docs");
}

// A link is judged by where it leads, the last one on a path too: a link to a
// folder that is never protected is refused, and a drive protected through a link
// to its root is keyed by that root, so it opens there and wherever it moves.
TEST(HostileDrive, LinksAreJudgedWhereTheyLead) {
    World world;
    const auto root = world.drive();
    // A scratch folder outside the places where people keep data (the test's
    // working folder), standing in for /var or /opt.
    TempFolder scratch;
    const auto outside = fsys::current_path() / scratch.path().filename();
    WriteText(outside / "state.db", "system");
    WriteText(root / "photo.jpg", "jpg");
    ASSERT_TRUE(TryCreateSymlink(outside, root / "to outside"));
    ASSERT_TRUE(TryCreateSymlink(world.programFolder, root / "to program"));
    EXPECT_EQ(world.Run(2, root / "to outside", u"pw"), 1006);
    EXPECT_EQ(world.Run(1, root / "to outside", u"pw"), 1024); // on none of the drives
    EXPECT_EQ(world.Run(0, root / "to program", u"pw"), 1011);
    EXPECT_EQ(ReadText(outside / "state.db"), "system");
    fsys::remove_all(outside);

    const auto link = world.temp.path() / "link to the drive";
    ASSERT_TRUE(TryCreateSymlink(root, link));
    ASSERT_EQ(world.Run(2, link, u"pw"), 0) << world.facade().GetErrorMessage();
    const auto line = vault::FindRootLine(fs::DriveHandle(root), root);
    ASSERT_TRUE(line.has_value());
    const auto lines =
        vault::ReadPasswordLines(fs::DriveHandle(root), root / vault::PasswordFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, U(root) + u"//");
    EXPECT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "photo.jpg"), "jpg");
}

// A folder of a drive shown elsewhere through a bind mount is the drive's folder:
// its vault and key are those of the drive's own root, so it opens there once the
// bind is gone.
TEST(HostileDrive, ABindMountOfAFolderNamesTheDrivesOwnRoot) {
    World world;
    const auto root = world.drive();
    world.volumes.volumes[0].fileSystem = "8:1";
    const auto bind = world.temp.path() / "bind";
    fsys::create_directories(bind);
    world.volumes.volumes.push_back(
        {bind, platform::DriveType::Removable, "/share", platform::kIgnoresCaseByDefault, "8:1"});
    WriteText(root / "share" / "docs" / "a.txt", "a");
    ASSERT_EQ(world.Run(0, bind / "docs", u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_TRUE(fs::Exists(root / vault::VaultPath() / "share" / "docs" / "a.txt"));
    EXPECT_FALSE(fs::Exists(bind / vault::kRecyclerName));
    world.volumes.volumes.pop_back();
    ASSERT_EQ(world.Run(3, root / "share" / "docs", u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "share" / "docs" / "a.txt"), "a");
}

// A lock that fails once it has made folders in the vault (here: the item's path
// fits the system's limit, its place in the vault does not) takes them away again;
// empty folders an earlier version left there never block protect or unprotect.
TEST(HostileDrive, FailedLocksLeaveNoFoldersThatBlockProtect) {
    World world;
    const auto root = world.drive();
    Path deep = root;
    while (deep.native().size() < 3800)
        deep /= std::string(200, 'd');
    deep /= std::string(4040 - deep.native().size() - 1, 'e');
    WriteText(deep / "f.txt", "f");
    EXPECT_NE(world.Run(1, deep / "f.txt", u"pw"), 0);
    const auto local = root / vault::VaultPath();
    EXPECT_TRUE(!fs::Exists(local) || fsys::is_empty(local));

    fsys::create_directories(local / "docs" / "old");
    EXPECT_EQ(world.Run(4, root, u"pw"), 1002); // not protected, and tidied
    EXPECT_FALSE(fs::Exists(root / vault::kRecyclerName));
    fsys::create_directories(local / "docs" / "old");
    ASSERT_EQ(world.Run(2, root, u"pw"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(deep / "f.txt"), "f");
    EXPECT_FALSE(fs::Exists(root / vault::kRecyclerName));
}
#endif

// A line cut off in the middle of its write (a full drive, an unplug), or a file
// saved without a last line end, never has the next line glued to it: the next
// append starts a line of its own, wherever the cut fell, every line before it
// reads as it did, and the lock it belongs to opens with its own password.
TEST(HostileDrive, AnAppendAfterATornLineStartsALineOfItsOwn) {
    TempFolder temp;
    const auto file = temp.path() / "lines";
    const std::string whole = linefile::FormatLines({u"/d//a;first"});
    const std::string torn = linefile::FormatLines({u"/d//a;first", u"/d//b;second"});
    for (std::size_t cut = whole.size(); cut < torn.size(); ++cut) {
        WriteText(file, torn.substr(0, cut));
        ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(temp.path()), file, u"/d//c;third"))
            << cut;
        std::vector<std::u16string> lines;
        ASSERT_FALSE(linefile::ReadLines(fs::DriveHandle(temp.path()), file, lines));
        ASSERT_GE(lines.size(), 2u) << cut;
        EXPECT_EQ(lines.front(), u"/d//a;first") << cut;
        EXPECT_EQ(lines.back(), u"/d//c;third") << cut;
        EXPECT_LE(lines.size(), 3u) << cut;
        // Cut off just before its line end, the second line is whole and stays so.
        if (cut == torn.size() - 4) {
            EXPECT_EQ(lines[1], u"/d//b;second");
        }
    }
    WriteText(file, "\xFF"); // even the byte-order mark was cut
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(temp.path()), file, u"x;y"));
    EXPECT_EQ(ReadText(file), linefile::FormatLines({u"x;y"}));

    World world;
    const auto root = world.drive();
    WriteText(root / "a.txt", "a");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    WriteText(root / vault::PasswordFilePath(), torn.substr(0, torn.size() - 7));
    ASSERT_EQ(world.Run(1, root / "a.txt", u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(world.Run(3, root / "a.txt", u"other"), 86);
    ASSERT_EQ(world.Run(3, root / "a.txt", u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "a.txt"), "a");
    // An item whose line lost only its line end still opens after the next lock.
    WriteText(root / "g.txt", "g");
    WriteText(root / "h.txt", "h");
    ASSERT_EQ(world.Run(1, root / "g.txt", u"pw1"), 0) << world.facade().GetErrorMessage();
    const auto passwords = root / vault::PasswordFilePath();
    fsys::resize_file(passwords, fsys::file_size(passwords) - 4);
    ASSERT_EQ(world.Run(1, root / "h.txt", u"pw2"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(3, root / "g.txt", u"pw1"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(3, root / "h.txt", u"pw2"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "g.txt") + ReadText(root / "h.txt"), "gh");
}

#ifndef _WIN32
// Where the file system keeps case, "Report.txt" and "report.txt" are two items:
// each locks, opens with its own password only, and keeps its own record.
TEST(HostileDrive, CaseTwinsOnADriveThatKeepsCaseAreTwoItems) {
    World world;
    const auto root = world.drive();
    WriteText(root / "Report.txt", "upper");
    WriteText(root / "report.txt", "lower");
    fsys::create_directories(root / "Dir");
    fsys::create_directories(root / "dir");
    ASSERT_EQ(world.Run(0, root / "Report.txt", u"P1"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(0, root / "report.txt", u"P2"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(5, root / "Dir", u"P1"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(6, root / "dir", u"P2"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(world.Run(3, root / "report.txt", u"P1"), 86);
    ASSERT_EQ(world.Run(3, root / "report.txt", u"P2"), 0);
    EXPECT_TRUE(world.records().IsLocked(U(root / "Report.txt")));
    EXPECT_EQ(world.Run(9, root / "dir", u"P1"), 86);
    ASSERT_EQ(world.Run(9, root / "dir", u"P2"), 0);
    EXPECT_FALSE(world.records().DisguiseRecordsNaming(U(root / "Dir")).empty());
    ASSERT_EQ(world.Run(3, root / "Report.txt", u"P1"), 0);
    ASSERT_EQ(world.Run(9, root / "Dir", u"P1"), 0);
    EXPECT_EQ(ReadText(root / "Report.txt"), "upper");
    EXPECT_EQ(ReadText(root / "report.txt"), "lower");
}

#endif

// Where the file system ignores case (every drive on Windows), a folder of another
// spelling than a locked one is that folder, and an item in it is refused instead
// of landing behind the folder's password.
TEST(HostileDrive, AnItemInALockedFolderOfAnotherSpellingIsRefused) {
    World world;
    world.volumes.volumes[0].ignoresCase = true;
    const auto root = world.drive();
    WriteText(root / "docs" / "d.txt", "d");
    ASSERT_EQ(world.Run(0, root / "docs", u"P1"), 0) << world.facade().GetErrorMessage();
    WriteText(root / "DOCS" / "a.txt", "a");
    EXPECT_EQ(world.Run(0, root / "DOCS" / "a.txt", u"P2"), 1015);
    EXPECT_EQ(ReadText(root / "DOCS" / "a.txt"), "a");
}

#ifndef _WIN32
// A line written on Windows opens its item by any spelling where the file system
// ignores case, and brings it back under its own; where it keeps case it never lets
// another folder of a similar name take its line. (The drives here are folders on a
// file system that keeps case, one declared as ignoring it, as ntfs-3g does: the
// comparisons are the program's.)
TEST(HostileDrive, AWindowsLineNamesItsItemAsTheFileSystemComparesNames) {
    for (const bool ignoresCase : {false, true}) {
        SCOPED_TRACE(ignoresCase);
        World world;
        world.volumes.volumes[0].ignoresCase = ignoresCase;
        const auto root = world.drive();
        WriteText(root / vault::VaultPath() / "Photos" / "p.jpg", "locked on Windows");
        ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
        ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                          u"E:\\Photos;" + MakeVerifier(u"pw", kTestVerifierCost)));
        WriteText(root / "photos" / "new.jpg", "new");
        EXPECT_EQ(world.Run(3, root / "photos", u"pw"), ignoresCase ? 0 : 1002)
            << world.facade().GetErrorMessage();
        EXPECT_EQ(ReadText(root / "photos" / "new.jpg"), "new");
        if (!ignoresCase) {
            ASSERT_EQ(world.Run(3, root / "Photos", u"pw"), 0) << world.facade().GetErrorMessage();
        }
        EXPECT_EQ(ReadText(root / "Photos" / "p.jpg"), "locked on Windows");
        EXPECT_TRUE(
            vault::ReadPasswordLines(fs::DriveHandle(root), root / vault::PasswordFilePath())
                .empty());
    }
}
#endif

} // namespace
} // namespace sr::test

// A new password for each kind of entry: only its line changes, the old password
// stops opening it, the new one opens it, and nothing else on the drive moves.
#include "core/temp_drive.h"
#include "core/unwritable.h"
#include "engine/disguiselist.h"
#include "engine/linechange.h"
#include "engine/linekeys.h"
#include "engine/vault.h"
#include "engine/vaultpaths.h"
#include "passwords/digest.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "support/linefile.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sr;
using sr::test::Manifest;
using sr::test::Outcome;
using sr::test::Path;
using sr::test::ReadText;
using sr::test::U;
using sr::test::World;
using sr::test::WriteText;

namespace {

Outcome Change(World& world, Path path, const std::u16string& current, const std::u16string& next) {
    return {world.facade().ChangePassword(path, current, next)};
}

const std::string kRecycleBin = ".{645FF040-5081-101B-9F08-00AA002F954E}";

// One kind of entry: how it is made, the name a change is given, and how it is
// opened again (with the code of the opening operation and the path it takes).
struct Kind {
    const char* what;
    std::function<void(World&)> make;
    std::function<Path(World&)> named;
    int openCode;
    std::function<Path(World&)> opened;
};

std::vector<Kind> Kinds() {
    const auto drive = [](World& w) { return w.drive(); };
    const auto folder = [](World& w) { return w.drive() / "share"; };
    const auto item = [](World& w) { return w.drive() / "share" / "notes.txt"; };
    const auto docs = [](World& w) { return w.drive() / "docs"; };
    return {
        {"a drive protected whole", [&](World& w) { ASSERT_EQ(w.Run(2, drive(w), u"old"), 0); },
         drive, 4, drive},
        {"a folder protected whole", [&](World& w) { ASSERT_EQ(w.Run(2, folder(w), u"old"), 0); },
         folder, 4, folder},
        {"an item with a marker", [&](World& w) { ASSERT_EQ(w.Run(0, item(w), u"old"), 0); }, item,
         3, item},
        {"a hidden item", [&](World& w) { ASSERT_EQ(w.Run(1, item(w), u"old"), 0); }, item, 3,
         item},
        {"a disguised folder by its own name",
         [&](World& w) { ASSERT_EQ(w.Run(5, docs(w), u"old"), 0); }, docs, 9, docs},
        {"a disguised folder by its disguised name",
         [&](World& w) { ASSERT_EQ(w.Run(5, docs(w), u"old"), 0); },
         [&](World& w) { return Path(docs(w).string() + kRecycleBin); }, 9, docs},
    };
}

void Fill(World& world) {
    WriteText(world.drive() / "share" / "notes.txt", "notes");
    WriteText(world.drive() / "share" / "other.txt", "other");
    WriteText(world.drive() / "docs" / "plan.txt", "plan");
}

} // namespace

TEST(PasswordChange, EachKindOfEntryOpensWithTheNewPasswordOnly) {
    for (const auto& kind : Kinds()) {
        SCOPED_TRACE(kind.what);
        World world;
        Fill(world);
        kind.make(world);
        const auto before = Manifest(world.drive());

        EXPECT_EQ(Change(world, kind.named(world), u"wrong", u"new"), 86);
        EXPECT_EQ(Manifest(world.drive()), before);
        ASSERT_EQ(Change(world, kind.named(world), u"old", u"new"), 0)
            << world.facade().GetErrorMessage();
        EXPECT_EQ(world.facade().GetWarningMessage(), "");
        // Only the line changed: the same files, one of them (the file of the line)
        // with other bytes. Windows lists nothing below the vault's "com8" folder.
        const auto after = Manifest(world.drive());
        ASSERT_EQ(after.size(), before.size());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            changed += after[i] != before[i];
        EXPECT_LE(changed, 1u);

        std::vector<LockRecord> locks;
        std::vector<DisguiseRecord> disguises;
        world.records().GetLockRecords(kHistory, locks);
        world.records().GetDisguiseRecords(kHistory, disguises);
        const auto label = U(world.language->GetString("MainWnd/PasswordChanged"));
        const bool inHistory = (!locks.empty() && locks.back().type == label) ||
                               (!disguises.empty() && disguises.back().type == label);
        EXPECT_TRUE(inHistory);

        EXPECT_EQ(world.Run(kind.openCode, kind.opened(world), u"old"), 86);
        ASSERT_EQ(world.Run(kind.openCode, kind.opened(world), u"new"), 0)
            << world.facade().GetErrorMessage();
        EXPECT_EQ(ReadText(world.drive() / "share" / "notes.txt"), "notes");
        EXPECT_EQ(ReadText(world.drive() / "docs" / "plan.txt"), "plan");
    }
}

TEST(PasswordChange, OtherLinesOfTheFileStayAndAnOldDigestLineBecomesAVerifier) {
    World world;
    Fill(world);
    const auto root = world.drive();
    const auto notes = root / "share" / "notes.txt";
    const auto other = root / "share" / "other.txt";
    ASSERT_EQ(world.Run(1, notes, u"one"), 0);
    ASSERT_EQ(world.Run(1, other, u"two"), 0);
    // The first item's line as earlier versions wrote it: its path, and a digest.
    const fs::DriveHandle drive(root);
    const auto file = root / vault::PasswordFilePath();
    vault::PasswordMap lines;
    vault::ReadPasswordFile(drive, file, lines);
    lines.erase(*vault::LineKey(root, notes));
    lines[U(notes)] = PasswordDigest(u"one");
    ASSERT_FALSE(vault::RewritePasswordFile(drive, lines));

    ASSERT_EQ(Change(world, notes, u"one", u"three"), 0) << world.facade().GetErrorMessage();
    vault::PasswordMap now;
    vault::ReadPasswordFile(drive, file, now);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now.at(*vault::LineKey(root, other)), lines.at(*vault::LineKey(root, other)));
    EXPECT_TRUE(IsVerifier(now.at(*vault::LineKey(root, notes))));
    EXPECT_EQ(world.Run(3, other, u"two"), 0);
    EXPECT_EQ(world.Run(3, notes, u"three"), 0);
}

TEST(PasswordChange, RefusedWhereNothingHasAPassword) {
    World world;
    Fill(world);
    const auto notes = world.drive() / "share" / "notes.txt";
    ASSERT_EQ(world.Run(1, notes, u"pw"), 0);
    // A plain folder, a name that is nowhere, a drive that only holds locked items,
    // and a file of the drive's own that is no plain file.
    EXPECT_EQ(Change(world, world.drive() / "docs", u"pw", u"new"), 1022);
    EXPECT_EQ(Change(world, world.drive() / "nowhere", u"pw", u"new"), 1022);
    EXPECT_EQ(Change(world, world.drive(), u"pw", u"new"), 1016);
    const auto list = world.drive() / vault::kDisguiseListName;
    std::filesystem::create_directory(list);
    EXPECT_EQ(Change(world, world.drive() / "docs", u"pw", u"new"), 1018);
    EXPECT_NE(world.facade().GetErrorMessage().find(vault::kDisguiseListName), std::string::npos);
    std::filesystem::remove(list);
    EXPECT_EQ(world.Run(3, notes, u"pw"), 0);
}

TEST(PasswordChange, AFolderDisguisedBeforeDrivesCarriedTheirListGetsItsLine) {
    World world;
    const auto folder = world.drive() / "old";
    WriteText(folder / "f", "f");
    const Path disguised = folder.string() + kRecycleBin;
    std::filesystem::rename(folder, disguised);
    ASSERT_FALSE(world.records().AddDisguiseRecord(U(folder), U(disguised),
                                                   MakeVerifier(u"old", test::kTestVerifierCost),
                                                   kDisguiseRecycleBin));
    ASSERT_EQ(Change(world, folder, u"old", u"new"), 0) << world.facade().GetErrorMessage();
    vault::PasswordMap list;
    ASSERT_FALSE(vault::ReadDisguiseList(fs::DriveHandle(world.drive()), list));
    EXPECT_EQ(list.size(), 1u);
    // The record keeps the listing only; a restore on another computer finds the line.
    const auto records = world.records().DisguiseRecordsNaming(U(folder));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].passwordDigest, u"");
#ifndef _WIN32 // a folder stands for a drive mounted elsewhere only on Linux
    World elsewhere;
    const auto moved = elsewhere.drive() / "old";
    std::filesystem::remove_all(elsewhere.drive());
    std::filesystem::rename(world.drive(), elsewhere.drive());
    EXPECT_EQ(elsewhere.Run(9, moved, u"old"), 86);
    ASSERT_EQ(elsewhere.Run(9, moved, u"new"), 0) << elsewhere.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(moved / "f"), "f");
#endif
}

#ifndef _WIN32
// A name planted at the twin of a rewrite is removed, not written through: a hard
// link there shares its content with a file of the user's.
TEST(PasswordChange, AHardLinkAtTheTwinIsNotWrittenThrough) {
    World world;
    Fill(world);
    const auto docs = world.drive() / "docs";
    ASSERT_EQ(world.Run(5, docs, u"old"), 0);
    const auto mine = world.drive() / "notes.txt";
    WriteText(mine, "mine");
    std::filesystem::create_hard_link(mine, world.drive() / vault::kDisguiseListTwinName);
    ASSERT_EQ(Change(world, docs, u"old", u"new"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(mine), "mine");
    EXPECT_EQ(world.Run(9, docs, u"new"), 0);
}

// A rewrite that could not be made (no twin in the folder) or not put in place (the
// file refuses the rename) keeps the old password and leaves no twin that a later
// run would take for a new file.
TEST(PasswordChange, APasswordFileThatCannotBeRewrittenKeepsTheOldPassword) {
    for (const bool twinMade : {false, true}) {
        SCOPED_TRACE(twinMade);
        World world;
        Fill(world);
        const auto folder = world.drive() / "share";
        ASSERT_EQ(world.Run(2, folder, u"old"), 0);
        {
            test::Unwritable sealed(twinMade ? folder / vault::PasswordFilePath()
                                             : folder / vault::ContainerPath());
            if (!sealed.Holds())
                SKIP_UNLESS_CI("this file system keeps no immutable flag");
            EXPECT_NE(Change(world, folder, u"old", u"new"), 0);
        }
        EXPECT_FALSE(std::filesystem::exists(folder / vault::TemporaryFilePath()));
        EXPECT_EQ(world.Run(4, folder, u"new"), 86);
        EXPECT_EQ(world.Run(4, folder, u"old"), 0);
    }
}

TEST(PasswordChange, TheRewrittenFileKeepsItsPermissions) {
    World world;
    Fill(world);
    const auto folder = world.drive() / "share";
    ASSERT_EQ(world.Run(2, folder, u"old"), 0);
    const auto file = folder / vault::PasswordFilePath();
    using std::filesystem::perms;
    std::filesystem::permissions(file, perms::owner_read | perms::owner_write);
    ASSERT_EQ(Change(world, folder, u"old", u"new"), 0);
    EXPECT_EQ(std::filesystem::status(file).permissions(), perms::owner_read | perms::owner_write);
}
#endif

TEST(PasswordChange, ARewriteThatFailedAfterItsRenameTookEffect) {
    const vault::LineChange change{{u"a"}, u"b", u"new"};
    const vault::PasswordMap lines{{u"a", u"old"}, {u"c", u"other"}};
    vault::PasswordMap file = lines;
    const std::error_code flush = std::make_error_code(std::errc::io_error);
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed);
        file = lines;
        std::error_code unconfirmed;
        const auto ec = vault::WriteLineChange(
            lines, change,
            [&](const vault::PasswordMap& changed) {
                if (renamed)
                    file = changed;
                return flush;
            },
            [&](vault::PasswordMap& now) { now = file; }, unconfirmed);
        EXPECT_EQ(ec, renamed ? std::error_code() : flush);
        EXPECT_EQ(unconfirmed, renamed ? flush : std::error_code());
        EXPECT_EQ(file.size(), 2u);
        EXPECT_EQ(file.at(u"c"), u"other");
    }
}

#include "core/platform_codes.h"
#include "core/temp_drive.h"
#include "disguise/disguise_engine.h"
#include "engine/disguiselist.h"
#include "passwords/verifier.h"
#include "platform/fs.h"
#include "platform/volumes.h"
#include "support/text.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using namespace sr;
using sr::test::Manifest;
using sr::test::Path;
using sr::test::ReadText;
using sr::test::World;
using sr::test::WriteText;

using sr::test::U;

TEST(Disguise, RenamesWithTheSuffixAndRecordsFiveFields) {
    World world;
    const auto data = world.drive() / "Data";
    WriteText(data / "f.txt", "content");
    ASSERT_EQ(world.Run(5, data.string() + "/", u"pw"), 0);
    const auto disguised = world.drive() / "Data.{645FF040-5081-101B-9F08-00AA002F954E}";
    EXPECT_EQ(ReadText(disguised / "f.txt"), "content");
    EXPECT_FALSE(fs::Exists(data));

    const std::string record = ReadText(world.recordsFolder / "CamouflageRecord.ini");
    const std::u16string label = U(world.language->GetString("MainWnd/GuiseType1"));
    const std::u16string line = text::DecodeUtf16Le(record.substr(2));
    EXPECT_EQ(record.substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(line.starts_with(U(data) + u";" + U(disguised) + u";" + label + u";"));
    EXPECT_TRUE(line.ends_with(u"\r\n"));
    EXPECT_EQ(ReadText(world.recordsFolder / "CamouflageHistory.ini"), record);

    std::vector<DisguiseRecord> list;
    world.ReloadRecords()->GetDisguiseRecords(kRecord, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].disguisedPath, U(disguised));
    // The verifier travels on the drive; the record only lists the folder.
    EXPECT_TRUE(list[0].passwordDigest.empty());
    EXPECT_TRUE(line.ends_with(u";\r\n"));

    EXPECT_EQ(world.Run(6, data, u"pw"), 1003);
    EXPECT_EQ(world.Run(9, data, u"wrong"), 86);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0116"));
    EXPECT_TRUE(fs::Exists(disguised));

    // Restoring while a new folder took the name brings it back beside it.
    std::filesystem::create_directories(data);
    ASSERT_EQ(world.Run(9, data, u"pw"), 0);
    EXPECT_EQ(ReadText(world.drive() / "Data(1)" / "f.txt"), "content");
    EXPECT_EQ(ReadText(world.recordsFolder / "CamouflageRecord.ini"), "\xFF\xFE");
    world.records().GetDisguiseRecords(kHistory, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].type, U(world.language->GetString("MainWnd/GuiseType5")));
    EXPECT_EQ(list[1].path, U(data));
}

TEST(Disguise, RefusesWhatCannotBeDisguisedOrRestored) {
    World world;
    const auto root = world.drive();
    WriteText(root / "file", "f");
    std::filesystem::create_directories(root / "semi;colon");
    std::filesystem::create_directories(root / "taken");
    std::filesystem::create_directories(root / "taken.{2227A280-3AEA-1069-A2DE-08002B30309D}");
    EXPECT_EQ(world.Run(5, root / "file", u"pw"), 1009);
    EXPECT_EQ(world.Run(5, root.root_path(), u"pw"), 1011); // it holds the program, as for lock
    EXPECT_EQ(world.Run(5, root / "missing", u"pw"), 1009);
    EXPECT_EQ(world.Run(5, root / "semi;colon", u"pw"), 1008);
    EXPECT_EQ(world.Run(6, root / "taken", u"pw"), 1005);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0120"));
    EXPECT_TRUE(fs::Exists(root / "taken"));
    // Restoring what is not disguised says what was found: a plain folder, or nothing.
    std::filesystem::create_directories(root / "plain");
    EXPECT_EQ(world.Run(9, root / "plain", u"pw"), 1004);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0115"));
    EXPECT_EQ(world.Run(9, root / "never", u"pw"), 1021);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0146"));

    // A disguised folder removed behind our back: code 2, the record stays.
    std::filesystem::create_directories(root / "gone");
    ASSERT_EQ(world.Run(7, root / "gone", u"pw"), 0);
    std::filesystem::remove(root / "gone.{992CFFA0-F557-101A-88EC-00DD010CCC48}");
    EXPECT_EQ(world.Run(9, root / "gone", u"pw"), test::kNotFound);
    EXPECT_FALSE(world.records().DisguiseRecordsNaming(U(root / "gone")).empty());
    EXPECT_EQ(world.Run(9, root / "gone", u"x"), 86);
}

TEST(Disguise, LabelsKeepTheLanguageTheyWereWrittenIn) {
    World world;
    const auto root = world.drive();
    std::filesystem::create_directories(root / "a");
    std::filesystem::create_directories(root / "b");
    ASSERT_EQ(world.Run(8, root / "a", u"pw"), 0);
    world.language->SetLanguage("Deutsche");
    ASSERT_EQ(world.Run(8, root / "b", u"pw"), 0);
    std::vector<DisguiseRecord> list;
    world.ReloadRecords()->GetDisguiseRecords(kRecord, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0].type, list[1].type);
    EXPECT_EQ(list[1].type, U(world.language->GetString("MainWnd/GuiseType4")));
}

TEST(Disguise, TheDriveCarriesWhatRestoreNeeds) {
    // The records of this computer cannot be written: the folder is disguised all
    // the same (with a warning), and restored from the drive's own line.
    World world;
    const auto folder = world.drive() / "folder";
    WriteText(folder / "f", "f");
    std::filesystem::create_directories(world.recordsFolder / "CamouflageRecord.ini");
    std::filesystem::create_directories(world.recordsFolder / "CamouflageHistory.ini");
    EXPECT_EQ(world.Run(5, folder, u"pw"), 0);
    EXPECT_FALSE(world.facade().GetWarningMessage().empty());
    EXPECT_FALSE(fs::Exists(folder));
    EXPECT_TRUE(fs::Exists(world.drive() / vault::kDisguiseListName));
    EXPECT_EQ(world.Run(9, folder, u"wrong"), 86);
    EXPECT_EQ(world.Run(9, folder, u"pw"), 0);
    EXPECT_EQ(ReadText(folder / "f"), "f");
    // Nothing is left on the drive once nothing there is disguised.
    EXPECT_FALSE(fs::Exists(world.drive() / vault::kDisguiseListName));
}

// Everything on one drive moves to another, mounted elsewhere on a computer with
// no records of it.
void MoveDrive(const Path& from, const Path& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from))
        std::filesystem::rename(entry.path(), to / entry.path().filename());
}

// A folder stands for a drive mounted elsewhere only on Linux: a Windows key holds
// the path from its drive letter (the Wine test moves a drive between the systems).
#ifndef _WIN32
TEST(Disguise, IsRestoredWhereverTheDriveIsMountedByEitherName) {
    const std::string suffix = ".{2227A280-3AEA-1069-A2DE-08002B30309D}";
    for (const bool byDisguisedName : {false, true}) {
        World first;
        WriteText(first.drive() / "Docs" / "f", "first");
        ASSERT_EQ(first.Run(6, first.drive() / "Docs", u"pw"), 0);
        World second;
        MoveDrive(first.drive(), second.drive());
        const auto docs = second.drive() / "Docs";
        const auto given = byDisguisedName ? Path(docs.string() + suffix) : docs;
        EXPECT_EQ(second.Run(9, given, u"other"), 86);
        EXPECT_TRUE(fs::Exists(docs.string() + suffix));
        auto path = given;
        ASSERT_EQ(second.Run(9, path, u"pw"), 0);
        EXPECT_EQ(ReadText(docs / "f"), "first");
        std::vector<DisguiseRecord> history;
        second.records().GetDisguiseRecords(kHistory, history);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].path, U(docs));

        // Another stick at the first one's old place: its own Docs is not "already
        // disguised" by the first computer's record, and opens with its own password.
        WriteText(first.drive() / "Docs" / "f", "second stick");
        ASSERT_EQ(first.Run(6, first.drive() / "Docs", u"mine"), 0);
        EXPECT_EQ(first.Run(9, first.drive() / "Docs", u"pw"), 86);
        ASSERT_EQ(first.Run(9, first.drive() / "Docs", u"mine"), 0);
        EXPECT_EQ(ReadText(first.drive() / "Docs" / "f"), "second stick");
    }
}
#endif

// A folder disguised as earlier versions did: renamed, with a record that holds
// the verifier, and nothing on the drive.
void DisguiseAsBefore(World& world, const Path& folder, const std::u16string& password) {
    const Path disguised = folder.string() + ".{992CFFA0-F557-101A-88EC-00DD010CCC48}";
    std::filesystem::rename(folder, disguised);
    ASSERT_FALSE(world.records().AddDisguiseRecord(U(folder), U(disguised),
                                                   MakeVerifier(password, test::kTestVerifierCost),
                                                   kDisguiseNetworkConnections));
}

TEST(Disguise, FoldersDisguisedBeforeDrivesCarriedTheirListStillRestore) {
    for (const bool byDisguisedName : {false, true}) {
        World world;
        const auto folder = world.drive() / "old";
        WriteText(folder / "f", "f");
        DisguiseAsBefore(world, folder, u"pw");
        const auto disguised = Path(folder.string() + ".{992CFFA0-F557-101A-88EC-00DD010CCC48}");
        EXPECT_EQ(world.Run(5, folder, u"pw"), 1003);
        EXPECT_EQ(world.Run(9, byDisguisedName ? disguised : folder, u"x"), 86);
        ASSERT_EQ(world.Run(9, byDisguisedName ? disguised : folder, u"pw"), 0);
        EXPECT_EQ(ReadText(folder / "f"), "f");
        EXPECT_TRUE(world.records().DisguiseRecordsNaming(U(folder)).empty());
    }
}

TEST(Disguise, AStepCutShortIsFinishedByTheNextRun) {
    World world;
    const auto folder = world.drive() / "folder";
    WriteText(folder / "f", "f");
    ASSERT_EQ(world.Run(5, folder, u"pw"), 0);
    const auto list = ReadText(world.drive() / vault::kDisguiseListName);
    // A disguise stopped after its line: the line names no disguised folder.
    ASSERT_EQ(world.Run(9, folder, u"pw"), 0);
    WriteText(world.drive() / vault::kDisguiseListName, list);
    EXPECT_EQ(world.Run(9, folder, u"wrong"), 86);
    ASSERT_EQ(world.Run(9, folder, u"pw"), 0); // only the line was left to drop
    EXPECT_FALSE(fs::Exists(world.drive() / vault::kDisguiseListName));
    WriteText(world.drive() / vault::kDisguiseListName, list);
    // Nor does such a line block the folder (or the one that holds it) later.
    ASSERT_EQ(world.Run(8, folder, u"new"), 0);
    EXPECT_EQ(world.Run(9, folder, u"pw"), 86);
    ASSERT_EQ(world.Run(9, folder, u"new"), 0);
    EXPECT_EQ(ReadText(folder / "f"), "f");
}

// Each refusal leaves the drive as it was.
TEST(Disguise, NeverMixesWithLockedProtectedOrDisguisedFolders) {
    World world;
    const auto root = world.drive();
    WriteText(root / "proj" / "a.txt", "a");
    WriteText(root / "whole" / "inner" / "w", "w");
    WriteText(root / "gone" / "g", "g");
    WriteText(root / "outer" / "inner" / "i", "i");
    ASSERT_EQ(world.Run(0, root / "proj" / "a.txt", u"pw"), 0);
    ASSERT_EQ(world.Run(2, root / "whole", u"pw"), 0);
    ASSERT_EQ(world.Run(1, root / "gone", u"pw"), 0);
    WriteText(root / "gone" / "new", "n"); // a new folder at a locked folder's place
    ASSERT_EQ(world.Run(5, root / "outer" / "inner", u"pw"), 0);
    const auto disguisedInner =
        Path((root / "outer" / "inner").string() + ".{645FF040-5081-101B-9F08-00AA002F954E}");
    struct Case {
        Path path;
        int code;
        int result;
        const char* text;
    };
    const Case cases[] = {
        {root / "proj", 6, 1019, "Messages/MSG0144"},            // holds a locked item
        {root / "outer", 6, 1019, "Messages/MSG0144"},           // holds a disguised folder
        {root / "whole", 6, 1015, "Messages/MSG0143"},           // protected whole
        {root / "whole" / "inner", 6, 1015, "Messages/MSG0143"}, // inside one
        {root / "gone", 6, 1015, "Messages/MSG0143"},            // a locked folder's place
        {disguisedInner, 6, 1003, "Messages/MSG0114"},           // by its disguised name
        {disguisedInner / "i", 0, 1020, "Messages/MSG0145"},     // a lock inside it
        {disguisedInner, 0, 1019, "Messages/MSG0147"},           // a lock of it
        {root / "outer", 0, 1019, "Messages/MSG0147"},           // or of a folder holding it
        {root / "outer" / "inner", 0, 1019, "Messages/MSG0147"}, // or of its name, taken anew
    };
    std::filesystem::create_directories(root / "outer" / "inner");
    const auto before = Manifest(world.temp.path());
    for (const auto& c : cases) {
        EXPECT_EQ(world.Run(c.code, c.path, u"pw"), c.result) << c.path;
        EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString(c.text)) << c.path;
    }
    EXPECT_EQ(Manifest(world.temp.path()), before);

    // Once the item is unlocked, the folder disguises and everything comes back
    // where it was, with no numbered copies and no markers left.
    ASSERT_EQ(world.Run(3, root / "proj" / "a.txt", u"pw"), 0);
    ASSERT_EQ(world.Run(6, root / "proj", u"pw"), 0);
    ASSERT_EQ(world.Run(9, root / "proj", u"pw"), 0);
    EXPECT_EQ(ReadText(root / "proj" / "a.txt"), "a");
    EXPECT_FALSE(fs::Exists(root / "proj(1)"));
    EXPECT_FALSE(fs::Exists(root / "proj" / "a.txt.kvlt"));
}

#ifndef _WIN32
// HOME for the life of one test.
class ScopedHome {
  public:
    explicit ScopedHome(const Path& home) {
        if (const char* old = std::getenv("HOME"))
            m_old = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() { ::setenv("HOME", m_old.c_str(), 1); }

  private:
    std::string m_old;
};
#endif

TEST(Disguise, KeepsToThePlaceRulesOfLock) {
    World world;
    // The folder of the test world, which holds the user's records, as a drive.
    world.volumes.volumes.push_back({world.temp.path(), platform::DriveType::Fixed});
    const auto home = world.drive() / "home" / "me";
    std::filesystem::create_directories(home / "docs");
    std::filesystem::create_directories(world.recordsFolder);
    struct Case {
        Path path;
        int result;
        const char* text;
    };
    std::vector<Case> cases = {
        {world.recordsFolder, 1011, "Messages/MSG0127"},               // the records
        {world.recordsFolder.parent_path(), 1011, "Messages/MSG0127"}, // a folder that holds them
        {world.programFolder.parent_path(), 1011, "Messages/MSG0127"}, // one that holds the program
    };
#ifndef _WIN32
    const ScopedHome scopedHome(home);
    cases.push_back({home, 1006, "Messages/MSG0122"}); // a home folder itself
#endif
    EXPECT_EQ(world.Run(9, home / "docs", u"pw"), 1004); // leaves the operation lock file
    const auto before = Manifest(world.temp.path());
    for (const auto& c : cases) {
        for (const int code : {5, 0}) {
            EXPECT_EQ(world.Run(code, c.path, u"pw"), c.result) << c.path << " code " << code;
            EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString(c.text));
        }
    }
    EXPECT_EQ(Manifest(world.temp.path()), before);
    EXPECT_EQ(world.Run(5, home / "docs", u"pw"), 0);
}

// Names on a drive that ignores case: "APPDATA" is the folder of the records.
TEST(Disguise, OwnFoldersAreRecognisedInAnyCaseWhereTheDriveIgnoresIt) {
    World world;
    platform::Volume top{world.temp.path(), platform::DriveType::Fixed};
    top.ignoresCase = true;
    world.volumes.volumes.push_back(top);
    std::filesystem::create_directories(world.recordsFolder);
    for (const auto& path : {world.temp.path() / "APPDATA", world.temp.path() / "PROGRAM",
                             world.temp.path() / ".kestrelvaultext-DISGUISE"}) {
        for (const int code : {5, 0})
            EXPECT_EQ(world.Run(code, path, u"pw"), 1011) << path << " code " << code;
    }
}

// Sticks mounted in turn at one place, the first with a folder disguised before
// drives carried their list (only this computer's record knows it).
TEST(Disguise, SticksMountedInTurnAtOnePlaceStayApart) {
    World world;
    const auto root = world.drive();
    const auto away = world.temp.path() / "unplugged";
    std::filesystem::create_directories(away);
    WriteText(root / "Docs" / "f", "first");
    DisguiseAsBefore(world, root / "Docs", u"old");
    MoveDrive(root, away); // the first stick goes, the second comes
    WriteText(root / "Docs" / "f", "second");
    EXPECT_EQ(world.Run(9, root / "Docs", u"old"), test::kNotFound); // not on this stick
    ASSERT_EQ(world.Run(6, root / "Docs", u"new"), 0);
    EXPECT_EQ(world.Run(9, root / "Docs", u"old"), 86);
    ASSERT_EQ(world.Run(9, root / "Docs", u"new"), 0);
    EXPECT_EQ(ReadText(root / "Docs" / "f"), "second");
    std::filesystem::remove_all(root / "Docs");
    MoveDrive(away, root); // the first stick is back
    ASSERT_EQ(world.Run(9, root / "Docs", u"old"), 0);
    EXPECT_EQ(ReadText(root / "Docs" / "f"), "first");
}

TEST(Disguise, ProtectLeavesTheListWhereRestoreLooksAndRestoreTidiesIt) {
    World world;
    const auto root = world.drive();
    WriteText(root / "a" / "f", "a");
    WriteText(root / "b" / "f", "b");
    ASSERT_EQ(world.Run(5, root / "a", u"pw"), 0);
    ASSERT_EQ(world.Run(5, root / "b", u"pw"), 0);
    ASSERT_EQ(world.Run(2, root, u"drive"), 0);
    EXPECT_TRUE(fs::Exists(root / vault::kDisguiseListName));
    ASSERT_EQ(world.Run(4, root, u"drive"), 0);
    // A restore cut short left its line: the next restore of another folder drops it.
    const auto list = ReadText(root / vault::kDisguiseListName);
    ASSERT_EQ(world.Run(9, root / "a", u"pw"), 0);
    WriteText(root / vault::kDisguiseListName, list);
    ASSERT_EQ(world.Run(9, root / "b", u"pw"), 0);
    EXPECT_FALSE(fs::Exists(root / vault::kDisguiseListName));
    EXPECT_EQ(world.Run(9, root / "b" / "f", u"pw"), 1009); // a file is no folder to restore
}

TEST(Disguise, EachStickAtOnePlaceOpensWithItsOwnPasswordOnly) {
    World world;
    const auto root = world.drive();
    const auto first = world.temp.path() / "first", second = world.temp.path() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    WriteText(root / "Docs" / "f", "1");
    ASSERT_EQ(world.Run(5, root / "Docs", u"p1"), 0);
    MoveDrive(root, first);
    WriteText(root / "Docs" / "f", "2");
    DisguiseAsBefore(world, root / "Docs", u"p2"); // known to this computer's record only
    EXPECT_EQ(world.Run(9, root / "Docs", u"p1"), 86);
    ASSERT_EQ(world.Run(9, root / "Docs", u"p2"), 0);
    EXPECT_EQ(ReadText(root / "Docs" / "f"), "2");
    MoveDrive(root, second);
    MoveDrive(first, root);
    EXPECT_EQ(world.Run(9, root / "Docs", u"p2"), 86);
    ASSERT_EQ(world.Run(9, root / "Docs", u"p1"), 0);
    EXPECT_EQ(ReadText(root / "Docs" / "f"), "1");
    EXPECT_TRUE(world.ReloadRecords()->DisguiseRecordsNaming(U(root / "Docs")).empty());
}

TEST(Disguise, NoLineOrRecordIsDroppedWhileItsFolderMayBeInAVault) {
    World world;
    const auto root = world.drive();
    const std::string suffix = ".{645FF040-5081-101B-9F08-00AA002F954E}";
    WriteText(root / "A" / "f", "a");
    WriteText(root / "Box" / "In" / "f", "in");
    ASSERT_EQ(world.Run(5, root / "A", u"pw"), 0);
    ASSERT_EQ(world.Run(5, root / "Box" / "In", u"pw"), 0);
    // A folder protected whole takes the disguised one into its vault; a new folder
    // of the same name is no sign of a restore cut short.
    ASSERT_EQ(world.Run(2, root / "Box", u"box"), 0);
    std::filesystem::create_directories(root / "Box" / "In");
    WriteText(root / "Other" / "f", "o");
    ASSERT_EQ(world.Run(5, root / "Other", u"pw"), 0);
    std::filesystem::remove(root / "Box" / "In");
    ASSERT_EQ(world.Run(4, root / "Box", u"box"), 0);
    ASSERT_EQ(world.Run(9, root / "Box" / "In", u"pw"), 0);
    EXPECT_EQ(ReadText(root / "Box" / "In" / "f"), "in");
    // The whole drive protected: a restore says so, and drops nothing.
    ASSERT_EQ(world.Run(2, root, u"drive"), 0);
    std::filesystem::create_directories(root / "A");
    EXPECT_EQ(world.Run(9, root / "A", u"pw"), 1015);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0148"));
    std::filesystem::remove(root / "A");
    ASSERT_EQ(world.Run(4, root, u"drive"), 0);
    ASSERT_EQ(world.Run(9, root / "A", u"pw"), 0);
    EXPECT_EQ(ReadText(root / "A" / "f"), "a");
}

TEST(Disguise, ALeftOverLineGoesWithItsRecord) {
    World world;
    const auto root = world.drive();
    WriteText(root / "T" / "f", "t");
    WriteText(root / "O" / "f", "o");
    ASSERT_EQ(world.Run(5, root / "T", u"pw"), 0);
    // A restore cut off right after its rename: the line and the record are left.
    std::filesystem::rename(root / "T.{645FF040-5081-101B-9F08-00AA002F954E}", root / "T");
    ASSERT_EQ(world.Run(5, root / "O", u"pw"), 0);
    EXPECT_TRUE(world.ReloadRecords()->DisguiseRecordsNaming(U(root / "T")).empty());
    EXPECT_EQ(world.Run(9, root / "T", u"pw"), 1004);
    ASSERT_EQ(world.Run(9, root / "O", u"pw"), 0);
    EXPECT_FALSE(fs::Exists(root / vault::kDisguiseListName));
}

#include "core/platform_codes.h"
#include "core/temp_drive.h"
#include "disguise/disguise_engine.h"
#include "passwords/verifier.h"
#include "platform/fs.h"
#include "support/text.h"

#include <gtest/gtest.h>

using namespace sr;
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
    EXPECT_TRUE(IsVerifier(list[0].passwordDigest));
    EXPECT_TRUE(line.ends_with(u";" + list[0].passwordDigest + u"\r\n"));
    EXPECT_TRUE(PasswordOpens(list[0].passwordDigest, u"pw", OldDigest::IgnoringCase));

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
    EXPECT_EQ(world.Run(5, root.root_path(), u"pw"), 1009);
    EXPECT_EQ(world.Run(5, root / "missing", u"pw"), 1009);
    EXPECT_EQ(world.Run(5, root / "semi;colon", u"pw"), 1008);
    EXPECT_EQ(world.Run(6, root / "taken", u"pw"), test::kExists);
    EXPECT_TRUE(fs::Exists(root / "taken"));
    EXPECT_EQ(world.Run(9, root / "never", u"pw"), 1004);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0115"));

    // A disguised folder removed behind our back: code 2, the record stays.
    std::filesystem::create_directories(root / "gone");
    ASSERT_EQ(world.Run(7, root / "gone", u"pw"), 0);
    std::filesystem::remove(root / "gone.{992CFFA0-F557-101A-88EC-00DD010CCC48}");
    EXPECT_EQ(world.Run(9, root / "gone", u"pw"), test::kNotFound);
    std::u16string disguised;
    EXPECT_TRUE(world.records().FindDisguised(U(root / "gone"), disguised));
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

TEST(Disguise, AFailedRecordWriteRenamesTheFolderBack) {
    World world;
    const auto folder = world.drive() / "folder";
    WriteText(folder / "f", "f");
    // A folder in the record file's place makes every append fail.
    std::filesystem::create_directories(world.recordsFolder / "CamouflageRecord.ini");
    EXPECT_EQ(world.Run(5, folder, u"pw"), test::kIsAFolder);
    EXPECT_EQ(ReadText(folder / "f"), "f");
    std::u16string disguised;
    EXPECT_FALSE(world.records().FindDisguised(U(folder), disguised));
}

/*
 * Tests how record lines are parsed and formatted, and how the record manager starts up and loads
 * its files. Lock and disguise lines are split from their right-hand end, so a path that holds
 * semicolons stays whole. The manager tests write the record files under World's records folder.
 * They reload the manager from disk, then check how leftover rewrite twins are settled, how the
 * case rule affects lookups, and what removals write.
 */
#include "core/temp_drive.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "records/recordlines.h"
#include "support/linefile.h"

#include <gtest/gtest.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::TempFolder;
using sr::test::World;
using sr::test::WriteText;

// A lock line is split at its last two semicolons, so "E:\a;b;Locked;time" keeps "E:\a;b" as the
// path; text with fewer than two separators parses to nothing.
TEST(RecordLines, ReadFromTheRightSoPathsKeepTheirSemicolons) {
    const auto lock = recordlines::ParseLockLine(u"E:\\a;b;Locked;2024-03-05 09:07:02");
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->path, u"E:\\a;b");
    EXPECT_EQ(lock->type, u"Locked");
    EXPECT_EQ(lock->time, u"2024-03-05 09:07:02");
    EXPECT_FALSE(recordlines::ParseLockLine(u"no separators"));
    EXPECT_FALSE(recordlines::ParseLockLine(u"one;separator"));

    const auto suffix = u".{645FF040-5081-101B-9F08-00AA002F954E}";
    const std::u16string line = std::u16string(u"F:\\Docs;F:\\Docs") + suffix +
                                u";Recycle Bin;2024-03-05 09:07:02;0123456789abcdefghijABCDEFGHIJ";
    const auto disguise = recordlines::ParseDisguiseLine(line);
    ASSERT_TRUE(disguise);
    EXPECT_EQ(disguise->path, u"F:\\Docs");
    EXPECT_EQ(disguise->disguisedPath, std::u16string(u"F:\\Docs") + suffix);
    EXPECT_EQ(disguise->passwordDigest, u"0123456789abcdefghijABCDEFGHIJ");
    // Formatting the parsed record gives back the exact input line, so reading and rewriting a
    // record leaves it unchanged.
    EXPECT_EQ(recordlines::FormatDisguiseLine(*disguise), line);
    // A path with ";" written by another copy is still split where the disguised
    // path begins.
    const auto odd = recordlines::ParseDisguiseLine(u"F:\\a;b;F:\\a;b.{x};T;time;D");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->path, u"F:\\a;b");
    // Three fields are too few for a disguise line, so this is rejected.
    EXPECT_FALSE(recordlines::ParseDisguiseLine(u"a;b;c"));
}

TEST(RecordManager, FirstStartAndInterruptedRewrites) {
    World world;
    EXPECT_TRUE(std::filesystem::is_directory(world.recordsFolder));
    std::vector<LockRecord> list;
    world.records().GetLockRecords(kRecord, list);
    EXPECT_TRUE(list.empty());

    const auto& folder = world.recordsFolder;
    // A twin without its file is a finished rewrite; beside the file it is dropped.
    // Either is settled under the operation lock, where no other copy is writing.
    ASSERT_FALSE(linefile::RewriteLines(fs::DriveHandle(folder), folder / "EncryptRecord.tmp",
                                        folder / "x.tmp", {u"E:\\twin;T;2024-01-01 00:00:00"}));
    ASSERT_FALSE(linefile::RewriteLines(fs::DriveHandle(folder), folder / "CamouflageRecord.ini",
                                        folder / "x.tmp", {u"F:\\a;F:\\a.{x};T;time;D"}));
    WriteText(folder / "CamouflageRecord.tmp", "partial");
    auto reloaded = world.ReloadRecords();
    // Building the manager leaves the twin beside its file in place; only the manager's own
    // ReloadRecords call below settles both twins.
    EXPECT_TRUE(fs::Exists(folder / "CamouflageRecord.tmp"));
    ASSERT_FALSE(reloaded->ReloadRecords());
    // Another letter case names the same path where its drive ignores case.
    reloaded->SetCaseRule([](const std::u16string&) { return false; });
    EXPECT_FALSE(reloaded->IsLocked(u"e:\\TWIN"));
    reloaded->SetCaseRule([](const std::u16string&) { return true; });
    EXPECT_TRUE(reloaded->IsLocked(u"e:\\TWIN"));
    EXPECT_FALSE(fs::Exists(folder / "EncryptRecord.tmp"));
    EXPECT_FALSE(fs::Exists(folder / "CamouflageRecord.tmp"));
    // The case-ignoring rule is still set, so "F:\A" finds the record stored for "F:\a".
    const auto exact = reloaded->DisguiseRecordsNaming(u"F:\\A");
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].disguisedPath, u"F:\\a.{x}");
    const auto named = reloaded->DisguiseRecordsNaming(u"f:\\a");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].passwordDigest, u"D");

    // Removing a path without an entry still rewrites the file.
    ASSERT_FALSE(reloaded->AddLockRecord(u"E:\\none", kUnlockItem));
    // Under that rule "E:\TWIN" removes the "E:\twin" entry, which was the file's only line.
    ASSERT_FALSE(reloaded->AddLockRecord(u"E:\\TWIN", kUnprotectRoot));
    EXPECT_EQ(ReadText(folder / "EncryptRecord.ini"), "\xFF\xFE");
}

#include "core/temp_drive.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "support/foldercopy.h"
#include "support/formats.h"
#include "support/ini.h"
#include "support/linefile.h"
#include "support/text.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::TempFolder;
using sr::test::WriteText;

TEST(FormatSize, UnitsOf1024WithTwoDecimals) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {16008609792, "14.91 GB"},
        {1099511627775, "1024.00 GB"},
        {3000592982016, "2.73 TB"},
        {-5, "-5 Bytes"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(FormatSize(bytes, "."), expected) << bytes;
    // The mark is the one asked for, not the process locale's.
    EXPECT_EQ(FormatSize(16008609792, ","), "14,91 GB");
}

TEST(MakeUniquePath, NumbersBeforeTheExtension) {
    TempFolder temp;
    const auto& t = temp.path();
    EXPECT_EQ(MakeUniquePath(fs::DriveHandle(t), t / "free"), t / "free");
    std::filesystem::create_directories(t / "b");
    std::filesystem::create_directories(t / "b(1)");
    EXPECT_EQ(MakeUniquePath(fs::DriveHandle(t), t / "b"), t / "b(2)");
    WriteText(t / "report.txt", "x");
    EXPECT_EQ(MakeUniquePath(fs::DriveHandle(t), t / "report.txt"), t / "report(1).txt");
    std::filesystem::create_directories(t / "my.data");
    EXPECT_EQ(MakeUniquePath(fs::DriveHandle(t), t / "my.data"), t / "my(1).data");
    // A dangling link takes its name: a rename onto it would fail.
    if (test::TryCreateSymlink(t / "nowhere", t / "link")) {
        EXPECT_EQ(MakeUniquePath(fs::DriveHandle(t), t / "link"), t / "link(1)");
    }
}

// The program's copy on a drive: what is already the same stays untouched (a
// second protect rewrites nothing), what differs is replaced, a failed file leaves
// no part of itself and is reported, the skipped folder stays out.
TEST(CopyFolder, CopiesWhatDiffersAndReportsWhatFailed) {
    TempFolder temp;
    const auto src = temp.path() / "src";
    const auto dst = temp.path() / "dst";
    WriteText(src / "same.txt", "same");
    WriteText(src / "cut.txt", "the whole file");
    WriteText(src / ".hidden", "h");
    WriteText(src / "sub" / "deep.txt", "deep");
    WriteText(src / "KestrelVaultExt" / "inner.txt", "inner");
    WriteText(src / "blocked", "b");
    WriteText(dst / "same.txt", "SAME");
    // Of the same size but older: another version is replaced, an equal copy made by
    // other means is kept (its second name shows it was not rewritten) and gets the time.
    WriteText(src / "version.txt", "1.0.2");
    WriteText(dst / "version.txt", "1.0.1");
    WriteText(src / "copied.txt", "equal");
    WriteText(dst / "copied.txt", "equal");
    for (const char* name : {"version.txt", "copied.txt"})
        std::filesystem::last_write_time(dst / name, std::filesystem::last_write_time(src / name) -
                                                         std::chrono::hours(1));
    std::filesystem::create_hard_link(dst / "copied.txt", temp.path() / "second name");
    WriteText(dst / "cut.txt", "the who");
    std::filesystem::permissions(dst / "cut.txt", std::filesystem::perms::owner_read);
    std::filesystem::create_directories(dst / "blocked" / "in the way");
#ifndef _WIN32
    // A program whose copy cannot run is copied again; a copy that shows more
    // permissions than its source (exFAT shows every file as runnable) is kept.
    using std::filesystem::perms;
    WriteText(src / "program", "#!");
    WriteText(dst / "program", "#!");
    std::filesystem::permissions(src / "program", perms::owner_all);
    std::filesystem::permissions(dst / "program", perms::owner_read | perms::owner_write);
    WriteText(src / "data", "d");
    WriteText(dst / "data", "d");
    std::filesystem::permissions(src / "data", perms::owner_read | perms::owner_write);
    std::filesystem::permissions(dst / "data", perms::owner_all);
    std::filesystem::create_hard_link(dst / "data", temp.path() / "data's second name");
#endif

    EXPECT_TRUE(CopyFolder(fs::DriveHandle(temp.path()), src, dst, "KestrelVaultExt"));
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(dst / "program").permissions() & perms::owner_exec,
              perms::owner_exec);
    WriteText(temp.path() / "data's second name", "D");
    EXPECT_EQ(ReadText(dst / "data"), "D");
#endif
    EXPECT_EQ(ReadText(dst / "same.txt"), "SAME"); // same size and time: left alone
    EXPECT_EQ(ReadText(dst / "version.txt"), "1.0.2");
    for (const char* name : {"version.txt", "copied.txt"})
        EXPECT_EQ(std::filesystem::last_write_time(dst / name),
                  std::filesystem::last_write_time(src / name))
            << name;
    WriteText(temp.path() / "second name", "EQUAL");
    EXPECT_EQ(ReadText(dst / "copied.txt"), "EQUAL");
    EXPECT_EQ(ReadText(dst / "cut.txt"), "the whole file");
    EXPECT_EQ(ReadText(dst / ".hidden"), "h");
    EXPECT_EQ(ReadText(dst / "sub" / "deep.txt"), "deep");
    EXPECT_FALSE(std::filesystem::exists(dst / "KestrelVaultExt"));
    EXPECT_FALSE(std::filesystem::exists(dst / "blocked.kvltnew"));

    // A file that cannot be copied (its twin's name taken by a folder) stops the
    // copy: the destination keeps what it had and holds no twin.
    WriteText(src / "sub" / "deep.txt", "deeper");
    WriteText(src / "zz.txt", "new");
    std::filesystem::create_directories(dst / "zz.txt.kvltnew" / "in the way");
    EXPECT_TRUE(CopyFolder(fs::DriveHandle(temp.path()), src, dst, "KestrelVaultExt"));
    EXPECT_EQ(ReadText(dst / "sub" / "deep.txt"), "deep");
    EXPECT_FALSE(std::filesystem::exists(dst / "sub" / "deep.txt.kvltnew"));
    EXPECT_FALSE(std::filesystem::exists(dst / "zz.txt"));
    // So does a folder that cannot be made (a file in its place).
    std::filesystem::remove_all(dst / "zz.txt.kvltnew");
    WriteText(src / "newdir" / "f.txt", "f");
    WriteText(dst / "newdir", "a file in the way");
    EXPECT_TRUE(CopyFolder(fs::DriveHandle(temp.path()), src, dst, "KestrelVaultExt"));
    EXPECT_EQ(ReadText(dst / "sub" / "deep.txt"), "deep");
    EXPECT_FALSE(std::filesystem::exists(dst / "zz.txt"));

    EXPECT_TRUE(
        CopyFolder(fs::DriveHandle(temp.path()), temp.path() / "missing", temp.path() / "out"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "out"));
}

TEST(Text, StrictConversionsReportWhatCannotBeKept) {
    EXPECT_EQ(text::Utf8ToUtf16("Grüße 密码 \xF0\x9F\x94\x92"), u"Grüße 密码 \U0001F512");
    for (const char* bad : {"\xFF", "\xC3", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80"})
        EXPECT_FALSE(text::Utf8ToUtf16(bad)) << bad;
    EXPECT_FALSE(text::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))));
#ifndef _WIN32
    // A Linux name need not be UTF-8; a Windows name is UTF-16 already.
    EXPECT_FALSE(text::PathToUtf16(std::filesystem::path("bad\xFFname")));
#endif
}

TEST(Text, CaseInsensitiveComparisonKnowsMoreThanAscii) {
    // The tests run in the "C" locale, where the C runtime folds ASCII only.
    const std::pair<std::u16string, std::u16string> same[] = {
        {u"E:\\Daten", u"e:\\DATEN"}, {u"Über Straße", u"über STRAßE"}, {u"ΑΒΓ Д", u"αβγ д"}};
    for (const auto& [a, b] : same)
        EXPECT_TRUE(text::EqualsIgnoreCase(a, b));
    EXPECT_FALSE(text::EqualsIgnoreCase(u"Daten", u"Datei"));
    EXPECT_FALSE(text::EqualsIgnoreCase(u"a", u"ab"));
    const std::u16string lone(1, char16_t(0xD800));
    EXPECT_TRUE(text::EqualsIgnoreCase(lone, lone));
}

TEST(LineFile, Utf16LeWithByteOrderMarkAndCrLf) {
    TempFolder temp;
    const auto file = temp.path() / "list.ini";
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(file.parent_path()), file, u"a;é"));
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(file.parent_path()), file, u"b"));
    EXPECT_EQ(ReadText(file), std::string("\xFF\xFE"
                                          "a\0;\0\xE9\0\r\0\n\0b\0\r\0\n\0",
                                          18));
    std::vector<std::u16string> lines;
    ASSERT_FALSE(linefile::ReadLines(fs::DriveHandle(file.parent_path()), file, lines));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a;é", u"b"}));

    // Other writers: no byte-order mark, bare LF, no final line end.
    WriteText(file, std::string("x\0\n\0y\0", 6));
    ASSERT_FALSE(linefile::ReadLines(fs::DriveHandle(file.parent_path()), file, lines));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"x", u"y"}));

    ASSERT_FALSE(linefile::RewriteLines(fs::DriveHandle(file.parent_path()), file,
                                        temp.path() / "list.tmp", {u"z"}));
    EXPECT_EQ(ReadText(file), std::string("\xFF\xFEz\0\r\0\n\0", 8));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "list.tmp"));
    ASSERT_FALSE(linefile::RewriteLines(fs::DriveHandle(file.parent_path()), file,
                                        temp.path() / "list.tmp", {}));
    EXPECT_EQ(ReadText(file), "\xFF\xFE");
}

TEST(Ini, ProfileSemantics) {
    TempFolder temp;
    const auto file = temp.path() / "a.ini";
    WriteText(file, "\xEF\xBB\xBF[Main]\nKey = value = more \n; comment\nDup=first\nDup=second\n"
                    "\n[Other]\nx=1\n");
    EXPECT_EQ(ini::GetValue(file, "main", "KEY", "d", 64), "value = more");
    EXPECT_EQ(ini::GetValue(file, "Main", "missing", "d", 64), "d");
    EXPECT_EQ(ini::GetValue(temp.path() / "none.ini", "Main", "Key", "/English", 64), "/English");
    EXPECT_EQ(ini::GetValue(file, "Main", "Key", "", 4), "val");
    EXPECT_EQ(ini::GetSectionNames(ini::Read(file), 1024),
              (std::vector<std::string>{"Main", "Other"}));
    EXPECT_EQ(ini::GetSectionLines(ini::Read(file), "Main", 10240),
              (std::vector<std::string>{"Key = value = more", "Dup=first", "Dup=second"}));
    // A buffer too small for every section name keeps those that fit.
    EXPECT_EQ(ini::GetSectionNames(ini::Read(file), 7), (std::vector<std::string>{"Main"}));

    ASSERT_FALSE(ini::WriteValue(file, "Other", "x", "2"));
    ASSERT_FALSE(ini::WriteValue(file, "New", "k", "v"));
    EXPECT_EQ(ini::GetValue(file, "Other", "x", "", 64), "2");
    EXPECT_EQ(ini::GetValue(file, "New", "k", "", 64), "v");
    EXPECT_EQ(ini::GetValue(file, "Main", "Dup", "", 64), "first");
    // Values the reader would change read back as they were written.
    for (const char* value : {"\"quoted\"", "'single'", " spaced ", "\"", ""}) {
        ASSERT_FALSE(ini::WriteValue(file, "Other", "v", value));
        EXPECT_EQ(ini::GetValue(file, "Other", "v", "-", 64), value);
    }
    EXPECT_EQ(ReadText(file).substr(0, 3), "\xEF\xBB\xBF");

    // UTF-16LE with a byte-order mark reads the same, and stays UTF-16LE when written.
    const auto wide = temp.path() / "w.ini";
    WriteText(wide, "\xFF\xFE" + text::EncodeUtf16Le(u"[S]\r\nk=日本\r\n"));
    EXPECT_EQ(ini::GetValue(wide, "S", "k", "", 64), "日本");
    ASSERT_FALSE(ini::WriteValue(wide, "S", "k", "中文"));
    EXPECT_EQ(ReadText(wide).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(ini::GetValue(wide, "S", "k", "", 64), "中文");
}

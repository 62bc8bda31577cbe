#include "core/temp_drive.h"
#include "platform/fs.h"

#include <gtest/gtest.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::TempFolder;
using sr::test::WriteText;

TEST(RenameNoReplace, NeverReplacesAFileOrAnEmptyFolder) {
    TempFolder temp;
    const auto& t = temp.path();
    WriteText(t / "source", "mine");
    WriteText(t / "file", "theirs");
    std::filesystem::create_directories(t / "empty");
    std::filesystem::create_directories(t / "srcdir");

    EXPECT_TRUE(fs::RenameNoReplace(t / "source", t / "file"));
    EXPECT_TRUE(fs::RenameNoReplace(t / "srcdir", t / "empty"));
    EXPECT_EQ(ReadText(t / "source"), "mine");
    EXPECT_EQ(ReadText(t / "file"), "theirs");
    EXPECT_TRUE(std::filesystem::is_directory(t / "empty"));
    EXPECT_TRUE(std::filesystem::is_directory(t / "srcdir"));

    EXPECT_FALSE(fs::RenameNoReplace(t / "source", t / "moved"));
    EXPECT_EQ(ReadText(t / "moved"), "mine");
    EXPECT_FALSE(fs::Exists(t / "source"));
}

TEST(Platform, ListsHiddenEntriesAndReplacesOnRequest) {
    TempFolder temp;
    const auto& t = temp.path();
    WriteText(t / ".hidden", "h");
    WriteText(t / "twin", "new");
    WriteText(t / "file", "old");
    std::filesystem::create_directories(t / "dir");
    std::filesystem::create_symlink(t / "dir", t / "link");
    std::vector<fs::DirEntry> entries;
    ASSERT_FALSE(fs::ListDirectory(t, entries));
    std::map<std::string, fs::EntryKind> kinds;
    for (const auto& e : entries)
        kinds[e.name] = e.kind;
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_EQ(kinds[".hidden"], fs::EntryKind::File);
    EXPECT_EQ(kinds["dir"], fs::EntryKind::Directory);
    EXPECT_EQ(kinds["link"], fs::EntryKind::Symlink);
    EXPECT_TRUE(fs::ListDirectory(t / "missing", entries));

    ASSERT_FALSE(fs::RenameReplace(t / "twin", t / "file"));
    EXPECT_EQ(ReadText(t / "file"), "new");
    EXPECT_FALSE(fs::IsRealDirectoryOn(t / "link", t));
    EXPECT_TRUE(fs::IsRealDirectoryOn(t / "dir", t));
    // Attributes are a no-op where the file system has none, never a failure.
    EXPECT_FALSE(fs::SetAttributes(t / "file", fs::AttrHidden | fs::AttrSystem));
}

TEST(VolumeTable, DriveRootIsTheLongestListedRoot) {
    test::FakeVolumeTable table;
    table.volumes = {{"/media", platform::DriveType::Fixed},
                     {"/media/usb", platform::DriveType::Removable}};
    EXPECT_EQ(table.DriveRootOf("/media/usb/photos/2019"), std::filesystem::path("/media/usb"));
    EXPECT_EQ(table.DriveRootOf("/media/usb"), std::filesystem::path("/media/usb"));
    EXPECT_EQ(table.DriveRootOf("/media/usbstick/x"), std::filesystem::path("/media"));
    EXPECT_FALSE(table.DriveRootOf("/elsewhere"));
    // The machine's own table lists the root file system and never fails.
    EXPECT_TRUE(platform::SystemVolumeTable()->DriveRootOf("/"));
}

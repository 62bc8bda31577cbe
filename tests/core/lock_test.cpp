#include "core/temp_drive.h"
#include "engine/digest.h"
#include "engine/vault.h"
#include "platform/fs.h"
#include "support/linefile.h"
#include "support/text.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::World;
using sr::test::WriteText;

using sr::test::U;

namespace {

std::string Utf16File(std::u16string content) {
    return "\xFF\xFE" + text::EncodeUtf16Le(content);
}

} // namespace

TEST(Lock, MovesIntoTheVaultMirrorAndWritesExactFiles) {
    World world;
    const auto root = world.drive();
    const auto item = root / "photos" / "2019";
    WriteText(item / "a.jpg", "jpeg");
    ASSERT_EQ(world.Run(0, item, u"secret"), 0);

    const auto stored = root / vault::VaultPath() / "photos" / "2019";
    EXPECT_EQ(ReadText(stored / "a.jpg"), "jpeg");
    EXPECT_FALSE(fs::Exists(item));
    EXPECT_TRUE(fs::IsEmptyRegularFile(item.string() + ".kvlt"));
    EXPECT_EQ(ReadText(root / vault::PasswordFilePath()),
              Utf16File(U(item) + u";" + PasswordDigest(u"secret") + u"\r\n"));

    const auto label = U(world.language->GetString("MainWnd/LockType1"));
    const std::string record = ReadText(world.recordsFolder / "EncryptRecord.ini");
    const std::u16string line = text::DecodeUtf16Le(record.substr(2));
    EXPECT_EQ(record.substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(line.starts_with(U(item) + u";" + label + u";"));
    EXPECT_EQ(line.size(), U(item).size() + label.size() + 2 + 19 + 2);
    EXPECT_TRUE(line.ends_with(u"\r\n"));
    EXPECT_EQ(ReadText(world.recordsFolder / "EncryptHistory.ini"), record);

    // Unlock brings it back, removes the emptied vault folder, marker and record.
    ASSERT_EQ(world.Run(3, item, u"secret"), 0);
    EXPECT_EQ(ReadText(item / "a.jpg"), "jpeg");
    EXPECT_FALSE(fs::Exists(item.string() + ".kvlt"));
    EXPECT_FALSE(fs::Exists(stored.parent_path()));
    EXPECT_TRUE(fs::Exists(root / vault::VaultPath()));
    EXPECT_EQ(ReadText(world.recordsFolder / "EncryptRecord.ini"), "\xFF\xFE");
    EXPECT_EQ(ReadText(root / vault::PasswordFilePath()), "\xFF\xFE");
    std::vector<ENCRYPT_RECORD> history;
    world.ReloadRecords()->GetEncryptRecords(kHistory, history);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].type, U(world.language->GetString("MainWnd/LockType4")));
}

TEST(Lock, HiddenLockLeavesNoMarkerAndUnlockTakesAFreeName) {
    World world;
    const auto root = world.drive();
    WriteText(root / "my.data" / "f", "old");
    ASSERT_EQ(world.Run(1, root / "my.data", u"pw"), 0);
    EXPECT_FALSE(fs::Exists(root / "my.data.kvlt"));
    WriteText(root / "my.data" / "f", "new");
    ASSERT_EQ(world.Run(3, root / "my.data", u"pw"), 0);
    EXPECT_EQ(ReadText(root / "my.data" / "f"), "new");
    EXPECT_EQ(ReadText(root / "my(1).data" / "f"), "old");
}

TEST(Lock, ErrorCodesLeaveEverythingInPlace) {
    World world;
    const auto root = world.drive();
    const auto item = root / "doc.txt";
    WriteText(item, "doc");
    ASSERT_EQ(world.Run(0, item, u"pw"), 0);

    // A second lock of the same path, in any letter case.
    WriteText(item, "another");
    EXPECT_EQ(world.Run(0, item, u"pw"), 1001);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0117"));
    EXPECT_EQ(world.Run(0, root / "DOC.TXT", u"pw"), world.Run(0, item, u"pw"));
    EXPECT_EQ(ReadText(item), "another");

    // Something already at the vault location.
    WriteText(root / "other.txt", "o");
    WriteText(root / vault::VaultPath() / "other.txt", "squatter");
    EXPECT_EQ(world.Run(0, root / "other.txt", u"pw"), 1005);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0120"));
    EXPECT_EQ(ReadText(root / "other.txt"), "o");

    // Wrong password, no entry, nothing in the vault.
    std::filesystem::remove(item);
    EXPECT_EQ(world.Run(3, item, u"wrong"), 86);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0119"));
    EXPECT_EQ(world.Run(3, root / "other.txt", u"pw"), 86);
    EXPECT_EQ(world.Run(3, root / "never", u"pw"), 1002);
    EXPECT_TRUE(fs::Exists(root / vault::VaultPath() / "doc.txt"));

    // A platform code comes with the platform's own text; a later success keeps it.
    EXPECT_EQ(world.Run(0, root / "missing", u"pw"), ENOENT);
    EXPECT_EQ(world.facade().GetErrorMessage(), std::string(std::strerror(ENOENT)));
    ASSERT_EQ(world.Run(3, item, u"pw"), 0);
    EXPECT_EQ(world.facade().GetErrorMessage(), std::string(std::strerror(ENOENT)));
}

TEST(Lock, PathsThatTheLineFilesCannotHoldAreRefused) {
    World world;
    const auto root = world.drive();
    for (const std::string name : {"line\nbreak", "bad\xFFutf8"}) {
        WriteText(root / name, "x");
        EXPECT_EQ(world.Run(0, root / name, u"pw"), EILSEQ);
        EXPECT_EQ(ReadText(root / name), "x");
    }
    // A ";" is stored faithfully: the lines are read from the right.
    const auto semi = root / "a;b";
    WriteText(semi, "semi");
    ASSERT_EQ(world.Run(1, semi, u"pw"), 0);
    EXPECT_TRUE(world.ReloadRecords()->IsEncrypted(U(semi)));
    ASSERT_EQ(world.Run(3, semi, u"pw"), 0);
    EXPECT_EQ(ReadText(semi), "semi");
}

TEST(Lock, TrailingSeparatorIsDroppedOnceButARootKeepsIt) {
    std::filesystem::path path = "/media/usb/data/";
    DropTrailingSeparator(path);
    EXPECT_EQ(path, std::filesystem::path("/media/usb/data"));
    std::filesystem::path root = "/";
    DropTrailingSeparator(root);
    EXPECT_EQ(root, std::filesystem::path("/"));

    World world;
    WriteText(world.drive() / "dir" / "f", "f");
    ASSERT_EQ(world.Run(0, world.drive() / "dir" / "", u"pw"), 0);
    EXPECT_TRUE(world.records().IsEncrypted(U(world.drive() / "dir")));
}

namespace {

// Makes a file refuse writes, for root too (the immutable flag), or for its owner.
bool MakeUnwritable(const std::filesystem::path& file, bool on) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(file, on ? std::filesystem::perms::owner_read
                                              : std::filesystem::perms::owner_all);
        return true;
    }
    const int fd = ::open(file.c_str(), O_RDONLY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

} // namespace

TEST(Lock, AFailedPasswordWriteBringsTheItemBack) {
    World world;
    const auto root = world.drive();
    ASSERT_FALSE(vault::CreateVault(root));
    WriteText(root / "item", "x");
    const auto passwordFile = root / vault::PasswordFilePath();
    if (!MakeUnwritable(passwordFile, true))
        GTEST_SKIP() << "this file system cannot make a file unwritable for root";
    const int result = world.Run(0, root / "item", u"pw");
    MakeUnwritable(passwordFile, false);
    EXPECT_TRUE(result == EACCES || result == EPERM) << result;
    EXPECT_EQ(ReadText(root / "item"), "x");
    EXPECT_FALSE(fs::Exists(root / vault::VaultPath() / "item"));
    EXPECT_FALSE(fs::Exists(root / "item.kvlt"));
}

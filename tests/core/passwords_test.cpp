// Passwords that mean what they say: the right one opens, no other does, wherever
// the drive is mounted; lines written so far still open with their password.
#include "core/temp_drive.h"
#include "engine/linekeys.h"
#include "engine/vault.h"
#include "passwords/digest.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "platform/fs.h"
#include "support/linefile.h"

#include <gtest/gtest.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::U;
using sr::test::World;
using sr::test::WriteText;

namespace {

using Path = std::filesystem::path;

// Pairs of different passwords of the same length and script.
struct Pair {
    const char* what;
    std::u16string password;
    std::u16string other;
};

std::vector<Pair> SameLengthPairs() {
    return {
        {"one character", u"a", u"b"},
        {"120 characters", std::u16string(120, u'a'), std::u16string(119, u'a') + u"b"},
        {"98 characters", std::u16string(98, u'a'), std::u16string(98, u'z')},
        {"12 Chinese characters", u"密码保护我的文件夹啊啊呀", u"完全不同的中文密码测试呀"},
        {"11 Chinese characters", u"密码保护我的文件夹啊啊", u"完全不同的中文密码测试"},
        {"40 Cyrillic characters", std::u16string(40, u'ж'), std::u16string(40, u'я')},
        {"Japanese", u"パスワードです", u"パスワードでし"},
    };
}

} // namespace

// The old 30-character digest collapses for long and for CJK or Cyrillic passwords;
// lines that hold one are still checked exactly as before, while a verifier never
// opens for the other password of a pair.
TEST(Passwords, OldDigestsAsBeforeVerifiersOnlyForTheirPassword) {
    for (const auto& pair : SameLengthPairs()) {
        const std::u16string digest = PasswordDigest(pair.password);
        const bool collapses = digest == PasswordDigest(pair.other);
        for (const auto rule : {OldDigest::Prefix, OldDigest::Exact, OldDigest::IgnoringCase}) {
            EXPECT_TRUE(PasswordOpens(digest, pair.password, rule)) << pair.what;
            EXPECT_EQ(PasswordOpens(digest, pair.other, rule), collapses) << pair.what;
        }
        const auto verifier = MakeVerifier(pair.password, test::kTestVerifierCost);
        ASSERT_TRUE(IsVerifier(verifier)) << pair.what;
        EXPECT_TRUE(PasswordOpens(verifier, pair.password, OldDigest::Exact)) << pair.what;
        EXPECT_FALSE(PasswordOpens(verifier, pair.other, OldDigest::Exact)) << pair.what;
    }
    // The collapses the old form is known for.
    EXPECT_EQ(PasswordDigest(std::u16string(98, u'a')), PasswordDigest(std::u16string(98, u'z')));
    EXPECT_EQ(PasswordDigest(u"密码保护我的文件夹啊啊"), PasswordDigest(u"完全不同的中文密码测试"));

    // The old rules themselves: an item's line begins with the digest, a root's
    // equals it, a disguise record equals it in any letter case.
    const std::u16string digest = PasswordDigest(u"pw");
    std::u16string lower = digest;
    for (auto& c : lower)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    EXPECT_TRUE(PasswordOpens(digest + u"extra", u"pw", OldDigest::Prefix));
    EXPECT_FALSE(PasswordOpens(digest + u"extra", u"pw", OldDigest::Exact));
    EXPECT_TRUE(PasswordOpens(lower, u"pw", OldDigest::IgnoringCase));
    EXPECT_FALSE(PasswordOpens(u"", u"pw", OldDigest::Prefix));
}

// A verifier carries its parameters and salt, holds nothing the line files cannot
// hold, differs for each lock of the same password, and one a hostile drive made
// up (malformed, or asking for more than the program allows) opens nothing.
TEST(Passwords, VerifierFormAndHostileValues) {
    const auto first = MakeVerifier(u"secret", test::kTestVerifierCost);
    const auto second = MakeVerifier(u"secret", test::kTestVerifierCost);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.starts_with(u"$argon2id$v=19$m=64,t=1,p=1$"));
    EXPECT_EQ(first.find_first_of(u";\r\n"), std::u16string::npos);
    EXPECT_NE(first.size(), 30u);

    const std::u16string tail = first.substr(first.find(u"$", 28));
    const std::vector<std::u16string> hostiles = {u"$argon2id$",
                                                  u"$argon2id$v=19$m=64,t=1,p=1$$",
                                                  u"$argon2id$v=19$m=4194304,t=1,p=1" + tail,
                                                  u"$argon2id$v=19$m=64,t=100,p=1" + tail,
                                                  u"$argon2id$v=19$m=64,t=1,p=99" + tail,
                                                  u"$argon2id$v=19$m=64,t=1,p=1$!!$AAAA",
                                                  first.substr(0, first.size() - 4)};
    for (const auto& hostile : hostiles)
        EXPECT_FALSE(PasswordOpens(hostile, u"secret", OldDigest::Exact)) << hostile.size();
}

// The three ways a root was opened by the wrong line, on one drive each.
TEST(Passwords, EachRootAndItemIsCheckedAgainstItsOwnLine) {
    // A lock planted on a protected root is refused, and the owner's password
    // still opens it while the planted one does not.
    World planted;
    auto root = planted.drive();
    WriteText(root / "data", "d");
    ASSERT_EQ(planted.Run(2, root, u"OWNER"), 0);
    WriteText(root / "new.txt", "n");
    EXPECT_EQ(planted.Run(0, root / "new.txt", u"EVIL"), 1015);
    EXPECT_EQ(planted.facade().GetErrorMessage(), planted.language->GetString("Messages/MSG0131"));
    EXPECT_EQ(planted.Run(4, root, u"EVIL"), 86);
    ASSERT_EQ(planted.Run(4, root, u"OWNER"), 0);
    EXPECT_EQ(ReadText(root / "data"), "d");

    // Lines written so far: the root's line first, then two items'; unlocking one
    // rewrites the file in key order, and the root still opens with its password.
    World legacy;
    root = legacy.drive();
    WriteText(root / "data", "d");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    const auto file = root / vault::PasswordFilePath();
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(file.parent_path()), file,
                                      U(root) + u";" + PasswordDigest(u"P")));
    for (const char* name : {"a-item", "z-item"}) {
        WriteText(root / vault::VaultPath() / name, name);
        ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(file.parent_path()), file,
                                          U(root / name) + u";" + PasswordDigest(u"I")));
    }
    ASSERT_EQ(legacy.Run(3, root / "z-item", u"I"), 0);
    EXPECT_EQ(legacy.Run(4, root, u"I"), 86);
    EXPECT_EQ(legacy.Run(4, root, u"P"), 0);
    EXPECT_EQ(ReadText(root / "a-item"), "a-item");

    // A drive that only holds items locked by two people: neither password opens
    // the drive as a whole, and the message says how many items are locked.
    World items;
    root = items.drive();
    WriteText(root / "mine", "m");
    WriteText(root / "theirs", "t");
    ASSERT_EQ(items.Run(1, root / "mine", u"ME"), 0);
    ASSERT_EQ(items.Run(1, root / "theirs", u"THEM"), 0);
    EXPECT_FALSE(items.facade().IsProtected(root));
    for (const int code : {3, 4}) {
        EXPECT_EQ(items.Run(code, root, u"ME"), 1016);
        EXPECT_NE(items.facade().GetErrorMessage().find(" 2 "), std::string::npos)
            << items.facade().GetErrorMessage();
    }
    EXPECT_EQ(items.Run(2, root, u"ME"), 1016);
    EXPECT_EQ(items.facade().GetErrorMessage(),
              FormatMessage(items.language->GetString("Messages/MSG0157"), "2"));
    EXPECT_FALSE(fs::Exists(root / "mine"));
    EXPECT_FALSE(fs::Exists(root / "theirs"));
    EXPECT_EQ(items.Run(3, root / "mine", u"THEM"), 86);
    ASSERT_EQ(items.Run(3, root / "mine", u"ME"), 0);
    ASSERT_EQ(items.Run(3, root / "theirs", u"THEM"), 0);
}

// An item locked at one mount point opens at another; a Windows line opens where
// the same drive is mounted on Linux, and the reverse; lines written so far on
// Linux open while the drive is mounted where they were written. (On Windows a
// drive moves by its letter, which the keys below and the Wine script try.)
TEST(Passwords, KeysTravelWithTheDrive) {
#ifndef _WIN32
    World world;
    const auto first = world.drive();
    WriteText(first / "sub" / "s.txt", "s");
    WriteText(first / "top", "t");
    const auto remount = [&](const Path& to) {
        std::filesystem::rename(world.volumes.volumes[0].root, to);
        world.volumes.volumes[0].root = to;
    };
    ASSERT_EQ(world.Run(0, first / "sub" / "s.txt", u"pw"), 0);
    const auto second = world.temp.path() / "mounted elsewhere";
    remount(second);
    EXPECT_EQ(world.Run(3, second / "sub" / "s.txt", u"wrong"), 86);
    ASSERT_EQ(world.Run(3, second / "sub" / "s.txt", u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(second / "sub" / "s.txt"), "s");

    ASSERT_EQ(world.Run(2, second, u"root-pw"), 0);
    const auto third = world.temp.path() / "and elsewhere again";
    remount(third);
    EXPECT_TRUE(world.facade().IsProtected(third));
    EXPECT_EQ(world.Run(4, third, u"pw"), 86);
    ASSERT_EQ(world.Run(4, third, u"root-pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(third / "sub" / "s.txt"), "s");
    EXPECT_EQ(ReadText(third / "top"), "t");

    // A drive protected so far on Linux, now mounted elsewhere: its line no longer
    // names the root, and the old rule, the last line, still finds it.
    World legacy;
    WriteText(legacy.drive() / "data", "d");
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(legacy.drive())));
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(legacy.drive()),
                                      legacy.drive() / vault::PasswordFilePath(),
                                      U(legacy.drive()) + u";" + PasswordDigest(u"P")));
    std::filesystem::rename(legacy.drive() / "data", legacy.drive() / vault::VaultPath() / "data");
    const auto elsewhere = legacy.temp.path() / "elsewhere";
    std::filesystem::rename(legacy.drive(), elsewhere);
    legacy.volumes.volumes[0].root = elsewhere;
    EXPECT_TRUE(legacy.facade().IsProtected(elsewhere));
    EXPECT_EQ(legacy.Run(4, elsewhere, u"Q"), 86);
    ASSERT_EQ(legacy.Run(4, elsewhere, u"P"), 0);
    EXPECT_EQ(ReadText(elsewhere / "data"), "d");
#endif

    // Names compare as the drive's file system compares them: another letter case
    // names the same item only where it ignores case.
    struct Case {
        const char* key;
        const char* driveRoot;
        const char* path;
        bool ignoresCase;
        bool names;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"E:\\sub\\s.txt", "F:\\", "F:\\sub\\s.txt", true, true},
        {"e:\\SUB\\S.TXT", "F:\\", "F:\\sub\\s.txt", true, true},
        {"/media/a/USB//sub/s.txt", "F:\\", "F:\\sub\\s.txt", true, true},
        {"/media/a/USB/sub/s.txt", "F:\\", "F:\\sub\\s.txt", true, false},
        {"E:\\", "F:\\", "F:\\", true, true},
#else
        {"E:\\sub\\s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", false, true},
        {"e:\\SUB\\S.TXT", "/mnt/usb", "/mnt/usb/sub/s.txt", true, true},
        {"e:\\SUB\\S.TXT", "/mnt/usb", "/mnt/usb/sub/s.txt", false, false},
        {"E:\\", "/mnt/usb", "/mnt/usb", false, true},
        {"E:\\sub", "/mnt/usb", "/mnt/usb/sub/s.txt", true, false},
        {"/media/a/USB//sub/s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", false, true},
        {"/media/a/USB//Sub/s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", false, false},
        {"/media/a/USB//Sub/s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", true, true},
        {"/media/a/USB//", "/mnt/usb", "/mnt/usb", false, true},
        {"/mnt/usb/sub/s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", false, true},
        {"/mnt/usb/SUB/s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", false, false},
        {"/media/a/USB/sub/s.txt", "/mnt/usb", "/mnt/usb/sub/s.txt", true, false},
        {"/mnt/usb", "/mnt/usb", "/mnt/usb", false, true},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(vault::KeyNames(U(std::string(c.key)), c.driveRoot, c.path, c.ignoresCase),
                  c.names)
            << c.key << " " << c.ignoresCase;
#ifndef _WIN32
    EXPECT_EQ(vault::LineKey("/media/a/USB", "/media/a/USB/sub/s.txt"), u"/media/a/USB//sub/s.txt");
    EXPECT_EQ(vault::LineKey("/media/a/USB", "/media/a/USB"), u"/media/a/USB//");
    EXPECT_EQ(vault::LineKey("/home/me", "/home/me/Documents"), u"/home/me//Documents");
#else
    EXPECT_EQ(vault::LineKey("E:\\", "E:\\sub\\s.txt"), u"E:\\sub\\s.txt");
#endif
}

// What a hostile or unlucky user tried: an old item line that no longer names its
// item must not open the drive; a Windows line must not open an item of another
// letter case on a drive that keeps case; an item must not be locked into a
// locked folder; a folder protected whole still opens after it was renamed.
TEST(Passwords, LinesOpenOnlyWhatTheyWereWrittenFor) {
    {
        World world;
        const auto root = world.drive();
        WriteText(root / "new", "NEW");
        ASSERT_EQ(world.Run(1, root / "new", u"newpw"), 0);
        // An item an earlier version locked while the drive was mounted elsewhere.
        WriteText(root / vault::VaultPath() / "old", "OLD");
        ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                          u"/media/usb/old;" + PasswordDigest(u"oldpw")));
        EXPECT_FALSE(world.facade().IsProtected(root));
        EXPECT_EQ(world.Run(4, root, u"oldpw"), 1016);
        EXPECT_EQ(world.Run(3, root, u"oldpw"), 1016);
        EXPECT_FALSE(fs::Exists(root / "new"));
    }
#ifndef _WIN32
    {
        World world;
        const auto root = world.drive();
        WriteText(root / vault::VaultPath() / "Foo", "locked on Windows");
        ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
        ASSERT_FALSE(
            linefile::AppendLine(fs::DriveHandle(root), root / vault::PasswordFilePath(),
                                 u"E:\\Foo;" + MakeVerifier(u"pwA", test::kTestVerifierCost)));
        WriteText(root / "foo", "locked on Linux");
        ASSERT_EQ(world.Run(1, root / "foo", u"pwB"), 0);
        EXPECT_EQ(world.Run(3, root / "foo", u"pwA"), 86);
        ASSERT_EQ(world.Run(3, root / "foo", u"pwB"), 0);
        EXPECT_EQ(ReadText(root / "foo"), "locked on Linux");
        ASSERT_EQ(world.Run(3, root / "Foo", u"pwA"), 0);
        EXPECT_EQ(ReadText(root / "Foo"), "locked on Windows");
    }
#endif
    {
        World world;
        const auto root = world.drive();
        WriteText(root / "G" / "g", "g");
        ASSERT_EQ(world.Run(1, root / "G", u"pwG"), 0);
        WriteText(root / "G" / "y", "TOPSECRET");
        EXPECT_EQ(world.Run(1, root / "G" / "y", u"pwY"), 1015);
        EXPECT_EQ(ReadText(root / "G" / "y"), "TOPSECRET");
    }
    {
        World world;
        const auto root = world.drive();
        WriteText(root / "Folder" / "secret.txt", "S");
        ASSERT_EQ(world.Run(2, root / "Folder", u"fpw"), 0);
        std::filesystem::create_directories(root / "Parent");
        std::filesystem::rename(root / "Folder", root / "Parent" / "Renamed");
        const auto moved = root / "Parent" / "Renamed";
        EXPECT_TRUE(world.facade().IsProtected(moved));
        EXPECT_EQ(world.Run(4, moved, u"other"), 86);
        ASSERT_EQ(world.Run(4, moved, u"fpw"), 0) << world.facade().GetErrorMessage();
        EXPECT_EQ(ReadText(moved / "secret.txt"), "S");
    }
}

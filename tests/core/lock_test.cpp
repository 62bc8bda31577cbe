#include "core/platform_codes.h"
#include "core/temp_drive.h"
#include "core/unwritable.h"
#include "engine/linekeys.h"
#include "engine/vault.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/exclusive_lock.h"
#include "platform/fs.h"
#include "support/linefile.h"
#include "support/text.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

using namespace sr;
using sr::test::Manifest;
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
    EXPECT_TRUE(fs::DriveHandle(root).IsEmptyRegularFile(item.string() + ".kvlt"));
    // One line: the key that knows where the drive root ends, and a verifier.
    const auto lines =
        vault::ReadPasswordLines(fs::DriveHandle(root), root / vault::PasswordFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, *vault::LineKey(root, item));
    EXPECT_TRUE(IsVerifier(lines[0].value));
    EXPECT_TRUE(PasswordOpens(lines[0].value, u"secret", OldDigest::Prefix));
    EXPECT_EQ(ReadText(root / vault::PasswordFilePath()),
              Utf16File(lines[0].key + u";" + lines[0].value + u"\r\n"));

    const auto label = U(world.language->GetString("MainWnd/LockType1"));
    const std::string record = ReadText(world.recordsFolder / "EncryptRecord.ini");
    const std::u16string line = text::DecodeUtf16Le(record.substr(2));
    EXPECT_EQ(record.substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(line.starts_with(U(item) + u";" + label + u";"));
    EXPECT_EQ(line.size(), U(item).size() + label.size() + 2 + 19 + 2);
    EXPECT_TRUE(line.ends_with(u"\r\n"));
    EXPECT_EQ(ReadText(world.recordsFolder / "EncryptHistory.ini"), record);

    // Unlock brings it back and removes the marker, the record and every vault
    // folder it emptied, "local" included: the vault then holds nothing and reads
    // as absent.
    ASSERT_EQ(world.Run(3, item, u"secret"), 0);
    EXPECT_EQ(ReadText(item / "a.jpg"), "jpeg");
    EXPECT_FALSE(fs::Exists(item.string() + ".kvlt"));
    EXPECT_FALSE(fs::Exists(root / vault::VaultPath()));
    EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(root), root));
    EXPECT_EQ(ReadText(world.recordsFolder / "EncryptRecord.ini"), "\xFF\xFE");
    EXPECT_EQ(ReadText(root / vault::PasswordFilePath()), "\xFF\xFE");
    std::vector<LockRecord> history;
    world.ReloadRecords()->GetLockRecords(kHistory, history);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].type, U(world.language->GetString("MainWnd/LockType4")));
    // A line another copy added shows the next time the history is asked for.
    ASSERT_FALSE(linefile::AppendLine(fs::DriveHandle(world.recordsFolder),
                                      world.recordsFolder / "EncryptHistory.ini",
                                      u"/elsewhere;Lock;2026-01-01 00:00:00"));
    world.records().GetLockRecords(kHistory, history);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[2].path, u"/elsewhere");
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

    // A second lock of the same path, and where the drive ignores case, in any
    // letter case.
    WriteText(item, "another");
    EXPECT_EQ(world.Run(0, item, u"pw"), 1001);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0117"));
    world.volumes.volumes[0].ignoresCase = true;
    EXPECT_EQ(world.Run(0, root / "DOC.TXT", u"pw"), world.Run(0, item, u"pw"));
    world.volumes.volumes[0].ignoresCase = platform::kIgnoresCaseByDefault;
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
    // An entry in the vault with no line of its own: no password opens it.
    EXPECT_EQ(world.Run(3, root / "other.txt", u"pw"), 1030);
    EXPECT_EQ(world.Run(3, root / "never", u"pw"), 1002);
    EXPECT_TRUE(fs::Exists(root / vault::VaultPath() / "doc.txt"));

    // A platform code comes with the platform's own text; a later success keeps it.
    const std::string notFound = platform::ErrorText(test::kNotFound);
    EXPECT_EQ(world.Run(0, root / "missing", u"pw"), test::kNotFound);
    EXPECT_EQ(world.facade().GetErrorMessage(), notFound);
    ASSERT_EQ(world.Run(3, item, u"pw"), 0);
    EXPECT_EQ(world.facade().GetErrorMessage(), notFound);
}

// What no password changes is refused by the check a front end runs before it
// asks for one, with the text and code the operation itself would give, and the
// check moves nothing; what the operation would do passes it.
TEST(Lock, TheCheckBeforeAnyPasswordRefusesWhatTheOperationWould) {
    World world(2);
    const auto root = world.drive();
    const auto other = world.drive(1);
    WriteText(root / "doc.txt", "doc");
    WriteText(root / "box" / "in.txt", "in");
    WriteText(root / "locked.txt", "l");
    WriteText(other / "entry.txt", "e");
    ASSERT_EQ(world.Run(0, root / "locked.txt", u"pw"), 0);
    ASSERT_EQ(world.Run(2, other, u"pw"), 0);
#ifndef _WIN32
    // A drive whose top is the system's own file system: the test's files below
    // /tmp that lie on no drive of its own.
    world.volumes.volumes.push_back({"/", platform::DriveType::Fixed});
    WriteText(world.temp.path() / "loose.txt", "loose");
#endif
    struct Case {
        std::filesystem::path path;
        OperationCode code;
        int result;
    };
    std::vector<Case> cases = {
        {world.programFolder, kLockWithMarker, 1011}, // the program's own folder
        {root / "missing", kLockWithMarker, test::kNotFound},
        {root / "locked.txt", kLockWithMarker, 1001},  // locked already
        {root / "doc.txt", kDisguiseRecycleBin, 1009}, // a file is no folder to disguise
        {world.programFolder, kDisguiseRecycleBin, 1011},
        {other, kProtectRoot, 1001}, // protected already
        {root, kProtectRoot, 1016},  // items on it are locked one by one
    };
#ifndef _WIN32
    cases.push_back({world.temp.path() / "loose.txt", kLockWithMarker, 1023});
    cases.push_back({world.temp.path() / "box", kDisguiseRecycleBin, 1023});
    std::filesystem::create_directories(world.temp.path() / "box");
#endif
    const auto before = Manifest(world.temp.path());
    for (const auto& c : cases) {
        auto& facade = world.facade();
        const auto checked = c.code == kDisguiseRecycleBin
                                 ? facade.CheckDisguise(c.path, kDisguiseAnyType)
                                 : facade.CheckLock(c.path, c.code);
        EXPECT_EQ(test::Outcome{checked}, c.result) << c.path;
        const std::string text = facade.GetErrorMessage();
        EXPECT_EQ(Manifest(world.temp.path()), before) << c.path;
        EXPECT_EQ(world.Run(c.code, c.path, u"pw"), c.result) << c.path;
        EXPECT_EQ(facade.GetErrorMessage(), text) << c.path;
    }
    EXPECT_FALSE(world.facade().CheckLock(root / "doc.txt", kLockHidden));
    EXPECT_FALSE(world.facade().CheckDisguise(root / "box", kDisguiseAnyType));
    EXPECT_EQ(Manifest(world.temp.path()), before);
    EXPECT_EQ(world.Run(5, root / "box", u"pw"), 0);
}

// The check runs in the window before any dialog: it may neither wait while
// another copy works on the drive nor repair what that copy is in the middle of.
TEST(Lock, TheCheckChangesNothingAndWaitsForNoOtherCopy) {
    World world;
    const auto root = world.drive();
    WriteText(root / "doc.txt", "doc");
    WriteText(root / "locked.txt", "l");
    ASSERT_EQ(world.Run(0, root / "locked.txt", u"pw"), 0);
    // Another copy's rewrite of the password file, half written.
    WriteText(root / vault::TemporaryFilePath(), "half");
    std::filesystem::remove_all(world.recordsFolder);
    const auto before = Manifest(world.temp.path());

    platform::ExclusiveLock busy = platform::ExclusiveLock::OnFolder(root);
    auto checked = std::async(std::launch::async, [&] {
        return world.facade().CheckLock(root / "doc.txt", kLockWithMarker);
    });
    const bool answered = checked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    busy = {};
    ASSERT_TRUE(answered) << "the check waited for the other copy";
    EXPECT_FALSE(checked.get());
    EXPECT_EQ(test::Outcome{world.facade().CheckLock(root, kProtectRoot)}, 1016);
    EXPECT_EQ(test::Outcome{world.facade().CheckDisguise(root / "missing", kDisguiseAnyType)},
              1009);
    EXPECT_EQ(Manifest(world.temp.path()), before);
}

// On a drive that takes no writes nothing could move or be recorded: every lock,
// protect and disguise is refused at once, the check before the passwords too.
TEST(Lock, ADriveThatTakesNoWritesIsRefusedBeforeAnything) {
    World world;
    const auto root = world.drive();
    WriteText(root / "doc.txt", "doc");
    std::filesystem::create_directories(root / "box");
    world.volumes.volumes[0].readOnly = true;
    const auto before = Manifest(root);
    for (const auto& [code, path] : std::vector<std::pair<OperationCode, std::filesystem::path>>{
             {kLockWithMarker, root / "doc.txt"},
             {kLockHidden, root / "box"},
             {kProtectRoot, root},
             {kDisguiseRecycleBin, root / "box"}}) {
        auto& facade = world.facade();
        const auto checked = code == kDisguiseRecycleBin
                                 ? facade.CheckDisguise(path, kDisguiseAnyType)
                                 : facade.CheckLock(path, code);
        EXPECT_EQ(test::Outcome{checked}, 1026) << path;
        EXPECT_EQ(world.Run(code, path, u"pw"), 1026) << path;
        EXPECT_EQ(facade.GetErrorMessage(), world.language->GetString("Messages/MSG0156"));
    }
    EXPECT_EQ(Manifest(root), before);
}

TEST(Lock, PathsThatTheLineFilesCannotHoldAreRefused) {
    World world;
    const auto root = world.drive();
#ifndef _WIN32
    // Linux names may hold line breaks and bytes that are not UTF-8; Windows
    // names can hold neither.
    for (const std::string name : {"line\nbreak", "bad\xFFutf8"}) {
        WriteText(root / name, "x");
        EXPECT_EQ(world.Run(0, root / name, u"pw"), 1008);
        EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0124"));
        EXPECT_EQ(ReadText(root / name), "x");
    }
#endif
    // A ";" is stored faithfully (the lines are read from the right), and so are
    // names outside Latin script and the basic plane.
    for (const std::string name : {"a;b", "Ωμέγα 密码 \xF0\x9F\x94\x92"}) {
        const auto item = root / text::PathFromUtf8(name);
        WriteText(item, name);
        ASSERT_EQ(world.Run(1, item, u"pw"), 0) << name;
        EXPECT_TRUE(world.ReloadRecords()->IsLocked(U(item)));
        vault::PasswordMap entries;
        vault::ReadPasswordFile(fs::DriveHandle(root), root / vault::PasswordFilePath(), entries);
        EXPECT_TRUE(PasswordOpens(entries[*vault::LineKey(root, item)], u"pw", OldDigest::Prefix));
        ASSERT_EQ(world.Run(3, item, u"pw"), 0);
        EXPECT_EQ(ReadText(item), name);
    }
}

TEST(Lock, TrailingSeparatorIsDroppedOnceButARootKeepsIt) {
#ifdef _WIN32
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {"E:\\data\\", "E:\\data"}, {"E:\\data/", "E:\\data"}, {"E:\\", "E:\\"}};
#else
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {"/media/usb/data/", "/media/usb/data"}, {"/", "/"}};
#endif
    for (auto [path, expected] : cases) {
        DropTrailingSeparator(path);
        EXPECT_EQ(path, expected);
    }

    World world;
    WriteText(world.drive() / "dir" / "f", "f");
    ASSERT_EQ(world.Run(0, world.drive() / "dir" / "", u"pw"), 0);
    EXPECT_TRUE(world.records().IsLocked(U(world.drive() / "dir")));
}

TEST(Lock, AFailedPasswordWriteBringsTheItemBack) {
    World world;
    const auto root = world.drive();
    ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
    WriteText(root / "item", "x");
    const auto passwordFile = root / vault::PasswordFilePath();
    test::Unwritable guard(passwordFile);
    if (!guard.Holds())
        SKIP_UNLESS_CI("this file system cannot make a file unwritable for root");
    const auto result = world.Run(0, root / "item", u"pw").error;
    guard.Release();
    EXPECT_EQ(result.category(), std::system_category());
    EXPECT_TRUE(test::kRefusedWrite.count(result.value())) << result.value();
    EXPECT_EQ(ReadText(root / "item"), "x");
    EXPECT_FALSE(fs::Exists(root / vault::VaultPath() / "item"));
    EXPECT_FALSE(fs::Exists(root / "item.kvlt"));
}

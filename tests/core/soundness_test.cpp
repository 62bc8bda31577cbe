// Paths on which a person could lose a file, keep one in plain view after a
// "successful" protect, or strand a drive so the program can no longer open it.
#include "core/temp_drive.h"
#include "engine/disguiselist.h"
#include "engine/movelist.h"
#include "engine/vault.h"
#include "operation/codes.h"
#include "passwords/digest.h"
#include "platform/drivehandle.h"
#include "platform/exclusive_lock.h"
#include "platform/fs.h"
#include "platform/places.h"
#include "support/text.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace sr;
using sr::test::Manifest;
using sr::test::ReadText;
using sr::test::U;
using sr::test::World;
using sr::test::WriteText;

namespace {

using Path = std::filesystem::path;

// The same drives seen by another user, or by this one on another computer: own
// records, same program.
struct OtherUser {
    explicit OtherUser(World& world)
        : records(world.temp.path() / "other-appdata", *world.language),
          env{&world.volumes,      &records, world.language.get(),
              world.programFolder, {},       test::kTestVerifierCost},
          facade(env) {}
    test::Outcome Run(int number, Path path, const std::u16string& password) {
        const auto code = static_cast<OperationCode>(number);
        if (code == kRestore)
            return {facade.Undisguise(path, password, code)};
        return {code == kUnlockItem || code == kUnprotectRoot ? facade.Unlock(path, password, code)
                                                              : facade.Lock(path, password, code)};
    }
    CRecordManager records;
    EngineEnvironment env;
    COperation facade;
};

std::vector<std::string> TopLevel(const Path& root) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Every entry of the user's moves, whatever its name; the program folder, the
// vault, the program's own dressing and what the system owns stay.
TEST(Soundness, ProtectMovesEveryUserEntryAndLeavesOnlyItsOwnAndTheSystems) {
    World world;
    const auto root = world.drive();
    const std::vector<std::string> moved = {
        ".profile",      "Backup of KestrelVaultExt settings",
        "desktop.ini",   "ZUDUzurede-Readme.txt",
#ifndef _WIN32
        "recycler.bin1", // another folder than the vault where names keep their case
#endif
        "data"};
    const std::vector<std::string> kept = {
        ".Trash-1000", "$RECYCLE.BIN", "KestrelVaultExt",          "lost+found",
        ".hidden",     ".Trash",       "System Volume Information"};
    for (const auto& name : moved)
        WriteText(root / name / "f", "user's " + name);
    for (const auto& name : kept) {
        if (name != ".hidden")
            WriteText(root / name / "f", "system's " + name);
    }
    WriteText(root / "KestrelVaultExt" / "strongroom-cli", "program"); // a copy of the program
    WriteText(root / ".hidden", "mine");
    const auto before = Manifest(root);

    ASSERT_EQ(world.Run(2, root, u"pw"), 0) << world.facade().GetErrorMessage();
    auto expected = kept;
    for (const auto& name : {"RECYCLER.BIN1", "ZUDUzurede-Readme.txt", "desktop.ini"})
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TopLevel(root), expected);
    for (const auto& name : moved)
        EXPECT_EQ(ReadText(root / vault::VaultPath() / name / "f"), "user's " + name);

    ASSERT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    auto after = Manifest(root);
    std::erase_if(after, [](const std::string& e) { return e.ends_with("payload.txt = payload"); });
    EXPECT_EQ(after, before);
}

// A protect cut off before the root was dressed leaves the user's own readme and
// desktop.ini on the root: the unprotect that finishes the job keeps them, and
// deletes only the copies the program placed.
TEST(Soundness, UnprotectDeletesOnlyTheProgramsOwnDressing) {
    struct Case {
        const char* name;
        bool cutBeforeMoves; // the user's files are still on the root
    };
    for (const Case c : {Case{"cut before the moves", true}, Case{"completed protect", false}}) {
        World world;
        const auto root = world.drive();
        WriteText(root / "desktop.ini", "[.ShellClassInfo]\r\nmine");
        WriteText(root / "ZUDUzurede-Readme.txt", "my own notes");
        WriteText(root / "data", "d");
        const auto before = Manifest(root);
        if (c.cutBeforeMoves) {
            ASSERT_FALSE(vault::CreateVault(fs::DriveHandle(root)));
            ASSERT_FALSE(vault::AppendPasswordEntry(fs::DriveHandle(root),
                                                    root / vault::PasswordFilePath(), U(root),
                                                    PasswordDigest(u"pw")));
            ASSERT_FALSE(vault::WriteMoveList(fs::DriveHandle(root),
                                              {"desktop.ini", "ZUDUzurede-Readme.txt"}));
        } else {
            ASSERT_EQ(world.Run(2, root, u"pw"), 0);
            EXPECT_EQ(ReadText(root / "ZUDUzurede-Readme.txt"), "readme") << c.name;
        }
        ASSERT_EQ(world.Run(4, root, u"pw"), 0) << c.name << world.facade().GetErrorMessage();
        auto after = Manifest(root);
        std::erase_if(after, [](const std::string& e) { return e.starts_with("KestrelVaultExt"); });
        EXPECT_EQ(after, before) << c.name;
    }
}

// A program that runs from a folder below the root's top would be moved away with
// it, which leaves the folder in plain view or fails half-way: refused up front.
// A file named like the program folder is the user's and moves.
TEST(Soundness, ProtectRefusesToMoveTheRunningProgramWithAFolder) {
    World world;
    const auto root = world.drive();
    WriteText(root / "docs" / "secret.txt", "s");
    WriteText(root / "docs" / "tools" / "strongroom-cli", "exe");
    WriteText(root / "KestrelVaultExt", "a file of the user's");
    const auto before = Manifest(root);
    sr::EngineEnvironment env{
        &world.volumes,         &world.records(), world.language.get(), root / "docs" / "tools", {},
        test::kTestVerifierCost};
    COperation facade(env);
    Path path = root;
    EXPECT_EQ(facade.Lock(path, u"pw", kProtectRoot), MakeError(kProgramInside));
    EXPECT_EQ(facade.GetErrorMessage(), world.language->GetString("Messages/MSG0130"));
    EXPECT_EQ(Manifest(root), before);

    std::filesystem::remove_all(root / "docs" / "tools");
    ASSERT_EQ(world.Run(2, root, u"pw"), 0);
    EXPECT_TRUE(fs::IsDirectory(root / "KestrelVaultExt"));
    EXPECT_EQ(ReadText(root / vault::VaultPath() / "KestrelVaultExt"), "a file of the user's");
    ASSERT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(ReadText(root / "KestrelVaultExt(1)"), "a file of the user's");
}

// A folder of the program folder's name that holds no program is the user's: it is
// hidden like any other entry, the program's copy goes beside it, and it comes back
// whole (under a free name); nothing of it is overwritten by the copy.
TEST(Soundness, AUsersFolderNamedLikeTheProgramFolderIsHiddenAndKept) {
    World world;
    const auto root = world.drive();
    WriteText(root / "KestrelVaultExt" / "config.ini", "the user's settings");
    WriteText(root / "KestrelVaultExt" / "diary.txt", "d");
    const auto before = Manifest(root / "KestrelVaultExt");
    ASSERT_EQ(world.Run(2, root, u"pw"), 0);
    EXPECT_EQ(Manifest(root / vault::VaultPath() / "KestrelVaultExt"), before);
    EXPECT_EQ(ReadText(root / "KestrelVaultExt" / "payload.txt"), "payload");
    EXPECT_FALSE(fs::Exists(root / "KestrelVaultExt" / "diary.txt"));
    ASSERT_EQ(world.Run(4, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_EQ(Manifest(root / "KestrelVaultExt(1)"), before);
}

// The vault, anything in it and the running program's folder are refused, with
// nothing moved, whether named directly, in another letter case, or reached by a
// relative path from a folder that was itself moved into the vault.
TEST(Soundness, OwnItemsAreNeverLockedProtectedOrDisguised) {
    World world;
    const auto root = world.drive();
    WriteText(root / "D" / "docs" / "s.txt", "s");
    WriteText(root / "other", "o");
    ASSERT_EQ(world.Run(1, root / "other", u"pw"), 0);
    const auto container = root / vault::ContainerPath();
    const auto program = world.programFolder;
    struct Case {
        Path path;
        int code;
    };
    const std::vector<Case> cases = {
        {root / "RECYCLER.BIN1", 0},
        {container / "kvltpwd.ini", 0},
        {container / "kvltpwd.ini", 1},
        {root / vault::VaultPath() / "other", 1},
        {container, 5},
        {root / vault::VaultPath(), 2},
        {program, 0},
        {program / "Languages", 1},
        {program.parent_path(), 0}, // holds the program
        {program, 2},
        {program, 6},
        {program.parent_path(), 5}, // holds the program
        {root / vault::kDisguiseListName, 0},
    };
    const auto before = Manifest(world.temp.path());
    for (const auto& c : cases) {
        EXPECT_EQ(world.Run(c.code, c.path, u"pw"), 1011) << c.path << " code " << c.code;
        EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0127"));
    }
    EXPECT_EQ(Manifest(world.temp.path()), before);
    EXPECT_EQ(world.Run(3, root / "other", u"pw"), 0);

#ifndef _WIN32
    // "cd D/docs; lock ." then "lock s.txt": the shell's folder now lies in the
    // vault. (Windows does not move a folder that is a process's current one.)
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root / "D" / "docs");
    EXPECT_EQ(world.Run(0, ".", u"pw"), 0);
    EXPECT_EQ(world.Run(0, "s.txt", u"pw"), 1011);
    std::filesystem::current_path(previous);
    EXPECT_EQ(world.Run(3, root / "D" / "docs", u"pw"), 0);
    EXPECT_EQ(ReadText(root / "D" / "docs" / "s.txt"), "s");
    EXPECT_FALSE(fs::Exists(root / "RECYCLER.BIN1" / "MICROSOFT-7701091-6666888-16826688" / "$$$" /
                            "com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}" / "local" / "D"));
#endif
}

// The last unlock of a deep item leaves no folder behind: the drive can be
// protected again, and reads as not protected.
TEST(Soundness, UnlockingDeepItemsLeavesAVaultThatReadsAsAbsent) {
    World world;
    const auto root = world.drive();
    WriteText(root / "d1" / "d2" / "f.txt", "f");
    WriteText(root / "d1" / "g.txt", "g");
    ASSERT_EQ(world.Run(0, root / "d1" / "d2" / "f.txt", u"one"), 0);
    ASSERT_EQ(world.Run(0, root / "d1" / "g.txt", u"two"), 0);
    ASSERT_EQ(world.Run(3, root / "d1" / "d2" / "f.txt", u"one"), 0);
    // "d1" still holds the other locked item; "d2" is gone.
    EXPECT_TRUE(fs::Exists(root / vault::VaultPath() / "d1" / "g.txt"));
    EXPECT_FALSE(fs::Exists(root / vault::VaultPath() / "d1" / "d2"));
    EXPECT_FALSE(vault::VaultHoldsNothing(fs::DriveHandle(root)));
    ASSERT_EQ(world.Run(3, root / "d1" / "g.txt", u"two"), 0);
    EXPECT_FALSE(fs::Exists(root / vault::VaultPath()));
    EXPECT_FALSE(vault::IsDriveProtected(fs::DriveHandle(root), root));

    ASSERT_EQ(world.Run(2, root, u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_FALSE(fs::Exists(root / "d1"));
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    EXPECT_EQ(ReadText(root / "d1" / "d2" / "f.txt"), "f");
    EXPECT_EQ(ReadText(root / "d1" / "g.txt"), "g");
}

// A record of this computer's whose item the drive no longer shows as locked
// (unlocked on another computer or by another user) never blocks an operation.
TEST(Soundness, TheDriveDecidesOverThisComputersRecords) {
    World world;
    OtherUser other(world);
    const auto root = world.drive();
    WriteText(root / "item", "i");
    WriteText(root / "kept", "k");

    ASSERT_EQ(world.Run(0, root / "item", u"pw"), 0);
    ASSERT_EQ(other.Run(3, root / "item", u"pw"), 0);
    EXPECT_EQ(world.Run(0, root / "item", u"pw2"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(3, root / "item", u"pw2"), 0);

    // "kept" stays locked: its record is current and blocks a second lock.
    ASSERT_EQ(world.Run(1, root / "kept", u"pw"), 0);
    WriteText(root / "kept", "new");
    EXPECT_EQ(world.Run(1, root / "kept", u"pw"), 1001);
    ASSERT_EQ(world.Run(3, root / "kept", u"pw"), 0);

    ASSERT_EQ(world.Run(2, root, u"pw"), 0);
    ASSERT_EQ(other.Run(4, root, u"pw"), 0);
    EXPECT_TRUE(world.records().IsLocked(U(root)));
    world.facade().DropStaleRecords(root);
    EXPECT_FALSE(world.records().IsLocked(U(root)));
    ASSERT_EQ(other.Run(2, root, u"pw"), 0);
    ASSERT_EQ(other.Run(4, root, u"pw"), 0);
    ASSERT_EQ(world.Run(2, root, u"pw"), 0) << world.facade().GetErrorMessage();
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    EXPECT_EQ(ReadText(root / "item"), "i");

    // A folder restored by another (as on this computer with the drive mounted at
    // another place) leaves a disguise record the drive no longer shows.
    WriteText(root / "dir" / "f", "f");
    ASSERT_EQ(world.Run(6, root / "dir", u"pw"), 0);
    ASSERT_EQ(other.Run(9, root / "dir", u"pw"), 0);
    EXPECT_FALSE(world.records().DisguiseRecordsNaming(U(root / "dir")).empty());
    world.facade().DropStaleRecords(root);
    EXPECT_TRUE(world.records().DisguiseRecordsNaming(U(root / "dir")).empty());

    // A locked item whose folder a mount of another folder covers now: what shows
    // there is not the item's drive, and its record stays.
    WriteText(root / "shown" / "x", "x");
    WriteText(root / "covered" / "inner", "i");
    ASSERT_EQ(world.Run(1, root / "covered" / "inner", u"pw"), 0);
    auto bind = world.volumes.volumes.front();
    bind.root = root / "covered";
    bind.mountedFolder = "/shown";
    world.volumes.volumes.push_back(bind);
    world.facade().DropStaleRecords(root);
    EXPECT_TRUE(world.records().IsLocked(U(root / "covered" / "inner")));
}

// A name the drive cannot extend by ".kvlt" is refused before anything moves; a
// lock without a marker still works.
TEST(Soundness, ALockThatCannotLeaveItsMarkerIsRefused) {
    World world;
    const auto root = world.drive();
    const auto item = root / std::string(255 - 4, 'n').append(".txt");
    WriteText(item, "long");
    ASSERT_TRUE(fs::Exists(item));
    const auto before = Manifest(root);
    EXPECT_EQ(world.Run(0, item, u"pw"), 1012);
    EXPECT_EQ(world.facade().GetErrorMessage(), world.language->GetString("Messages/MSG0128"));
    EXPECT_EQ(Manifest(root), before);
    EXPECT_FALSE(world.records().IsLocked(U(item)));
    ASSERT_EQ(world.Run(1, item, u"pw"), 0);
    ASSERT_EQ(world.Run(3, item, u"pw"), 0);
    EXPECT_EQ(ReadText(item), "long");
}

// Where people keep data, and what belongs to the system.
TEST(Soundness, PersonalPlacesByTable) {
    const std::pair<const char*, bool> linux[] = {
        {"/", false},
        {"/var", false},
        {"/usr/bin", false},
        {"/boot", false},
        {"/etc", false},
        {"/srv/data", false},
        {"/run/user/1000", false},
        {"/home", false},
        {"/home/alice", false},
        {"/home/bob/", false},
        {"/home/alice/Stick", true},
        {"/media", false},
        {"/media/alice/USB", true},
        {"/mnt/usb", true},
        {"/run/media", false},
        {"/run/media/alice/USB", true},
        {"/tmp", false},
        {"/tmp/drive", true},
        {"/tmp/../etc/x", false},
        {"/tmp/me/", false}, // the user's own home folder, wherever it is
        {"/tmp/me/x", true},
    };
    for (const auto& [path, personal] : linux)
        EXPECT_EQ(platform::IsPersonalPlaceOnLinux(path, "/tmp/me"), personal) << path;
    // A lock keeps its vault at a drive root or home folder below those folders,
    // never at the top of the system's own file system.
    for (const auto& [root, holds] : {std::pair{"/", false},
                                      {"/home", false},
                                      {"/var", false},
                                      {"/home/alice", true},
                                      {"/media/alice/USB", true},
                                      {"/mnt/usb", true}})
        EXPECT_EQ(platform::IsBelowDataFolders(root), holds) << root;

    const platform::WindowsSystemFolders folders{
        u"C:\\Windows", {u"C:\\Program Files", u"C:\\Program Files (x86)"}};
    const std::pair<std::u16string, bool> windows[] = {
        {u"C:\\", false},
        {u"c:", false},
        {u"C:\\Windows", false},
        {u"c:/windows/system32/x", false},
        {u"C:\\Program Files\\App", false},
        {u"C:\\PROGRAM FILES (X86)", false},
        {u"C:\\Program Files Backup", true},
        {u"C:\\Users\\bob\\secret.txt", true},
        {u"C:\\Data", true},
        {u"E:\\", true},
        {u"e:\\docs", true},
    };
    for (const auto& [path, personal] : windows)
        EXPECT_EQ(platform::IsPersonalPlaceOnWindows(path, folders), personal)
            << text::Utf16ToUtf8Lossy(path);
}

// On Linux a user's home folder stands in for the drive root of a file system
// whose mount point the user may not write.
TEST(Soundness, TheHomeFolderIsTheRootWhereTheMountPointIsNotTheUsers) {
    using platform::DriveType;
    using platform::Volume;
    const std::vector<Volume> mounts = {{"/", DriveType::Fixed},
                                        {"/home", DriveType::Fixed},
                                        {"/media/alice/USB", DriveType::Removable}};
    struct Case {
        const char* home;
        bool writable;
        const char* item;
        const char* root;
    };
    const Case cases[] = {
        {"/home/alice", false, "/home/alice/Documents/secret.txt", "/home/alice"},
        {"/home/alice", false, "/home/bob/x", "/home"},
        {"/home/alice", false, "/media/alice/USB/x", "/media/alice/USB"},
        {"/home/alice", true, "/home/alice/x", "/home"},
        {"/root", false, "/root/x", "/root"},
        {"/root", false, "/etc/x", "/"},
        {"/home", false, "/home/x", "/home"}, // a home that is a mount point itself
    };
    for (const auto& c : cases) {
        auto volumes = mounts;
        platform::AddHomeRoot(
            volumes, c.home,
            c.writable ? +[](const Path&) { return true; } : +[](const Path&) { return false; });
        const auto holder = platform::HolderOf(volumes, c.item);
        ASSERT_TRUE(holder) << c.item;
        EXPECT_EQ(volumes[*holder].root, Path(c.root)) << c.home << " " << c.item;
    }
}

// A second holder waits until the first lets go, in another process or, as here,
// through another opening of the same file.
TEST(Soundness, ExclusiveLocksTakeTurns) {
    test::TempFolder temp;
    const auto file = temp.path() / "operation.lock";
    platform::ExclusiveLock first;
    ASSERT_FALSE(platform::ExclusiveLock::OnFile(file, first));
    std::atomic<bool> taken{false};
    std::thread second([&] {
        platform::ExclusiveLock lock;
        EXPECT_FALSE(platform::ExclusiveLock::OnFile(file, lock));
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(taken);
    first = platform::ExclusiveLock();
    second.join();
    EXPECT_TRUE(taken);
}

// A copy with other records (another user) takes only the lock of the drive it
// works on: the twin of a password-file rewrite in progress on another drive is
// that copy's change, and stays.
TEST(Soundness, AnOperationLeavesOtherDrivesRewritesAlone) {
    World world(2);
    OtherUser other(world);
    const auto busy = world.drive(1);
    WriteText(world.drive() / "item", "i");
    WriteText(busy / "item", "i");
    ASSERT_EQ(other.Run(1, busy / "item", u"pw"), 0);
    const auto twin = busy / vault::TemporaryFilePath();
    WriteText(twin, "being written");

    ASSERT_EQ(world.Run(1, world.drive() / "item", u"pw"), 0);
    EXPECT_EQ(ReadText(twin), "being written");
    std::filesystem::remove(twin);
    EXPECT_EQ(other.Run(3, busy / "item", u"pw"), 0);
}

// Every protected drive carries a whole program: one protected from a drive's
// copy (which has no copy of its own inside) gets that copy, and a copy cut short
// on an earlier protect is completed by the next one.
TEST(Soundness, EveryProtectedDriveCarriesTheWholeProgram) {
    World world(2);
    const auto first = world.drive();
    const auto second = world.drive(1);
    WriteText(first / "a", "a");
    WriteText(second / "b", "b");
    ASSERT_EQ(world.Run(2, first, u"pw"), 0);
    EXPECT_EQ(ReadText(first / "KestrelVaultExt" / "payload.txt"), "payload");

    CRecordManager records(world.temp.path() / "carried-appdata", *world.language);
    EngineEnvironment fromDrive{
        &world.volumes,         &records, world.language.get(), first / "KestrelVaultExt", {},
        test::kTestVerifierCost};
    COperation carried(fromDrive);
    auto path = second;
    ASSERT_EQ(test::Outcome{carried.Lock(path, u"pw", kProtectRoot)}, 0);
    EXPECT_EQ(ReadText(second / "KestrelVaultExt" / "payload.txt"), "payload");
    ASSERT_EQ(test::Outcome{carried.Unlock(path, u"pw", kUnprotectRoot)}, 0);

    WriteText(first / "KestrelVaultExt" / "payload.txt", "pay");
    ASSERT_EQ(world.Run(4, first, u"pw"), 0);
    ASSERT_EQ(world.Run(2, first, u"pw"), 0);
    EXPECT_EQ(ReadText(first / "KestrelVaultExt" / "payload.txt"), "payload");
    ASSERT_EQ(world.Run(4, first, u"pw"), 0);
    EXPECT_EQ(ReadText(first / "a"), "a");
    EXPECT_EQ(ReadText(second / "b"), "b");

    // A copy that cannot be completed keeps the drive's older copy whole and says so.
    WriteText(first / "KestrelVaultExt" / "payload.txt", "pay");
    std::filesystem::create_directories(first / "KestrelVaultExt" / "payload.txt.kvltnew" / "x");
    ASSERT_EQ(world.Run(2, first, u"pw"), 0);
    EXPECT_NE(
        world.facade().GetWarningMessage().find(world.language->GetString("Messages/MSG0141")),
        std::string::npos);
    EXPECT_EQ(ReadText(first / "KestrelVaultExt" / "payload.txt"), "pay");
    ASSERT_EQ(world.Run(4, first, u"pw"), 0);
    EXPECT_EQ(ReadText(first / "a"), "a");
}

// A program folder laid out to be carried is itself the copy, carried once: under
// any name it copies itself onto another drive; on its own drive it stays what the
// person copied, with no second copy beside it. A folder the program was built in
// copies nothing. A protect cut off while it copied is finished by protecting
// again with the drive's password, which also writes this computer's record.
TEST(Soundness, TheProgramFolderIsCarriedOnce) {
    World world(2);
    const auto first = world.drive();
    const auto second = world.drive(1);
    WriteText(first / "a", "a");
    WriteText(second / "b", "b");
    const auto laidOut = first / "Tools";
    WriteText(laidOut / "strongroom-cli", "program");
    WriteText(laidOut / "qt.conf", "[Paths]");
    WriteText(laidOut / "lib" / "libQt6Core.so.6", "qt");
    CRecordManager records(world.temp.path() / "carried-appdata", *world.language);
    const auto protectFrom = [&](const Path& program, const Path& root,
                                 const std::u16string& password) {
        EngineEnvironment env{&world.volumes, &records, world.language.get(),
                              program,        {},       test::kTestVerifierCost};
        COperation facade(env);
        auto path = root;
        return test::Outcome{facade.Lock(path, password, kProtectRoot)};
    };

    ASSERT_EQ(protectFrom(laidOut, second, u"pw"), 0);
    EXPECT_EQ(ReadText(second / "KestrelVaultExt" / "lib" / "libQt6Core.so.6"), "qt");
    EXPECT_FALSE(fs::Exists(second / "KestrelVaultExt" / "KestrelVaultExt"));
    ASSERT_EQ(protectFrom(laidOut, first, u"pw"), 0);
    EXPECT_FALSE(fs::Exists(first / "a"));
    EXPECT_EQ(ReadText(laidOut / "strongroom-cli"), "program");
    EXPECT_FALSE(fs::Exists(first / "KestrelVaultExt"));
    ASSERT_EQ(world.Run(4, first, u"pw"), 0);

    const auto built = world.temp.path() / "build";
    WriteText(built / "strongroom-cli", "program");
    ASSERT_EQ(world.Run(4, second, u"pw"), 0);
    std::filesystem::remove_all(second / "KestrelVaultExt");
    ASSERT_EQ(protectFrom(built, second, u"pw"), 0);
    EXPECT_FALSE(fs::Exists(second / "KestrelVaultExt"));
    ASSERT_EQ(protectFrom(built, second, u"pw"), 1001);

    // Cut off while it copied: the list of moved names is still there, a file of the
    // copy has only its twin, and this computer has no record.
    const auto key = *text::PathToUtf16(second);
    ASSERT_FALSE(records.AddLockRecord(key, kUnprotectRoot));
    ASSERT_FALSE(vault::WriteMoveList(fs::DriveHandle(second), {"b"}));
    WriteText(second / "KestrelVaultExt" / "strongroom-cli.kvltnew", "prog");
    ASSERT_EQ(protectFrom(laidOut, second, u"other"), 1001);
    ASSERT_EQ(protectFrom(laidOut, second, u"pw"), 0);
    EXPECT_EQ(ReadText(second / "KestrelVaultExt" / "strongroom-cli"), "program");
    EXPECT_FALSE(fs::Exists(second / "KestrelVaultExt" / "strongroom-cli.kvltnew"));
    EXPECT_FALSE(fs::Exists(second / vault::MoveListPath()));
    EXPECT_TRUE(records.IsLocked(key));
    ASSERT_EQ(world.Run(4, second, u"pw"), 0);
    EXPECT_EQ(ReadText(second / "b"), "b");
}

// What a protect cut off while it dressed the root left is the program's own: a
// readme cut short and a copy of the program cut off before its first program are
// completed by the protect that finishes it, and nothing of them comes back among
// the person's entries. A link where an older program folder keeps its copy is not
// followed.
TEST(Soundness, WhatACutOffDressingLeftIsTheProgramsOwn) {
    World world;
    const auto root = world.drive();
    WriteText(root / "a", "a");
    ASSERT_EQ(world.Run(2, root, u"pw"), 0);
    const auto readme = ReadText(root / "ZUDUzurede-Readme.txt");
    const auto cutOff = [&] {
        ASSERT_FALSE(vault::WriteMoveList(fs::DriveHandle(root), {"a"}));
        ASSERT_FALSE(world.records().AddLockRecord(*text::PathToUtf16(root), kUnprotectRoot));
    };
    const struct {
        const char* what;
        std::function<void()> leave;
    } kCases[] = {
        {"an empty readme", [&] { WriteText(root / "ZUDUzurede-Readme.txt", ""); }},
        {"half a readme",
         [&] { WriteText(root / "ZUDUzurede-Readme.txt", readme.substr(0, readme.size() / 2)); }},
        {"a copy of folders and a twin",
         [&] {
             std::filesystem::remove_all(root / "KestrelVaultExt");
             std::filesystem::create_directories(root / "KestrelVaultExt" / "Languages" / "x");
             WriteText(root / "KestrelVaultExt" / "payload.txt.kvltnew", "");
         }},
        {"an empty copy",
         [&] {
             std::filesystem::remove_all(root / "KestrelVaultExt");
             std::filesystem::create_directories(root / "KestrelVaultExt");
         }},
    };
    for (const auto& c : kCases) {
        c.leave();
        cutOff();
        ASSERT_EQ(world.Run(2, root, u"pw"), 0) << c.what;
        EXPECT_EQ(ReadText(root / "ZUDUzurede-Readme.txt"), readme) << c.what;
        EXPECT_EQ(ReadText(root / "KestrelVaultExt" / "payload.txt"), "payload") << c.what;
        EXPECT_FALSE(fs::Exists(root / "KestrelVaultExt" / "payload.txt.kvltnew")) << c.what;
    }
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    auto top = TopLevel(root);
    std::erase(top, ".hidden");
    EXPECT_EQ(top, (std::vector<std::string>{"KestrelVaultExt", "a"}));

    // An older program folder whose copy is a link to the drive itself.
    const auto older = world.temp.path() / "older";
    WriteText(older / "strongroom-cli", "program");
    std::filesystem::remove_all(root / "KestrelVaultExt");
    if (!test::TryCreateSymlink(root, older / "KestrelVaultExt"))
        return;
    CRecordManager records(world.temp.path() / "older-appdata", *world.language);
    EngineEnvironment env{&world.volumes, &records, world.language.get(),
                          older,          {},       test::kTestVerifierCost};
    COperation facade(env);
    auto path = root;
    ASSERT_EQ(test::Outcome{facade.Lock(path, u"pw", kProtectRoot)}, 0);
    EXPECT_FALSE(fs::EntryExists(root / "KestrelVaultExt"));
    ASSERT_EQ(world.Run(4, root, u"pw"), 0);
    EXPECT_EQ(ReadText(root / "a"), "a");
}

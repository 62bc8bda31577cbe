#include "core/platform_codes.h"
#include "core/temp_drive.h"
#include "platform/drivehandle.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/instance.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <tuple>
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

    EXPECT_EQ(fs::DriveHandle(t).RenameNoReplace(t / "source", t / "file").value(), test::kExists);
    EXPECT_EQ(fs::DriveHandle(t).RenameNoReplace(t / "srcdir", t / "empty").value(), test::kExists);
    EXPECT_EQ(ReadText(t / "source"), "mine");
    EXPECT_EQ(ReadText(t / "file"), "theirs");
    EXPECT_TRUE(std::filesystem::is_directory(t / "empty"));
    EXPECT_TRUE(std::filesystem::is_directory(t / "srcdir"));

    EXPECT_FALSE(fs::DriveHandle(t).RenameNoReplace(t / "source", t / "moved"));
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
    const bool linked = test::TryCreateSymlink(t / "dir", t / "link");
    std::vector<fs::DirEntry> entries;
    ASSERT_FALSE(fs::ListDirectory(t, entries));
    std::map<std::string, fs::EntryKind> kinds;
    for (const auto& e : entries)
        kinds[std::filesystem::path(e.name).string()] = e.kind;
    EXPECT_EQ(kinds.size(), linked ? 5u : 4u);
    EXPECT_EQ(kinds[".hidden"], fs::EntryKind::File);
    EXPECT_EQ(kinds["dir"], fs::EntryKind::Directory);
    if (linked) {
        EXPECT_EQ(kinds["link"], fs::EntryKind::Symlink);
        EXPECT_FALSE(fs::DriveHandle(t).IsDirectory(t / "link"));
    }
    EXPECT_TRUE(fs::ListDirectory(t / "missing", entries));

    ASSERT_FALSE(fs::RenameReplace(t / "twin", t / "file"));
    EXPECT_EQ(ReadText(t / "file"), "new");
    EXPECT_TRUE(fs::DriveHandle(t).IsDirectory(t / "dir"));
    // Attributes are a no-op where the file system has none, never a failure.
    EXPECT_FALSE(fs::DriveHandle(t).SetAttributes(t / "file", fs::AttrHidden | fs::AttrSystem));
}

TEST(Platform, ErrorTextsAreTheSystemsOwnMessages) {
    for (const int code : {test::kNotFound, test::kExists, test::kIsAFolder}) {
        const std::string text = platform::ErrorText(code);
        // The C++ runtime words the same system message, without its final period.
        EXPECT_TRUE(text.starts_with(std::system_category().message(code))) << text;
        EXPECT_FALSE(text.empty() || text.back() == '\n' || text.back() == '\r' ||
                     text.back() == ' ')
            << code;
    }
}

TEST(VolumeTable, DriveRootIsTheLongestListedRoot) {
    // Folders under the temporary folder, which the injected table declares drives.
    TempFolder temp;
    const auto media = temp.path() / "media";
    const auto usb = media / "usb";
    test::FakeVolumeTable table;
    table.volumes = {{media, platform::DriveType::Fixed}, {usb, platform::DriveType::Removable}};
    EXPECT_EQ(table.DriveRootOf(usb / "photos" / "2019"), usb);
    EXPECT_EQ(table.DriveRootOf(usb), usb);
    EXPECT_EQ(table.DriveRootOf(media / "usbstick" / "x"), media);
    EXPECT_FALSE(table.DriveRootOf(temp.path() / "elsewhere"));
    // The machine's own table holds the system's root and never fails.
    EXPECT_TRUE(platform::SystemVolumeTable()->DriveRootOf(temp.path().root_path()));
}

#ifndef _WIN32
// The program folder copied onto a drive keeps its programs runnable.
TEST(Platform, CopyKeepsThePermissionBits) {
    TempFolder temp;
    using std::filesystem::perms;
    const auto& t = temp.path();
    for (const auto mode : {perms::owner_all | perms::group_read | perms::others_exec,
                            perms::owner_read | perms::owner_write}) {
        std::filesystem::remove(t / "copy");
        WriteText(t / "program", "#!/bin/sh\n");
        std::filesystem::permissions(t / "program", mode);
        ASSERT_FALSE(fs::DriveHandle(t).CopyFile(t / "program", t / "copy", false));
        EXPECT_EQ(std::filesystem::status(t / "copy").permissions(), mode);
        std::filesystem::remove(t / "program");
    }
}

TEST(HiddenList, ListingAndTakingOutGiveTheUsersFileBackByteForByte) {
    // The user's .hidden before, while the two names are listed, and after they
    // are taken out again (nullopt: no file). A name the user had listed is one
    // of ours as well and goes with them.
    using Text = std::optional<std::string>;
    const std::vector<std::tuple<Text, std::string, Text>> cases = {
        {std::nullopt, "RECYCLER.BIN1\ndesktop.ini\n", std::nullopt},
        {"", "RECYCLER.BIN1\ndesktop.ini\n", std::nullopt},
        {"dot", "dot\nRECYCLER.BIN1\ndesktop.ini", "dot"},
        {"a\n\nb\n", "a\n\nb\nRECYCLER.BIN1\ndesktop.ini\n", "a\n\nb\n"},
        {"desktop.ini\r\nx\r\n", "desktop.ini\r\nx\r\nRECYCLER.BIN1\n", "x\r\n"},
    };
    for (const auto& [before, listed, after] : cases) {
        TempFolder temp;
        const auto hidden = temp.path() / ".hidden";
        if (before)
            WriteText(hidden, *before);
        for (const char* name : {"RECYCLER.BIN1", "desktop.ini", "RECYCLER.BIN1"})
            ASSERT_FALSE(fs::DriveHandle(temp.path()).ListAsHidden(temp.path() / name, true));
        EXPECT_EQ(ReadText(hidden), listed);
        ASSERT_FALSE(
            fs::DriveHandle(temp.path()).ListAsHidden(temp.path() / "RECYCLER.BIN1", false));
        ASSERT_FALSE(fs::DriveHandle(temp.path()).ListAsHidden(temp.path() / "desktop.ini", false));
        EXPECT_EQ(fs::EntryExists(hidden), after.has_value()) << listed;
        if (after) {
            EXPECT_EQ(ReadText(hidden), *after);
        }
        EXPECT_FALSE(fs::EntryExists(temp.path() / ".hidden.strongroom"));
    }

    // A link in its place is neither followed nor replaced.
    TempFolder temp;
    WriteText(temp.path() / "outside", "secret");
    ASSERT_TRUE(test::TryCreateSymlink(temp.path() / "outside", temp.path() / ".hidden"));
    EXPECT_FALSE(fs::DriveHandle(temp.path()).ListAsHidden(temp.path() / "RECYCLER.BIN1", true));
    EXPECT_EQ(ReadText(temp.path() / "outside"), "secret");
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / ".hidden"));
}
#endif

// A later start's request, with its message whole, reaches the running copy for as
// long as it listens, and nothing answers once it has stopped.
TEST(Platform, ShowRequestsReachTheRunningCopyWhileItListens) {
    const std::string name = "strongroom-test-" + std::to_string(std::random_device()());
    std::mutex mutex;
    std::vector<std::string> messages;
    const std::string kMessages[] = {"panel\n/media/stick", std::string(5000, 'x') + "\u00e9"};
    {
        platform::ShowRequests channel(name, [&](const std::string& message) {
            const std::lock_guard guard(mutex);
            messages.push_back(message);
        });
        ASSERT_TRUE(channel.Listening());
        for (std::size_t request = 0; request < std::size(kMessages); ++request) {
            EXPECT_TRUE(platform::RequestShow(name, kMessages[request]));
            for (int i = 0; i < 500; ++i) {
                {
                    const std::lock_guard guard(mutex);
                    if (messages.size() > request)
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    EXPECT_FALSE(platform::RequestShow(name, "", std::chrono::milliseconds(100)));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kMessages[0]);
    EXPECT_EQ(messages[1], kMessages[1]);
}

#ifndef _WIN32
// The lock is the user's own: in the runtime folder where there is one; in the
// temporary folder, a file another user made in its place and holds locked keeps
// nobody from starting.
TEST(Platform, TheSingleInstanceLockIsTheUsers) {
    const std::string name = "strongroom-test-" + std::to_string(std::random_device()());
    // Holds `claim` in another process until it is killed.
    const auto holdElsewhere = [](const std::function<bool()>& claim) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(claim() && ::sleep(30) == 0 ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return child;
    };
    const auto end = [](pid_t child) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    };
    TempFolder runtime;
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = oldRuntime ? oldRuntime : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    pid_t child = holdElsewhere([&] { return platform::ClaimSingleInstance(name); });
    EXPECT_TRUE(std::filesystem::exists(runtime.path() / (name + ".lock")));
    EXPECT_FALSE(platform::ClaimSingleInstance(name));
    end(child);

    if (::getuid() == 0) {
        ::unsetenv("XDG_RUNTIME_DIR");
        TempFolder temp;
        ::setenv("TMPDIR", temp.path().c_str(), 1);
        const auto planted = temp.path() / (name + "-0.lock");
        WriteText(planted, "");
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
        child = holdElsewhere([&] {
            const int fd = ::open(planted.c_str(), O_RDONLY);
            return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        });
        EXPECT_TRUE(platform::ClaimSingleInstance(name));
        end(child);
        // A socket of that name another user owns hears none of the user's requests.
        std::atomic<bool> heard = false;
        {
            platform::ShowRequests channel(name, [&](const std::string&) { heard = true; });
            ASSERT_TRUE(channel.Listening());
            const auto socket = temp.path() / (name + "-0.socket");
            ASSERT_EQ(::chown(socket.c_str(), 65534, 65534), 0);
            EXPECT_FALSE(
                platform::RequestShow(name, "panel\n/media/stick", std::chrono::milliseconds(100)));
        }
        EXPECT_FALSE(heard);
        // A pipe planted in the lock's place is not waited on.
        const std::string piped = name + "-pipe";
        ASSERT_EQ(::mkfifo((temp.path() / (piped + "-0.lock")).c_str(), 0666), 0);
        EXPECT_TRUE(platform::ClaimSingleInstance(piped));
        ::unsetenv("TMPDIR");
    }
    if (oldRuntime)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
#endif

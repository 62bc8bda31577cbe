// The command-line tool run in-process over a test world: what it prints, what it
// exits with, and the password rules it shares with the window.
#include "cli/output.h"
#include "cli/tool.h"
#include "core/temp_drive.h"
#include "engine/disguiselist.h"
#include "engine/movelist.h"
#include "engine/vault.h"
#include "engine/vaultpaths.h"
#include "platform/disks.h"
#include "support/text.h"

#include <deque>
#include <gtest/gtest.h>
#include <sstream>

namespace sr {
namespace {

using test::ReadText;
using test::WriteText;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class ToolTest : public ::testing::Test {
  protected:
    // Runs one command line; `typed` are the lines the terminal or standard input gives.
    ToolRun Run(std::vector<std::string> arguments, std::deque<std::string> typed) {
        std::ostringstream out, err;
        cli::Tool tool(world.facade(), *world.language,
                       {out, err,
                        [&typed]() -> std::optional<std::string> {
                            if (typed.empty())
                                return std::nullopt;
                            auto line = typed.front();
                            typed.pop_front();
                            return line;
                        },
                        showsProgress},
                       disks);
        arguments.insert(arguments.begin(), "strongroom-cli");
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        const int status = cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), tool);
        return {status, out.str(), err.str()};
    }

    std::string Text(const char* key) const {
        return ExpandLineBreaks(world.language->GetString(key));
    }

    test::World world;
    platform::DiskFacts* disks = nullptr; // the system's when none
    bool showsProgress = false;           // as where the error stream is no terminal
};

TEST_F(ToolTest, LocksWithOptionsAfterTheCommandAndUnlocksByTheMarkersName) {
    const auto item = world.drive() / "notes.txt";
    WriteText(item, "notes");
    const auto locked = Run({"lock", item.string(), "--password-stdin"}, {"pw"});
    ASSERT_EQ(locked.status, cli::kExitSuccess) << locked.err;
    EXPECT_EQ(locked.out, Text("Messages/MSG0105") + "\n");
    const auto marker = world.drive() / "notes.txt.kvlt";
    ASSERT_TRUE(std::filesystem::exists(marker));

    const auto status = Run({"status", "--json"}, {});
    EXPECT_NE(status.out.find("\"locked\":[{\"path\":"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("notes.txt"), std::string::npos) << status.out;

    const auto wrong = Run({"unlock", marker.string(), "--password-stdin"}, {"other"});
    EXPECT_EQ(wrong.status, cli::kExitFailure);
    EXPECT_EQ(wrong.out, "");
    EXPECT_TRUE(wrong.err.starts_with(Text("Messages/MSG0107"))) << wrong.err;

    const auto unlocked = Run({"--password-stdin", "unlock", marker.string()}, {"pw"});
    ASSERT_EQ(unlocked.status, cli::kExitSuccess) << unlocked.err;
    EXPECT_NE(unlocked.out.find("notes.txt"), std::string::npos) << unlocked.out;
    EXPECT_EQ(ReadText(item), "notes");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ToolTest, AnItemWhoseNameEndsLikeAMarkersIsUnlockedByThatName) {
    const auto drive = world.drive();
    WriteText(drive / "report", "r");
    WriteText(drive / "report.kvlt", "rk");
    ASSERT_EQ(
        Run({"lock", (drive / "report").string(), "--no-marker", "--password-stdin"}, {"A"}).status,
        cli::kExitSuccess);
    ASSERT_EQ(Run({"lock", (drive / "report.kvlt").string(), "--password-stdin"}, {"B"}).status,
              cli::kExitSuccess);
    // An empty path is no path, and ".kvlt" alone is no marker's name.
    EXPECT_EQ(Run({"unlock", "", "--password-stdin"}, {"A"}).status, cli::kExitUsage);
    EXPECT_EQ(Run({"unlock", (drive / ".kvlt").string(), "--password-stdin"}, {"A"}).status,
              cli::kExitFailure);
    const auto own = Run({"unlock", (drive / "report.kvlt").string(), "--password-stdin"}, {"B"});
    EXPECT_EQ(own.status, cli::kExitSuccess) << own.err;
    EXPECT_EQ(ReadText(drive / "report.kvlt"), "rk");
    EXPECT_FALSE(std::filesystem::exists(drive / "report"));
}

// What no password could make work is refused before any password is read: the
// input stays unread and the message is the operation's own.
TEST_F(ToolTest, RefusesBeforeAskingAnyPassword) {
    const auto root = world.drive();
    WriteText(root / "locked.txt", "l");
    ASSERT_EQ(Run({"lock", (root / "locked.txt").string(), "--password-stdin"}, {"pw"}).status,
              cli::kExitSuccess);
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } kCases[] = {
        {{"lock", world.programFolder.string()}, "Messages/MSG0127"},
        {{"lock", (root / "locked.txt").string()}, "Messages/MSG0117"},
        {{"disguise", world.programFolder.string(), "--as", "printers"}, "Messages/MSG0127"},
        {{"protect", root.string()}, "Messages/MSG0157"},
    };
    for (const auto& c : kCases) {
        auto arguments = c.arguments;
        arguments.push_back("--password-stdin");
        // No line to read: a password asked for would end in a usage error.
        const auto refused = Run(arguments, {});
        EXPECT_EQ(refused.status, cli::kExitFailure) << c.arguments[1];
        EXPECT_NE(refused.err.find(FormatMessage(Text(c.message), "1")), std::string::npos)
            << refused.err;
    }
}

// At a terminal a long step shows how far it is, on a line of its own before the
// outcome; elsewhere (a pipe, a file) nothing but the outcome is written.
TEST_F(ToolTest, ShowsProgressOnlyAtATerminal) {
    const auto root = world.drive();
    for (const char* name : {"a", "b", "c"})
        WriteText(root / name, name);
    const std::string moving = Text("MainWnd/StepMoving");
    showsProgress = true;
    const auto shown = Run({"protect", root.string(), "--password-stdin"}, {"pw"});
    ASSERT_EQ(shown.status, cli::kExitSuccess) << shown.err;
    EXPECT_NE(shown.err.find("\r" + moving + ": 3/3\n"), std::string::npos) << shown.err;
    showsProgress = false;
    const auto quiet = Run({"unprotect", root.string(), "--password-stdin"}, {"pw"});
    ASSERT_EQ(quiet.status, cli::kExitSuccess) << quiet.err;
    EXPECT_EQ(quiet.err, "");
}

// A machine whose volume list opens and holds nothing.
class NoDisks final : public platform::DiskFacts {
  public:
    bool ReadVolumes(std::vector<platform::VolumeFacts>&) override { return true; }
    std::optional<platform::DiskGeometry> ReadGeometry(std::uint32_t) override {
        return std::nullopt;
    }
};

// With no removable disk, `drives` says so instead of printing nothing; its JSON
// stays a list, empty.
TEST_F(ToolTest, DrivesSaysWhenThereIsNoRemovableDisk) {
    NoDisks none;
    disks = &none;
    const auto listed = Run({"drives"}, {});
    EXPECT_EQ(listed.status, cli::kExitSuccess);
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, Text("Messages/MSG0159") + "\n");
    const auto json = Run({"drives", "--json"}, {});
    EXPECT_EQ(json.out.substr(0, 2), "[]");
    EXPECT_EQ(json.err, "");
}

// What is not routine is said in the program's words, naming what it concerns.
TEST_F(ToolTest, SaysWhatHappenedWhereItIsNotRoutine) {
    const auto root = world.drive();
    const auto quoted = [](const std::filesystem::path& p) { return "\"" + p.string() + "\""; };
    // The top of a drive is protected, not locked.
    auto run = Run({"lock", root.string(), "--password-stdin"}, {"pw"});
    EXPECT_NE(run.err.find(Text("Messages2/MSG0161")), std::string::npos) << run.err;

    WriteText(root / "a.txt", "a");
    ASSERT_EQ(Run({"protect", root.string(), "--password-stdin"}, {"pw"}).status,
              cli::kExitSuccess);
    // An entry of a drive protected whole has no password of its own, even the drive's.
    run = Run({"unlock", (root / "a.txt").string(), "--password-stdin"}, {"pw"});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_NE(run.err.find(FormatMessage(Text("Messages2/MSG0160"), quoted(root))),
              std::string::npos)
        << run.err;
    run = Run({"lock", root.string(), "--password-stdin"}, {"pw"});
    EXPECT_NE(run.err.find(Text("Messages/MSG0131")), std::string::npos) << run.err;
    // A list of the names being moved, all in the vault, and no record of this
    // computer's: a protect was cut off after its moves. Another password is told
    // the drive is protected; the drive's own finishes the protect.
    const fs::DriveHandle drive(root);
    ASSERT_FALSE(vault::WriteMoveList(drive, {"a.txt"}));
    const auto key = *text::PathToUtf16(root);
    ASSERT_FALSE(world.records().AddLockRecord(key, kUnprotectRoot));
    run = Run({"protect", root.string(), "--password-stdin"}, {"another"});
    EXPECT_NE(run.err.find(Text("Messages/MSG0117")), std::string::npos) << run.err;
    EXPECT_FALSE(world.records().IsLocked(key));
    ASSERT_EQ(Run({"protect", root.string(), "--password-stdin"}, {"pw"}).status,
              cli::kExitSuccess);
    EXPECT_TRUE(world.records().IsLocked(key));
    EXPECT_FALSE(std::filesystem::exists(root / vault::MoveListPath()));
    // With one of them on the root, an unprotect was cut off part-way, and the
    // drive is half protected: another password is told so.
    ASSERT_FALSE(vault::WriteMoveList(drive, {"a.txt"}));
    std::filesystem::rename(root / vault::VaultPath() / "a.txt", root / "a.txt");
    run = Run({"protect", root.string(), "--password-stdin"}, {"another"});
    EXPECT_NE(run.err.find(Text("Messages2/MSG0162")), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(root / "a.txt"));
    ASSERT_EQ(Run({"protect", root.string(), "--password-stdin"}, {"pw"}).status,
              cli::kExitSuccess);
    EXPECT_TRUE(std::filesystem::exists(root / vault::VaultPath() / "a.txt"));
    EXPECT_FALSE(std::filesystem::exists(root / "a.txt"));

    // A password line no password opens is damaged, not a wrong password.
    vault::PasswordMap lines;
    vault::ReadPasswordFile(drive, root / vault::PasswordFilePath(), lines);
    ASSERT_EQ(lines.size(), 1u);
    lines.begin()->second = u"$argon2id$v=19$m=65536,t=3,p=1$broken";
    ASSERT_FALSE(vault::RewritePasswordFile(drive, lines));
    run = Run({"unprotect", root.string(), "--password-stdin"}, {"pw"});
    EXPECT_NE(run.err.find(FormatMessage(Text("Messages2/MSG0164"), quoted(root))),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(root / "a.txt"));

    // A password that is no text is said to be unreadable, in the program's words.
    run = Run({"unprotect", root.string(), "--password-stdin"}, {"\xff\xfe"});
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_EQ(run.err, Text("Messages2/MSG0163") + "\n");
}

// A marker moved along with its renamed folder says where its item was locked, and
// the item opens by that name.
TEST_F(ToolTest, AMovedMarkerSaysWhereItsItemWasLocked) {
    const auto root = world.drive();
    std::filesystem::create_directory(root / "dir");
    WriteText(root / "dir" / "report.txt", "r");
    ASSERT_EQ(
        Run({"lock", (root / "dir" / "report.txt").string(), "--password-stdin"}, {"pw"}).status,
        cli::kExitSuccess);
    // Another item of that name whose marker is at its place is not the one meant.
    std::filesystem::create_directory(root / "other");
    WriteText(root / "other" / "report.txt", "o");
    ASSERT_EQ(
        Run({"lock", (root / "other" / "report.txt").string(), "--password-stdin"}, {"po"}).status,
        cli::kExitSuccess);
    std::filesystem::rename(root / "dir", root / "moved");
    const auto run =
        Run({"unlock", (root / "moved" / "report.txt.kvlt").string(), "--password-stdin"}, {"pw"});
    EXPECT_EQ(run.status, cli::kExitFailure);
    const auto lockedAs = "\"" + (root / "dir" / "report.txt").string() + "\"";
    EXPECT_NE(run.err.find(FormatMessage(Text("Messages2/MSG0170"), lockedAs)), std::string::npos)
        << run.err;
    ASSERT_EQ(
        Run({"unlock", (root / "dir" / "report.txt").string(), "--password-stdin"}, {"pw"}).status,
        cli::kExitSuccess);
    EXPECT_EQ(ReadText(root / "dir" / "report.txt"), "r");
}

// A disguised folder whose line on the drive no password opens is said to be
// damaged, the folder named, instead of a wrong password.
TEST_F(ToolTest, ADamagedDisguiseLineIsNoWrongPassword) {
    const auto folder = world.drive() / "music";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(
        Run({"disguise", folder.string(), "--as", "printers", "--password-stdin"}, {"pw"}).status,
        cli::kExitSuccess);
    const fs::DriveHandle drive(world.drive());
    vault::PasswordMap lines;
    ASSERT_FALSE(vault::ReadDisguiseList(drive, lines));
    ASSERT_EQ(lines.size(), 1u);
    lines.begin()->second = u"$argon2id$v=19$m=9999999,t=3,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA";
    ASSERT_FALSE(vault::WriteDisguiseList(drive, lines));
    for (const auto& command : {"restore", "passwd"}) {
        const auto run = Run({command, folder.string(), "--password-stdin"}, {"pw", "new"});
        EXPECT_EQ(run.status, cli::kExitFailure) << command;
        EXPECT_NE(run.err.find(Text("Messages2/MSG0172").substr(0, 40)), std::string::npos)
            << run.err;
    }
}

// An entry of a locked folder has no password of its own: the folder is named.
TEST_F(ToolTest, AnEntryOfALockedFolderNamesItsFolder) {
    const auto docs = world.drive() / "docs";
    std::filesystem::create_directory(docs);
    WriteText(docs / "a.txt", "a");
    ASSERT_EQ(Run({"lock", docs.string(), "--password-stdin"}, {"pw"}).status, cli::kExitSuccess);
    const auto run = Run({"unlock", (docs / "a.txt").string(), "--password-stdin"}, {"pw"});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_NE(run.err.find(FormatMessage(Text("Messages2/MSG0171"), "\"" + docs.string() + "\"")),
              std::string::npos)
        << run.err;
}

// An entry that comes back while a new one has its name comes back under a numbered
// name, and the message says which.
TEST_F(ToolTest, NamesEveryEntryThatCameBackUnderAnotherName) {
    const auto root = world.drive();
    WriteText(root / "report.txt", "old");
    ASSERT_EQ(
        Run({"lock", (root / "report.txt").string(), "--no-marker", "--password-stdin"}, {"pw"})
            .status,
        cli::kExitSuccess);
    WriteText(root / "report.txt", "new");
    const auto unlocked =
        Run({"unlock", (root / "report.txt").string(), "--password-stdin"}, {"pw"});
    ASSERT_EQ(unlocked.status, cli::kExitSuccess) << unlocked.err;
    const std::string renamed = "\"report.txt\" \u2192 \"report(1).txt\"";
    EXPECT_NE(unlocked.out.find(FormatMessage(Text("Messages2/MSG0165"), renamed)),
              std::string::npos)
        << unlocked.out;
    EXPECT_EQ(ReadText(root / "report(1).txt"), "old");

    std::filesystem::create_directory(root / "photos");
    ASSERT_EQ(Run({"protect", root.string(), "--password-stdin"}, {"pw"}).status,
              cli::kExitSuccess);
    std::filesystem::create_directory(root / "photos");
    const auto back = Run({"unprotect", root.string(), "--password-stdin"}, {"pw"});
    ASSERT_EQ(back.status, cli::kExitSuccess) << back.err;
    EXPECT_NE(back.out.find("\"photos\" \u2192 \"photos(1)\""), std::string::npos) << back.out;
    // Nothing came back renamed: no such line.
    const auto plain = Run({"lock", (root / "report.txt").string(), "--password-stdin"}, {"pw"});
    EXPECT_EQ(plain.out, Text("Messages/MSG0105") + "\n");
}

// A records folder the program cannot use is named, and status does not pass off
// records it cannot read as none.
TEST_F(ToolTest, NamesTheRecordsFolderItCannotUse) {
    const auto item = world.drive() / "notes.txt";
    WriteText(item, "notes");
    std::filesystem::remove_all(world.recordsFolder);
    WriteText(world.recordsFolder, "a file where the folder should be");
    const auto folder = "\"" + world.recordsFolder.string() + "\"";
    const auto locked = Run({"lock", item.string(), "--password-stdin"}, {"pw"});
    EXPECT_EQ(locked.status, cli::kExitFailure);
    EXPECT_NE(locked.err.find(FormatMessage(Text("Messages2/MSG0166"), folder)), std::string::npos)
        << locked.err;
    EXPECT_EQ(ReadText(item), "notes");
    const auto listed = [&] {
        for (const auto& command : {"status", "history"}) {
            const auto run = Run({command}, {});
            EXPECT_EQ(run.status, cli::kExitFailure) << command;
            EXPECT_NE(run.err.find(FormatMessage(Text("Messages2/MSG0167"), folder)),
                      std::string::npos)
                << run.err;
        }
    };
    listed();
    // A link in the folder's place that leads nowhere hides no records either.
    std::filesystem::remove(world.recordsFolder);
    if (test::TryCreateSymlink(world.temp.path() / "nowhere", world.recordsFolder))
        listed();
}

// JSON is valid UTF-8 whatever a name holds; what is no text on its own is escaped
// so that a reader can give the name back (a Linux byte as U+DC80..U+DCFF).
TEST(JsonStringTest, IsValidUtf8AndEscapesWhatIsNoText) {
    const struct {
        std::u16string value;
        std::string json;
    } kCases[] = {
        {u"plain", "\"plain\""},
        {u"a\"b\\c", "\"a\\\"b\\\\c\""},
        {u"line\nbreak\x01", "\"line\\u000abreak\\u0001\""},
        {u"\u00e9\u4e2d\U0001F600", "\"\u00e9\u4e2d\U0001F600\""},
        {std::u16string(u"x") + char16_t(0xDCFF) + u"y", "\"x\\udcffy\""},
        {std::u16string(1, char16_t(0xD800)), "\"\\ud800\""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(cli::JsonString(c.value), c.json);
}

#ifndef _WIN32
TEST_F(ToolTest, StatusJsonEscapesANameThatIsNotUtf8) {
    const auto root = world.drive() / "caf\xe9";
    std::filesystem::create_directory(root);
    const auto run = Run({"status", root.string(), "--json"}, {});
    EXPECT_NE(run.out.find("caf\\udce9\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\xe9'), std::string::npos);
}
#endif

TEST_F(ToolTest, NewPasswordsFollowTheWindowsRules) {
    const auto item = world.drive() / "notes.txt";
    WriteText(item, "notes");
    const struct {
        std::deque<std::string> typed;
        const char* message;
    } kCases[] = {
        {{""}, "Messages/MSG0101"},
        {{}, "Messages/MSG0101"},
        {{"pw", ""}, "Messages/MSG0102"},
        {{"pw", "pW"}, "Messages/MSG0113"},
    };
    for (const auto& c : kCases) {
        const auto run = Run({"lock", item.string()}, c.typed);
        EXPECT_EQ(run.status, cli::kExitUsage);
        EXPECT_NE(run.err.find(Text(c.message)), std::string::npos) << run.err;
        EXPECT_EQ(ReadText(item), "notes");
    }
    // Typed twice alike at the terminal, it locks.
    EXPECT_EQ(Run({"lock", item.string()}, {"pw", "pw"}).status, cli::kExitSuccess);
    EXPECT_FALSE(std::filesystem::exists(item));
}

TEST_F(ToolTest, PasswdAsksTheCurrentPasswordThenTheNewOneTwice) {
    const auto item = world.drive() / "notes.txt";
    const auto marker = world.drive() / "notes.txt.kvlt";
    WriteText(item, "notes");
    ASSERT_EQ(Run({"lock", item.string(), "--password-stdin"}, {"old"}).status, cli::kExitSuccess);
    const struct {
        std::deque<std::string> typed;
        int status;
        const char* message;
    } kCases[] = {
        {{"", "new", "new"}, cli::kExitUsage, "Messages/MSG0101"},
        {{"old", "new", "neW"}, cli::kExitUsage, "Messages/MSG0113"},
        {{"wrong", "new", "new"}, cli::kExitFailure, "Messages/MSG0150"},
    };
    for (const auto& c : kCases) {
        const auto run = Run({"passwd", marker.string()}, c.typed);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(Text(c.message)), std::string::npos) << run.err;
    }
    const auto typed = Run({"passwd", marker.string()}, {"old", "new", "new"});
    ASSERT_EQ(typed.status, cli::kExitSuccess) << typed.err;
    EXPECT_EQ(typed.out, Text("Messages/MSG0149") + "\n");
    EXPECT_NE(typed.err.find(Text("MainWnd/CurrentPassword")), std::string::npos);
    EXPECT_NE(typed.err.find(Text("MainWnd/NewPassword")), std::string::npos);
    // A script gives each password once, on a line of its own.
    ASSERT_EQ(Run({"passwd", item.string(), "--password-stdin"}, {"new", "third"}).status,
              cli::kExitSuccess);
    EXPECT_EQ(Run({"unlock", marker.string(), "--password-stdin"}, {"new"}).status,
              cli::kExitFailure);
    EXPECT_EQ(Run({"unlock", marker.string(), "--password-stdin"}, {"third"}).status,
              cli::kExitSuccess);
    EXPECT_EQ(ReadText(item), "notes");
    const auto nothing = Run({"passwd", item.string(), "--password-stdin"}, {"third", "x"});
    EXPECT_EQ(nothing.status, cli::kExitFailure);
    EXPECT_NE(nothing.err.find(Text("Messages/MSG0151")), std::string::npos) << nothing.err;
}

} // namespace
} // namespace sr

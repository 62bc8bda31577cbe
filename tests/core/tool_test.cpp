// The command-line tool run in-process over a test world: what it prints, what it
// exits with, and the password rules it shares with the window.
#include "cli/tool.h"
#include "core/temp_drive.h"
#include "platform/disks.h"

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
                        }},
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

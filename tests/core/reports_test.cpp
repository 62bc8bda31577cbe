// Honest reports: an operation that took effect says so, with a warning for a
// later step that failed; a failure names what stopped it; codes keep their
// category; a path through a link finds its real drive.
#include "core/platform_codes.h"
#include "core/temp_drive.h"
#include "core/unwritable.h"
#include "engine/vault.h"
#include "operation/codes.h"
#include "operation/warnings.h"
#include "platform/errors.h"
#include "platform/fs.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace sr;
using sr::test::ReadText;
using sr::test::World;
using sr::test::WriteText;

namespace {

bool Mentions(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// A step after the data moved fails: the operation reports success with a warning
// that names the step, and the drive is in the state the operation promised; a
// retry then finds it done instead of contradicting the report.
TEST(Reports, AStepAfterTheMoveFailsWithAWarningNotAFailure) {
    struct Case {
        const char* what;
        int code;
        const char* spoiled; // made a folder, so that writing it fails
        const char* stepKey; // the step the warning must name
        bool linuxOnly;      // the .hidden list is written on Linux only
    };
    const Case cases[] = {
        {"lock, history", 0, "appdata/KestrelVaultExt/EncryptHistory.ini", "Messages/MSG0134",
         false},
        {"protect, history", 2, "appdata/KestrelVaultExt/EncryptHistory.ini", "Messages/MSG0134",
         false},
        {"disguise, history", 5, "appdata/KestrelVaultExt/CamouflageHistory.ini",
         "Messages/MSG0134", false},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        if (c.linuxOnly)
            continue;
#endif
        World world;
        const auto root = world.drive();
        WriteText(root / "item" / "f", "f");
        std::filesystem::create_directories(world.temp.path() / c.spoiled);
        const test::Path target = c.code == 2 ? root : root / "item";
        ASSERT_EQ(world.Run(c.code, target, u"pw"), 0) << c.what;
        const auto warning = world.facade().GetWarningMessage();
        EXPECT_TRUE(Mentions(warning, world.language->GetString(c.stepKey))) << c.what << warning;
        EXPECT_FALSE(fs::Exists(root / "item")) << c.what;
        // Done indeed: the same operation again is refused, not repeated.
        EXPECT_NE(world.Run(c.code, target, u"pw"), 0) << c.what;
    }
    // A clean run has no warning.
    World clean;
    WriteText(clean.drive() / "item", "i");
    ASSERT_EQ(clean.Run(1, clean.drive() / "item", u"pw"), 0);
    EXPECT_EQ(clean.facade().GetWarningMessage(), "");
}

// A .hidden list that cannot be written never blocks a protect or an unprotect
// (Linux writes it; Windows only takes names out).
#ifndef _WIN32
TEST(Reports, AHiddenListThatCannotBeWrittenBlocksNothing) {
    World world;
    WriteText(world.drive() / "item", "i");
    WriteText(world.drive() / ".hidden", "mine\n");
    test::Unwritable hidden(world.drive() / ".hidden");
    if (!hidden.Holds() || ::geteuid() != 0)
        SKIP_UNLESS_CI("only root can make a file immutable, and not on every file system");
    ASSERT_EQ(world.Run(2, world.drive(), u"pw"), 0);
    EXPECT_TRUE(Mentions(world.facade().GetWarningMessage(),
                         world.language->GetString("Messages/MSG0136")));
    ASSERT_EQ(world.Run(4, world.drive(), u"pw"), 0);
    EXPECT_EQ(ReadText(world.drive() / "item"), "i");
    EXPECT_EQ(ReadText(world.drive() / ".hidden"), "mine\n");
}
#endif

// An unprotect stopped while it removed the vault (the "local" folder gone, the
// password line still there) is finished by the next one.
TEST(Reports, AnUnprotectStoppedWhileTidyingIsFinished) {
    World world;
    WriteText(world.drive() / "item", "i");
    ASSERT_EQ(world.Run(2, world.drive(), u"pw"), 0);
    std::filesystem::rename(world.drive() / vault::VaultPath() / "item", world.drive() / "item");
    std::filesystem::remove(world.drive() / vault::VaultPath());
    EXPECT_TRUE(world.facade().IsProtected(world.drive()));
    ASSERT_EQ(world.Run(4, world.drive(), u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_FALSE(fs::Exists(world.drive() / "RECYCLER.BIN1"));
    EXPECT_EQ(ReadText(world.drive() / "item"), "i");
}

// An entry that cannot move (in use on Windows, immutable on Linux): nothing stays
// protected, and the message names the entry and the system's reason. Where the
// drive had a vault already (an item locked and unlocked before), its password file
// keeps no line of the failed protect either.
TEST(Reports, ProtectNamesTheEntryThatHeldItBack) {
    for (const bool vaultBefore : {false, true}) {
        World world;
        const auto root = world.drive();
        if (vaultBefore) {
            WriteText(root / "item", "i");
            ASSERT_EQ(world.Run(1, root / "item", u"old"), 0);
            ASSERT_EQ(world.Run(3, root / "item", u"old"), 0);
        }
        WriteText(root / "a.txt", "a");
        WriteText(root / "busy.txt", "b");
        WriteText(root / "z.txt", "z");
        const auto passwordFile = root / vault::PasswordFilePath();
        const auto passwordsBefore = vaultBefore ? ReadText(passwordFile) : "";
        test::Unwritable held(root / "busy.txt");
        if (!held.Holds())
            SKIP_UNLESS_CI("this system cannot hold a file in place here");
#ifndef _WIN32
        if (::geteuid() != 0)
            SKIP_UNLESS_CI("only root can make a file immutable");
#endif
        EXPECT_EQ(world.Run(2, root, u"pw"), 1017);
        held.Release();
        const auto message = world.facade().GetErrorMessage();
        EXPECT_TRUE(Mentions(message, "\"busy.txt\"")) << message;
        EXPECT_TRUE(Mentions(message, "\n")) << message;
        EXPECT_EQ(ReadText(root / "a.txt"), "a");
        EXPECT_EQ(ReadText(root / "z.txt"), "z");
        EXPECT_FALSE(world.facade().IsProtected(root)) << vaultBefore;
        if (vaultBefore) {
            EXPECT_EQ(ReadText(passwordFile), passwordsBefore);
        }
        EXPECT_EQ(world.Run(4, root, u"pw"), 1002) << vaultBefore;
    }
}

// What the person can do about a drive that takes no writes, or permissions that
// refuse a change, is said in the program's words, whatever operation met it.
TEST(Reports, ReadOnlyAndPermissionCodesGetTheProgramsWords) {
    World world;
    const auto text = [&](int code) {
        return ErrorTextForCode({code, std::system_category()}, Engine::Lock, *world.language);
    };
    EXPECT_EQ(text(test::kReadOnlyDrive), world.language->GetString("Messages/MSG0156"));
#ifndef _WIN32
    EXPECT_EQ(text(EACCES), world.language->GetString("Messages2/MSG0169"));
    EXPECT_EQ(text(EPERM), world.language->GetString("Messages2/MSG0169"));
#endif
}

// Engine codes and platform codes share numbers: a platform code of the same
// number is not the engine's, and keeps the platform's own text.
TEST(Reports, EngineAndPlatformCodesKeepTheirCategory) {
    World world;
    for (const int number : {86, 1001, 1002, 1005, 1010}) {
        const std::error_code platform(number, std::system_category());
        const auto engine = MakeError(static_cast<EngineCode>(number));
        EXPECT_NE(platform, engine);
        EXPECT_EQ(ErrorTextForCode(platform, Engine::Lock, *world.language),
                  platform::ErrorText(number))
            << number;
        EXPECT_NE(ErrorTextForCode(engine, Engine::Lock, *world.language),
                  platform::ErrorText(number))
            << number;
    }
    const auto missing = world.Run(0, world.drive() / "missing", u"pw").error;
    EXPECT_EQ(missing.category(), std::system_category());
}

// A program folder without language texts still says a warning, in the system's
// words: an empty one would read as a plain success.
TEST(Reports, AWarningIsSaidWithoutLanguageTexts) {
    sr::test::TempFolder empty;
    const CLanguageManager noTexts(empty.path());
    Warnings warnings;
    warnings.Note(WarningStep::Flush, std::error_code(EIO, std::system_category()));
    EXPECT_TRUE(Mentions(warnings.Text(noTexts), platform::ErrorText(EIO)))
        << warnings.Text(noTexts);
}

#ifndef _WIN32
// A path through a symbolic link belongs to the drive the link leads to.
TEST(Reports, APathThroughALinkFindsItsRealDrive) {
    World world;
    WriteText(world.drive() / "docs" / "f.txt", "f");
    const auto link = world.temp.path() / "link to the drive";
    ASSERT_TRUE(test::TryCreateSymlink(world.drive(), link));
    ASSERT_EQ(world.Run(1, link / "docs" / "f.txt", u"pw"), 0) << world.facade().GetErrorMessage();
    EXPECT_TRUE(fs::Exists(world.drive() / vault::VaultPath() / "docs" / "f.txt"));
    ASSERT_EQ(world.Run(3, world.drive() / "docs" / "f.txt", u"pw"), 0);
    EXPECT_EQ(ReadText(world.drive() / "docs" / "f.txt"), "f");
}
#endif

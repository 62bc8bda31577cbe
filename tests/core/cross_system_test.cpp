#include "core/temp_drive.h"
#include "engine/vault.h"
#include "passwords/verifier.h"
#include "platform/drivehandle.h"
#include "support/text.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

using namespace sr;
using sr::test::ReadText;
using sr::test::U;

// Reads the password line that the other system wrote on a drive both see. The
// Wine test script names, in STRONGROOM_CROSS_CHECK, a UTF-8 file of three lines:
// the drive's root as this system names it, the entry key as the other system
// wrote it, and the password the item was locked with.
TEST(CrossSystem, ReadsThePasswordLineTheOtherSystemWrote) {
    const char* file = std::getenv("STRONGROOM_CROSS_CHECK");
    if (!file || !*file)
        GTEST_SKIP() << "only run by the Wine test script (STRONGROOM_CROSS_CHECK unset)";
    std::istringstream lines(ReadText(text::PathFromUtf8(file)));
    std::string root, key, password;
    ASSERT_TRUE(std::getline(lines, root) && std::getline(lines, key) &&
                std::getline(lines, password));
    vault::PasswordMap entries;
    vault::ReadPasswordFile(fs::DriveHandle(text::PathFromUtf8(root)),
                            text::PathFromUtf8(root) / vault::PasswordFilePath(), entries);
    ASSERT_EQ(entries.count(U(key)), 1u) << key;
    EXPECT_TRUE(PasswordOpens(entries[U(key)], U(password), OldDigest::Prefix));
}

// The marker files' class on the Linux desktop: a shared-mime-info package, an
// icon and a desktop entry in the user's XDG data folder.
#ifndef _WIN32
#include "core/temp_drive.h"
#include "platform/shell.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace sr::test {
namespace {

class FileTypeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        m_old = old ? old : "";
        ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
        WriteText(temp.path() / "program" / "Lock.ico", "ico");
        WriteText(temp.path() / "program" / "Lock.png", "png");
    }
    void TearDown() override {
        if (m_old.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", m_old.c_str(), 1);
    }

    platform::FileClass Markers(const Path& executable, const std::string& text = "Locked here") {
        return {".kvlt", "kvltfile", text, executable, temp.path() / "program" / "Lock.ico"};
    }
    Path Data(const char* relative) const { return temp.path() / "data" / relative; }

    TempFolder temp;

  private:
    std::string m_old;
};

TEST_F(FileTypeTest, OneRegistrationWritesPackageIconAndEntry) {
    ASSERT_FALSE(platform::RegisterFileClass(Markers("/opt/Strongroom/Strongroom")));
    const std::string package = ReadText(Data("mime/packages/strongroom-kvltfile.xml"));
    EXPECT_NE(package.find("<mime-type type=\"application/x-strongroom-kvltfile\">"),
              std::string::npos);
    EXPECT_NE(package.find("<comment>Locked here</comment>"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.kvlt\"/>"), std::string::npos);
    // The PNG beside the ICO, since icon themes take no ICO.
    EXPECT_EQ(ReadText(Data("icons/hicolor/256x256/mimetypes/"
                            "application-x-strongroom-kvltfile.png")),
              "png");
    const std::string entry = ReadText(Data("applications/strongroom-kvltfile.desktop"));
    EXPECT_NE(entry.find("\nExec=\"/opt/Strongroom/Strongroom\" %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/Strongroom/Strongroom\" --full\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=application/x-strongroom-kvltfile;\n"), std::string::npos);
}

// A program moved elsewhere is the one that opens markers from then on; the
// type's text stays as the first registration wrote it.
TEST_F(FileTypeTest, RegisteringAgainMovesTheCommandAndKeepsTheText) {
    ASSERT_FALSE(platform::RegisterFileClass(Markers("/media/a/Strongroom")));
    ASSERT_FALSE(platform::RegisterFileClass(Markers("/media/b/Strongroom", "Other text")));
    const std::string entry = ReadText(Data("applications/strongroom-kvltfile.desktop"));
    EXPECT_NE(entry.find("Exec=\"/media/b/Strongroom\" %f"), std::string::npos);
    EXPECT_EQ(entry.find("/media/a/"), std::string::npos);
    EXPECT_NE(ReadText(Data("mime/packages/strongroom-kvltfile.xml")).find("Locked here"),
              std::string::npos);
}

// Paths reach the desktop entry quoted as its format requires, so no character
// of a path can add an argument or a field code.
TEST_F(FileTypeTest, ExecutablePathIsQuotedForTheDesktopEntry) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/media/my stick/Strongroom", R"("/media/my stick/Strongroom")"},
        {"/m/$HOME`x`/S", R"("/m/\\$HOME\\`x\\`/S")"},
        {"/m/a\"b/S", R"("/m/a\\"b/S")"},
        {"/m/back\\slash/S", R"("/m/back\\\\slash/S")"},
        {"/m/100%/S", R"("/m/100%%/S")"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(platform::RegisterFileClass(Markers(c.path)));
        const std::string entry = ReadText(Data("applications/strongroom-kvltfile.desktop"));
        EXPECT_NE(entry.find("\nExec=" + std::string(c.exec) + " %f\n"), std::string::npos)
            << c.path << "\n"
            << entry;
    }
}

TEST_F(FileTypeTest, FailureIsReportedAndLaterStepsStillRun) {
    WriteText(temp.path() / "data" / "mime", "a file where the folder belongs");
    EXPECT_TRUE(platform::RegisterFileClass(Markers("/opt/S")));
    EXPECT_TRUE(std::filesystem::exists(Data("applications/strongroom-kvltfile.desktop")));
}

} // namespace
} // namespace sr::test
#endif

/*
 * Tests the language manager against small language files written into a temporary folder, then
 * checks the language files shipped in the distribution folder. WriteConfig writes a config.ini
 * that names the default language and lists the languages, plus English and French files. Each
 * test builds a CLanguageManager on that folder and looks texts up as "Section/Key". The last test
 * reads the shipped config's language list and compares each listed file's keys and "%s" counts
 * with the English file's.
 */
#include "core/temp_drive.h"
#include "support/ini.h"

#include <gtest/gtest.h>
#include <regex>

using namespace sr;
using sr::test::TempFolder;
using sr::test::WriteText;

namespace {

void WriteConfig(const std::filesystem::path& dir, const std::string& language) {
    WriteText(dir / "config.ini", "[DefaultLanguage]\nDefault=" + language +
                                      "\n\n[Languages]\nEnglish=English\nFrench=Français\nBare\n");
    // The English file holds the edge cases the lookups rely on: a value that contains "=", a key
    // given twice, a section name with a slash, and a message with an escaped "\n".
    WriteText(dir / "Languages" / "English.ini",
              "[MainWnd]\nLock=Lock\nEq=a=b\nTwice=first\nTwice=second\n"
              "[A/B]\nC=nested\n[Messages]\nMSG0103=Unlocked:\\n%s\n");
    WriteText(dir / "Languages" / "French.ini",
              "[MainWnd]\nLock=Verrouiller\n[Format]\nDecimalMark=,\n");
}

} // namespace

TEST(LanguageManager, LooksUpKeysAsTheFilesSay) {
    TempFolder temp;
    // A program folder whose name the system's ANSI code page cannot hold.
    const auto folder = temp.path() / u8"Prögramm 密码";
    WriteConfig(folder, "English");
    CLanguageManager language(folder);
    EXPECT_EQ(language.GetString("MainWnd/Lock"), "Lock");
    EXPECT_EQ(language.GetString("MainWnd/Eq"), "a=b");
    // When a key appears twice, its first value wins.
    EXPECT_EQ(language.GetString("MainWnd/Twice"), "first");
    // "A/B/C" finds key "C" in section "A/B", so the key is split off at the last slash.
    EXPECT_EQ(language.GetString("A/B/C"), "nested");
    EXPECT_EQ(language.GetString("MainWnd/Missing"), "");
    EXPECT_EQ(language.GetString("Nowhere/Lock"), "");
    // FormatMessage puts the path in place of %s, and ExpandLineBreaks then turns the two
    // characters "\n" into a line break, while the "\x" from the path stays as it is.
    EXPECT_EQ(ExpandLineBreaks(FormatMessage(language.GetString("Messages/MSG0103"), "E:\\x")),
              "Unlocked:\nE:\\x");
    ASSERT_EQ(language.GetLanguageList().size(), 3u);
    EXPECT_EQ(language.GetLanguageList()[1].id, "French");
    EXPECT_EQ(language.GetLanguageList()[1].name, "Français");
    // An entry with no "=" uses its id as its display name.
    EXPECT_EQ(language.GetLanguageList()[2].id, "Bare");
    EXPECT_EQ(language.GetLanguageList()[2].name, "Bare");
}

TEST(LanguageManager, SwitchesAndDegradesToEmptyTexts) {
    TempFolder temp;
    WriteConfig(temp.path(), "English");
    CLanguageManager language(temp.path());
    language.SetLanguage("French");
    EXPECT_EQ(language.GetLanguage(), "French");
    EXPECT_EQ(language.GetString("MainWnd/Lock"), "Verrouiller");
    EXPECT_EQ(language.DecimalMark(), ",");
    // A new manager on the same folder reads the choice back, which shows that SetLanguage wrote
    // it to disk.
    EXPECT_EQ(CLanguageManager(temp.path()).GetLanguage(), "French"); // stored in config.ini
    // An unknown language gives empty texts, not English ones.
    language.SetLanguage("Klingon");
    EXPECT_EQ(language.GetString("MainWnd/Lock"), "");
    language.SetLanguage("English");
    EXPECT_EQ(language.GetString("MainWnd/Lock"), "Lock");
    EXPECT_EQ(language.DecimalMark(), "."); // a file without one

    // Without config.ini the default "/English" reads English.ini all the same.
    std::filesystem::remove(temp.path() / "config.ini");
    CLanguageManager fallback(temp.path());
    EXPECT_EQ(fallback.GetLanguage(), "/English");
    EXPECT_EQ(fallback.GetString("MainWnd/Lock"), "Lock");
    // With no config.ini there is no language list at all.
    EXPECT_TRUE(fallback.GetLanguageList().empty());
}

TEST(ShippedLanguages, EveryFileHasEveryKeyWithMatchingFormats) {
    const std::filesystem::path dist = STRONGROOM_DIST_DIR;
    const auto config = dist / "config.ini";
    const auto languages = ini::GetSectionLines(ini::Read(config), "Languages", 10240);
    ASSERT_EQ(languages.size(), 11u);
    const char* expected[] = {"English",  "French", "Deutsche", "Spain", "Italy", "Netherlands",
                              "Portugal", "Turkey", "Japan",    "zh-TW", "zh-CN"};
    for (std::size_t i = 0; i < languages.size(); ++i)
        EXPECT_NE(languages[i].substr(0, languages[i].find('=')).find(expected[i]),
                  std::string::npos);
    EXPECT_EQ(ini::GetValue(config, "DefaultLanguage", "Default", "", 64), "English");

    auto keysOf = [&](const std::string& id) {
        std::map<std::string, std::string> keys;
        const auto file = dist / "Languages" / (id + ".ini");
        const auto doc = ini::Read(file);
        for (const auto& section : ini::GetSectionNames(doc, 1024)) {
            // The program reads a section into 10,240 characters: no key may fall
            // beyond them.
            const auto lines = ini::GetSectionLines(doc, section, 10240);
            // Reading the same section with a 1 MiB limit must give the same lines, which proves
            // the 10,240 limit cut nothing off.
            EXPECT_EQ(lines, ini::GetSectionLines(doc, section, 1 << 20)) << id << " " << section;
            for (const auto& line : lines)
                keys[section + "/" + line.substr(0, line.find('='))] =
                    line.substr(line.find('=') + 1);
        }
        return keys;
    };
    const auto english = keysOf("English");
    EXPECT_GE(english.size(), 81u);
    auto count = [](const std::string& s, const std::string& what) {
        std::size_t n = 0;
        // Each search starts one character past the last match, so "%s and %s" counts 2.
        for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
            ++n;
        return n;
    };
    for (const auto& line : languages) {
        const std::string id = line.substr(0, line.find('='));
        const auto keys = keysOf(id);
        // Equal counts, together with every English key being present below, mean the two key sets
        // are the same.
        EXPECT_EQ(keys.size(), english.size()) << id;
        for (const auto& [key, value] : english) {
            ASSERT_TRUE(keys.count(key)) << id << " lacks " << key;
            EXPECT_FALSE(keys.at(key).empty()) << id << " " << key;
            EXPECT_EQ(count(keys.at(key), "%s"), count(value, "%s")) << id << " " << key;
            EXPECT_EQ(keys.at(key).find(';'), std::string::npos) << id << " " << key;
        }
    }
}

// Every visible text is looked up by a key such as "MainWnd/Lock" in the current
// language file; every failure degrades to an empty text.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sr {

struct LANGUAGE_ITEM {
    std::string id;
    std::string name;
};

class CLanguageManager {
  public:
    // The program's instance, reading config.ini beside the executable.
    static CLanguageManager* GetInstance();

    // A manager over the files of `applicationDirectory` (tests and the instance).
    explicit CLanguageManager(const std::filesystem::path& applicationDirectory);

    // UTF-8 text of a key, empty when the section or entry is missing.
    std::string GetString(std::string_view key) const;
    // The key's text in every language of the list (each file read once), for
    // recognising a text written in another language.
    std::vector<std::string> GetStringInEveryLanguage(std::string_view key) const;
    void SetLanguage(const std::string& id);
    std::string GetLanguage() const { return m_language; }
    const std::vector<LANGUAGE_ITEM>& GetLanguageList() const { return m_languages; }
    // The language's decimal mark for figures the program shows ("." without one).
    std::string DecimalMark() const;

  private:
    // Section, then name, then text.
    using Strings = std::map<std::string, std::map<std::string, std::string>>;
    static Strings ReadStrings(const std::filesystem::path& file);
    static std::string Lookup(const Strings& strings, std::string_view key);
    std::filesystem::path LanguageFile(const std::string& id) const;
    void ReadLanguage();
    void LoadLanguageList();
    void LoadStrings();

    std::filesystem::path m_configPath;
    std::filesystem::path m_languageFolder; // ends in a separator
    std::string m_language;
    std::vector<LANGUAGE_ITEM> m_languages;
    Strings m_strings;
    mutable std::map<std::string, Strings> m_everyLanguage; // read when first asked
};

// Replaces each two-character sequence backslash-n with a line break.
std::string ExpandLineBreaks(std::string text);
// Fills the one "%s" of a message format.
std::string FormatMessage(const std::string& format, const std::string& argument);

} // namespace sr

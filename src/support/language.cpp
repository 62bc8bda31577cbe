/*
 * Keeps the chosen language's texts as section-to-name-to-text maps, read from the file in the
 * Languages folder named by the id stored in config.ini. The constructor's order is needed:
 * LoadStrings builds the file name from m_language, which ReadLanguage sets first. SetLanguage
 * stores the id and reloads. Other languages' files are read only when GetStringInEveryLanguage
 * asks, and are then kept in m_everyLanguage.
 */
#include "support/language.h"

#include "platform/userdirs.h"
#include "support/ini.h"
#include "support/text.h"

namespace sr {

namespace {

constexpr const char* kDefaultLanguage = "/English";

std::pair<std::string, std::string> SplitAtFirstEquals(const std::string& line) {
    const auto eq = line.find('=');
    // A line without '=' is both id and name, so "German" gives {German, German}.
    if (eq == std::string::npos)
        return {line, line};
    return {line.substr(0, eq), line.substr(eq + 1)};
}

} // namespace

CLanguageManager* CLanguageManager::GetInstance() {
    static CLanguageManager instance(platform::ExecutableFolder());
    return &instance;
}

CLanguageManager::CLanguageManager(const std::filesystem::path& applicationDirectory) {
    m_configPath = applicationDirectory / "config.ini";
    m_languageFolder = applicationDirectory / "Languages" / "";
    ReadLanguage();
    LoadLanguageList();
    LoadStrings();
}

void CLanguageManager::ReadLanguage() {
    // A buffer size of 64 allows 63 characters, and the default applies when the file, section or
    // key is missing.
    m_language = ini::GetValue(m_configPath, "DefaultLanguage", "Default", kDefaultLanguage, 64);
}

void CLanguageManager::LoadLanguageList() {
    for (const auto& line : ini::GetSectionLines(ini::Read(m_configPath), "Languages", 10240)) {
        // Each line is cut to 127 characters before the split, and lines beyond the 10240 buffer
        // are left out.
        auto [id, name] = SplitAtFirstEquals(ini::CutToCharacters(line, 127));
        m_languages.push_back({std::move(id), std::move(name)});
    }
}

std::filesystem::path CLanguageManager::LanguageFile(const std::string& id) const {
    // Appended, not joined: the name may start with a separator (the default is
    // "/English"), which a join would take for the root.
    auto file = m_languageFolder;
    file += text::PathFromUtf8(id + ".ini");
    return file;
}

CLanguageManager::Strings CLanguageManager::ReadStrings(const std::filesystem::path& file) {
    Strings strings;
    const auto doc = ini::Read(file);
    for (const auto& fullName : ini::GetSectionNames(doc, 1024)) {
        // Names are cut to 255 characters, and GetSectionLines then reads the first section
        // matching that text, ignoring case.
        const std::string section = ini::CutToCharacters(fullName, 255);
        auto& entries = strings[section];
        for (const auto& line : ini::GetSectionLines(doc, section, 10240)) {
            auto [name, value] = SplitAtFirstEquals(ini::CutToCharacters(line, 1023));
            entries.emplace(std::move(name), std::move(value)); // the first text read stays
        }
    }
    return strings;
}

std::string CLanguageManager::Lookup(const Strings& strings, std::string_view key) {
    const std::string fullKey = ini::CutToCharacters(key, 63);
    // The last slash splits the key: "A/B/C" is section A/B and name C, while a key without a
    // slash matches only an entry with an empty name.
    const auto slash = fullKey.rfind('/');
    const std::string section = slash == std::string::npos ? fullKey : fullKey.substr(0, slash);
    const std::string name = slash == std::string::npos ? std::string() : fullKey.substr(slash + 1);
    const auto s = strings.find(section);
    if (s == strings.end())
        return {};
    const auto e = s->second.find(name);
    return e == s->second.end() ? std::string() : e->second;
}

void CLanguageManager::LoadStrings() {
    m_strings = ReadStrings(LanguageFile(m_language));
}

std::string CLanguageManager::GetString(std::string_view key) const {
    return Lookup(m_strings, key);
}

std::vector<std::string> CLanguageManager::GetStringInEveryLanguage(std::string_view key) const {
    std::vector<std::string> texts;
    for (const auto& language : m_languages) {
        auto read = m_everyLanguage.find(language.id);
        // Each file is read at most once; one that cannot be read is kept as empty and not tried
        // again.
        if (read == m_everyLanguage.end())
            read =
                m_everyLanguage.emplace(language.id, ReadStrings(LanguageFile(language.id))).first;
        // Languages without the text add nothing, so this list can be shorter than the language
        // list.
        if (auto text = Lookup(read->second, key); !text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

std::string CLanguageManager::DecimalMark() const {
    const auto mark = GetString("Format/DecimalMark");
    return mark.empty() ? "." : mark;
}

void CLanguageManager::SetLanguage(const std::string& id) {
    // A failure keeps the old language, which is what the reread below then shows.
    (void)ini::WriteValue(m_configPath, "DefaultLanguage", "Default", id);
    // Rereading from the file instead of taking `id` makes m_language what config.ini now holds.
    ReadLanguage();
    LoadStrings();
}

std::string ExpandLineBreaks(std::string textIn) {
    // The search resumes at the replaced position, since the inserted line break is one character
    // and cannot start another match.
    for (std::size_t at = textIn.find("\\n"); at != std::string::npos; at = textIn.find("\\n", at))
        textIn.replace(at, 2, "\n");
    return textIn;
}

std::string FormatMessage(const std::string& format, const std::string& argument) {
    std::string out = format;
    // Only the first %s is filled, and a format without one comes back unchanged.
    const auto at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, argument);
    return out;
}

} // namespace sr

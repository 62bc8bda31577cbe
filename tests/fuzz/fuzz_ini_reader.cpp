// The INI parser on any text (language files, desktop.ini, config.ini). A value
// read, set in a copy of the document, written out and parsed again is the same,
// and so is every other value read before.
#include "support/ini.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t kBuffer = 4096;
    const auto doc = sr::ini::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    auto copy = doc;
    std::vector<std::pair<std::string, std::string>> read;
    const auto sections = sr::ini::GetSectionNames(doc, kBuffer);
    for (std::size_t i = 0; i < sections.size() && i < 3; ++i) {
        const auto lines = sr::ini::GetSectionLines(doc, sections[i], kBuffer);
        for (std::size_t j = 0; j < lines.size() && j < 3; ++j) {
            const auto equals = lines[j].find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = lines[j].substr(0, equals);
            const auto value = sr::ini::GetValue(doc, sections[i], key, "\x01", kBuffer);
            if (value == "\x01")
                continue; // a key the reader cannot find by its name
            sr::ini::SetValue(copy, sections[i], key, value);
            copy = sr::ini::Parse(sr::ini::Format(copy));
            read.emplace_back(sections[i], key);
            for (const auto& [section, name] : read) {
                if (sr::ini::GetValue(copy, section, name, "\x01", kBuffer) !=
                    sr::ini::GetValue(doc, section, name, "\x01", kBuffer))
                    __builtin_trap();
            }
        }
    }
    return 0;
}

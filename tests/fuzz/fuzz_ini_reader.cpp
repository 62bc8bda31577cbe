// The INI reader on any file (language files, desktop.ini, config.ini). A value
// read, written back into a copy of the file and read again is the same, and so is
// every other value read before.
#include "scratch_file.h"
#include "support/ini.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t kBuffer = 4096;
    const auto file = ScratchFile(data, size);
    const auto copy = ScratchFolder() / "copy.ini";
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    // Every lookup parses the whole file again, so a few sections and keys reach all
    // of the parsing; more would only repeat it.
    std::vector<std::pair<std::string, std::string>> read;
    const auto sections = sr::ini::GetSectionNames(file, kBuffer);
    for (std::size_t i = 0; i < sections.size() && i < 3; ++i) {
        const auto lines = sr::ini::GetSectionLines(file, sections[i], kBuffer);
        for (std::size_t j = 0; j < lines.size() && j < 3; ++j) {
            const auto equals = lines[j].find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = lines[j].substr(0, equals);
            const auto value = sr::ini::GetValue(file, sections[i], key, "\x01", kBuffer);
            if (value == "\x01" || sr::ini::WriteValue(copy, sections[i], key, value))
                continue; // a key the reader cannot find by its name, or a copy not written
            read.emplace_back(sections[i], key);
            for (const auto& [section, name] : read) {
                if (sr::ini::GetValue(copy, section, name, "\x01", kBuffer) !=
                    sr::ini::GetValue(file, section, name, "\x01", kBuffer))
                    __builtin_trap();
            }
        }
    }
    return 0;
}

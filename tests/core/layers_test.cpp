// Every #include under src/ keeps to the layers: a folder includes only its own
// headers and those of the layers below it, operating-system headers stay in the
// platform layer and Qt stays in the window's folders.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Each folder with the layers it builds on directly; the layers below those
// come with them.
const std::map<std::string, std::vector<std::string>> kLayers = {
    {"platform", {}},
    {"support", {"platform"}},
    {"passwords", {"support"}},
    {"operation", {"passwords"}},
    {"records", {"operation"}},
    {"engine", {"records"}},
    {"disguise", {"engine"}},
    {"drives", {"support"}},
    {"application", {"engine", "disguise", "drives"}},
    {"cli", {"application"}},
    {"dialogs", {"application"}},
    {"app", {"dialogs"}},
};
// Headers of libraries a layer is built on, beside the standard library's.
const std::map<std::string, std::set<std::string>> kLibraries = {
    {"passwords", {"gcrypt.h"}},
    {"cli", {"CLI/CLI.hpp"}},
};
const std::set<std::string> kQtFolders = {"dialogs", "app"};

std::set<std::string> Reachable(const std::string& folder) {
    std::set<std::string> seen = {folder};
    std::vector<std::string> open = {folder};
    while (!open.empty()) {
        const auto next = open.back();
        open.pop_back();
        for (const auto& below : kLayers.at(next))
            if (seen.insert(below).second)
                open.push_back(below);
    }
    return seen;
}

struct Include {
    bool angled;
    std::string name;
};

std::vector<Include> IncludesOf(const std::filesystem::path& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::ifstream in(file);
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, kInclude))
            includes.push_back({match[1] == "<", match[2]});
    return includes;
}

// What is wrong with one include of a file in `folder`; empty when nothing is.
std::string Problem(const std::string& folder, const Include& include) {
    if (!include.angled) {
        const auto layer = include.name.substr(0, include.name.find('/'));
        if (!kLayers.contains(layer))
            return "a header outside the layers";
        return Reachable(folder).contains(layer) ? "" : "a layer above " + folder;
    }
    const auto libraries = kLibraries.find(folder);
    if (libraries != kLibraries.end() && libraries->second.contains(include.name))
        return "";
    if (include.name.starts_with("Q"))
        return kQtFolders.contains(folder) ? "" : "Qt outside the window's folders";
    // The C++ library's headers have no extension; a ".h" of the system's is
    // the platform layer's alone.
    if (include.name.find('.') == std::string::npos && include.name.find('/') == std::string::npos)
        return "";
    return folder == "platform" ? "" : "an operating-system header outside the platform layer";
}

} // namespace

TEST(Layers, EveryIncludeKeepsToTheLayers) {
    const std::filesystem::path src = STRONGROOM_SOURCE_DIR;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const auto relative = entry.path().lexically_relative(src);
        const auto folder = relative.begin()->string();
        ASSERT_TRUE(kLayers.contains(folder)) << relative << " is in no layer";
        ++files;
        for (const auto& include : IncludesOf(entry.path())) {
            const auto problem = Problem(folder, include);
            EXPECT_EQ(problem, "") << relative.generic_string() << " includes " << include.name;
        }
    }
    EXPECT_GT(files, 100);
}

TEST(Layers, TheCheckCatchesWhatCrossesALayer) {
    const struct {
        const char* folder;
        Include include;
        bool allowed;
    } kCases[] = {
        {"engine", {false, "records/records.h"}, true},
        {"records", {false, "engine/vault.h"}, false},
        {"engine", {false, "disguise/disguise_engine.h"}, false},
        {"disguise", {false, "application/facade.h"}, false},
        {"drives", {false, "operation/codes.h"}, false},
        {"app", {false, "platform/fs.h"}, true},
        {"cli", {false, "dialogs/texts.h"}, false},
        {"support", {true, "unistd.h"}, false},
        {"platform", {true, "windows.h"}, true},
        {"engine", {true, "QString"}, false},
        {"dialogs", {true, "QString"}, true},
        {"engine", {true, "filesystem"}, true},
        {"engine", {true, "gcrypt.h"}, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Problem(c.folder, c.include).empty(), c.allowed)
            << c.folder << " including " << c.include.name;
}

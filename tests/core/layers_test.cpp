// Every #include under src/ keeps to the layers: a folder includes only its own
// headers and those of the layers below it, in quotes; operating-system headers
// stay in the platform layer, each system's own folder there is included only from
// itself, and Qt stays in the window's folders. A forward declaration of another
// folder's type counts as an include of that folder.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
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

// The folders of one system's code in the platform layer.
const std::set<std::string> kSystemFolders = {"platform/posix", "platform/win32"};

struct Include {
    bool angled;
    std::string name; // for a forward declaration: the declaring folder, a slash, the type
};

std::string LayerOf(const std::string& name) {
    return name.substr(0, name.find('/'));
}

// The system folder a header or source file lies in, or "".
std::string SystemFolderOf(const std::string& name) {
    for (const auto& system : kSystemFolders)
        if (name.starts_with(system + "/"))
            return system;
    return "";
}

const std::regex kDefinition(R"(^(?:class|struct)\s+(\w+)\s*(?:final\s*)?[:{])");
const std::regex kForward(R"(^\s*(?:class|struct)\s+(\w+);)");

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The folder (and file) each type of src/ is defined in, by the type's name; a
// type defined at the start of a line is one a namespace holds.
std::map<std::string, std::string> DefinedTypes(const std::filesystem::path& src) {
    std::map<std::string, std::string> types;
    std::smatch match;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".h")
            continue;
        const auto relative = entry.path().lexically_relative(src).generic_string();
        for (const auto& line : Lines(entry.path()))
            if (std::regex_search(line, match, kDefinition))
                types.emplace(match[1], relative);
    }
    return types;
}

// The includes of `file`, with each forward declaration of a type defined in
// another file of src/ as an include of that file.
std::vector<Include> IncludesOf(const std::filesystem::path& file,
                                const std::map<std::string, std::string>& types) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    std::smatch match;
    for (const auto& line : Lines(file)) {
        if (std::regex_search(line, match, kInclude)) {
            includes.push_back({match[1] == "<", match[2]});
        } else if (std::regex_search(line, match, kForward)) {
            const auto defined = types.find(match[1]);
            if (defined != types.end())
                includes.push_back({false, defined->second});
        }
    }
    return includes;
}

// What is wrong with one include of the file `file` (below src/, its first folder
// the layer); empty when nothing is.
std::string Problem(const std::string& file, const Include& include) {
    const auto folder = LayerOf(file);
    if (kLayers.contains(LayerOf(include.name)) && include.name.find('/') != std::string::npos) {
        if (include.angled)
            return "a header of the program in angle brackets";
        const auto system = SystemFolderOf(include.name);
        if (!system.empty() && SystemFolderOf(file) != system)
            return "a system's own folder from outside it";
        return Reachable(folder).contains(LayerOf(include.name)) ? "" : "a layer above " + folder;
    }
    if (!include.angled)
        return "a header outside the layers";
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
    const auto types = DefinedTypes(src);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h")
            continue;
        const auto relative = entry.path().lexically_relative(src);
        const auto folder = relative.begin()->string();
        ASSERT_TRUE(kLayers.contains(folder)) << relative << " is in no layer";
        ++files;
        for (const auto& include : IncludesOf(entry.path(), types)) {
            const auto problem = Problem(relative.generic_string(), include);
            EXPECT_EQ(problem, "") << relative.generic_string() << " includes " << include.name;
        }
    }
    EXPECT_GT(files, 100);
}

TEST(Layers, TheCheckCatchesWhatCrossesALayer) {
    const struct {
        const char* file;
        Include include;
        bool allowed;
    } kCases[] = {
        {"engine/x.cpp", {false, "records/records.h"}, true},
        {"records/x.cpp", {false, "engine/vault.h"}, false},
        {"engine/x.cpp", {false, "disguise/disguise_engine.h"}, false},
        {"disguise/x.cpp", {false, "application/facade.h"}, false},
        {"drives/x.cpp", {false, "operation/codes.h"}, false},
        {"app/x.cpp", {false, "platform/fs.h"}, true},
        {"cli/x.cpp", {false, "dialogs/texts.h"}, false},
        {"support/x.cpp", {true, "unistd.h"}, false},
        {"platform/x.cpp", {true, "windows.h"}, true},
        {"engine/x.cpp", {true, "QString"}, false},
        {"dialogs/x.cpp", {true, "QString"}, true},
        {"engine/x.cpp", {true, "filesystem"}, true},
        {"engine/x.cpp", {true, "gcrypt.h"}, false},
        // The program's headers in angle brackets, in any layer.
        {"platform/x.cpp", {true, "engine/vault.h"}, false},
        {"app/x.cpp", {true, "platform/fs.h"}, false},
        // Each system's folder from itself only.
        {"platform/posix/x.cpp", {false, "platform/posix/sysfs.h"}, true},
        {"platform/win32/x.cpp", {false, "platform/posix/sysfs.h"}, false},
        {"platform/x.cpp", {false, "platform/win32/wide.h"}, false},
        {"app/x.cpp", {false, "platform/win32/wide.h"}, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Problem(c.file, c.include).empty(), c.allowed)
            << c.file << " including " << c.include.name;
}

// A forward declaration of a type defined in another folder counts as an include of
// its header: one from a layer below passes, one from above does not.
TEST(Layers, AForwardDeclarationCountsAsAnInclude) {
    const auto src = std::filesystem::temp_directory_path() /
                     ("layers-" + std::to_string(std::random_device{}()));
    const auto write = [&](const std::string& name, const std::string& text) {
        std::filesystem::create_directories((src / name).parent_path());
        std::ofstream(src / name) << text;
    };
    write("platform/volumes.h", "class VolumeTable final : public Base {\n};\n");
    write("records/records.h", "class CRecordManager {\n};\n");
    write("operation/operation.h", "class VolumeTable;\nclass CRecordManager;\nclass QWidget;\n");
    const auto includes = IncludesOf(src / "operation/operation.h", DefinedTypes(src));
    std::filesystem::remove_all(src);
    ASSERT_EQ(includes.size(), 2u);
    EXPECT_EQ(includes[0].name, "platform/volumes.h");
    EXPECT_EQ(Problem("operation/operation.h", includes[0]), "");
    EXPECT_EQ(includes[1].name, "records/records.h");
    EXPECT_NE(Problem("operation/operation.h", includes[1]), "");
}

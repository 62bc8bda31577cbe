// strongroom-cli: protect, unlock, lock and disguise from the command line, with
// the same engine, texts and record files as the window.
#include "application/environment.h"
#include "application/facade.h"
#include "cli/tool.h"
#include "platform/console.h"
#include "support/text.h"

#include <iostream>

namespace {

int RunTool(int argc, char** argv) {
    sr::COperation facade(sr::DefaultEnvironment());
    sr::cli::Tool tool(
        facade, *sr::DefaultEnvironment().language,
        {std::cout, std::cerr, &sr::platform::ReadSecretLine, sr::platform::StderrIsTerminal()});
    return sr::cli::RunCommandLine(argc, argv, tool);
}

} // namespace

#ifdef _WIN32
// Arguments arrive as UTF-16 on Windows; the tool works in UTF-8.
int wmain(int argc, wchar_t** wargv) {
    std::vector<std::string> storage;
    for (int i = 0; i < argc; ++i)
        storage.push_back(sr::text::Utf16ToUtf8Lossy(
            std::u16string(wargv[i], wargv[i] + std::char_traits<wchar_t>::length(wargv[i]))));
    std::vector<char*> argv;
    for (auto& arg : storage)
        argv.push_back(arg.data());
    return RunTool(argc, argv.data());
}
#else
int main(int argc, char** argv) {
    return RunTool(argc, argv);
}
#endif

/*
 * Turns a language setting into a local help page in the help folder beside the executable;
 * HelpPage and SupportPage both build their address through PageInHelpFolder.
 */
#include "app/links.h"

#include "app/drivepath.h"
#include "platform/userdirs.h"

#include <QDir>
#include <array>

namespace sr::app {

namespace {
QUrl PageInHelpFolder(const QString& name) {
    const QDir help(FromPath(platform::ExecutableFolder() / "help"));
    return QUrl::fromLocalFile(help.filePath(name));
}
} // namespace

QString HelpPageName(const std::string& language) {
    static constexpr std::array kRows = {"French",   "Deutsche", "Spain", "Italy", "Netherlands",
                                         "Portugal", "Turkey",   "Japan", "zh-TW", "zh-CN"};
    // The first name found in this order wins, and matching is case-sensitive by substring: a
    // setting containing both "Japan" and "zh-TW" gets Japan.html.
    for (const char* row : kRows)
        if (language.find(row) != std::string::npos)
            return QString(row) + ".html";
    return "English.html";
}

QUrl HelpPage(const std::string& language) {
    return PageInHelpFolder(HelpPageName(language));
}

QUrl SupportPage() {
    return PageInHelpFolder("support.html");
}

} // namespace sr::app

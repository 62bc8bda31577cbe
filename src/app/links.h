// The pages the menu opens: the user guide in the current language and the
// support page, local files in help/ beside the executable.
#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace sr::app {

// The guide's file name for a language setting: the first language name found in
// it, in a fixed order, or English.
QString HelpPageName(const std::string& language);

QUrl HelpPage(const std::string& language);
QUrl SupportPage();

} // namespace sr::app

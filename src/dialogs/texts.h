// Language texts and the shared look of the program's windows.
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

namespace sr {
class CLanguageManager;
}

namespace sr::ui {

// "Calibri" at the given size; Carlito stands in where Calibri is missing.
QFont Calibri(int points, bool bold = false);

// Qt's own texts (file dialogs, standard buttons) in the program's language
// `languageId` (a file name of Languages/, such as "French"), where Qt has them:
// from the translations folder qt.conf names, else the system's Qt's.
void UseQtTranslations(const std::string& languageId);

// Makes the fonts in `folder` (the Carlito the program folder carries) available,
// so the windows look the same on a computer that has none installed.
void RegisterCarriedFonts(const QString& folder);

} // namespace sr::ui

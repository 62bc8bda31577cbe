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

// Makes the Carlito that `folder` (the program folder's fonts) carries available, so
// the windows look the same on a computer that has none installed, and the folder's
// Chinese and Japanese glyphs too when `languageId` is one of those languages.
void RegisterCarriedFonts(const QString& folder, const std::string& languageId);

// Makes the carried Chinese and Japanese glyphs available, once: for a window that
// shows those texts or the languages' own names. Registering them costs a
// noticeable part of the start-up, so a panel in another language goes without.
void RegisterCarriedCjkGlyphs();

} // namespace sr::ui

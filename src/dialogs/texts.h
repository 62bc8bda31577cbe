// Language texts and the shared look of the program's windows.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <string_view>

class QPushButton;
class QWidget;

namespace sr {
class CLanguageManager;
}

namespace sr::ui {

// The language the windows read their texts from; null selects the program's own
// (config.ini beside the executable). Tests and the render tool pass their own.
void UseLanguage(const CLanguageManager* language);
const CLanguageManager& Language();

// The text of a key such as "MainWnd/OK", each backslash-n pair a line break.
QString Text(std::string_view key);

// "Calibri" at the given size; Carlito stands in where Calibri is missing.
QFont Calibri(int points, bool bold = false);

// A flat button in the dark style with the pointing-hand cursor.
QPushButton* DarkButton(QWidget* parent, const QString& text, QRect geometry, const QFont& font);

} // namespace sr::ui

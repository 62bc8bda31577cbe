// The pieces the panels and dialogs are built from, in the program's look.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sr::ui {

// A flat button in the dark style with the pointing-hand cursor.
QPushButton* DarkButton(QWidget* parent, const QString& text, QRect geometry, const QFont& font);

// A caption that a translation makes wider (or, with accents, taller) than the
// room of its button gets a smaller font, down to a readable size, or two lines;
// the size it then needs, which may pass the room: the button grows to it.
QSize FitCaption(QPushButton& button, QSize room);

// The dark title bar, `width` wide and 40 high, with a centred bold title.
QLabel* TitleBar(const QString& title, int width);

// A black, word-wrapped label in Calibri 12.
QLabel* BodyLabel(QWidget* parent, const QString& text, QRect geometry);
// The path a dialog works on, in one bold line across the top of `parent`.
QLabel* TargetLabel(QWidget* parent, const QString& path);
// A label and its password field in one row at `top`, both 200 wide, in Calibri
// 12; the field is the label's buddy.
QLineEdit* PasswordRow(QWidget* parent, const QString& label, int top);

} // namespace sr::ui

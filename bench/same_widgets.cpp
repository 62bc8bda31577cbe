// The start-up floor for Strongroom's protect panel: the same widgets, fonts and style
// sheets, built directly with nothing else. It registers the Carlito of the folder it
// runs from, as Strongroom does for a panel in English, so placed beside it in a
// program folder it loads the same plug-ins and fonts.
#include "dialogs/styles.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each call registers the Calibri-to-Carlito substitution before making the font. A system without
// Calibri then draws the Carlito files that main registers from the program folder.
QFont Calibri(int points, bool bold = false) {
    QFont::insertSubstitution("Calibri", "Carlito");
    QFont font("Calibri", points);
    font.setBold(bold);
    return font;
}

// The label is a child of parent at a fixed geometry, so the parent owns and deletes it. It wraps
// its text and is drawn in black at 12 points.
QLabel* Label(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setStyleSheet("color: black;");
    label->setFont(Calibri(12));
    return label;
}

// One row at height top: the caption label fills the left 200 pixels and the masked field sits at
// x 200, 200 wide and 35 high. The caption is the field's buddy, so its mnemonic moves focus to
// the field. Only the field is returned; the parent owns the label.
QLineEdit* PasswordRow(QWidget* parent, const QString& caption, int top) {
    auto* field = new QLineEdit(parent);
    field->setGeometry(200, top, 200, 35);
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(sr::ui::kPasswordFieldStyle);
    field->setFont(Calibri(12));
    Label(parent, caption, {0, top, 200, 35})->setBuddy(field);
    return field;
}

// A flat, dark-styled push button with a bold 13-point caption, owned by parent. It is placed at a
// fixed geometry rather than by a layout.
QPushButton* Button(QWidget* parent, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setGeometry(geometry);
    button->setStyleSheet(sr::ui::kDarkButtonStyle);
    button->setFont(Calibri(13, true));
    return button;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Every file matching Carlito-*.ttf in the fonts folder beside the executable is registered.
    // If there are none, nothing is registered and the substitution in Calibri finds no Carlito
    // from here.
    const QDir fonts(QApplication::applicationDirPath() + "/fonts");
    for (const auto& name : fonts.entryList({"Carlito-*.ttf"}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));

    // A frameless window of a fixed 600 by 350, so the fixed child geometries below always fit the
    // same space.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(600, 350);
    window.setStyleSheet(sr::ui::kPanelStyle);
    // Margins and spacing are zero, so the title bar, body, button bar and filler strip stack edge
    // to edge.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A QLabel serves as a container here; its children are placed by absolute geometry, not by a
    // layout.
    auto* titleBar = new QLabel;
    titleBar->setMinimumSize(600, 40);
    titleBar->setStyleSheet(sr::ui::kTitleBarStyle);
    auto* title = new QLabel("Strongroom", titleBar);
    title->setGeometry(150, 10, 300, 30);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(sr::ui::kTitleTextStyle);
    title->setFont(Calibri(12, true));
    // Three bare header buttons at x 510, 540 and 570, each 25 pixels square. None of them is
    // connected to anything.
    for (int i = 0; i < 3; ++i) {
        auto* header = new QPushButton(titleBar);
        header->setGeometry(510 + 30 * i, 5, 25, 25);
        header->setStyleSheet(sr::ui::kHeaderButtonStyle);
    }
    layout->addWidget(titleBar);

    // The body holds its rows at fixed tops: explanation at 4, the two password rows at 70 and
    // 106, the drive caption at 142.
    auto* body = new QLabel;
    body->setMinimumHeight(180);
    Label(body,
          "Everything on this drive moves into a hidden vault on the same drive, and this "
          "password brings it back. Nothing is enciphered: the data is hidden, not encrypted.",
          {0, 4, 560, 60});
    auto* password = PasswordRow(body, "Password:", 70);
    PasswordRow(body, "Confirm password:", 106);
    Label(body, "Drive to protect: /media/stick", {0, 142, 800, 35});
    auto* bodyArea = new QHBoxLayout;
    bodyArea->setContentsMargins(20, 0, 20, 0);
    bodyArea->addWidget(body);
    layout->addLayout(bodyArea);

    auto* buttonBar = new QLabel;
    buttonBar->setMinimumHeight(40);
    // Protect at x 170 and Cancel at x 340 on the 40-pixel bar. Neither is connected; Protect is
    // only marked as the default button.
    Button(buttonBar, "Protect", {170, 2, 120, 40})->setDefault(true);
    Button(buttonBar, "Cancel", {340, 2, 120, 40});
    layout->addWidget(buttonBar);
    // An empty 40-pixel strip below the button bar.
    auto* last = new QLabel;
    last->setMinimumHeight(40);
    layout->addWidget(last);

    window.show();
    // Focus is set after show, so typing goes straight into the first password field.
    password->setFocus();
    return QApplication::exec();
}

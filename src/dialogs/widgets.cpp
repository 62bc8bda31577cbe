#include "dialogs/widgets.h"

#include "dialogs/styles.h"
#include "dialogs/texts.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sr::ui {

namespace {

QLineEdit* PasswordField(QWidget* parent, QRect geometry) {
    auto* field = new QLineEdit(parent);
    field->setGeometry(geometry);
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(kPasswordFieldStyle);
    field->setFont(Calibri(12));
    return field;
}

} // namespace

void FitCaption(QPushButton& button, QSize room) {
    QFont font = button.font();
    const int icon = button.icon().isNull() ? 0 : button.iconSize().width() + 8;
    for (;;) {
        const QFontMetrics metrics(font);
        const bool fits = metrics.horizontalAdvance(button.text()) + icon + 16 <= room.width() &&
                          metrics.height() + 6 <= room.height();
        if (fits || font.pointSize() <= 7)
            break;
        font.setPointSize(font.pointSize() - 1);
    }
    button.setFont(font);
}

QPushButton* DarkButton(QWidget* parent, const QString& text, QRect geometry, const QFont& font) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kDarkButtonStyle);
    button->setFont(font);
    if (geometry.isValid())
        FitCaption(*button, geometry.size());
    return button;
}

QLabel* TitleBar(const QString& title, int width) {
    auto* bar = new QLabel;
    bar->setMinimumSize(width, 40);
    bar->setStyleSheet(kTitleBarStyle);
    auto* label = new QLabel(title, bar);
    label->setGeometry(150, 10, 300, 30);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(kTitleTextStyle);
    label->setFont(Calibri(12, true));
    return bar;
}

QLabel* BodyLabel(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setStyleSheet("color: black;");
    label->setFont(Calibri(12));
    return label;
}

QLabel* TargetLabel(QWidget* parent, const QString& path) {
    // A long path loses its middle, and shows whole as the tool tip.
    const QString shown = QDir::toNativeSeparators(path);
    auto* target = BodyLabel(parent, QString(), {0, 0, 560, 28});
    target->setObjectName("targetPath");
    target->setFont(Calibri(12, true));
    target->setWordWrap(false);
    target->setText(target->fontMetrics().elidedText(shown, Qt::ElideMiddle, target->width()));
    target->setToolTip(shown);
    return target;
}

QLineEdit* PasswordRow(QWidget* parent, const QString& label, int top) {
    auto* caption = BodyLabel(parent, label, {0, top, 200, 35});
    auto* field = PasswordField(parent, {200, top, 200, 35});
    caption->setBuddy(field);
    return field;
}

} // namespace sr::ui

#include "dialogs/widgets.h"

#include "dialogs/styles.h"
#include "dialogs/texts.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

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

// The caption broken into two lines at the space (or after the slash) nearest
// its middle, or at its middle where it has neither (as CJK captions).
QString TwoLines(const QString& text) {
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    for (qsizetype at = 1; at + 1 < text.size(); ++at) {
        const bool breaks = text[at] == ' ' || text[at - 1] == '/';
        if (breaks && (best < 0 || std::abs(at - middle) < std::abs(best - middle)))
            best = at;
    }
    QString lines = text;
    if (best < 0)
        lines.insert(middle, '\n');
    else if (lines[best] == ' ')
        lines[best] = '\n';
    else
        lines.insert(best, '\n');
    return lines;
}

} // namespace

QSize FitCaption(QPushButton& button, QSize room) {
    const QFont original = button.font();
    // Smaller than this, a caption is hard to read (and CJK captions lose strokes).
    const int readable = std::min(10, original.pointSize());
    QFont font = original;
    const int icon = button.icon().isNull() ? 0 : button.iconSize().width() + 8;
    const auto size = [&](const QString& text) {
        return QFontMetrics(font).boundingRect(QRect(), 0, text).size() + QSize(icon + 16, 6);
    };
    // Steps the font down until `text` fits the room; false (at the readable size)
    // when it does not fit even there.
    const auto fitted = [&](const QString& text) {
        for (font = original; font.pointSize() >= readable;
             font.setPointSize(font.pointSize() - 1)) {
            const QSize needed = size(text);
            if (needed.width() <= room.width() && needed.height() <= room.height())
                return true;
        }
        font.setPointSize(readable);
        return false;
    };
    // One line, smaller if need be; else two lines; else two lines (or one, where
    // two are too high) at the readable size, and the button grows to them.
    QString caption = button.text();
    const QString wrapped = TwoLines(caption);
    if (!fitted(caption) && (fitted(wrapped) || size(wrapped).height() <= room.height()))
        caption = wrapped;
    button.setFont(font);
    button.setText(caption);
    return size(caption);
}

QPushButton* DarkButton(QWidget* parent, const QString& text, QRect geometry, const QFont& font) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kDarkButtonStyle);
    button->setFont(font);
    if (geometry.isValid()) {
        // Wider on both sides, so that a row of buttons keeps its middle.
        const int extra = FitCaption(*button, geometry.size()).width() - geometry.width();
        if (extra > 0)
            button->setGeometry(geometry.adjusted(-extra / 2, 0, extra - extra / 2, 0));
    }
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

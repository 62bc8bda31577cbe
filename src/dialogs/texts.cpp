#include "dialogs/texts.h"

#include "dialogs/styles.h"
#include "support/language.h"

#include <QPushButton>

namespace sr::ui {

namespace {
const CLanguageManager* g_language = nullptr;
}

void UseLanguage(const CLanguageManager* language) {
    g_language = language;
}

const CLanguageManager& Language() {
    return g_language ? *g_language : *CLanguageManager::GetInstance();
}

QString Text(std::string_view key) {
    return QString::fromStdString(ExpandLineBreaks(Language().GetString(key)));
}

QFont Calibri(int points, bool bold) {
    QFont::insertSubstitution("Calibri", "Carlito");
    QFont font("Calibri", points);
    font.setBold(bold);
    return font;
}

QPushButton* DarkButton(QWidget* parent, const QString& text, QRect geometry, const QFont& font) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(kDarkButtonStyle);
    button->setFont(font);
    return button;
}

} // namespace sr::ui

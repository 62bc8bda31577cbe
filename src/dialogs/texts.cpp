#include "dialogs/texts.h"

#include "support/language.h"

namespace sr::ui {

namespace {
CLanguageManager* g_language = nullptr;
}

void UseLanguage(CLanguageManager* language) {
    g_language = language;
}

CLanguageManager& Language() {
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

} // namespace sr::ui

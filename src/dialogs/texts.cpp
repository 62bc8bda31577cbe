#include "dialogs/texts.h"

#include "support/language.h"

#include <QDir>
#include <QFontDatabase>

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

void RegisterCarriedFonts(const QString& folder) {
    const QDir fonts(folder);
    for (const auto& name : fonts.entryList({"*.ttf"}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}

} // namespace sr::ui

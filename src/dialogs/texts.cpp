/*
 * Sets up fonts and Qt's own translations for the chosen language. Calibri maps the family to
 * Carlito on each call. RegisterCarriedFonts stores the fonts folder and registers its Carlito
 * files, and the CJK glyph files at once only for Japanese or Chinese. RegisterCarriedCjkGlyphs
 * needs that stored folder, so before RegisterCarriedFonts it does nothing.
 */
#include "dialogs/texts.h"

#include "support/language.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>
#include <array>
#include <utility>

namespace sr::ui {

QFont Calibri(int points, bool bold) {
    QFont::insertSubstitution("Calibri", "Carlito");
    QFont font("Calibri", points);
    font.setBold(bold);
    return font;
}

void UseQtTranslations(const std::string& languageId) {
    // Qt has no Portuguese of Portugal; the Brazilian one reads well there.
    static constexpr std::array<std::pair<const char*, const char*>, 10> kQtNames = {{
        {"Deutsche", "de"},
        {"French", "fr"},
        {"Italy", "it"},
        {"Japan", "ja"},
        {"Netherlands", "nl"},
        {"Portugal", "pt_BR"},
        {"Spain", "es"},
        {"Turkey", "tr"},
        {"zh-CN", "zh_CN"},
        {"zh-TW", "zh_TW"},
    }};
    // The installed Qt translator, kept across calls so that a change of language removes the old
    // one first. It stays null when the language has no entry or its file did not load.
    static QTranslator* translator = nullptr;
    if (translator) {
        QApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    for (const auto& [id, qtName] : kQtNames) {
        if (languageId != id)
            continue;
        auto* loaded = new QTranslator(qApp);
        if (loaded->load(QString("qtbase_") + qtName,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(loaded);
            translator = loaded;
        } else {
            // A file that is not there leaves Qt's texts in its default language.
            delete loaded;
        }
    }
}

namespace {

QString& CarriedFontFolder() {
    static QString folder;
    return folder;
}

void RegisterFonts(const QString& folder, const QStringList& patterns) {
    const QDir fonts(folder);
    for (const auto& name : fonts.entryList(patterns, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}

} // namespace

void RegisterCarriedFonts(const QString& folder, const std::string& languageId) {
    CarriedFontFolder() = folder;
    RegisterFonts(folder, {"Carlito-*.ttf"});
    if (languageId == "Japan" || languageId == "zh-CN" || languageId == "zh-TW")
        RegisterCarriedCjkGlyphs();
}

void RegisterCarriedCjkGlyphs() {
    static bool registered = false;
    // Runs at most once. The flag is set only after a folder is known, so a call made before
    // RegisterCarriedFonts can still register the glyphs later.
    if (registered || CarriedFontFolder().isEmpty())
        return;
    registered = true;
    RegisterFonts(CarriedFontFolder(), {"WenQuanYiMicroHei-*.ttf"});
}

} // namespace sr::ui

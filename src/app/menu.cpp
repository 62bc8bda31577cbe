// The header's menu: help, support and the language switch.
#include "app/drui.h"
#include "app/links.h"
#include "dialogs/texts.h"
#include "support/language.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>

namespace sr::app {

QMenu* DRUI::BuildMenu(QPushButton* button) {
    auto* menu = new QMenu(button);
    menu->setObjectName("mainMenu");
    menu->addAction(QIcon(":/image/help.png"), ui::Text("MainWnd/Help"))->setData("Help");
    menu->addAction(QIcon(":/image/support.png"), ui::Text("MainWnd/Support"))->setData("Support");
    auto* languages = menu->addMenu(QIcon(":/image/language.png"), ui::Text("MainWnd/Language"));
    languages->setObjectName("languageMenu");
    languages->menuAction()->setData("Language");
    const CLanguageManager& language = ui::Language();
    for (const auto& item : language.GetLanguageList()) {
        QAction* action = languages->addAction(QString::fromStdString(item.name));
        action->setData(QString::fromStdString(item.id));
        if (item.id == language.GetLanguage()) {
            action->setIcon(QIcon(":/image/dot.png"));
            languages->setDefaultAction(action);
        }
    }
    connect(menu, &QMenu::triggered, this, &DRUI::SetMenuStatus);
    button->setMenu(menu);
    return menu;
}

void DRUI::SetMenuStatus(QAction* action) {
    const QString word = action->data().toString();
    if (word == "Help") {
        QDesktopServices::openUrl(HelpPage(ui::Language().GetLanguage()));
    } else if (word == "Support") {
        btnSupportSlot();
    } else if (word != "Language") {
        ui::Language().SetLanguage(word.toStdString());
        ui::UseQtTranslations(word.toStdString());
        SetWindowMode(3, QString()); // rebuilt with the new language's texts
    }
}

void DRUI::btnSupportSlot() {
    QDesktopServices::openUrl(SupportPage());
}

} // namespace sr::app

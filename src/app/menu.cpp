// The header's menu: help, support and the language switch.
#include "app/links.h"
#include "app/mainwindow.h"
#include "dialogs/texts.h"
#include "support/language.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>

namespace sr::app {

// The data set on each action here is the word that onMenuAction acts on. The Help and Support
// items carry "Help" and "Support", the language submenu's own action carries "Language", and each
// language entry carries its id.
QMenu* MainWindow::BuildMenu(QPushButton* button) {
    auto* menu = new QMenu(button);
    menu->setObjectName("mainMenu");
    menu->addAction(QIcon(":/image/help.png"), m_host.Text("MainWnd/Help"))->setData("Help");
    menu->addAction(QIcon(":/image/support.png"), m_host.Text("MainWnd/Support"))
        ->setData("Support");
    auto* languages = menu->addMenu(QIcon(":/image/language.png"), m_host.Text("MainWnd/Language"));
    languages->setObjectName("languageMenu");
    languages->menuAction()->setData("Language");
    // Each language is named in its own script.
    ui::RegisterCarriedCjkGlyphs();
    const CLanguageManager& language = m_host.Language();
    for (const auto& item : language.GetLanguageList()) {
        QAction* action = languages->addAction(QString::fromStdString(item.name));
        action->setData(QString::fromStdString(item.id));
        // The language in use is marked with the dot icon and made the submenu's default action.
        if (item.id == language.GetLanguage()) {
            action->setIcon(QIcon(":/image/dot.png"));
            languages->setDefaultAction(action);
        }
    }
    // One connection on the top menu also serves the language entries, because Qt's
    // QMenu::triggered also reaches the parent menu when an action in a submenu is triggered.
    connect(menu, &QMenu::triggered, this, &MainWindow::onMenuAction);
    button->setMenu(menu);
    return menu;
}

// "Language" belongs to the submenu's own action, so it is ignored. Any other word is taken as a
// language id.
void MainWindow::onMenuAction(QAction* action) {
    const QString word = action->data().toString();
    if (word == "Help") {
        QDesktopServices::openUrl(HelpPage(m_host.Language().GetLanguage()));
    } else if (word == "Support") {
        openSupportPage();
    } else if (word != "Language") {
        // The choice is stored and Qt's own translations are switched before the window is
        // rebuilt, so the rebuilt widgets take the new texts.
        m_host.Language().SetLanguage(word.toStdString());
        ui::UseQtTranslations(word.toStdString());
        // Rebuilt with the new language's texts, on the page it showed.
        const QString page = CurrentPageName();
        // This rebuilds the whole window, which is why the page name is read first.
        SetWindowMode(Mode::Full, QString());
        ShowPageNamed(page);
    }
}

void MainWindow::openSupportPage() {
    QDesktopServices::openUrl(SupportPage());
}

} // namespace sr::app

// The full window's frame: header, navigation column, page stack and footer.
#include "app/mainwindow.h"
#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sr::app {

namespace {

// An icon-only button, named for screen readers and in its tool tip.
QPushButton* HeaderButton(const ui::DialogHost& host, const char* picture, const char* nameKey) {
    // The icon's pixmap fixes the button's size, so the image alone decides how large the button
    // is.
    auto* button = new QPushButton;
    button->setAccessibleName(host.Text(nameKey));
    button->setToolTip(host.Text(nameKey));
    const QPixmap pixmap(picture);
    button->setFlat(true);
    button->setIcon(pixmap);
    button->setIconSize(pixmap.size());
    button->setFixedSize(pixmap.size());
    button->setFont(ui::Calibri(10, true));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(ui::kHeaderButtonStyle);
    return button;
}

// For example, "drivePage" gives "drivePageButton". ShowPage and ShowPageNamed find a page's
// navigation button this way, so the names in the page entries must match the pages' object names.
QString NavigationName(const QString& page) {
    return page + "Button";
}

} // namespace

QWidget* MainWindow::BuildHeader() {
    auto* header = new QWidget;
    header->setMinimumHeight(40);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(ui::kTitleBarStyle);
    // The row puts the logo and title at the left, then a stretch, so the menu, minimise and close
    // buttons sit at the right.
    auto* row = new QHBoxLayout(header);
    auto* logo = new QLabel;
    logo->setPixmap(QPixmap(":/image/logo.png"));
    auto* title = new QLabel(m_host.Text("MainWnd/FreeTitle"));
    title->setFont(ui::Calibri(12));
    title->setStyleSheet(ui::kTitleTextStyle);
    row->addWidget(logo);
    row->addWidget(title);
    row->addStretch(1);
    auto* menu = HeaderButton(m_host, ":/image/list.png", "MainWnd/Menu");
    menu->setObjectName("menuButton");
    // The shared header style gets one more rule that hides the menu arrow.
    menu->setStyleSheet(QString(ui::kHeaderButtonStyle) +
                        "QPushButton::menu-indicator{image:None;}");
    // The menu button is handed to BuildMenu.
    BuildMenu(menu);
    auto* minimise = HeaderButton(m_host, ":/image/min.png", "MainWnd/Minimize");
    connect(minimise, &QPushButton::clicked, this, &MainWindow::onMinimiseClicked);
    auto* close = HeaderButton(m_host, ":/image/close.png", "MainWnd/Close");
    connect(close, &QPushButton::clicked, this, &MainWindow::onCloseClicked);
    row->addWidget(menu);
    row->addWidget(minimise);
    row->addWidget(close);
    return header;
}

QWidget* MainWindow::BuildNavigation() {
    auto* column = new QWidget;
    column->setMinimumWidth(250);
    column->setStyleSheet(ui::kLightAreaStyle);
    // Each entry ties a caption key, an icon, the page's object name and the slot that shows that
    // page.
    struct Entry {
        const char* key;
        const char* picture;
        const char* page;
        void (MainWindow::*slot)();
    };
    const Entry entries[] = {
        {"MainWnd/LockFileFolder", ":/image/lock.png", "lockPage", &MainWindow::showLockPage},
        {"MainWnd/ProtectUSB", ":/image/protect_usb.png", "drivePage", &MainWindow::showDrivePage},
        {"MainWnd/LeftDisguise", ":/image/disguise.png", "disguisePage",
         &MainWindow::showDisguisePage},
        {"MainWnd/History", ":/image/history.png", "historyPage", &MainWindow::showHistoryPage},
    };
    // The buttons are placed absolutely in the column at y 100, 200, 300 and 400, each 250 by 80.
    int top = 100;
    for (const auto& entry : entries) {
        auto* button = new QPushButton(m_host.Text(entry.key), column);
        const QPixmap picture(entry.picture);
        button->setObjectName(NavigationName(entry.page));
        // The button of the page shown stays marked.
        button->setCheckable(true);
        // Auto-exclusive among their siblings in the column, so checking one button unchecks the
        // others.
        button->setAutoExclusive(true);
        button->setFlat(true);
        button->setGeometry(5, top, 250, 80);
        button->setFont(ui::Calibri(14, true));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(ui::kNavigationButtonStyle);
        button->setIcon(picture);
        button->setIconSize(picture.size());
        // The caption's room: the button less its padding (20 and 10 pixels), the
        // marked page's wider left border and the gap to the icon, which the fit
        // counts in its own way.
        ui::FitCaption(*button, {250 - 2 * 20 - 8 - 2 - 4 + 24, 80 - 2 * 10 - 4 + 6});
        connect(button, &QPushButton::clicked, this, entry.slot);
        top += 100;
    }
    return column;
}

QWidget* MainWindow::BuildFooter() {
    auto* footer = new QWidget;
    footer->setMinimumHeight(40);
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(ui::kTitleBarStyle);
    auto* row = new QHBoxLayout(footer);
    // STRONGROOM_VERSION is joined to " " by literal concatenation, so it must be a string literal
    // at compile time.
    auto* version = new QLabel(m_host.Text("MainWnd/Version") + " " STRONGROOM_VERSION);
    version->setFont(ui::Calibri(10));
    version->setStyleSheet(ui::kTitleTextStyle);
    row->addWidget(version);
    row->addStretch(1);
    return footer;
}

// From top to bottom: header, a 2-pixel separator, the middle row with the navigation and the page
// stack stretched to fill, then the footer.
QWidget* MainWindow::BuildFullWindow() {
    auto* window = new QWidget;
    window->setObjectName("fullWindow");
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildHeader());
    auto* separator = new QWidget;
    separator->setFixedHeight(2);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setStyleSheet(ui::kSeparatorStyle);
    column->addWidget(separator);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildNavigation());
    m_pages = new QStackedLayout;
    // Each page is built before being stacked. BuildDrivePage already enumerates the disks while
    // it is built.
    m_lockPage = BuildLockPage();
    m_disguisePage = BuildDisguisePage();
    m_drivePage = BuildDrivePage();
    m_historyPage = BuildHistoryPage();
    // The first page added to a QStackedLayout becomes its current page, so the window opens on
    // the lock page.
    for (QWidget* page : {m_lockPage, m_disguisePage, m_drivePage, m_historyPage})
        m_pages->addWidget(page);
    middle->addLayout(m_pages, 1);
    column->addLayout(middle, 1);
    column->addWidget(BuildFooter());
    return window;
}

// Each page opens marked in the navigation column, with the first control a
// person would use focused.
void MainWindow::ShowPage(QWidget* page, QWidget* first) {
    // This relies on m_fullWindow holding this frame and on a navigation button named after the
    // page's object name.
    m_pages->setCurrentWidget(page);
    m_fullWindow->findChild<QPushButton*>(NavigationName(page->objectName()))->setChecked(true);
    first->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ShowPageNamed(const QString& name) {
    // Clicking goes through the button's slot, just as a person would. A name without a button
    // does nothing.
    if (auto* button = m_fullWindow->findChild<QPushButton*>(NavigationName(name)))
        button->click();
}

QString MainWindow::CurrentPageName() const {
    // The object name of the page shown, such as "drivePage".
    return m_pages->currentWidget()->objectName();
}

void MainWindow::showLockPage() {
    // The lock page opens with its lock button focused.
    ShowPage(m_lockPage, m_lockPage->findChild<QPushButton*>("lockButton"));
}

void MainWindow::showDrivePage() {
    // The drive page opens with the drive tree focused.
    ShowPage(m_drivePage, m_driveTree);
}

void MainWindow::showDisguisePage() {
    // The disguise page opens with its disguise button focused.
    ShowPage(m_disguisePage, m_disguisePage->findChild<QPushButton*>("disguiseButton"));
}

void MainWindow::showHistoryPage() {
    // The history page opens with the table focused, and then showLockHistory runs.
    ShowPage(m_historyPage, m_historyTable);
    showLockHistory();
}

} // namespace sr::app

/*
 * Builds the fixed 600 x 250 result dialog: a title bar, an information icon beside a wrapping
 * bold message, and a bar with OK and Open buttons. SetContent supplies the text and path after
 * construction; Open shows the folder from FolderToOpen in the desktop's file browser and then
 * closes, as OK does.
 */
#include "dialogs/successui.h"

#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace sr::ui {

CSuccessUI::CSuccessUI(DialogHost& host, QWidget* parent)
    : CFramelessDialog(QSize(600, 250), parent), m_host(host) {
    auto* titleBar = TitleBar(m_host.Text("MainWnd/RegisterTitle"), width());

    auto* icon = new QLabel(this);
    icon->setMinimumSize(80, 80);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QPixmap(":/image/information.png"));
    m_message = new QLabel(this);
    m_message->setMinimumHeight(60);
    m_message->setWordWrap(true);
    m_message->setFont(Calibri(13, true));
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addWidget(m_message, 1);

    auto* buttonBar = new QLabel(this);
    buttonBar->setMinimumHeight(60);
    auto* ok =
        DarkButton(buttonBar, m_host.Text("MainWnd/OK"), {150, 5, 100, 40}, Calibri(13, true));
    auto* open =
        DarkButton(buttonBar, m_host.Text("MainWnd/Open"), {300, 5, 100, 40}, Calibri(13, true));
    MakeDefault(*ok);
    // OK is both the default button and the first control, so Enter closes the dialog.
    SetFirstControl(ok);
    connect(ok, &QPushButton::clicked, this, &CSuccessUI::onCloseClicked);
    connect(open, &QPushButton::clicked, this, &CSuccessUI::onOpenFolderClicked);

    StackParts(titleBar, body, buttonBar);
}

void CSuccessUI::SetContent(const QString& text, const QString& path) {
    m_message->setText(text);
    m_path = path;
}

QString CSuccessUI::Text() const {
    return m_message->text();
}

QString CSuccessUI::FolderToOpen() const {
    const QFileInfo info(m_path);
    // A path that does not name a folder, whether a file or nothing at all, gives its parent: for
    // a/b/file.txt, a/b.
    return info.isDir() ? m_path : info.absolutePath();
}

void CSuccessUI::onCloseClicked() {
    close();
}

void CSuccessUI::onOpenFolderClicked() {
    // The dialog closes after the request whether or not the browser opened.
    QDesktopServices::openUrl(QUrl::fromLocalFile(FolderToOpen()));
    close();
}

void CSuccessUI::closeEvent(QCloseEvent* event) {
    event->accept();
}

} // namespace sr::ui

/*
 * Builds the frame both password dialogs share and records whether one ended in a confirmed OK. A
 * subclass fills m_body with its fields, then calls AddButtons, which wires OK to its own
 * onConfirmClicked and Cancel to close. Every close passes through closeEvent, which marks the
 * dialog cancelled.
 */
#include "dialogs/passworddialog.h"

#include "dialogs/messagebox.h"
#include "dialogs/styles.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sr::ui {

CPasswordDialog::CPasswordDialog(DialogHost& host, QWidget* parent, Qt::WindowFlags flags)
    : CFramelessDialog(QSize(600, 250), parent), m_host(host) {
    // The extra flags are added to the frameless dialog's own flags, never replacing them.
    if (flags)
        setWindowFlags(windowFlags() | flags);
    setStyleSheet(kPanelStyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TitleBar(m_host.Text("MainWnd/RegisterTitle"), width()));
    m_body = new QLabel;
    m_body->setMinimumHeight(150);
    auto* bodyArea = new QHBoxLayout;
    bodyArea->setContentsMargins(20, 0, 20, 0);
    bodyArea->addWidget(m_body);
    layout->addLayout(bodyArea, 1);
    m_buttonBar = new QLabel;
    m_buttonBar->setMinimumHeight(50);
    layout->addWidget(m_buttonBar);
}

QString CPasswordDialog::Password() const {
    return m_password ? m_password->text() : QString();
}

void CPasswordDialog::ShowMessage(const char* key) {
    CMessageBox box(m_host);
    // An eighth of the dialog's width and a quarter of its height in from its top-left corner.
    box.move(x() + width() / 8, y() + height() / 4);
    box.SetInformation(m_host.Text(key));
    m_host.Run(box);
}

void CPasswordDialog::AddButtons(const char* okKey, const QRect& ok, const QRect& cancel) {
    auto* okButton = DarkButton(m_buttonBar, m_host.Text(okKey), ok, Calibri(13, true));
    auto* cancelButton =
        DarkButton(m_buttonBar, m_host.Text("MainWnd/Cancel"), cancel, Calibri(13, true));
    MakeDefault(*okButton);
    // Each subclass creates m_password before calling this, so the password field is the first
    // control.
    SetFirstControl(m_password);
    connect(okButton, &QPushButton::clicked, this, &CPasswordDialog::onConfirmClicked);
    connect(cancelButton, &QPushButton::clicked, this, &CPasswordDialog::onCloseClicked);
}

void CPasswordDialog::onCloseClicked() {
    close();
}

void CPasswordDialog::Accept() {
    close();
    // Order matters: close() runs closeEvent, which sets the flag, so clearing it afterwards is
    // what marks a confirmed OK.
    m_cancelled = false;
}

void CPasswordDialog::AskAgain() {
    m_password->selectAll();
    m_password->setFocus(Qt::OtherFocusReason);
}

void CPasswordDialog::closeEvent(QCloseEvent* event) {
    m_cancelled = true;
    event->accept();
}

} // namespace sr::ui

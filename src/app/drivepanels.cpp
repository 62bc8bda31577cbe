// The two compact panels shown at start-up: unlock the drive, or protect it with
// a new password.
#include "app/drivepath.h"
#include "app/mainwindow.h"
#include "application/facade.h"
#include "dialogs/modal.h"
#include "dialogs/styles.h"
#include "dialogs/successui.h"
#include "dialogs/texts.h"
#include "dialogs/widgets.h"
#include "operation/codes.h"
#include "operation/operation.h"
#include "support/language.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sr::app {

namespace {

// "Drive to protect: /media/stick/": which drive the panel works on.
QString DriveCaption(const ui::DialogHost& host, const char* key, const QString& drivePath) {
    // For example, a caption text and /media/stick/ give "Drive to protect: /media/stick/"; on
    // Windows E:/ is shown as E:\.
    return host.Text(key) + ": " + QDir::toNativeSeparators(drivePath);
}

} // namespace

// Builds the panel skeleton: a title bar as wide as the window, a body that is handed back through
// the reference so callers can place rows in it, and Confirm and Cancel at x 170 and 340. Cancel
// always runs onCloseClicked.
QWidget* MainWindow::BuildPanel(int bodyHeight, QWidget*& body, const char* confirmKey,
                                void (MainWindow::*confirmSlot)()) {
    auto* panel = new QWidget;
    panel->setStyleSheet(ui::kPanelStyle);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(ui::TitleBar(m_host.Text("MainWnd/RegisterTitle"), width()));

    // The caller's pointer is set here, so callers must not use body before this call.
    body = new QLabel;
    body->setMinimumHeight(bodyHeight);
    auto* bodyArea = new QHBoxLayout;
    bodyArea->setContentsMargins(20, 0, 20, 0);
    bodyArea->addWidget(body);
    layout->addLayout(bodyArea);

    auto* buttonBar = new QLabel;
    buttonBar->setMinimumHeight(40);
    auto* confirm = ui::DarkButton(buttonBar, m_host.Text(confirmKey), {170, 2, 120, 40},
                                   ui::Calibri(13, true));
    auto* cancel = ui::DarkButton(buttonBar, m_host.Text("MainWnd/Cancel"), {340, 2, 120, 40},
                                  ui::Calibri(13, true));
    // UseKeyboard finds both buttons by these names. Renaming them breaks the tab order and the
    // Enter key.
    confirm->setObjectName("confirmButton");
    cancel->setObjectName("cancelButton");
    connect(confirm, &QPushButton::clicked, this, confirmSlot);
    connect(cancel, &QPushButton::clicked, this, &MainWindow::onCloseClicked);
    layout->addWidget(buttonBar);

    // An empty 40-pixel strip closes the panel.
    auto* last = new QLabel;
    last->setMinimumHeight(40);
    layout->addWidget(last);
    return panel;
}

QWidget* MainWindow::BuildUnlockPanel() {
    QWidget* body = nullptr;
    QWidget* panel = BuildPanel(200, body, "MainWnd/UnLock", &MainWindow::onUnlockDriveClicked);
    panel->setObjectName("unlockPanel");
    // The password row at 40, the drive caption at 90 and the password link at 140 share the
    // 200-pixel body.
    m_password = ui::PasswordRow(body, m_host.Text("MainWnd/InputPassword"), 40);
    // The caption shows the drive with any marker extension dropped, as the unlock itself uses it.
    ui::BodyLabel(
        body, DriveCaption(m_host, "MainWnd/UnlockThisDrive", WithoutMarkerExtension(m_drivePath)),
        {0, 90, 800, 35})
        ->setObjectName("driveCaption");
    PasswordLink(body, "changePasswordLink", &MainWindow::onChangeDrivePasswordClicked)
        ->setGeometry(0, 140, 300, 30);
    // UseKeyboard runs after m_password is set, because it chains that field.
    UseKeyboard(*panel);
    return panel;
}

QWidget* MainWindow::BuildProtectPanel() {
    QWidget* body = nullptr;
    QWidget* panel = BuildPanel(180, body, "MainWnd/ProtectUSB", &MainWindow::onProtectClicked);
    panel->setObjectName("protectPanel");
    // What a first-time user is about to do, before the password is typed.
    ui::BodyLabel(body, m_host.Text("MainWnd/ProtectExplained"), {0, 4, 560, 60})
        ->setObjectName("protectExplained");
    // The rows sit at 70 and 106, below the explanation at 4; the drive caption follows at 142.
    m_password = ui::PasswordRow(body, m_host.Text("MainWnd/InputPassword"), 70);
    m_confirmPassword = ui::PasswordRow(body, m_host.Text("MainWnd/ComfirmPassword"), 106);
    ui::BodyLabel(body, DriveCaption(m_host, "MainWnd/ProtectThisDrive", m_drivePath),
                  {0, 142, 800, 35})
        ->setObjectName("driveCaption");
    UseKeyboard(*panel);
    return panel;
}

// The present widgets are chained in order, and null ones are skipped. For the protect panel:
// password, confirm password, Confirm, Cancel. With no confirm field and a link: password,
// Confirm, Cancel, link.
void MainWindow::UseKeyboard(QWidget& panel) {
    auto* confirm = panel.findChild<QPushButton*>("confirmButton");
    auto* cancel = panel.findChild<QPushButton*>("cancelButton");
    auto* link = panel.findChild<QPushButton*>("changePasswordLink");
    QWidget* previous = nullptr;
    for (QWidget* next : {static_cast<QWidget*>(m_password),
                          static_cast<QWidget*>(m_confirmPassword), static_cast<QWidget*>(confirm),
                          static_cast<QWidget*>(cancel), static_cast<QWidget*>(link)}) {
        if (!next)
            continue;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    // Return in either password field clicks Confirm, so it runs the same checks as a mouse click.
    for (QLineEdit* field : {m_password, m_confirmPassword}) {
        if (field)
            connect(field, &QLineEdit::returnPressed, confirm, &QPushButton::click);
    }
}

void MainWindow::onUnlockDriveClicked() {
    const std::u16string password = m_password->text().toStdU16String();
    // PasswordProblem gives a text key for the message, or null when the password may be used.
    if (const char* problem = PasswordProblem(password)) {
        ShowMessage(m_host.Text(problem));
        return;
    }
    const QString drive = WithoutMarkerExtension(m_drivePath);
    auto path = ToPath(drive);
    // RunAction reports the outcome itself, naming the drive without its extension; this code acts
    // only on the returned error.
    const auto result = RunAction(
        Action::Unlock, [&] { return m_facade.Unlock(path, password); }, drive);
    if (result) {
        // Entries the drive lost in a cut are named; everything else is back and
        // the drive is no longer protected, so the panel has nothing left to do.
        if (result == MakeError(kEntriesMissing))
            close();
        // A wrong password is typed again, not added to.
        m_password->selectAll();
        m_password->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Success: the drive is unlocked and the panel closes.
    close();
}

void MainWindow::onProtectClicked() {
    const std::u16string password = m_password->text().toStdU16String();
    // Both entries are checked together, for example that they match, before anything is locked.
    if (const char* problem =
            NewPasswordProblem(password, m_confirmPassword->text().toStdU16String())) {
        ShowMessage(m_host.Text(problem));
        return;
    }
    auto path = ToPath(m_drivePath);
    // Only success closes the panel; after a failure the typed passwords stay in place.
    if (!RunAction(Action::Protect, [&] { return m_facade.Lock(path, password, kProtectRoot); }))
        close();
}

} // namespace sr::app

#include "app/mainwindow.h"

#include "app/drivepath.h"
#include "application/facade.h"
#include "dialogs/busy.h"
#include "dialogs/frameless.h"
#include "dialogs/itembrowser.h"
#include "dialogs/messagebox.h"
#include "dialogs/modal.h"
#include "dialogs/styles.h"
#include "dialogs/successui.h"
#include "dialogs/texts.h"
#include "operation/codes.h"
#include "support/language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sr::app {

namespace {
constexpr QSize kFullSize(1050, 660);
constexpr int kCompactWidth = 600;
} // namespace

MainWindow::MainWindow(COperation& facade, ui::DialogHost& host, QWidget* parent,
                       Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_facade(facade), m_host(host) {
    setObjectName("mainWindow");
    auto* central = new QWidget(this);
    central->setObjectName("centralWidget");
    central->setStyleSheet(ui::kLightAreaStyle);
    setCentralWidget(central);
    setWindowTitle(m_host.Text("MainWnd/FreeTitle"));
    setFixedSize(kFullSize);
    m_facade.SetProgress([this](ProgressStep step, std::uint64_t done, std::uint64_t total) {
        ShowProgress(step, done, total);
    });
    ui::MakeFrameless(*this, Qt::Window);

    m_content = new QStackedLayout;
    auto* outer = new QVBoxLayout(central);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_content);
}

void MainWindow::SetWindowMode(Mode mode, const QString& drivePath) {
    // The previous content goes; the one built below takes its place.
    for (QWidget** content : {&m_unlockPanel, &m_protectPanel, &m_fullWindow}) {
        if (*content) {
            m_content->removeWidget(*content);
            (*content)->deleteLater();
            *content = nullptr;
        }
    }
    m_password = m_confirmPassword = nullptr;

    QWidget* built = nullptr;
    if (mode != Mode::Full) {
        m_drivePath = drivePath;
        if (mode == Mode::UnlockPanel || m_facade.IsProtected(ToPath(drivePath))) {
            SetCompactSize(300);
            built = m_unlockPanel = BuildUnlockPanel();
        } else {
            SetCompactSize(350);
            built = m_protectPanel = BuildProtectPanel();
        }
    } else {
        built = m_fullWindow = BuildFullWindow();
        FillLockTable();
        FillDisguiseTable();
    }
    m_content->addWidget(built);
    m_content->setCurrentWidget(built);
    // The first thing a person would use: the password field, or the lock button.
    if (m_password)
        m_password->setFocus(Qt::OtherFocusReason);
    else
        showLockPage();
}

void MainWindow::ShowForLaterStart(bool full, const QString& drivePath) {
    // An operation under way, or a dialog open here, is finished first; the window
    // has come forward already.
    if (m_operating || QApplication::activeModalWidget())
        return;
    if (full) {
        if (!m_fullWindow) {
            // After a panel, the full window's own size (a change of mode keeps it).
            SetFixedWindowSize(kFullSize);
            SetWindowMode(Mode::Full, drivePath);
        }
    } else if (drivePath != m_drivePath) {
        // The person who started it from another stick gets that stick's panel.
        SetWindowMode(Mode::DrivePanel, drivePath);
    }
}

void MainWindow::SetCompactSize(int height) {
    SetFixedWindowSize({kCompactWidth, height});
}

void MainWindow::SetFixedWindowSize(QSize size) {
    const bool visible = isVisible();
    setFixedSize(size);
    ui::MakeFrameless(*this, Qt::Window); // new flags hide a shown window
    if (visible)
        show();
}

void MainWindow::ShowMessage(const QString& text, bool failure) {
    ui::CMessageBox box(m_host);
    ui::PlaceDialog(*this, box);
    failure ? box.SetError(text) : box.SetInformation(text);
    m_host.Run(box);
}

void MainWindow::ShowDone(const char* key, const char* note) {
    QStringList parts{m_host.Text(key)};
    if (note)
        parts << m_host.Text(note);
    ShowMessage((parts + AfterEffects()).join("\n\n"));
}

void MainWindow::ShowAfterSuccess() {
    for (const QString& more : AfterEffects())
        ShowMessage(more);
}

QStringList MainWindow::AfterEffects() const {
    QStringList texts;
    for (const std::string& more : {m_facade.GetNoticeMessage(), m_facade.GetWarningMessage()}) {
        if (!more.empty())
            texts << QString::fromStdString(more);
    }
    return texts;
}

void MainWindow::ShowFailure(const char* key) {
    ShowMessage(m_host.Text(key) + QString::fromStdString(m_facade.GetErrorMessage()), true);
}

std::error_code MainWindow::RunAction(Action action,
                                      const std::function<std::error_code()>& operation,
                                      const QString& path) {
    const auto texts = TextsOf(action);
    // The progress dialog lets events through: a later start waits its turn.
    const QScopedValueRollback operating(m_operating, true);
    const auto result = ui::WhileBusy(operation);
    m_progress.reset();
    if (result)
        ShowFailure(texts.failure);
    else if (texts.successNamesPath)
        ShowSuccess(texts.success, path);
    else
        ShowDone(texts.success, texts.note);
    return result;
}

// The facade may outlive the window: it reports to nobody after it.
MainWindow::~MainWindow() {
    m_facade.SetProgress({});
}

void MainWindow::ShowProgress(ProgressStep step, std::uint64_t done, std::uint64_t total) {
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(this);
        m_progress->setObjectName("progress");
        // No frame to close it by: it goes when the operation ends.
        ui::MakeFrameless(*m_progress, Qt::Dialog);
        m_progress->setWindowTitle(m_host.Text("MainWnd/RegisterTitle"));
        m_progress->setCancelButton(nullptr); // a move is not stopped half-way
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(300);
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(false);
        m_progressShown.start();
    } else if (done < total && m_progressShown.elapsed() < 40) {
        return;
    }
    m_progressShown.restart();
    m_progress->setLabelText(m_host.Text(
        step == ProgressStep::MovingEntries ? "MainWnd/StepMoving" : "MainWnd/StepCopying"));
    // Out of 1,000: a count of entries may pass what the bar holds.
    m_progress->setMaximum(1000);
    m_progress->setValue(total ? static_cast<int>(done * 1000 / total) : 0);
}

bool MainWindow::Refuses(Action action, std::error_code refusal) {
    if (refusal)
        ShowFailure(TextsOf(action).failure);
    return bool(refusal);
}

bool MainWindow::RunAttempt(std::error_code& result, Action action,
                            const std::function<std::error_code()>& operation,
                            const QString& path) {
    result = RunAction(action, operation, path);
    return result != MakeError(kWrongPassword);
}

bool MainWindow::AskQuestion(const QString& text) {
    ui::CMessageBox box(m_host);
    ui::PlaceDialog(*this, box);
    box.SetQuestion(text);
    m_host.Run(box);
    return box.GetResult() == 0;
}

void MainWindow::ShowSuccess(const char* formatKey, const QString& path) {
    // The format's line breaks are expanded before the path goes in, so a
    // backslash-n inside a Windows path stays as it is.
    const QString shown = QDir::toNativeSeparators(path);
    const QString text = QString::fromStdString(
        FormatMessage(m_host.Text(formatKey).toStdString(), shown.toStdString()));
    ui::CSuccessUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    dialog.SetContent(text, path);
    m_host.Run(dialog);
    ShowAfterSuccess();
}

QString MainWindow::Browse(Browsing what) {
    const bool folders = what == Browsing::Folder;
    ui::CItemBrowser browser(
        folders, m_host.Text(folders ? "MainWnd/ChooseFolder" : "MainWnd/ChooseItem"),
        m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder,
        what == Browsing::LockedItem
            ? QStringList({m_host.Text("MainWnd/MarkerFilter"), m_host.Text("MainWnd/AllFiles")})
            : QStringList());
    m_host.Run(browser);
    const QString chosen = browser.Chosen();
    // The next browser opens where this one chose, not in the program's folder.
    if (!chosen.isEmpty())
        m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

void MainWindow::onMinimiseClicked() {
    showMinimized();
}

void MainWindow::onCloseClicked() {
    close();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    m_drag.Press(*this, event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    m_drag.Move(*this, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // A panel closes as with its Cancel; the full window stays (its own button
        // closes it), and nothing hides.
        if (!m_fullWindow)
            onCloseClicked();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Buttons outside a dialog take only Space; Enter presses them too.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->click();
            return;
        }
        break;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ui::Activate(*this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    QApplication::quit();
}

} // namespace sr::app

// The lock page: lock a chosen file or folder with a new password, unlock a
// chosen item or a row of the table of locked items.
#include "app/drivepath.h"
#include "app/mainwindow.h"
#include "app/recordtypes.h"
#include "app/tables.h"
#include "application/facade.h"
#include "dialogs/modal.h"
#include "dialogs/passwordui.h"
#include "dialogs/texts.h"
#include "dialogs/unlockui.h"
#include "operation/operation.h"
#include "platform/volumes.h"

#include <QPushButton>
#include <QTableWidget>

namespace sr::app {

// Clicks and selection changes on the table go through SelectLock, which enables the unlock
// button; a double-click unlocks the selected row directly.
QWidget* MainWindow::BuildLockPage() {
    m_lockTable = RecordTable(m_host, {{"MainWnd/LockedFile", 300},
                                       {"MainWnd/LockedType", 200},
                                       {"MainWnd/LockedTime", 200},
                                       {"MainWnd/Status", 0}});
    m_lockTable->setObjectName("lockTable");
    auto* lock = PageButton(m_host, "MainWnd/OpenLock", ":/image/lock.png", "lockButton");
    auto* openUnlock =
        PageButton(m_host, "MainWnd/OpenUnLock", ":/image/unlock.png", "openUnlockButton");
    auto* refresh =
        PageButton(m_host, "MainWnd/Refresh", ":/image/refresh.png", "refreshLockButton");
    auto* unlock = PageButton(m_host, "MainWnd/UnLock", ":/image/unlock.png", "unlockButton");
    connect(lock, &QPushButton::clicked, this, &MainWindow::onLockClicked);
    connect(openUnlock, &QPushButton::clicked, this, &MainWindow::onUnlockFileClicked);
    connect(refresh, &QPushButton::clicked, this, &MainWindow::onRefreshLocksClicked);
    connect(unlock, &QPushButton::clicked, this, &MainWindow::onUnlockSelectedClicked);
    unlock->setEnabled(false); // until a row is chosen
    connect(m_lockTable, &QTableWidget::cellClicked, this, &MainWindow::onLockTablePressed);
    connect(m_lockTable, &QTableWidget::itemSelectionChanged, this,
            &MainWindow::onLockTableCurrentChanged);
    connect(m_lockTable, &QTableWidget::cellDoubleClicked, this,
            &MainWindow::onLockTableDoubleClicked);
    return Page(
        "lockPage", {lock, openUnlock, refresh, unlock}, m_lockTable,
        PasswordLink(nullptr, "changeLockPasswordLink", &MainWindow::onChangeLockPasswordClicked));
}

// The facade is refreshed before the table reads its records, and the selection is then cleared
// because the rows it pointed at were rebuilt, which disables the unlock button again.
void MainWindow::FillLockTable() {
    m_facade.RefreshLockRecords();
    FillRecordTable(*m_lockTable, m_facade.LockRecords(), m_host.Language(),
                    QIcon(":/image/lock_status.png"), m_host.Text("MainWnd/Locked"));
    SelectLock(std::nullopt);
}

// Unlock is offered for a chosen row only (the button beside it browses).
void MainWindow::SelectLock(std::optional<LockRecord> record) {
    m_selectedLock = std::move(record);
    // The button is found by its object name, so it must keep the name given to it in
    // BuildLockPage.
    m_lockPage->findChild<QPushButton*>("unlockButton")->setEnabled(m_selectedLock.has_value());
}

void MainWindow::onLockClicked() {
    const QString path = Browse(Browsing::Item);
    if (path.isEmpty())
        return;
    // A drive root is checked for protecting the whole drive (kProtectRoot) and anything else for
    // locking with a marker (kLockWithMarker), matching what the dialog will offer below.
    const bool wholeDrive = m_facade.IsDriveRoot(ToPath(path));
    if (Refuses(Action::Lock,
                m_facade.CheckLock(ToPath(path), wholeDrive ? kProtectRoot : kLockWithMarker)))
        return;
    // An item on the system volume needs the person to agree to MSG0121 first; answering no ends
    // here, before any password is asked.
    if (platform::IsOnSystemVolume(ToPath(path)) && !AskQuestion(m_host.Text("Messages/MSG0121")))
        return;
    ui::CPasswordUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    // A drive root is offered only the protection of the whole drive.
    if (wholeDrive)
        dialog.SetWholeDrive(path);
    else
        dialog.SetTargetPath(path);
    dialog.SetupLock();
    m_host.Run(dialog);
    // A cancelled dialog or an empty password locks nothing.
    if (dialog.WasCancelled() || dialog.Password().isEmpty())
        return;
    // The dialog's chosen code, not the one checked above, decides how the item is locked.
    LockWithPassword(ToPath(path), dialog.Password(), dialog.ChosenCode());
}

void MainWindow::LockWithPassword(const std::filesystem::path& path, const QString& password,
                                  OperationCode code) {
    auto item = path;
    // RunAction returns the failure; only an empty error code, meaning success, refills the table.
    if (!RunAction(Action::Lock,
                   [&] { return m_facade.Lock(item, password.toStdU16String(), code); }))
        FillLockTable();
}

void MainWindow::onUnlockFileClicked() {
    const QString path = Browse(Browsing::LockedItem);
    // A chosen marker file is unlocked by its path without the marker extension; any other choice
    // is unlocked by the path as chosen.
    if (!path.isEmpty())
        UnlockItem(m_facade.NamesMarker(ToPath(path)) ? WithoutMarkerExtension(path) : path);
}

void MainWindow::onUnlockSelectedClicked() {
    if (m_selectedLock)
        UnlockItem(QString::fromStdU16String(m_selectedLock->path));
}

void MainWindow::UnlockItem(const QString& path) {
    ui::CUnLockUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    std::error_code result;
    // The dialog calls this for each password typed; RunAttempt returns false on a wrong password
    // so it is asked again, and keeps the last outcome in result.
    dialog.SetupUnlock([&](const QString& password) {
        auto item = ToPath(path);
        return RunAttempt(
            result, Action::Unlock,
            [&] { return m_facade.Unlock(item, password.toStdU16String()); }, path);
    });
    m_host.Run(dialog);
    // The table is refilled only when the dialog was not cancelled and the last attempt succeeded,
    // so a cancel after a wrong password leaves it unchanged.
    if (!dialog.WasCancelled() && !result)
        FillLockTable();
}

void MainWindow::onRefreshLocksClicked() {
    // The facade reloads its lock files first, so the table is then filled from what they now
    // hold.
    m_facade.ReloadLockFiles();
    FillLockTable();
}

void MainWindow::onLockTableDoubleClicked(int, int) {
    onUnlockSelectedClicked();
}

// A cell that carries no lock record leaves the current selection as it was.
void MainWindow::onLockTablePressed(int row, int column) {
    if (auto record = RecordOfCell<LockRecord>(m_lockTable->item(row, column)))
        SelectLock(std::move(record));
}

// Moving the current item by keyboard selects its record as a click does.
void MainWindow::onLockTableCurrentChanged() {
    if (auto record = RecordOfCell<LockRecord>(m_lockTable->currentItem()))
        SelectLock(std::move(record));
}

} // namespace sr::app

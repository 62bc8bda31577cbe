// The lock page: lock a chosen file or folder with a new password, unlock a
// chosen item or a row of the table of locked items.
#include "app/drivepath.h"
#include "app/mainwindow.h"
#include "app/recordtypes.h"
#include "app/tables.h"
#include "dialogs/busy.h"
#include "dialogs/modal.h"
#include "dialogs/passwordui.h"
#include "dialogs/texts.h"
#include "dialogs/unlockui.h"
#include "engine/facade.h"
#include "engine/operation.h"
#include "platform/volumes.h"
#include "support/filetype.h"

#include <QPushButton>
#include <QTableWidget>

namespace sr::app {

QWidget* MainWindow::BuildLockPage() {
    m_lockTable = RecordTable({{"MainWnd/LockedFile", 300},
                               {"MainWnd/LockedType", 200},
                               {"MainWnd/LockedTime", 200},
                               {"MainWnd/Status", 0}});
    m_lockTable->setObjectName("lockTable");
    auto* lock = PageButton("MainWnd/OpenLock", ":/image/lock.png", "lockButton");
    auto* openUnlock = PageButton("MainWnd/OpenUnLock", ":/image/unlock.png", "openUnlockButton");
    auto* refresh = PageButton("MainWnd/Refresh", ":/image/refresh.png", "refreshLockButton");
    auto* unlock = PageButton("MainWnd/UnLock", ":/image/unlock.png", "unlockButton");
    connect(lock, &QPushButton::clicked, this, &MainWindow::onLockClicked);
    connect(openUnlock, &QPushButton::clicked, this, &MainWindow::onUnlockFileClicked);
    connect(refresh, &QPushButton::clicked, this, &MainWindow::onRefreshLocksClicked);
    connect(unlock, &QPushButton::clicked, this, &MainWindow::onUnlockSelectedClicked);
    connect(m_lockTable, &QTableWidget::cellClicked, this, &MainWindow::onLockTablePressed);
    connect(m_lockTable, &QTableWidget::itemSelectionChanged, this,
            &MainWindow::onLockTableCurrentChanged);
    connect(m_lockTable, &QTableWidget::cellDoubleClicked, this,
            &MainWindow::onLockTableDoubleClicked);
    return Page("lockPage", {lock, openUnlock, refresh, unlock}, m_lockTable);
}

void MainWindow::FillLockTable() {
    m_facade.RefreshLockRecords();
    const auto& records = m_facade.LockRecords();
    m_lockTable->setRowCount(static_cast<int>(records.size()));
    const QIcon locked(":/image/lock_status.png");
    const QString status = ui::Text("MainWnd/Locked");
    int row = 0;
    for (const auto& record : records) {
        const auto data = QVariant::fromValue(record);
        m_lockTable->setItem(row, 0, Cell(record.path, data, locked));
        m_lockTable->setItem(row, 1, CentredCell(QString::fromStdU16String(record.type), data));
        m_lockTable->setItem(row, 2, CentredCell(QString::fromStdU16String(record.time), data));
        m_lockTable->setItem(row, 3, CentredCell(status, data));
        ++row;
    }
}

void MainWindow::onLockClicked() {
    const QString path = Browse(false);
    if (path.isEmpty())
        return;
    if (platform::IsOnSystemVolume(ToPath(path)) && !AskQuestion(ui::Text("Messages/MSG0121")))
        return;
    RegisterMarkerType();
    ui::CPasswordUI dialog;
    ui::PlaceDialog(*this, dialog);
    dialog.SetTargetPath(path);
    dialog.SetupLock();
    ui::RunModal(dialog);
    if (dialog.WasCancelled() || dialog.Password().isEmpty())
        return;
    LockWithPassword(ToPath(path), dialog.Password(), static_cast<int>(dialog.ChosenCode()));
}

void MainWindow::LockWithPassword(const std::filesystem::path& path, const QString& password,
                                  int code) {
    auto item = path;
    if (ui::WhileBusy([&] { return m_facade.Lock(item, password.toStdU16String(), code); })) {
        ShowFailure("Messages/MSG0104");
        return;
    }
    ShowDone("Messages/MSG0105");
    FillLockTable();
}

void MainWindow::onUnlockFileClicked() {
    const QString path = Browse(false);
    if (!path.isEmpty())
        UnlockItem(WithoutMarkerExtension(path));
}

void MainWindow::onUnlockSelectedClicked() {
    if (m_lockSelected)
        UnlockItem(QString::fromStdU16String(m_selectedLock.path));
}

void MainWindow::UnlockItem(const QString& path) {
    ui::CUnLockUI dialog;
    ui::PlaceDialog(*this, dialog);
    dialog.SetupUnlock();
    ui::RunModal(dialog);
    if (dialog.WasCancelled())
        return;
    auto item = ToPath(path);
    const int variant = m_facade.IsProtected(item) ? kUnprotectRoot : kUnlockItem;
    if (ui::WhileBusy(
            [&] { return m_facade.Unlock(item, dialog.Password().toStdU16String(), variant); })) {
        ShowFailure("Messages/MSG0107");
        return;
    }
    ShowSuccess("Messages/MSG0103", path);
    FillLockTable();
}

void MainWindow::onRefreshLocksClicked() {
    m_facade.ReloadLockFiles();
    FillLockTable();
}

void MainWindow::onLockTableDoubleClicked(int, int) {
    onUnlockSelectedClicked();
}

void MainWindow::onLockTablePressed(int row, int column) {
    SelectLockRecord(m_lockTable->item(row, column));
}

void MainWindow::onLockTableCurrentChanged() {
    SelectLockRecord(m_lockTable->currentItem());
}

void MainWindow::SelectLockRecord(const QTableWidgetItem* item) {
    if (!item)
        return;
    m_lockSelected = true;
    m_selectedLock = item->data(Qt::UserRole).value<LockRecord>();
}

} // namespace sr::app

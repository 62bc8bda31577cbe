// The disguise page: disguise a chosen folder as a system object, restore a row
// of the table of disguised folders.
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

#include <QPushButton>
#include <QTableWidget>

namespace sr::app {

QWidget* MainWindow::BuildDisguisePage() {
    m_disguiseTable = RecordTable({{"MainWnd/DisguisedFolder", 300},
                                   {"MainWnd/DisguisedType", 200},
                                   {"MainWnd/DisguisedTime", 160},
                                   {"MainWnd/Status", 0}});
    m_disguiseTable->setObjectName("disguiseTable");
    auto* disguise = PageButton("MainWnd/DisguiseFolder", ":/image/disguise.png", "disguiseButton");
    auto* refresh = PageButton("MainWnd/Refresh", ":/image/refresh.png", "refreshDisguiseButton");
    auto* restore = PageButton("MainWnd/Non-Disguise", ":/image/non_disguise.png", "restoreButton");
    connect(disguise, &QPushButton::clicked, this, &MainWindow::onDisguiseClicked);
    connect(refresh, &QPushButton::clicked, this, &MainWindow::onRefreshDisguisesClicked);
    connect(restore, &QPushButton::clicked, this, &MainWindow::onRestoreClicked);
    connect(m_disguiseTable, &QTableWidget::cellClicked, this, &MainWindow::onDisguiseTablePressed);
    connect(m_disguiseTable, &QTableWidget::itemSelectionChanged, this,
            &MainWindow::onDisguiseTableCurrentChanged);
    connect(m_disguiseTable, &QTableWidget::cellDoubleClicked, this,
            &MainWindow::onDisguiseTableDoubleClicked);
    return Page("disguisePage", {disguise, refresh, restore}, m_disguiseTable);
}

void MainWindow::FillDisguiseTable() {
    m_facade.RefreshDisguiseRecords();
    const auto& records = m_facade.DisguiseRecords();
    m_disguiseTable->setRowCount(static_cast<int>(records.size()));
    const QIcon disguised(":/image/disguise_status.png");
    const QString status = ui::Text("MainWnd/DisguiseValid");
    int row = 0;
    for (const auto& record : records) {
        const auto data = QVariant::fromValue(record);
        m_disguiseTable->setItem(row, 0, Cell(record.path, data, disguised));
        m_disguiseTable->setItem(row, 1, CentredCell(QString::fromStdU16String(record.type), data));
        m_disguiseTable->setItem(row, 2, CentredCell(QString::fromStdU16String(record.time), data));
        m_disguiseTable->setItem(row, 3, CentredCell(status, data));
        ++row;
    }
}

void MainWindow::onDisguiseClicked() {
    const QString path = Browse(true);
    if (path.isEmpty())
        return;
    ui::CPasswordUI dialog;
    ui::PlaceDialog(*this, dialog);
    dialog.SetTargetPath(path);
    dialog.SetupDisguise();
    ui::RunModal(dialog);
    if (dialog.WasCancelled() || dialog.Password().isEmpty())
        return;
    auto folder = ToPath(path);
    if (ui::WhileBusy([&] {
            return m_facade.Disguise(folder, dialog.Password().toStdU16String(),
                                     static_cast<int>(dialog.ChosenCode()));
        })) {
        ShowFailure("Messages/MSG0109");
        return;
    }
    ShowDone("Messages/MSG0110");
    FillDisguiseTable();
}

void MainWindow::onRestoreClicked() {
    if (!m_disguiseSelected)
        return;
    const QString path = QString::fromStdU16String(m_selectedDisguise.path);
    ui::CUnLockUI dialog;
    ui::PlaceDialog(*this, dialog);
    dialog.SetupRestore();
    ui::RunModal(dialog);
    if (dialog.WasCancelled())
        return;
    auto folder = ToPath(path);
    if (ui::WhileBusy([&] {
            return m_facade.Undisguise(folder, dialog.Password().toStdU16String(), kRestore);
        })) {
        ShowFailure("Messages/MSG0112");
        return;
    }
    ShowSuccess("Messages/MSG0108", path);
    FillDisguiseTable();
}

void MainWindow::onRefreshDisguisesClicked() {
    m_facade.ReloadDisguiseFiles();
    FillDisguiseTable();
}

void MainWindow::onDisguiseTableDoubleClicked(int, int) {
    onRestoreClicked();
}

void MainWindow::onDisguiseTablePressed(int row, int column) {
    SelectDisguiseRecord(m_disguiseTable->item(row, column));
}

void MainWindow::onDisguiseTableCurrentChanged() {
    SelectDisguiseRecord(m_disguiseTable->currentItem());
}

void MainWindow::SelectDisguiseRecord(const QTableWidgetItem* item) {
    if (!item)
        return;
    m_disguiseSelected = true;
    m_selectedDisguise = item->data(Qt::UserRole).value<DisguiseRecord>();
}

} // namespace sr::app

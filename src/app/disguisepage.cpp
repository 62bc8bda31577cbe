// The disguise page: disguise a chosen folder as a system object, restore a row
// of the table of disguised folders or a chosen folder.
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

#include <QPushButton>
#include <QTableWidget>

namespace sr::app {

// The table's four columns take their header texts from the given keys, with widths 300, 200, 160
// and 0. Each button and each table signal is wired to its slot, and the page closes with a link
// for changing the disguise password.
QWidget* MainWindow::BuildDisguisePage() {
    m_disguiseTable = RecordTable(m_host, {{"MainWnd/DisguisedFolder", 300},
                                           {"MainWnd/DisguisedType", 200},
                                           {"MainWnd/DisguisedTime", 160},
                                           {"MainWnd/Status", 0}});
    m_disguiseTable->setObjectName("disguiseTable");
    auto* disguise =
        PageButton(m_host, "MainWnd/DisguiseFolder", ":/image/disguise.png", "disguiseButton");
    auto* refresh =
        PageButton(m_host, "MainWnd/Refresh", ":/image/refresh.png", "refreshDisguiseButton");
    auto* restore =
        PageButton(m_host, "MainWnd/Non-Disguise", ":/image/non_disguise.png", "restoreButton");
    connect(disguise, &QPushButton::clicked, this, &MainWindow::onDisguiseClicked);
    connect(refresh, &QPushButton::clicked, this, &MainWindow::onRefreshDisguisesClicked);
    connect(restore, &QPushButton::clicked, this, &MainWindow::onRestoreClicked);
    // A click on a cell and a change of selection, for example with the arrow keys, both update
    // m_selectedDisguise. Restore then works on whichever row was picked last.
    connect(m_disguiseTable, &QTableWidget::cellClicked, this, &MainWindow::onDisguiseTablePressed);
    connect(m_disguiseTable, &QTableWidget::itemSelectionChanged, this,
            &MainWindow::onDisguiseTableCurrentChanged);
    // A double click on a row restores it straight away through the same path as the restore
    // button.
    connect(m_disguiseTable, &QTableWidget::cellDoubleClicked, this,
            &MainWindow::onDisguiseTableDoubleClicked);
    return Page("disguisePage", {disguise, refresh, restore}, m_disguiseTable,
                PasswordLink(nullptr, "changeDisguisePasswordLink",
                             &MainWindow::onChangeDisguisePasswordClicked));
}

// The facade's records are refreshed before the rows are rebuilt. The selection is then cleared,
// because the old record may no longer have a row; restore browses for a folder until a row is
// picked again.
void MainWindow::FillDisguiseTable() {
    m_facade.RefreshDisguiseRecords();
    FillRecordTable(*m_disguiseTable, m_facade.DisguiseRecords(), m_host.Language(),
                    QIcon(":/image/disguise_status.png"), m_host.Text("MainWnd/DisguiseValid"));
    m_selectedDisguise.reset();
}

void MainWindow::onDisguiseClicked() {
    // An empty path means the browse dialog was cancelled. The facade checks the folder before any
    // password is asked for, and when Refuses returns true the action stops here.
    const QString path = Browse(Browsing::Folder);
    if (path.isEmpty() ||
        Refuses(Action::Disguise, m_facade.CheckDisguise(ToPath(path), kDisguiseAnyType)))
        return;
    ui::CPasswordUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    dialog.SetTargetPath(path);
    dialog.SetupDisguise();
    m_host.Run(dialog);
    // An empty password is treated like a cancel, and nothing is disguised.
    if (dialog.WasCancelled() || dialog.Password().isEmpty())
        return;
    auto folder = ToPath(path);
    // The lambda captures folder and dialog by reference, and RunAction runs it at once. An empty
    // error means success, and only then is the table refilled.
    if (!RunAction(Action::Disguise, [&] {
            return m_facade.Disguise(folder, dialog.Password().toStdU16String(),
                                     dialog.ChosenCode());
        }))
        FillDisguiseTable();
}

void MainWindow::onRestoreClicked() {
    // A row of this computer's records, or else any folder, by its disguised name
    // or its own: a drive disguised on another computer has no row here.
    QString path = m_selectedDisguise ? QString::fromStdU16String(m_selectedDisguise->path)
                                      : Browse(Browsing::Folder);
    // There is no row selected and the browse was cancelled.
    if (path.isEmpty())
        return;
    ui::CUnLockUI dialog(m_host);
    ui::PlaceDialog(*this, dialog);
    std::error_code result;
    // The dialog calls this callback with each password typed. Every attempt runs Undisguise and
    // writes its outcome into result, so after the dialog closes result holds the last attempt's
    // outcome.
    dialog.SetupRestore([&](const QString& password) {
        auto folder = ToPath(path);
        // The success names the folder where it came back.
        const auto restore = [&] {
            const auto restored = m_facade.Undisguise(folder, password.toStdU16String(), kRestore);
            if (!restored)
                path = FromPath(folder);
            return restored;
        };
        // The outcome goes back to the dialog and into result. path, rebuilt from folder after a
        // success, is what RunAttempt names.
        return RunAttempt(result, Action::Restore, restore, path);
    });
    m_host.Run(dialog);
    // The table is refilled only when the dialog was not cancelled and the last attempt succeeded.
    if (!dialog.WasCancelled() && !result)
        FillDisguiseTable();
}

void MainWindow::onRefreshDisguisesClicked() {
    // The disguise files are reloaded first. This refresh therefore picks up changes made outside
    // the program, on top of the record refresh that FillDisguiseTable does itself.
    m_facade.ReloadDisguiseFiles();
    FillDisguiseTable();
}

// By the time of a double click, the click and selection signals have already stored the row's
// record, so restore works on that row.
void MainWindow::onDisguiseTableDoubleClicked(int, int) {
    onRestoreClicked();
}

// A cell without a record leaves the previous selection in place instead of clearing it.
void MainWindow::onDisguiseTablePressed(int row, int column) {
    if (auto record = RecordOfCell<DisguiseRecord>(m_disguiseTable->item(row, column)))
        m_selectedDisguise = std::move(record);
}

void MainWindow::onDisguiseTableCurrentChanged() {
    if (auto record = RecordOfCell<DisguiseRecord>(m_disguiseTable->currentItem()))
        m_selectedDisguise = std::move(record);
}

} // namespace sr::app

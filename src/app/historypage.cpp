// The history page: the lock history or the disguise history in one table.
#include "app/mainwindow.h"
#include "app/tables.h"
#include "application/facade.h"
#include "dialogs/texts.h"
#include "records/labels.h"

#include <QPushButton>
#include <QTableWidget>
#include <ranges>

namespace sr::app {

namespace {

// An entry's type shows in the current language, whichever it was written in
// (a disguise as what it did, `disguisedAs` with the disguise's name), and an
// entry that brought something back shows the open icon.
template <typename Record>
void FillHistory(QTableWidget& table, const std::vector<Record>& entries,
                 const CLanguageManager& language, const QIcon& back, const QIcon& away,
                 const QString& disguisedAs = {}) {
    table.setRowCount(static_cast<int>(entries.size()));
    int row = 0;
    // The newest entry first: the files hold them in the order they were written.
    for (const auto& entry : std::views::reverse(entries)) {
        const auto code = LabelCode(entry.type, language);
        const bool cameBack = code == kUnlockItem || code == kUnprotectRoot || code == kRestore;
        table.setItem(row, 0, Cell(entry.path, {}, cameBack ? back : away));
        QString type = QString::fromStdU16String(CurrentLabel(entry.type, code, language));
        if (code >= kDisguiseRecycleBin && code <= kDisguiseNetworkPlaces)
            type = disguisedAs.arg(type);
        table.setItem(row, 1, CentredCell(type, {}));
        table.setItem(row, 2, CentredCell(QString::fromStdU16String(entry.time), {}));
        table.setRowHeight(row, 40);
        ++row;
    }
}

} // namespace

QWidget* MainWindow::BuildHistoryPage() {
    m_historyTable = RecordTable(m_host, {{"MainWnd/FilePath", 380},
                                          {"MainWnd/OpeartionType", 200},
                                          {"MainWnd/OpeartionTime", 180}});
    m_historyTable->setObjectName("historyTable");
    auto* locks = PageButton(m_host, "MainWnd/LockRecord", ":/image/lock.png", "lockHistoryButton");
    auto* disguises =
        PageButton(m_host, "MainWnd/GuiseRecord", ":/image/disguise.png", "disguiseHistoryButton");
    connect(locks, &QPushButton::clicked, this, &MainWindow::showLockHistory);
    connect(disguises, &QPushButton::clicked, this, &MainWindow::showDisguiseHistory);
    return Page("historyPage", {locks, disguises}, m_historyTable, nullptr);
}

void MainWindow::showLockHistory() {
    m_facade.RefreshLockHistory();
    FillHistory(*m_historyTable, m_facade.LockHistory(), m_host.Language(),
                QIcon(":/image/unlock_status.png"), QIcon(":/image/lock_status.png"));
}

void MainWindow::showDisguiseHistory() {
    m_facade.RefreshDisguiseHistory();
    FillHistory(*m_historyTable, m_facade.DisguiseHistory(), m_host.Language(),
                QIcon(":/image/non_disguise_status.png"), QIcon(":/image/disguise_status.png"),
                m_host.Text("MainWnd/DisguisedAs"));
}

} // namespace sr::app

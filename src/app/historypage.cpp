// The history page: the lock history or the disguise history in one table.
#include "app/mainwindow.h"
#include "app/tables.h"
#include "application/facade.h"
#include "dialogs/texts.h"

#include <QPushButton>
#include <QTableWidget>

namespace sr::app {

namespace {

// The history files hold each entry's type in the language it was written in,
// so an entry that brought something back is known by the current language's
// word, or by the English word other copies of the program write. The words are
// looked up once per fill, not once per row.
QStringList CameBackTypes(const ui::DialogHost& host, std::initializer_list<const char*> keys,
                          QStringList words) {
    for (const char* key : keys)
        words << host.Text(key);
    return words;
}

template <typename Record>
void FillHistory(QTableWidget& table, const std::vector<Record>& entries, const QIcon& back,
                 const QIcon& away, const QStringList& cameBack) {
    table.setRowCount(static_cast<int>(entries.size()));
    int row = 0;
    for (const auto& entry : entries) {
        const QString type = QString::fromStdU16String(entry.type);
        table.setItem(row, 0, Cell(entry.path, {}, cameBack.contains(type) ? back : away));
        table.setItem(row, 1, CentredCell(type, {}));
        table.setItem(row, 2, CentredCell(QString::fromStdU16String(entry.time), {}));
        table.setRowHeight(row, 40);
        ++row;
    }
}

} // namespace

QWidget* MainWindow::BuildHistoryPage() {
    m_historyTable = RecordTable(m_host, {{"MainWnd/FilePath", 400},
                                          {"MainWnd/OpeartionType", 200},
                                          {"MainWnd/OpeartionTime", 200}});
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
    FillHistory(*m_historyTable, m_facade.LockHistory(), QIcon(":/image/unlock_status.png"),
                QIcon(":/image/lock_status.png"),
                CameBackTypes(m_host, {"MainWnd/LockType4", "MainWnd/LockType5"},
                              {"Decryption", "Portable Decryption"}));
}

void MainWindow::showDisguiseHistory() {
    m_facade.RefreshDisguiseHistory();
    FillHistory(*m_historyTable, m_facade.DisguiseHistory(),
                QIcon(":/image/non_disguise_status.png"), QIcon(":/image/disguise_status.png"),
                CameBackTypes(m_host, {"MainWnd/GuiseType5"}, {"NonDisguise"}));
}

} // namespace sr::app

// The history page: the lock history or the disguise history in one table.
#include "app/drui.h"
#include "app/tables.h"
#include "dialogs/texts.h"
#include "engine/facade.h"

#include <QPushButton>
#include <QTableWidget>

namespace sr::app {

namespace {

// The history files hold each entry's type in the language it was written in,
// so an entry that brought something back is known by the current language's
// word, or by the English word other copies of the program write.
bool IsAny(const std::u16string& type, std::initializer_list<const char*> keys,
           std::initializer_list<const char16_t*> words) {
    const QString text = QString::fromStdU16String(type);
    for (const char* key : keys)
        if (text == ui::Text(key))
            return true;
    for (const char16_t* word : words)
        if (type == word)
            return true;
    return false;
}

template <typename Record>
void FillHistory(QTableWidget& table, const std::vector<Record>& entries, const QIcon& back,
                 const QIcon& away, bool (*cameBack)(const std::u16string&)) {
    table.setRowCount(static_cast<int>(entries.size()));
    int row = 0;
    for (const auto& entry : entries) {
        table.setItem(row, 0, Cell(entry.path, {}, cameBack(entry.type) ? back : away));
        table.setItem(row, 1, CentredCell(QString::fromStdU16String(entry.type), {}));
        table.setItem(row, 2, CentredCell(QString::fromStdU16String(entry.time), {}));
        table.setRowHeight(row, 40);
        ++row;
    }
}

bool IsUnlock(const std::u16string& type) {
    return IsAny(type, {"MainWnd/LockType4", "MainWnd/LockType5"},
                 {u"Decryption", u"Portable Decryption"});
}

bool IsRestore(const std::u16string& type) {
    return IsAny(type, {"MainWnd/GuiseType5"}, {u"NonDisguise"});
}

} // namespace

QWidget* DRUI::BuildHistoryPage() {
    m_historyTable = RecordTable({{"MainWnd/FilePath", 400},
                                  {"MainWnd/OpeartionType", 200},
                                  {"MainWnd/OpeartionTime", 200}});
    m_historyTable->setObjectName("historyTable");
    auto* locks = PageButton("MainWnd/LockRecord", ":/image/lock.png", "lockHistoryButton");
    auto* disguises =
        PageButton("MainWnd/GuiseRecord", ":/image/disguise.png", "disguiseHistoryButton");
    connect(locks, &QPushButton::clicked, this, &DRUI::btnLockHistorySlot);
    connect(disguises, &QPushButton::clicked, this, &DRUI::btnDisguiseHistorySlot);
    return Page("historyPage", {locks, disguises}, m_historyTable);
}

void DRUI::btnLockHistorySlot() {
    m_facade.RefreshEncryptHistory();
    FillHistory(*m_historyTable, m_facade.EncryptHistory(), QIcon(":/image/unlock_status.png"),
                QIcon(":/image/lock_status.png"), IsUnlock);
}

void DRUI::btnDisguiseHistorySlot() {
    m_facade.RefreshCamouflageHistory();
    FillHistory(*m_historyTable, m_facade.CamouflageHistory(),
                QIcon(":/image/non_disguise_status.png"), QIcon(":/image/disguise_status.png"),
                IsRestore);
}

} // namespace sr::app

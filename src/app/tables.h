// The record tables of the full window's pages, and the pages' button rows.
#pragma once

#include "dialogs/host.h"
#include "records/labels.h"

#include <QIcon>
#include <QString>
#include <QTableWidget>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace sr::app {

// A read-only, whole-row single-selection table with centred 30-pixel heads;
// each column head is a language key with its width (the last one stretches).
QTableWidget* RecordTable(const ui::DialogHost& host,
                          std::initializer_list<std::pair<const char*, int>> columns);

// One cell in Calibri 10, carrying `record` as its user data.
QTableWidgetItem* Cell(const std::u16string& text, const QVariant& record, const QIcon& icon = {});
QTableWidgetItem* CentredCell(const QString& text, const QVariant& record);

// One row a record: its path with `icon`, its type (in the current language,
// whichever it was recorded in), its time and `status`; every cell carries the record.
template <typename Record>
void FillRecordTable(QTableWidget& table, const std::vector<Record>& records,
                     const CLanguageManager& language, const QIcon& icon, const QString& status) {
    table.setRowCount(static_cast<int>(records.size()));
    int row = 0;
    for (const auto& record : records) {
        const auto data = QVariant::fromValue(record);
        table.setItem(row, 0, Cell(record.path, data, icon));
        table.setItem(
            row, 1,
            CentredCell(QString::fromStdU16String(CurrentLabel(record.type, language)), data));
        table.setItem(row, 2, CentredCell(QString::fromStdU16String(record.time), data));
        table.setItem(row, 3, CentredCell(status, data));
        ++row;
    }
    // No row stays chosen (the page forgets its choice too), so none looks chosen.
    table.setCurrentItem(nullptr);
    table.clearSelection();
}

// The record a cell carries; nothing for no cell.
template <typename Record> std::optional<Record> RecordOfCell(const QTableWidgetItem* item) {
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).value<Record>();
}

// A page: a row of buttons above its table, and `link` at the right below it.
QWidget* Page(const char* name, std::initializer_list<QPushButton*> buttons, QTableWidget* table,
              QPushButton* link);
QPushButton* PageButton(const ui::DialogHost& host, const char* textKey, const char* picture,
                        const char* name);

} // namespace sr::app

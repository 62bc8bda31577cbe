// The record tables of the full window's pages, and the pages' button rows.
#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <string>
#include <utility>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

namespace sr::app {

// A read-only, whole-row single-selection table with centred 30-pixel heads;
// each column head is a language key with its width (the last one stretches).
QTableWidget* RecordTable(std::initializer_list<std::pair<const char*, int>> columns);

// One cell in Calibri 10, carrying `record` as its user data.
QTableWidgetItem* Cell(const std::u16string& text, const QVariant& record, const QIcon& icon = {});
QTableWidgetItem* CentredCell(const QString& text, const QVariant& record);

// A page: a row of buttons above its table.
QWidget* Page(const char* name, std::initializer_list<QPushButton*> buttons, QTableWidget* table);
QPushButton* PageButton(const char* textKey, const char* picture, const char* name);

} // namespace sr::app

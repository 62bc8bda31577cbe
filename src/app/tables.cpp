/*
 * Builds the full window's pages out of parts. RecordTable makes an empty table with translated
 * heads, and Cell and CentredCell make its items, each carrying a record under Qt::UserRole for
 * RecordOfCell to read back. Page stacks a row of PageButtons above a table and an optional link.
 * Tables, buttons and pages are made without a parent: Page's layouts give its buttons, table and
 * link to the page, and the caller owns the page.
 */
#include "app/tables.h"

#include "dialogs/texts.h"
#include "dialogs/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace sr::app {

QTableWidget* RecordTable(const ui::DialogHost& host,
                          std::initializer_list<std::pair<const char*, int>> columns) {
    // The table starts with no rows and one column per pair, with widths in list order. For
    // example, {{"A", 200}, {"B", 100}} sets column 0 to 200 px and column 1 to 100 px, though the
    // last column stretches anyway.
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()));
    QStringList heads;
    int column = 0;
    for (const auto& [key, width] : columns) {
        heads << host.Text(key);
        table->setColumnWidth(column++, width);
    }
    table->setHorizontalHeaderLabels(heads);
    QHeaderView* header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setFixedHeight(30);
    header->setFont(ui::Calibri(11));
    header->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table; the arrow keys move within it.
    table->setTabKeyNavigation(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setMinimumSize(300, 205);
    // A long path keeps its end, the file's name, and shows whole in its tool tip.
    table->setTextElideMode(Qt::ElideMiddle);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return table;
}

QTableWidgetItem* Cell(const std::u16string& text, const QVariant& record, const QIcon& icon) {
    auto* item = new QTableWidgetItem(icon, QString::fromStdU16String(text));
    // The tool tip keeps the whole text, since the table elides long text in the middle.
    item->setToolTip(item->text());
    item->setFont(ui::Calibri(10));
    item->setData(Qt::UserRole, record);
    return item;
}

QTableWidgetItem* CentredCell(const QString& text, const QVariant& record) {
    // This is a Cell with no icon, centred.
    auto* item = Cell(text.toStdU16String(), record);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QWidget* Page(const char* name, std::initializer_list<QPushButton*> buttons, QTableWidget* table,
              QPushButton* link) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 10);
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
    // The table takes stretch 1, so it gets the page's spare height. The stretch after the buttons
    // packs them to the left, and a null link adds nothing.
    column->addWidget(table, 1);
    if (link)
        column->addWidget(link, 0, Qt::AlignRight);
    return page;
}

QPushButton* PageButton(const ui::DialogHost& host, const char* textKey, const char* picture,
                        const char* name) {
    auto* button = ui::DarkButton(nullptr, host.Text(textKey), {}, ui::Calibri(11, true));
    button->setObjectName(name);
    button->setIcon(QIcon(picture));
    button->setIconSize({24, 24});
    // Up to four of them share the page's width; a long caption takes two lines
    // (the button a little higher), or widens its button.
    const QSize needed = ui::FitCaption(*button, {185, 46});
    // The minimum size is at least 150 × 40 and the maximum width at least 190. If needed is 170 ×
    // 46, the minimum is 170 × 46 and the maximum width 190. If needed is 220 wide, both are 220,
    // fixing its width.
    button->setMinimumSize(std::max(150, needed.width()), std::max(40, needed.height()));
    button->setMaximumWidth(std::max(190, needed.width()));
    return button;
}

} // namespace sr::app

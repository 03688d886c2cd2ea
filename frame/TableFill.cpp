/*
 * Holds the steps shared by code that fills result tables: suspending sorting and repaints,
 * placing reply rows, making cells and merging equal neighbours. fillTableFromRows relies on
 * TableFillScope, whose destructor restores the table on success and failure alike.
 */
#include "frame/TableFill.h"

#include "frame/ListCell.h"

#include "gui/GuiHelpers.h"

#include <QTableWidget>

namespace talvix {

TableFillScope::TableFillScope(QTableWidget* filled)
    : table(filled)
    , sorting(filled->isSortingEnabled())
    , updates(filled->updatesEnabled())
{
    // With sorting on, placing an item in the sorted column could move its row, and the next item
    // for the same index would land in another record.
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
}

TableFillScope::~TableFillScope()
{
    // Columns are sized while repaints are still off; sorting comes back last because enabling it
    // sorts the finished rows at once.
    table->resizeColumnsToContents();
    table->setUpdatesEnabled(updates);
    table->setSortingEnabled(sorting);
}

bool fillTableFromRows(QTableWidget* table, const ReplyRows& rows,
                       const std::function<void(const ReplyRow& row, int tableRow)>& fillRow, QString* error)
{
    TableFillScope scope(table);
    table->setRowCount(rows.size());
    for (int index = 0; index < rows.size(); ++index) {
        const ReplyRow row = rows.at(index);
        if (row.ok())
            fillRow(row, index);
        // Asked again because reading fields in fillRow can turn the row bad. A failure at index 3
        // leaves rows 0 to 2.
        if (!row.ok()) {
            table->setRowCount(index);
            *error = row.errorText();
            return false;
        }
    }
    if (!rows.ok()) {
        *error = rows.errorText();
        return false;
    }
    return true;
}

void setColumns(QTableWidget* table, const QStringList& titles)
{
    vexa::resetTable(table);
    table->setColumnCount(titles.size());
    table->setHorizontalHeaderLabels(titles);
}

QTableWidgetItem* newTableItem(const QString& text, std::initializer_list<QPair<int, QVariant>> data)
{
    auto* item = new QTableWidgetItem(text);
    for (const auto& entry : data)
        item->setData(entry.first, entry.second);
    return item;
}

QTableWidgetItem* newListCell(const QString& text, int stripe, Qt::Alignment alignment)
{
    return new ListCell(text, stripe, alignment);
}

void mergeRuns(QTableWidget* table, int column, int keyColumn)
{
    auto keyText = [table, keyColumn](int row) {
        const QTableWidgetItem* item = table->item(row, keyColumn);
        return item ? item->text() : QString();
    };
    int runStart = 0;
    // Runs one step past the last row so that the final run is closed too. Keys A, A, B give a
    // span of 2 at row 0 when row 2 is reached, and none for the single B.
    for (int row = 1; row <= table->rowCount(); ++row) {
        if (row < table->rowCount() && keyText(row) == keyText(runStart))
            continue;
        if (row - runStart > 1)
            table->setSpan(runStart, column, row - runStart, 1);
        runStart = row;
    }
}

} // namespace talvix

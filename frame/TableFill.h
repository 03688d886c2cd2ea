#pragma once

#include "reply/ReplyRows.h"

#include <QPair>
#include <Qt>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>

class QTableWidget;
class QTableWidgetItem;

namespace talvix {

// Fills a table from the rows of a reply the way large lists need it: sorting off and
// updates suspended during the fill, the row count set once, the columns sized on Qt's
// sample of rows (not every row) and sorting restored afterwards. fillRow reads one
// reply row and places its items with setItem; when a row turns out malformed the table
// is cut back to the rows before it (earlier rows stay) and the row reader's error text
// is returned in *error. The table keeps its column count and titles (see setColumns).
bool fillTableFromRows(QTableWidget* table, const ReplyRows& rows,
                       const std::function<void(const ReplyRow& row, int tableRow)>& fillRow, QString* error);

// Sorting and repaints off for its lifetime; then the columns sized on Qt's sample of rows
// and both restored. For fills that place rows other than one per reply row.
class TableFillScope
{
public:
    explicit TableFillScope(QTableWidget* table);
    ~TableFillScope();
    TableFillScope(const TableFillScope&) = delete;
    TableFillScope& operator=(const TableFillScope&) = delete;

private:
    QTableWidget* table;
    const bool sorting;
    const bool updates;
};

// Clears the table and gives it these column titles.
void setColumns(QTableWidget* table, const QStringList& titles);

// A new item with the text and data under the given roles (the id in Qt::UserRole and
// the like), for fillRow.
QTableWidgetItem* newTableItem(const QString& text, std::initializer_list<QPair<int, QVariant>> data = {});

// A cell of a list's result table (a ListCell): read-only (selectable and enabled), with
// the alignment and the background of its stripe, both fixed. Stripes alternate white
// (stripe 0) and light grey; a stripe is one row, or all rows of one record.
QTableWidgetItem* newListCell(const QString& text, int stripe, Qt::Alignment alignment);
// Spans column over each run of two or more consecutive rows whose keyColumn texts equal
// the run's first row's (the rows of one record sharing one cell).
void mergeRuns(QTableWidget* table, int column, int keyColumn);

} // namespace talvix

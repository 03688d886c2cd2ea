/*
 * Searches, copies, clears, sizes and reorders the contents of a QTableWidget. The fitting
 * functions size the columns first, measure rows in those widths, and widen the columns by their
 * margin only afterwards. The sample-based fits share fitRowsAndMargins, which measures one row
 * for each number of text lines and reuses its height. Where rows are removed or swapped, items
 * are taken out of the table, and this code owns them until it deletes them or sets them again.
 */
#include "widgets/TableHelpers.h"

#include "widgets/CellPainter.h"
#include "widgets/WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <QVector>

namespace vexa {

namespace {

const int ResizeColumnMargin = 8;
const int ResizeRowMargin = 2;
const char WrappedColumnProperty[] = "_vexa_wrappedColumn";

// The most text lines of the row's shown cells.
int lineCount(const QTableWidget *table, int row)
{
    int lines = 1;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        if (item && !table->isColumnHidden(column))
            lines = qMax(lines, item->text().count(QLatin1Char('\n')) + 1);
    }
    return lines;
}

bool cellMatches(QTableWidget *table, int row, int column, const QString &text)
{
    if (table->isColumnHidden(column))
        return false;
    const QTableWidgetItem *item = table->item(row, column);
    return item && item->text().contains(text, Qt::CaseInsensitive);
}

// Searches the cells from (fromRow, fromColumn) up to, not including, (toRow, toColumn).
bool findInRange(QTableWidget *table, const QString &text, int fromRow, int fromColumn, int toRow, int toColumn)
{
    const int columns = table->columnCount();
    for (int row = fromRow; row <= toRow && row < table->rowCount(); ++row) {
        // Only the first row starts at fromColumn and only the last one stops at toColumn; rows
        // between are searched whole. If both are the same row, both limits hold. A fromColumn
        // past the last column makes that row's range empty.
        const int first = row == fromRow ? fromColumn : 0;
        const int last = row == toRow ? toColumn : columns;
        for (int column = first; column < last; ++column) {
            if (cellMatches(table, row, column, text)) {
                table->setCurrentCell(row, column);
                return true;
            }
        }
    }
    return false;
}

// Does nothing if either widget is null or from is not in the active window, so a swap in a
// background window leaves the focus alone.
void moveFocus(QWidget *from, QWidget *to)
{
    if (from && to && from->window() == QApplication::activeWindow())
        to->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Searches in two passes. With the current cell at (2, 1) in a table of 5 rows and 3 columns, the
// first covers (2, 2) to (4, 2) and the second (0, 0) to (2, 0).
bool findTextInTable(QTableWidget *table, const QString &text)
{
    if (table->rowCount() == 0 || table->columnCount() == 0 || text.isEmpty())
        return false;
    const int startRow = qMax(table->currentRow(), 0);
    const int startColumn = qMax(table->currentColumn(), 0);
    // The current cell itself is left to the end of neither pass.
    return findInRange(table, text, startRow, startColumn + 1, table->rowCount() - 1, table->columnCount())
           || findInRange(table, text, 0, 0, startRow, startColumn);
}

void copyTableSelection(QTableWidget *table)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (!clipboard)
        return;
    QString text;
    const QTableWidgetItem *previous = nullptr;
    const QList<QTableWidgetItem *> items = table->selectedItems();
    for (const QTableWidgetItem *item : items) {
        const QChar separator = previous && previous->row() == item->row() ? QLatin1Char('\t') : QLatin1Char('\n');
        if (!text.isEmpty())
            text += separator;
        text += item->text();
        previous = item;
    }
    // With nothing selected this sets an empty text, which replaces what the clipboard held.
    clipboard->setText(text);
}

QList<int> shownColumns(const QTableWidget *table)
{
    QList<int> columns;
    if (!table)
        return columns;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            columns.append(column);
    }
    return columns;
}

void removeTableRow(QTableWidget *table, int row)
{
    if (!table || row < 0 || row >= table->rowCount())
        return;
    for (int column = 0; column < table->columnCount(); ++column) {
        QWidget *widget = table->cellWidget(row, column);
        // The view lets go of the widget before it is deleted. The deletion is immediate, so a
        // slot called by that widget must not remove its own row this way.
        table->removeCellWidget(row, column);
        delete widget;
        // takeItem hands over ownership, so the item is deleted here; an empty cell gives null,
        // which delete ignores.
        delete table->takeItem(row, column);
    }
    table->removeRow(row);
}

void clearTableRows(QTableWidget *table)
{
    if (!table)
        return;
    while (table->rowCount() > 0)
        removeTableRow(table, table->rowCount() - 1);
}

void clearTable(QTableWidget *table)
{
    if (!table)
        return;
    // Rows go before columns: removeTableRow reaches cell widgets and items column by column, and
    // with no columns left it would find none.
    clearTableRows(table);
    for (int section = 0; section < table->horizontalHeader()->count(); ++section)
        delete table->takeHorizontalHeaderItem(section);
    table->setColumnCount(0);
}

void resizeTableToContents(QTableWidget *table)
{
    if (!table)
        return;
    // Rows come after columns, since the height of a wrapped text depends on its column's width.
    // Both fits start afresh, so margins do not add up over repeated calls.
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, table->columnWidth(column) + ResizeColumnMargin);
    for (int row = 0; row < table->rowCount(); ++row)
        table->setRowHeight(row, table->rowHeight(row) + ResizeRowMargin);
}

void wrapColumnInView(QTableWidget *table, int column)
{
    if (!table || column < 0 || column >= table->columnCount())
        return;
    table->setWordWrap(true);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(column, QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The rows refit whenever a column changes width (the view shown or resized), once the
    // header has laid out all its sections.
    if (!table->property(WrappedColumnProperty).toBool()) {
        // The mark keeps a second call, for this or another column, from adding another
        // connection. With the table as context object, the connection ends when the table is
        // destroyed.
        table->setProperty(WrappedColumnProperty, true);
        QObject::connect(
            header, &QHeaderView::sectionResized, table, [table] { table->resizeRowsToContents(); },
            Qt::QueuedConnection);
    }
}

void resizeTableToSample(QTableWidget *table)
{
    resizeTableToSample(table, ResizeColumnMargin, ResizeRowMargin);
}

namespace {

// Each row as high as the first row with as many text lines, then the margins.
void fitRowsAndMargins(QTableWidget *table, int columnMargin, int rowMargin)
{
    // For rows of 1, 3 and 1 lines only rows 0 and 1 are measured; if they come out at 20 and 50
    // and the margin is 2, rows 0 and 2 get 22 and row 1 gets 52.
    const int rows = table->rowCount();
    QVector<int> lines(rows);
    QHash<int, int> rowsOfLines;
    QHash<int, int> heightOfLines;
    for (int row = 0; row < rows; ++row) {
        lines[row] = lineCount(table, row);
        ++rowsOfLines[lines.at(row)];
        if (!heightOfLines.contains(lines.at(row))) {
            table->resizeRowToContents(row);
            heightOfLines.insert(lines.at(row), table->rowHeight(row) + rowMargin);
        }
    }
    if (rows > 0) {
        // The commonest height becomes the header's default: rows of it need no size of
        // their own (a row set to its current size costs nothing).
        int commonest = lines.first();
        for (auto count = rowsOfLines.cbegin(); count != rowsOfLines.cend(); ++count) {
            if (count.value() > rowsOfLines.value(commonest))
                commonest = count.key();
        }
        // This resizes the existing rows as well, so the rows' own heights are set after it.
        table->verticalHeader()->setDefaultSectionSize(heightOfLines.value(commonest));
        for (int row = 0; row < rows; ++row)
            table->setRowHeight(row, heightOfLines.value(lines.at(row)));
    }
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, table->columnWidth(column) + columnMargin);
}

} // namespace

void resizeTableToSample(QTableWidget *table, int columnMargin, int rowMargin)
{
    if (!table)
        return;
    // Rows are measured in columns without their margins, as resizeTableToContents does.
    table->resizeColumnsToContents();
    fitRowsAndMargins(table, columnMargin, rowMargin);
}

void resizeWideTableToSample(QTableWidget *table, int sampleRows)
{
    if (!table)
        return;
    // With 500 rows and sampleRows = 20 the sample is rows 0 to 19 and 499. The last row is added
    // only when the first ones do not already include it.
    QList<int> sample;
    for (int row = 0; row < qMin(sampleRows, table->rowCount()); ++row)
        sample << row;
    if (table->rowCount() > sampleRows)
        sample << table->rowCount() - 1;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (table->isColumnHidden(column))
            continue;
        // The cells' widths with the grid line, as Qt's own fit counts them.
        int cells = 0;
        for (int row : qAsConst(sample))
            cells = qMax(cells, table->sizeHintForIndex(table->model()->index(row, column)).width());
        const int grid = table->showGrid() ? 1 : 0;
        table->setColumnWidth(column, qMax(table->horizontalHeader()->sectionSizeHint(column), cells + grid));
    }
    fitRowsAndMargins(table, ResizeColumnMargin, ResizeRowMargin);
}

void swapTableRows(QTableWidget *table, int rowA, int rowB)
{
    if (!table || rowA == rowB || rowA < 0 || rowB < 0 || rowA >= table->rowCount() || rowB >= table->rowCount()) {
        return;
    }
    for (int column = 0; column < table->columnCount(); ++column) {
        QWidget *widgetA = table->cellWidget(rowA, column);
        QWidget *widgetB = table->cellWidget(rowB, column);
        // Cell widgets stay in place and exchange values, while items change places. Nothing is
        // exchanged if either widget is null or their classes differ.
        swapWidgetValues(widgetA, widgetB);
        if (widgetA && widgetA->window() == QApplication::activeWindow())
            moveFocus(widgetA, widgetB);
        else
            moveFocus(widgetB, widgetA);

        // Items are exchanged only where both rows have one; otherwise a lone item stays in its
        // row.
        if (!table->item(rowA, column) || !table->item(rowB, column))
            continue;
        // Both items leave the table before either is set, because setItem deletes an item already
        // in the cell.
        QTableWidgetItem *itemA = table->takeItem(rowA, column);
        QTableWidgetItem *itemB = table->takeItem(rowB, column);
        // The backgrounds stay with their rows, and so does the light colour a skin takes them from.
        for (int role : {int(Qt::BackgroundRole), CellPainter::LightBackgroundRole}) {
            const QVariant backgroundA = itemA->data(role);
            itemA->setData(role, itemB->data(role));
            itemB->setData(role, backgroundA);
        }
        table->setItem(rowA, column, itemB);
        table->setItem(rowB, column, itemA);
    }
}

} // namespace vexa

/*
 * Writes a table widget to a worksheet from top to bottom: title, header text, column headers,
 * then the shown rows. The steps share the row member as their current position, so they must run
 * in the order save() calls them. Each step returns false on a failed write.
 */
#include "gui/WorkbookFill.h"

#include "gui/TableReading.h"

#include "util/Conversions.h"
#include "widgets/TableHelpers.h"
#include "xlsx/XlsxTableRules.h"
#include "xlsx/XlsxWorkbook.h"

#include <QHeaderView>
#include <QTableWidget>

namespace vexa {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const int kMergedColumns = 5;
const char kDefaultSheet[] = "Sheet1";

QString workbookText(const QString& text)
{
    return replaceLineBreaks(text, kLineBreak);
}

} // namespace

WorkbookFill::WorkbookFill(XlsxWorkbook& workbook, QTableWidget* table)
    : WorkbookFill(workbook, table, shownColumns(table))
{
}

// Whether the row header is shown is read once here, so headers, data and widths agree on whether
// column 1 belongs to it.
WorkbookFill::WorkbookFill(XlsxWorkbook& workbook, QTableWidget* table, const QList<int>& columns)
    : book(workbook)
    , table(table)
    , rowHeader(isShown(table->verticalHeader()))
    , columns(columns)
{
}

bool WorkbookFill::save(QTableWidget* table, const QList<int>& columns, const QString& title, const QString& header,
                        const QString& fileName)
{
    XlsxWorkbook workbook(XlsxWorkbook::Mode::RowOrder);
    WorkbookFill fill(workbook, table, columns);
    // The chain stops at the first failure, so a partly filled workbook is not saved.
    return workbook.addSheet(title.isEmpty() ? QLatin1String(kDefaultSheet) : title) && fill.title(title)
           && fill.header(header) && fill.columnHeaders() && fill.rows() && workbook.save(fileName);
}

bool WorkbookFill::title(const QString& text)
{
    if (text.isEmpty())
        return true;
    // The title takes row 1, so whatever follows starts at row 2; without a title the position is
    // left alone.
    row = 2;
    return book.mergeRange(1, 1, 1, kMergedColumns, text, formats.title());
}

bool WorkbookFill::header(const QString& text)
{
    if (text.isEmpty())
        return true;
    const bool ok = book.setRowHeight(row, xlsxTextRowHeight(text))
                    && book.mergeRange(row, 1, row, kMergedColumns, workbookText(text), formats.base());
    ++row;
    return ok;
}

// Leaves row on the header line, because rows() moves down before each row it writes. With a title
// and header text, they take rows 1 and 2, the column headers row 3 and the first data row 4.
bool WorkbookFill::columnHeaders()
{
    if (!isShown(table->horizontalHeader()))
        return true;
    bool ok = book.setRowHeight(row, xlsxRowHeight(table->horizontalHeader()->height()));
    int column = 1;
    if (rowHeader) {
        // Once ok is false the increment is skipped too, which does no harm because nothing more
        // is written.
        ok = ok && book.setColumnWidth(1, xlsxColumnWidth(table->verticalHeader()->width()))
             && book.writeString(row, column++, QString(), formats.columnHeader());
    }
    for (int section : columns) {
        ok = ok
             && book.writeString(row, column++, workbookText(headerText(table->horizontalHeaderItem(section))),
                                 formats.columnHeader());
    }
    return ok;
}

bool WorkbookFill::rows()
{
    bool widthsSet = false;
    for (int source = 0; source < table->rowCount(); ++source) {
        if (table->isRowHidden(source))
            continue;
        // Advances only for shown rows, so hidden ones leave no gaps in the sheet.
        ++row;
        if (!book.setRowHeight(row, xlsxRowHeight(table->rowHeight(source))) || !dataRow(source))
            return false;
        // Column widths do not change from row to row: the first shown row sets them.
        if (!widthsSet && !columnWidths())
            return false;
        widthsSet = true;
    }
    return true;
}

bool WorkbookFill::dataRow(int source)
{
    int column = 1;
    if (rowHeader
        && !book.writeString(row, column++, workbookText(headerText(table->verticalHeaderItem(source))),
                             formats.columnHeader()))
        return false;
    for (int section : columns) {
        int alignment = Qt::AlignLeft;
        const QString text = workbookText(tableCellText(table, source, section, &alignment));
        const XlsxFormat& format = formats.cellFormat(Qt::Alignment(alignment));
        double number = 0;
        // Text that isPlainDecimal() accepts is stored as a number the spreadsheet can calculate
        // with; anything else stays text. Both keep the cell's alignment through the format.
        const bool ok = isPlainDecimal(text, &number) ? book.writeNumber(row, column, number, format)
                                                      : book.writeString(row, column, text, format);
        if (!ok)
            return false;
        ++column;
    }
    return true;
}

bool WorkbookFill::columnWidths()
{
    // Starts at 2 when column 1 holds the row headers, so each width lands on the column dataRow()
    // fills from the same section.
    int column = rowHeader ? 2 : 1;
    for (int section : columns) {
        if (!book.setColumnWidth(column++, xlsxColumnWidth(table->columnWidth(section))))
            return false;
    }
    return true;
}

} // namespace vexa

/*
 * Turns a table widget into workbook calls, with the member row as the cursor that the steps
 * share. Call title, header, columnHeaders and rows in that order: the first two move the cursor
 * only when they have text, columnHeaders leaves it on its own row, and rows advances it before
 * each shown row. With both texts present they take rows 1 and 2, the column headers row 3, and
 * the data starts at row 4; with neither, the column headers take row 1.
 */
#include "WorkbookFill.h"

#include "Module.h"
#include "TableReading.h"

#include "util/Conversions.h"
#include "widgets/TableHelpers.h"
#include "xlsx/XlsxTableRules.h"
#include "xlsx/XlsxWorkbook.h"

#include <QHeaderView>
#include <QTableWidget>

namespace base_tableexport {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const int kMergedColumns = 5;

QString workbookText(const QString& text)
{
    return vexa::replaceLineBreaks(text, kLineBreak);
}

} // namespace

// The shown columns and the row header's state are read once here, so headers, cells and widths
// keep the same column positions throughout the export.
WorkbookFill::WorkbookFill(vexa::XlsxWorkbook& workbook, QTableWidget* table)
    : book(workbook), table(table), rowHeader(isShown(table->verticalHeader())), columns(vexa::shownColumns(table))
{
}

bool WorkbookFill::title(const QString& text)
{
    if (text.isEmpty())
        return true;
    row = 2;
    return book.mergeRange(1, 1, 1, kMergedColumns, text, formats.title());
}

bool WorkbookFill::header(const QString& text)
{
    if (text.isEmpty())
        return true;
    const bool ok = book.setRowHeight(row, vexa::xlsxTextRowHeight(text))
        && book.mergeRange(row, 1, row, kMergedColumns, workbookText(text), formats.base());
    ++row;
    return ok;
}

bool WorkbookFill::columnHeaders()
{
    if (!isShown(table->horizontalHeader()))
        return true;
    bool ok = book.setRowHeight(row, vexa::xlsxRowHeight(table->horizontalHeader()->height()));
    int column = 1;
    // Row headers occupy sheet column 1, so its top cell stays blank and the table's own columns
    // start at 2.
    if (rowHeader) {
        ok = ok && book.setColumnWidth(1, vexa::xlsxColumnWidth(table->verticalHeader()->width()))
            && book.writeString(row, column++, QString(), formats.columnHeader());
    }
    for (int section : columns) {
        ok = ok && book.writeString(row, column++, workbookText(headerText(table->horizontalHeaderItem(section))),
                                    formats.columnHeader());
    }
    return ok;
}

bool WorkbookFill::rows()
{
    bool widthsSet = false;
    for (int source = 0; source < table->rowCount(); ++source) {
        // Skipping before the cursor moves leaves no gap: source rows 0 and 2 land on neighbouring
        // sheet rows.
        if (table->isRowHidden(source))
            continue;
        ++row;
        if (!book.setRowHeight(row, vexa::xlsxRowHeight(table->rowHeight(source))) || !dataRow(source))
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
        const QString text = workbookText(Module::cellText(table, source, section, &alignment));
        const vexa::XlsxFormat& format = formats.cellFormat(Qt::Alignment(alignment));
        double number = 0;
        // A plain decimal is stored as a number and any other text as a string, both with the
        // cell's alignment format.
        const bool ok = vexa::isPlainDecimal(text, &number) ? book.writeNumber(row, column, number, format)
                                                             : book.writeString(row, column, text, format);
        if (!ok)
            return false;
        ++column;
    }
    return true;
}

bool WorkbookFill::columnWidths()
{
    int column = rowHeader ? 2 : 1;
    for (int section : columns) {
        if (!book.setColumnWidth(column++, vexa::xlsxColumnWidth(table->columnWidth(section))))
            return false;
    }
    return true;
}

} // namespace base_tableexport

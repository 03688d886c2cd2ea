#pragma once

#include "xlsx/XlsxTableFormats.h"

#include <QList>
#include <QString>

class QTableWidget;

namespace vexa {

class XlsxWorkbook;

// Lays a table out on the workbook's sheet, row by row from the top as a row-order
// workbook takes it: the title and the header text merged over the first five columns,
// the column headers, then the shown rows with the table's sizes, in the table's shown
// columns or the given ones. Each step returns
// false at the first call the workbook refuses (its lastError() tells why).
class WorkbookFill
{
public:
    // The table's shown columns.
    WorkbookFill(XlsxWorkbook& workbook, QTableWidget* table);
    // These columns of the table, in this order (a column may come twice).
    WorkbookFill(XlsxWorkbook& workbook, QTableWidget* table, const QList<int>& columns);

    // The whole workbook in one go: a sheet named after the title ("Sheet1" without one),
    // the steps below in order, then the save; a failed save leaves no file.
    static bool save(QTableWidget* table, const QList<int>& columns, const QString& title, const QString& header,
                     const QString& fileName);

    bool title(const QString& text);
    bool header(const QString& text);
    // The column headers take the row before the first data row, which stays empty
    // when the table hides them.
    bool columnHeaders();
    bool rows();

private:
    bool dataRow(int source);
    bool columnWidths();

    XlsxWorkbook& book;
    QTableWidget* table;
    const XlsxTableFormats formats;
    const bool rowHeader;
    const QList<int> columns;
    int row = 1;
};

} // namespace vexa

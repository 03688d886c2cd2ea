#pragma once

#include "xlsx/XlsxTableFormats.h"

#include <QList>
#include <QString>

class QTableWidget;

namespace vexa {
class XlsxWorkbook;
}

namespace base_tableexport {

// Lays a table out on the workbook's sheet, row by row from the top as a row-order
// workbook takes it: the title and the header text merged over the first five columns,
// the column headers, then the shown rows with the table's sizes. Each step returns
// false at the first call the workbook refuses (its lastError() tells why).
class WorkbookFill
{
public:
    WorkbookFill(vexa::XlsxWorkbook& workbook, QTableWidget* table);

    bool title(const QString& text);
    bool header(const QString& text);
    // The column headers take the row before the first data row, which stays empty
    // when the table hides them.
    bool columnHeaders();
    bool rows();

private:
    bool dataRow(int source);
    bool columnWidths();

    vexa::XlsxWorkbook& book;
    QTableWidget* table;
    const vexa::XlsxTableFormats formats;
    const bool rowHeader;
    const QList<int> columns;
    int row = 1;
};

} // namespace base_tableexport

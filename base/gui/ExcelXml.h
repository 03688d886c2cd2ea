#pragma once

#include <QString>

class QTableWidget;
class QTextStream;
class QWidget;

// Export of a table as an Excel 2003 XML (SpreadsheetML) workbook.
namespace vexa {

// Writes the visible columns of the table, with a row-number column while the vertical
// header is shown, through the locale's codec. False when the file cannot be written.
bool writeExcelXml(QTableWidget *table, const QString &fileName, const QString &sheetName);

// Writes the table, on the sheet "Лист 1", to folder + "yyyyMMddhhmmss.xml"; the workbook's
// path, empty when it was not written. The folder must end with a separator.
QString writeTableWorkbook(QTableWidget *table, const QString &folder);

// Writes the table as writeTableWorkbook does and opens it in the spreadsheet
// program (gui/WorkbookOpener.h; a box over messageParent names it when nothing opens it).
// The folder must end with a separator. False only when the workbook was not written.
bool openTableInExcel(QTableWidget *table, const QString &folder, QWidget *messageParent);

// Pieces of the <Styles> element that every Excel 2003 XML table shares: the style
// "Default" (left, centred vertically, black 10-point text) and a cell style framed on
// all four sides with wrapped text, a horizontal alignment ("Left", "Center", "Right"),
// a font colour and a solid fill ("#RRGGBB").
void writeExcelXmlDefaultStyle(QTextStream &out);
void writeExcelXmlCellStyle(QTextStream &out, const QString &id, const char *horizontal, const char *fontColor,
                            const char *fillColor);

} // namespace vexa

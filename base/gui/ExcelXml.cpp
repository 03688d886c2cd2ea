/*
 * Turns a QTableWidget into one SpreadsheetML text, streamed from top to bottom in the order the
 * format needs: head, styles, column widths, header row, data rows. writeExcelXml() owns the file
 * and the stream and judges success, writeTable() produces the content, and the two functions
 * below them add a time-based name and the opening of the result. The style pieces are public so
 * that other tables can build the same look. Cells refer to styles by ID, so an ID used in a cell
 * must have been written in the styles block.
 */
#include "gui/ExcelXml.h"

#include "gui/GuiHelpers.h"
#include "gui/WorkbookOpener.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextCodec>
#include <QTextStream>

namespace vexa {

namespace {

// IDs that tie the cells to the styles written by writeTable(); both sides use these constants.
const QString StyleHeader = QStringLiteral("sHeader");
const QString StyleCenter = QStringLiteral("sCenter");
const QString StyleLeft = QStringLiteral("sLeft");
const QString StyleRight = QStringLiteral("sRight");
const int RowNumberWidth = 60;
// Year first and fixed width, so workbooks in a folder sort by time when sorted by name.
const char WorkbookTimeFormat[] = "yyyyMMddhhmmss";

// Leaves the Styles element open: callers add their styles and then close it, as writeTable()
// does.
const char DocumentHead[] = "<?xml version=\"1.0\"?>\n"
                            "<?mso-application progid=\"Excel.Sheet\"?>\n"
                            "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
                            " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
                            " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
                            " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
                            " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
                            "<Styles>\n";

const char DefaultStyle[] = "<Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
                            "  <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>\n"
                            "  <Borders/>\n"
                            "  <Font ss:Size=\"10\" ss:Color=\"#000000\"/>\n"
                            "</Style>\n";

const char FourBorders[] = "  <Borders>\n"
                           "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                           "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                           "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                           "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
                           "  </Borders>\n";

// The String type keeps Excel from converting the text, so 007 stays 007. Escaping keeps
// characters such as < and & from breaking the XML.
void writeCell(QTextStream &out, const QString &style, const QString &text)
{
    out << "<Cell ss:StyleID=\"" << style << "\"><Data ss:Type=\"String\">" << htmlEscape(text) << "</Data></Cell>\n";
}

QString itemStyle(const QTableWidgetItem *item)
{
    if (!item)
        return StyleLeft;
    // Horizontal and vertical flags share one value, so bits are tested rather than equality:
    // Qt::AlignCenter is 0x84 and contains AlignHCenter, 0x04. No alignment set gives 0 and falls
    // through to left.
    const int alignment = item->textAlignment();
    if (alignment & Qt::AlignHCenter)
        return StyleCenter;
    if (alignment & Qt::AlignRight)
        return StyleRight;
    return StyleLeft;
}

// Leaves out hidden columns but writes every row, also one hidden in the view. Row numbers appear
// when the vertical header is not hidden, which is its own state and holds also while the window
// is not shown.
void writeTable(QTableWidget *table, QTextStream &out, const QString &sheetName)
{
    const bool rowNumbers = !table->verticalHeader()->isHidden();
    const QList<int> columns = shownColumns(table);

    out << DocumentHead;
    writeExcelXmlDefaultStyle(out);
    writeExcelXmlCellStyle(out, StyleHeader, "Center", "#FFFFFF", "#4e7ab5");
    writeExcelXmlCellStyle(out, StyleCenter, "Center", "#000000", "#FFFFFF");
    writeExcelXmlCellStyle(out, StyleLeft, "Left", "#000000", "#FFFFFF");
    writeExcelXmlCellStyle(out, StyleRight, "Right", "#000000", "#FFFFFF");
    out << "</Styles>\n";
    out << "<Worksheet ss:Name=\"" << htmlEscape(sheetName) << "\">\n";
    // These counts must cover what follows, as Excel refuses a sheet with more cells than
    // declared. Three shown columns with row numbers and 10 rows give 4 columns and 11 rows, the
    // extra row being the header.
    out << "<Table ss:ExpandedColumnCount=\"" << columns.size() + (rowNumbers ? 1 : 0) << "\" ss:ExpandedRowCount=\""
        << table->rowCount() + 1 << "\" x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultRowHeight=\"54\">\n";
    if (rowNumbers)
        out << "<Column ss:AutoFitWidth=\"0\" ss:Width=\"" << RowNumberWidth << "\"/>\n";
    for (int column : columns)
        out << "<Column ss:AutoFitWidth=\"0\" ss:Width=\"" << table->columnWidth(column) << "\"/>\n";

    out << "<Row>\n";
    // An empty corner cell keeps the titles above their own columns.
    if (rowNumbers)
        out << "<Cell ss:StyleID=\"" << StyleHeader << "\"/>\n";
    // A column without a header item is titled as the view shows it.
    for (int column : columns)
        writeCell(out, StyleHeader, table->model()->headerData(column, Qt::Horizontal).toString());
    out << "</Row>\n";

    for (int row = 0; row < table->rowCount(); ++row) {
        out << "<Row>\n";
        if (rowNumbers)
            writeCell(out, StyleHeader, QString::number(row + 1));
        for (int column : columns) {
            const QTableWidgetItem *item = table->item(row, column);
            // A missing item still yields an empty cell; skipping it would shift the rest of the
            // row to the left.
            writeCell(out, itemStyle(item), item ? item->text() : QString());
        }
        out << "</Row>\n";
    }
    out << "</Table>\n</Worksheet>\n</Workbook>\n";
}

} // namespace

void writeExcelXmlDefaultStyle(QTextStream &out)
{
    out << DefaultStyle;
}

void writeExcelXmlCellStyle(QTextStream &out, const QString &id, const char *horizontal, const char *fontColor,
                            const char *fillColor)
{
    out << "<Style ss:ID=\"" << id << "\">\n"
        << "  <Alignment ss:Horizontal=\"" << horizontal << "\" ss:Vertical=\"Center\" ss:WrapText=\"1\"/>\n"
        << FourBorders << "  <Font ss:Color=\"" << fontColor << "\"/>\n"
        << "  <Interior ss:Color=\"" << fillColor << "\" ss:Pattern=\"Solid\"/>\n"
        << "</Style>\n";
}

// Truncates an existing file at once, so its former content is gone even if writing then fails.
bool writeExcelXml(QTableWidget *table, const QString &fileName, const QString &sheetName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out.setCodec(QTextCodec::codecForLocale());
    writeTable(table, out, sheetName);
    // Pushes the buffered text into the file before it closes; the stream status and the file
    // error together then tell whether all of it was written.
    out.flush();
    file.close();
    return out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

// The folder and name are simply joined: "out/" gives "out/", 14 digits and ".xml". An empty
// result is the failure sign openTableInExcel() tests.
QString writeTableWorkbook(QTableWidget *table, const QString &folder)
{
    const QString workbookName =
        folder + QDateTime::currentDateTime().toString(QLatin1String(WorkbookTimeFormat)) + QStringLiteral(".xml");
    return writeExcelXml(table, workbookName, QObject::tr("Лист 1")) ? workbookName : QString();
}

bool openTableInExcel(QTableWidget *table, const QString &folder, QWidget *messageParent)
{
    const QString workbookName = writeTableWorkbook(table, folder);
    if (workbookName.isEmpty())
        return false;
    openWorkbook(workbookName, folder, messageParent);
    return true;
}

} // namespace vexa

#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>

class QTableWidget;

namespace plug_reportbuilder {

// What the title of a report names besides its kind: the chosen filters and the moment
// of printing.
struct ReportTitleTexts
{
    QString organisation;
    QString address;
    QString device;
    QDate start;
    QDate end;
    QDateTime printed;
};

// The report as an Excel 2003 XML (SpreadsheetML) workbook, kept as five lists of lines
// while the report is rendered into the result table: the head with its styles, the
// title, one Row element per table row, the signature block and the closing lines. The
// cells' styles follow the table's items; the number formats follow the report kind.
class ReportWorkbook
{
public:
    explicit ReportWorkbook(QTableWidget* table);

    // Starts the workbook of a new report of the kind: the head and the closing lines.
    void startXml(int kind);
    // The rest of a Cell element after "<Cell " and any merge attributes.
    QString xmlCell(int row, int column, bool header, bool plain) const;
    // Appends the table rows row .. row + span - 1, the third or the first column merged
    // over them (in the table too).
    void addXmlRowsMerge2(int row, int span);
    void addXmlRowsMerge0(int row, int span);
    // Appends a totals row to the table and the workbook: the label over the first 8 (12)
    // columns, the value(s) after it.
    void addTotalRow8(const QString& label, double value);
    void addTotalRow12(const QString& label, double value1, double value2, double value3);
    // Fills the signature block; the number of rows written.
    int addXmlSignature();
    // Fills the title rows; the signature block with them.
    void addXmlTitle(const ReportTitleTexts& texts);

    // A Row element of header cells of the table row, each with its merge attributes
    // (a blank after each).
    struct HeaderCell
    {
        int column;
        QString attributes;
    };
    QString xmlHeaderRow(int row, const QList<HeaderCell>& cells,
                         const QString& rowStart = QStringLiteral("<Row>")) const;
    // A Row element of every cell of the table row.
    QString xmlBodyRow(int row) const;
    void appendRow(const QString& row) { xmlRows.append(row); }
    void prependRow(const QString& row) { xmlRows.prepend(row); }
    int rowCount() const { return xmlRows.size(); }

    // The whole file's text, every element on a line of its own.
    QByteArray text() const;
    // Writes the text to a temporary file beside the target, renamed when complete;
    // false with the message in *error, and then no file is left under the name.
    bool write(const QString& fileName, QString* error) const;

    // The number read in the C locale in fixed notation; empty when it does not read.
    static QString formatNumber(const QString& number, int decimals);
    // The text escaped for a SpreadsheetML cell or attribute.
    static QString xmlText(const QString& text);

private:
    void addXmlRowsMerged(int row, int span, int column);
    void addTotalRow(const QString& label, int spanned, const QList<double>& values, int decimals);
    QString textRow(int mergeAcross, const QString& style, const QString& text) const;
    QString labelRow(const QString& label, const QString& text) const;
    QStringList headerLines(const ReportTitleTexts& texts) const;

    QTableWidget* table;
    int kind = 0;
    QStringList xmlHeader;
    QStringList xmlTitle;
    QStringList xmlRows;
    QStringList xmlSignature;
    QStringList xmlFooter;
};

} // namespace plug_reportbuilder

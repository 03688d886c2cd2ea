/*
 * Exports a QTableWidget to a spreadsheet or text file of the user's choice. exportTable asks for
 * a file name, derives the format from the selected filter and hands over to one saver per format.
 * HTML, XML and CSV are produced by the stream functions below and share writeTextFile, which
 * replaces the target only after a complete write; XLSX goes through WorkbookFill. Failures pass
 * through fail, which leaves the message for lastError, while a cancelled export returns false
 * with no message.
 */
#include "Module.h"

#include "DialogCSV.h"
#include "ExportTexts.h"

#include "gui/ExcelXml.h"
#include "gui/TableReading.h"
#include "gui/WorkbookFill.h"
#include "iface/BaseSessionInterface.h"
#include "util/Conversions.h"
#include "util/FileUtils.h"
#include "widgets/Dialogs.h"
#include "widgets/TableHelpers.h"
#include "xlsx/XlsxTableRules.h"

#include <QHeaderView>
#include <QSaveFile>
#include <QTableWidget>
#include <QTextCodec>
#include <QTextStream>

namespace base_tableexport {

namespace {

const char kName[] = "base_tableexport";
const char kVersion[] = "1.0.0";
const char kFolderKey[] = "base_tableexport_dir";
const char kHtmlCodec[] = "UTF-8";
const QString kHtmlLineBreak = QStringLiteral("<br/>");
// Browsers collapse runs of ordinary blanks, so each blank in a cell is written as this entity.
const QString kHtmlSpace = QStringLiteral("&nbsp;");

enum class Kind { Xlsx, Xml, Csv, Html };

// The formats in the order of the filter list; the save dialog gives the file the suffix
// of the chosen one.
struct FileFormat
{
    const char* pattern;
    Kind kind;
};
// A format is found by its pattern, not by its position, so each pattern must occur in its own
// filter text and in no other. The first entry is also the fallback.
const FileFormat kFormats[] = {
    {"*.xlsx", Kind::Xlsx},
    {"*.xml", Kind::Xml},
    {"*.csv", Kind::Csv},
    {"*.html", Kind::Html},
};

// Qt's file dialogs expect filters joined by two semicolons and take the suffix pattern from the
// parentheses.
QString fileFilters()
{
    return QStringList{QStringLiteral("Microsoft Excel (*.xlsx)"),
                       texts::text(texts::xmlFile) + QStringLiteral(" (*.xml)"),
                       texts::text(texts::csvFile) + QStringLiteral(" (*.csv)"),
                       texts::text(texts::htmlFile) + QStringLiteral(" (*.html)")}
        .join(QStringLiteral(";;"));
}

// The format of the filter the user left selected; without one, the one offered first.
const FileFormat& formatOfFilter(const QString& filter)
{
    for (const FileFormat& format : kFormats) {
        // "CSV text file (*.csv)" matches through "*.csv", whatever language the words before it
        // are in.
        if (filter.contains(QLatin1String(format.pattern)))
            return format;
    }
    return kFormats[0];
}

// A text as HTML content: markup characters escaped, blanks kept, line breaks shown.
QString htmlContent(const QString& text)
{
    // Escaping has to come first: done later, it would turn the ampersand of the inserted entities
    // into text. "a < b" becomes a&nbsp;&lt;&nbsp;b. Line break tags are added last for the same
    // reason.
    QString content = text.toHtmlEscaped().replace(QLatin1Char(' '), kHtmlSpace);
    // An empty cell still gets visible content.
    if (content.isEmpty())
        content = kHtmlSpace;
    return vexa::replaceLineBreaks(content, kHtmlLineBreak);
}

// Compares the whole value, so it must hold the horizontal flag alone: AlignRight combined with
// AlignVCenter equals neither constant and would give "left".
QString htmlClass(int alignment)
{
    if (alignment == Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment == Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The charset named here must match kHtmlCodec, which saveHtml encodes with, and the class names
// must match those from htmlClass. These class rules win over the general left alignment because a
// class is more specific than the star selector.
void writeHtmlHead(QTextStream& out, const QString& title)
{
    out << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        << "<html>\n<head>\n"
        << "<title>" << (title.isEmpty() ? texts::text(texts::tableExport) : title).toHtmlEscaped() << "</title>\n"
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
        << "<style type=\"text/css\">\n"
        << "* { font-family: Tahoma, Arial, Sans; font-size: 10pt; text-align: left; color: #000000; background: "
           "#ffffff; }\n"
        << "h1 { text-align: left; font-size: 12pt; font-weight: bold; margin-left: 16px; }\n"
        << "p { text-align: left; margin-left: 16px; }\n"
        << "table { font-size: 10pt; border: 1px #000000 solid; }\n"
        << "td { vertical-align: middle; font-size: 10pt; border: 1px #000000 solid; }\n"
        << "th, .header { background-color: #c8ebff; vertical-align: middle; text-align: center; font-weight: bold; "
           "font-size: 10pt; border: 1px #000000 solid; }\n"
        << ".center { text-align: center; }\n"
        << ".left { text-align: left; }\n"
        << ".right { text-align: right; }\n"
        << "</style>\n</head>\n";
}

// Title and header are escaped before their line breaks become tags, and each is left out when
// empty. Their blanks stay ordinary ones, so long texts can wrap, unlike those in the cells.
void writeHtmlBody(QTextStream& out, QTableWidget* table, const QString& title, const QString& header)
{
    out << "<body>\n";
    if (!title.isEmpty())
        out << "<h1>" << vexa::replaceLineBreaks(title.toHtmlEscaped(), kHtmlLineBreak) << "</h1>\n";
    if (!header.isEmpty())
        out << "<p>" << vexa::replaceLineBreaks(header.toHtmlEscaped(), kHtmlLineBreak) << "</p>\n";
    out << "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" >\n";
    // The header row and the data rows walk this same list, which keeps each value under its
    // heading.
    const QList<int> columns = vexa::shownColumns(table);
    const bool rowHeader = vexa::isShown(table->verticalHeader());
    const QString blank = QStringLiteral(" ");
    if (vexa::isShown(table->horizontalHeader())) {
        // The corner cell stands above the row headings. Without it the column headings would sit
        // one place too far left.
        out << "<tr>" << (rowHeader ? "<th>&nbsp;</th>" : "");
        for (int column : columns)
            out << "<th>" << htmlContent(vexa::headerText(table->horizontalHeaderItem(column), blank)) << "</th>";
        out << "</tr>\n";
    }
    // Hidden rows are left out here, unlike in the XML export.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            continue;
        out << "<tr>";
        if (rowHeader)
            out << "<td class=\"header\">" << htmlContent(vexa::headerText(table->verticalHeaderItem(row), blank))
                << "</td>";
        for (int column : columns) {
            // The starting value stands if reading the cell sets no alignment.
            int alignment = Qt::AlignLeft;
            const QString text = Module::cellText(table, row, column, &alignment);
            out << "<td class=\"" << htmlClass(alignment) << "\">" << htmlContent(text) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
}

// The names returned must be among the styles defined in writeXmlHead, since a cell refers to its
// style by this ID.
QString xmlStyle(int alignment)
{
    if (alignment == Qt::AlignHCenter)
        return QStringLiteral("sCenter");
    if (alignment == Qt::AlignRight)
        return QStringLiteral("sRight");
    return QStringLiteral("sLeft");
}

// A text that is wholly a decimal number shows the locale's decimal separator; dates,
// addresses and other texts keep their points and commas.
QString xmlNumberText(const QString& text)
{
    // A working copy with points, used just for the number test. "12,5" is tested as "12.5" and
    // then gets the locale's separator; "01.02.2024" has two separators and comes back unchanged.
    QString point = text;
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1 || !vexa::isPlainDecimal(point))
        return text;
    return vexa::replaceDecimalPoint(text, QChar());
}

// Content goes out as it is, so the caller must have escaped it. The type is String for numbers
// too, so a spreadsheet shows exactly the characters written.
void writeXmlCell(QTextStream& out, const QString& style, const QString& content)
{
    out << "<Cell ss:StyleID=\"" << style << "\"><Data ss:Type=\"String\">" << content << "</Data></Cell>\n";
}

// Opens the Workbook element and leaves it open for writeXmlTable to close, so the two must run in
// this order on the same stream.
void writeXmlHead(QTextStream& out)
{
    out << "<?xml version=\"1.0\"?>\n"
        << "<?mso-application progid=\"Excel.Sheet\"?>\n"
        << "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
           " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
           " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
           " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
        << "<Styles>\n";
    vexa::writeExcelXmlDefaultStyle(out);
    vexa::writeExcelXmlCellStyle(out, QStringLiteral("sHeader"), "Center", "#000000", "#c8ebff");
    vexa::writeExcelXmlCellStyle(out, QStringLiteral("sCenter"), "Center", "#000000", "#FFFFFF");
    vexa::writeExcelXmlCellStyle(out, QStringLiteral("sLeft"), "Left", "#000000", "#FFFFFF");
    vexa::writeExcelXmlCellStyle(out, QStringLiteral("sRight"), "Right", "#000000", "#FFFFFF");
    out << "</Styles>\n";
}

void writeXmlTable(QTextStream& out, QTableWidget* table, const QString& title)
{
    const QList<int> columns = vexa::shownColumns(table);
    const bool rowHeader = vexa::isShown(table->verticalHeader());
    const QString sheet = title.isEmpty() ? texts::text(texts::firstSheet) : title;
    // The declared counts must fit what follows. With 3 shown columns, a row heading and 5 rows
    // they are 4 and 6: the extra column holds the row headings, the extra row the column
    // headings.
    out << "<Worksheet ss:Name=\"" << vexa::htmlEscape(sheet) << "\">\n"
        << "<Table ss:ExpandedColumnCount=\"" << columns.size() + (rowHeader ? 1 : 0) << "\" ss:ExpandedRowCount=\""
        << table->rowCount() + 1 << "\" x:FullColumns=\"1\" x:FullRows=\"1\" ss:DefaultRowHeight=\"54\">\n";
    // The Column elements apply in order, so the one for the row headings has to come first.
    if (rowHeader)
        out << "<Column ss:AutoFitWidth=\"0\" ss:Width=\"" << table->verticalHeader()->width() << "\"/>\n";
    for (int column : columns)
        out << "<Column ss:AutoFitWidth=\"0\" ss:Width=\"" << table->columnWidth(column) << "\"/>\n";
    // Written even when the table's horizontal header is hidden, as the row count above includes
    // it.
    out << "<Row>\n";
    if (rowHeader)
        out << "<Cell ss:StyleID=\"sHeader\"/>\n";
    for (int column : columns)
        writeXmlCell(out, QStringLiteral("sHeader"),
                     vexa::htmlEscape(vexa::headerText(table->horizontalHeaderItem(column))));
    out << "</Row>\n";
    // Hidden rows too: the sheet keeps the table's row count.
    for (int row = 0; row < table->rowCount(); ++row) {
        out << "<Row>\n";
        if (rowHeader)
            writeXmlCell(out, QStringLiteral("sHeader"),
                         vexa::htmlEscape(vexa::headerText(table->verticalHeaderItem(row))));
        for (int column : columns) {
            int alignment = Qt::AlignLeft;
            const QString text = Module::cellText(table, row, column, &alignment);
            // Escaping before the number test does no harm: a plain decimal has no markup
            // characters to escape.
            writeXmlCell(out, xmlStyle(alignment), xmlNumberText(vexa::htmlEscape(text)));
        }
        out << "</Row>\n";
    }
    out << "</Table>\n</Worksheet>\n</Workbook>\n";
}

// A field as RFC 4180 reads it back: quoted, with its quotes doubled, when it holds the
// delimiter, a quote or a line break.
QString csvField(const QString& text, QChar delimiter)
{
    const QChar quote = QLatin1Char('"');
    // Most plain values leave here as they are; the delimiter test uses the character chosen for
    // this export, so a comma needs no quotes in a semicolon file.
    if (!text.contains(delimiter) && !text.contains(quote) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    QString field = text;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // as well. With a semicolon as delimiter, a"b;c becomes "a""b;c".
    field.replace(quote, QStringLiteral("\"\""));
    return quote + field + quote;
}

// Groups the choices for one export. lineEnd closes a record, whereas multilineSeparator replaces
// line breaks inside a cell.
struct CsvSettings
{
    QChar delimiter;
    QString lineEnd;
    QString multilineSeparator;

    QString field(const QString& text) const
    {
        // Line breaks are replaced before quoting is decided, because the separator may itself
        // contain the delimiter: the reference for code 13 ends in a semicolon and needs quotes in
        // a semicolon file.
        return csvField(vexa::replaceLineBreaks(text, multilineSeparator), delimiter);
    }
};

void writeCsv(QTextStream& out, QTableWidget* table, const CsvSettings& csv)
{
    const QList<int> columns = vexa::shownColumns(table);
    const bool rowHeader = vexa::isShown(table->verticalHeader());
    const int lastColumn = table->columnCount() - 1;
    // The delimiter follows every field but one in the table's last column, so a hidden
    // last column leaves a delimiter at the end of each line.
    auto writeField = [&](const QString& text, int column) {
        out << csv.field(text);
        if (column != lastColumn)
            out << csv.delimiter;
    };
    if (vexa::isShown(table->horizontalHeader())) {
        // An empty first field above the row headings keeps the column headings aligned with the
        // data.
        if (rowHeader)
            out << csv.delimiter;
        for (int column : columns)
            writeField(vexa::headerText(table->horizontalHeaderItem(column)), column);
        out << csv.lineEnd;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->isRowHidden(row))
            continue;
        // The row heading gets its delimiter directly, since it is no table column and
        // writeField's last-column test does not apply to it.
        if (rowHeader)
            out << csv.field(vexa::headerText(table->verticalHeaderItem(row))) << csv.delimiter;
        for (int column : columns) {
            // cellText reports an alignment that CSV has no way to express, so it is dropped.
            int alignment = Qt::AlignLeft;
            writeField(Module::cellText(table, row, column, &alignment), column);
        }
        out << csv.lineEnd;
    }
}

} // namespace

Module::Module(QObject* parent)
    : QObject(parent)
{
}

QString Module::name() const
{
    return QLatin1String(kName);
}

QString Module::author() const
{
    return texts::text(texts::author);
}

QString Module::description() const
{
    return texts::text(texts::description);
}

QString Module::version() const
{
    return QLatin1String(kVersion);
}

// Must run before exportTable for the dialogs to get their parent window. The session may be null:
// the folder is then not remembered and the CSV dialog starts from its defaults.
bool Module::init(QWidget* parent, base_session::Interface* session)
{
    parentWindow = parent;
    profile = session;
    errorText.clear();
    return true;
}

// Returns false both for a cancelled and for a failed export; an empty lastError tells the first
// from the second. fileName must not be null, as it is written in every case: empty after a
// cancelled file dialog, but the chosen name when the CSV dialog is cancelled afterwards.
bool Module::exportTable(QTableWidget* table, const QString& title, const QString& header, QString* fileName)
{
    // Otherwise a message from an earlier failure would make a cancelled export look like a failed
    // one.
    errorText.clear();
    const QString folder = profile ? profile->value(QLatin1String(kFolderKey), QString()).toString() : QString();
    QString filter;
    const QString chosen =
        vexa::getSaveFileName(parentWindow, texts::text(texts::exportCaption), folder, fileFilters(), &filter);
    *fileName = chosen;
    if (chosen.isEmpty())
        return false;
    const FileFormat& format = formatOfFilter(filter);
    // Remembered before writing, so a failed or cancelled export still starts there next time.
    if (profile)
        profile->setValue(QLatin1String(kFolderKey), vexa::filePathFromFileName(chosen, true));

    // No default branch, so a compiler can warn when a new Kind is not handled. XLSX leaves the
    // switch and is saved below, which gives every path a return value.
    switch (format.kind) {
    case Kind::Xml:
        return saveXml(table, title, header, chosen);
    case Kind::Csv:
        return runCsvDialog(table, chosen);
    case Kind::Html:
        return saveHtml(table, title, header, chosen);
    case Kind::Xlsx:
        break;
    }
    return saveXlsx(table, title, header, chosen);
}

// Keeps the last message until the next exportTable or init call clears it.
QString Module::lastError() const
{
    return errorText;
}

// Static, so the stream functions above can call it without a module object. HTML, XML and CSV all
// read their cells here, which keeps their texts alike.
QString Module::cellText(QTableWidget* table, int row, int column, int* alignment)
{
    return vexa::tableCellText(table, row, column, alignment);
}

bool Module::saveXlsx(QTableWidget* table, const QString& title, const QString& header, const QString& fileName)
{
    // Receives the list of shown columns, as the text formats use, and writes the file itself
    // without going through writeTextFile.
    if (!vexa::WorkbookFill::save(table, vexa::shownColumns(table), title, header, fileName))
        return fail(texts::text(texts::saveError).arg(fileName));
    return true;
}

bool Module::saveHtml(QTableWidget* table, const QString& title, const QString& header, const QString& fileName)
{
    return writeTextFile(fileName, QTextCodec::codecForName(kHtmlCodec), [&](QTextStream& out) {
        writeHtmlHead(out, title);
        writeHtmlBody(out, table, title, header);
    });
}

// The title becomes the sheet's name; the header text has no place in this format.
bool Module::saveXml(QTableWidget* table, const QString& title, const QString&, const QString& fileName)
{
    return writeTextFile(fileName, QTextCodec::codecForLocale(), [&](QTextStream& out) {
        writeXmlHead(out);
        writeXmlTable(out, table, title);
    });
}

bool Module::saveCsv(QTableWidget* table, const QString& fileName, QChar delimiter, const QString& codecName,
                     const QString& lineEnd, const QString& multilineSeparator)
{
    // An unknown codec name gives null. Stopping here, before any file is opened, leaves an
    // existing file as it was.
    QTextCodec* codec = QTextCodec::codecForName(codecName.toLatin1());
    if (!codec)
        return fail(texts::text(texts::saveError).arg(fileName));
    const CsvSettings csv{delimiter, lineEnd, multilineSeparator};
    return writeTextFile(fileName, codec, [&](QTextStream& out) { writeCsv(out, table, csv); });
}

// Writes to a temporary file that takes the target's place on commit, so an existing file survives
// a failed export. The callback fills the stream and reports nothing; errors are picked up
// afterwards from the stream and the file.
bool Module::writeTextFile(const QString& fileName, QTextCodec* codec, const TextWriter& write)
{
    QSaveFile file(fileName);
    // Opened without the Text flag, so line ends reach the disk exactly as chosen; with it,
    // Windows would turn each LF into CR LF.
    if (!file.open(QIODevice::WriteOnly))
        return fail(texts::text(texts::createError).arg(fileName));
    QTextStream out(&file);
    // Codec and byte order mark must be settled before the first character is written.
    out.setCodec(codec);
    out.setGenerateByteOrderMark(false);
    write(out);
    // The stream buffers its output, so the tail has to be pushed into the file before the status
    // is checked and the file committed.
    out.flush();
    // The stream is checked first: after a write error commit is not called, and the temporary
    // file is discarded when file goes out of scope.
    if (out.status() != QTextStream::Ok || !file.commit())
        return fail(texts::text(texts::saveError).arg(fileName));
    return true;
}

bool Module::runCsvDialog(QTableWidget* table, const QString& fileName)
{
    DialogCSV dialog(parentWindow, profile);
    const bool accepted = vexa::execDialog(&dialog) == QDialog::Accepted;
    QChar delimiter;
    QString codecName;
    QString lineEnd;
    QString multilineSeparator;
    // Read while the dialog still exists; the values are used only after acceptance.
    dialog.getSettings(delimiter, codecName, lineEnd, multilineSeparator);
    // Leaves errorText empty, which marks this as a cancellation for the caller.
    if (!accepted)
        return false;
    return saveCsv(table, fileName, delimiter, codecName, lineEnd, multilineSeparator);
}

// Returns false so that a saver can record the message and leave in one statement.
bool Module::fail(const QString& error)
{
    errorText = error;
    return false;
}

} // namespace base_tableexport

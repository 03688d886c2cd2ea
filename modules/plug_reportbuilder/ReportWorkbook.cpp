/*
 * Builds an Excel XML spreadsheet as text from the result table and adds totals rows to both. Five
 * line lists hold the header, title, rows, signature and footer; text() joins them in that order,
 * so the rows can be made before the title that precedes them. startXml comes first, as it empties
 * the lists and sets the kind that decides the number formats. The row methods then append to
 * xmlRows in the order of their calls. addXmlTitle follows the last table row, because it declares
 * the row count and column widths, and write saves the result.
 */
#include "ReportWorkbook.h"

#include "ReportKinds.h"
#include "SheetTable.h"

#include "util/Conversions.h"

#include <QSaveFile>
#include <QTableWidget>

namespace plug_reportbuilder {

namespace {

const char kShownDate[] = "dd.MM.yyyy";
const char kShownMoment[] = "dd.MM.yyyy HH:mm:ss";
const int kBoldAbove = 57;
// The label takes this many columns and the figures start at the column of the same number: column
// 8 for one sum, columns 12 to 14 for three.
const int kTotal8Columns = 8;
const int kTotal12Columns = 12;
const int kTotal8Decimals = 3;
const int kTotal12Decimals = 2;
// A sum is brought to two decimals before it is printed with the row's own count, so in the row
// with one sum 12.5 becomes 12.500.
const int kSumDecimals = 2;
// The title and period rows plus the lines headerLines returns: 2 + 10, 2 + 11 and 2 + 2. Adding
// or dropping a line there means changing the number here, as addXmlTitle declares the sheet's row
// count from it.
const int kHeatWaterTitleRows = 12;
const int kHeatTitleRows = 13;
const int kPremisesTitleRows = 4;
const int kColumnWidthMargin = 20;

const char* const kHead[] = {
    "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n",
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" ",
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" ",
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" ",
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" ",
    "xmlns:html=\"http://www.w3.org/TR/REC-html40\">",
    "<Styles>",
};
// Closes three elements opened elsewhere: Workbook in kHead, Worksheet in startXml and Table in
// addXmlTitle, so a document without its title part is not well formed.
const char* const kFooter[] = {"</Table>", "</Worksheet>", "</Workbook>"};
const char kWorksheet[] = "<Worksheet ss:Name=\"List1\">";

const char kBlackFont[] = "  <Font ss:Color=\"#000000\"/>";
const char kBoldBlackFont[] = "  <Font ss:Color=\"#000000\" ss:Bold=\"1\"/>";
const char kWhite[] = "#FFFFFF";

struct Style
{
    QString id;
    const char* horizontal;
    bool wrap;
    const char* numberFormat;
    bool borders;
    const char* font;
    const char* interior;
};

QList<Style> styles()
{
    QList<Style> list = {
        {QStringLiteral("Default"), "Left", false, nullptr, false, "  <Font ss:Size=\"10\"/>", nullptr},
        {QStringLiteral("sLeft"), "Left", false, nullptr, false, nullptr, nullptr},
        {QStringLiteral("sRight"), "Right", false, nullptr, false, nullptr, nullptr},
        // Kept left-aligned: the files users keep were written so.
        {QStringLiteral("sCenter"), "Left", false, nullptr, false, nullptr, nullptr},
        {QStringLiteral("sTitle"), "Center", true, nullptr, false, "  <Font ss:Bold=\"1\"/>", nullptr},
        {QStringLiteral("sTitleDate"), "Center", true, nullptr, false, kBoldBlackFont, "#ffffff"},
        {QStringLiteral("sTableHeader"), "Center", true, nullptr, true, kBoldBlackFont, "#ffffff"},
    };
    const struct
    {
        const char* suffix;
        const char* format;
    } numbers[] = {{"", nullptr}, {"Num0", "0"}, {"Num2", "0.00"}, {"Num3", "0.000"}};
    // Makes 4 x 2 x 3 = 24 table styles. The id parts are joined in the order alignment, Bold,
    // number suffix, as in sTableRightBoldNum2; xmlCell builds the same ids, so both must change
    // together.
    for (const auto& number : numbers) {
        for (bool bold : {false, true}) {
            for (const char* horizontal : {"Center", "Left", "Right"}) {
                const QString id = QLatin1String("sTable") + QLatin1String(horizontal)
                                   + QLatin1String(bold ? "Bold" : "") + QLatin1String(number.suffix);
                list.append({id, horizontal, true, number.format, true, bold ? kBoldBlackFont : kBlackFont, kWhite});
            }
        }
    }
    return list;
}

void appendStyle(QStringList* lines, const Style& style)
{
    *lines << (style.id == QLatin1String("Default") ? QStringLiteral("<Style ss:ID=\"Default\" ss:Name=\"Normal\">")
                                                    : QStringLiteral("<Style ss:ID=\"%1\">").arg(style.id));
    *lines << QStringLiteral("  <Alignment ss:Horizontal=\"%1\" ss:Vertical=\"Center\"%2/>")
                  .arg(QLatin1String(style.horizontal), QLatin1String(style.wrap ? " ss:WrapText=\"1\"" : ""));
    if (style.numberFormat)
        *lines << QStringLiteral("  <NumberFormat ss:Format=\"%1\"/>").arg(QLatin1String(style.numberFormat));
    if (style.borders) {
        *lines << QStringLiteral("  <Borders>");
        for (const char* position : {"Bottom", "Left", "Right", "Top"})
            *lines << QStringLiteral("    <Border ss:Position=\"%1\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>")
                          .arg(QLatin1String(position));
        *lines << QStringLiteral("  </Borders>");
    } else {
        *lines << QStringLiteral("  <Borders/>");
    }
    if (style.font)
        *lines << QLatin1String(style.font);
    if (style.interior)
        *lines
            << QStringLiteral("  <Interior ss:Color=\"%1\" ss:Pattern=\"Solid\"/>").arg(QLatin1String(style.interior));
    *lines << QStringLiteral("</Style>");
}

QString emptyCell(const QString& style)
{
    return QStringLiteral(" ss:StyleID=\"%1\"/>").arg(style);
}

} // namespace

ReportWorkbook::ReportWorkbook(QTableWidget* table)
    : table(table)
{
}

void ReportWorkbook::startXml(int reportKind)
{
    kind = reportKind;
    for (QStringList* list : {&xmlHeader, &xmlTitle, &xmlRows, &xmlSignature, &xmlFooter})
        list->clear();
    for (const char* line : kHead)
        xmlHeader << QString::fromUtf8(line);
    for (const Style& style : styles())
        appendStyle(&xmlHeader, style);
    xmlHeader << QStringLiteral("</Styles>") << QLatin1String(kWorksheet);
    for (const char* line : kFooter)
        xmlFooter << QLatin1String(line);
}

// Returns the rest of a cell whose opening the caller has written, so that merge or index
// attributes can go in front. header and plain both switch the number format off, which makes the
// data type String.
QString ReportWorkbook::xmlCell(int row, int column, bool header, bool plain) const
{
    const CellFormat format = header || plain ? CellFormat() : reportCellFormat(kind, column);
    const QTableWidgetItem* item = table->item(row, column);
    // A position without an item still gets a bordered cell, otherwise the cells after it would
    // move one column to the left.
    if (!item)
        return emptyCell(header ? QStringLiteral("sTableHeader") : QLatin1String("sTableLeft") + format.suffix);
    QString style = QStringLiteral("sTableHeader");
    if (!header) {
        const int alignment = item->textAlignment();
        const bool left = !(alignment & Qt::AlignHCenter) && !(alignment & Qt::AlignRight);
        const bool bold = item->font().weight() > kBoldAbove;
        style = alignment & Qt::AlignHCenter ? QStringLiteral("sTableCenter")
                : alignment & Qt::AlignRight ? QStringLiteral("sTableRight")
                                             : QStringLiteral("sTableLeft");
        // A bold, right-aligned cell with Num2 ends up as sTableRightBoldNum2. A left-aligned cell
        // that is not bold keeps the bare sTableLeft, while its data type still follows the
        // format.
        if (bold)
            style += QLatin1String("Bold");
        if (!left || bold)
            style += format.suffix;
    }
    const QString text = item->text();
    // An empty text gets no Data element, since a cell of type Number must hold a number.
    if (text.isEmpty())
        return emptyCell(style);
    // The values go into one arg call, so a percent sign and digit inside the cell's text are not
    // taken for a placeholder.
    return QStringLiteral(" ss:StyleID=\"%1\"><Data ss:Type=\"%2\">%3</Data></Cell>")
        .arg(style, QLatin1String(format.number ? "Number" : "String"), xmlText(text));
}

QString ReportWorkbook::xmlHeaderRow(int row, const QList<HeaderCell>& cells, const QString& rowStart) const
{
    QString text = rowStart;
    for (const HeaderCell& cell : cells)
        text += QLatin1String("<Cell ") + cell.attributes + xmlCell(row, cell.column, true, false);
    return text + QLatin1String("</Row>");
}

QString ReportWorkbook::xmlBodyRow(int row) const
{
    QString text = QStringLiteral("<Row>");
    for (int column = 0; column < table->columnCount(); ++column)
        text += QLatin1String("<Cell ") + xmlCell(row, column, false, false);
    return text + QLatin1String("</Row>");
}

void ReportWorkbook::addXmlRowsMerge2(int row, int span)
{
    addXmlRowsMerged(row, span, 2);
}

void ReportWorkbook::addXmlRowsMerge0(int row, int span)
{
    addXmlRowsMerged(row, span, 0);
}

// Writes span consecutive rows that share one cell in the column merged, both on screen and in the
// XML. The rows must already be filled and stand at the given position, because their texts are
// read now.
void ReportWorkbook::addXmlRowsMerged(int row, int span, int merged)
{
    if (span < 2) {
        xmlRows << xmlBodyRow(row) + QLatin1Char('\n');
        return;
    }
    table->setSpan(row, merged, span, 1);
    QString first = QStringLiteral("<Row>");
    for (int column = 0; column < table->columnCount(); ++column) {
        // MergeDown counts the additional rows, so a run of 3 gets 2.
        const QString merge = column == merged ? QStringLiteral("ss:MergeDown=\"%1\" ").arg(span - 1) : QString();
        first += QLatin1String("<Cell ") + merge + xmlCell(row, column, false, false);
    }
    xmlRows << first + QLatin1String("</Row>");
    for (int next = row + 1; next < row + span; ++next) {
        QString text = QStringLiteral("<Row>");
        for (int column = 0; column < table->columnCount(); ++column) {
            if (column == merged)
                continue;
            // The later rows have no cell for the covered column, so the next one must name its
            // place or it would land in that column. ss:Index counts from 1: with merged 2, column
            // 3 gets 4.
            const QString index = column == merged + 1 ? QStringLiteral("ss:Index=\"%1\" ").arg(merged + 2) : QString();
            text += QLatin1String("<Cell ") + index + xmlCell(next, column, false, false);
        }
        xmlRows << text + QLatin1String("</Row>");
    }
}

void ReportWorkbook::addTotalRow8(const QString& label, double value)
{
    addTotalRow(label, kTotal8Columns, {value}, kTotal8Decimals);
}

void ReportWorkbook::addTotalRow12(const QString& label, double value1, double value2, double value3)
{
    addTotalRow(label, kTotal12Columns, {value1, value2, value3}, kTotal12Decimals);
}

// The table needs at least spanned plus the number of values columns, as the XML stops at the last
// column. The row goes to the end of the table and of xmlRows, so totals are added after the body
// rows.
void ReportWorkbook::addTotalRow(const QString& label, int spanned, const QList<double>& values, int decimals)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < table->columnCount(); ++column)
        setSheetCell(table, row, column, QString(), kTotalColour, Qt::AlignRight, true);
    setCellText(table, row, 0, label);
    for (int i = 0; i < values.size(); ++i)
        setCellText(table, row, spanned + i, formatNumber(vexa::doubleToStr(values.at(i), kSumDecimals), decimals));
    table->setSpan(row, 0, 1, spanned);
    // MergeAcross counts the additional columns, so 8 spanned gives 7. The loop goes on at column
    // 8 without an index, because a cell following a merged one starts after it.
    QString text = QStringLiteral("<Row><Cell ss:MergeAcross=\"%1\" ").arg(spanned - 1) + xmlCell(row, 0, false, true);
    for (int column = spanned; column < table->columnCount(); ++column)
        text += QLatin1String("<Cell ") + xmlCell(row, column, false, false);
    xmlRows << text + QLatin1String("</Row>");
}

// Text that does not parse, and a value that is not a number, give an empty string and so an empty
// cell. QString::number writes a decimal point whatever the locale, as the XML type Number
// expects.
QString ReportWorkbook::formatNumber(const QString& number, int decimals)
{
    bool ok = false;
    const double value = vexa::strToDouble(number, &ok);
    if (!ok)
        return QString();
    const QString text = QString::number(value, 'f', decimals);
    return text.toLower() == QLatin1String("nan") ? QString() : text;
}

// The apostrophe is replaced after the escaping, so that the ampersand of its entity is not
// escaped in turn.
QString ReportWorkbook::xmlText(const QString& text)
{
    return vexa::htmlEscape(text).replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

QString ReportWorkbook::textRow(int mergeAcross, const QString& style, const QString& text) const
{
    return QStringLiteral(
               "<Row><Cell ss:MergeAcross=\"%1\" ss:StyleID=\"%2\"><Data ss:Type=\"String\">%3</Data></Cell></Row>")
        .arg(mergeAcross)
        .arg(style, xmlText(text));
}

// The label covers 2 columns and the text the rest: a MergeAcross of columnCount - 3 spans
// columnCount - 2, so 7 of 9. A null label, as from QString(), gives an empty cell that keeps the
// text in line with the row above.
QString ReportWorkbook::labelRow(const QString& label, const QString& text) const
{
    const QString labelCell =
        label.isNull()
            ? QStringLiteral("<Cell ss:MergeAcross=\"1\" ss:StyleID=\"sLeft\"/>")
            : QStringLiteral(
                  "<Cell ss:MergeAcross=\"1\" ss:StyleID=\"sLeft\"><Data ss:Type=\"String\">%1</Data></Cell>")
                  .arg(xmlText(label));
    return QStringLiteral("<Row>") + labelCell
           + QStringLiteral(
                 "<Cell ss:MergeAcross=\"%1\" ss:StyleID=\"sLeft\"><Data ss:Type=\"String\">%2</Data></Cell></Row>")
                 .arg(table->columnCount() - 3)
                 .arg(xmlText(text));
}

// Rebuilds the block on each call and returns its number of rows, 3 for kinds that name a device
// and 7 for the others.
int ReportWorkbook::addXmlSignature()
{
    xmlSignature.clear();
    const QString emptyRow = QStringLiteral("<Row>")
                             + QStringLiteral("<Cell ss:StyleID=\"sLeft\"/>").repeated(table->columnCount())
                             + QStringLiteral("</Row>");
    xmlSignature << emptyRow;
    if (reportNeedsDevice(kind)) {
        xmlSignature << labelRow(reportText("Ответственный за учет:"), reportText("______________________________"))
                     << labelRow(reportText("Дата:"), reportText("\"____\"___________20___г."));
        return xmlSignature.size();
    }
    const QString dated =
        reportText("\"____\"___________20___г. ____________________________________ (_______________________)");
    const QString note = reportText(
        "                                                 Должность, подпись                              Расшифровка");
    xmlSignature << labelRow(reportText("Ответственный представитель:"), dated) << labelRow(QString(), note) << emptyRow
                 << labelRow(reportText("Отчет принял:"), dated) << labelRow(QString(), note) << emptyRow;
    return xmlSignature.size();
}

QStringList ReportWorkbook::headerLines(const ReportTitleTexts& texts) const
{
    if (!isHeatComputerKind(kind))
        return {reportText("Потребитель: ") + texts.organisation, reportText("Адрес: ") + texts.address};
    QStringList lines = {
        reportText("Отчет сформирован: ") + texts.printed.date().toString(QLatin1String(kShownDate)),
        reportText("Дата и время печати: ") + texts.printed.toString(QLatin1String(kShownMoment)),
        texts.device + reportText("   Сетевой номер NT=_______  ИД=__________"),
        reportText("Канал ТВ___;  Схема учета СП=___ ;  Код абонента ____________"),
        reportText("Потребитель: ") + texts.organisation + reportText("     Адрес: ") + texts.address,
        reportText("Телефон:_________________ Договор:________________ от:_____________________"),
        reportText("Источник теплоты:_________________ Магистраль:____________ Тепловая камера:_____"),
    };
    // The two blocks differ in length, 3 lines here and 4 below, which is why this kind has a
    // title row count of its own.
    if (kind == kHeatComputerWaterKind) {
        return lines << reportText("Договорной расход, м3/ч          G1=___________; G2=___________; G3=___________")
                     << reportText("Максимальный расход, м3/ч        G1=___________; G2=___________; G3=___________")
                     << reportText("Минимальный расход, м3/ч         G1=___________; G2=___________; G3=___________");
    }
    return lines << reportText("Договорной расход, т/сут: на циркуляцию_____________ на ГВС___________")
                 << reportText("Договорная температура холодной воды источника подпитки: tхв=_________°С")
                 << reportText("Наибольший измеряемый расход, т/сут: M1=__________; M2=__________; M3=__________")
                 << reportText("Наименьший измеряемый расход, т/сут: M1=__________; M2=__________; M3=__________");
}

void ReportWorkbook::addXmlTitle(const ReportTitleTexts& texts)
{
    xmlTitle.clear();
    // The signature is built ahead of the title because its rows count towards the total declared
    // in the Table element.
    const int signatureRows = addXmlSignature();
    const int titleRows = kind == kHeatComputerWaterKind ? kHeatWaterTitleRows
                          : isHeatComputerKind(kind)     ? kHeatTitleRows
                                                         : kPremisesTitleRows;
    const int columns = table->columnCount();
    // ExpandedRowCount must cover the rows really written, or Excel refuses the file. A premises
    // table of 20 rows, headers and totals included, gives 7 + 4 + 20 = 31.
    xmlTitle << QStringLiteral("<Table ss:ExpandedColumnCount=\"%1\" ss:ExpandedRowCount=\"%2\" x:FullColumns=\"1\" "
                               "x:FullRows=\"1\" ss:DefaultRowHeight=\"16\">")
                    .arg(columns)
                    .arg(signatureRows + titleRows + table->rowCount());
    for (int column = 0; column < columns; ++column)
        xmlTitle << QStringLiteral("<Column ss:AutoFitWidth=\"0\" ss:Width=\"%1\"/>")
                        .arg(table->columnWidth(column) - kColumnWidthMargin);
    xmlTitle << textRow(columns - 1, QStringLiteral("sTitle"), reportTitle(kind));
    QString period = texts.start.toString(QLatin1String(kShownDate));
    // A period of a single day shows its date once.
    if (texts.start != texts.end)
        period += QLatin1String("  -  ") + texts.end.toString(QLatin1String(kShownDate));
    xmlTitle << textRow(columns - 1, QStringLiteral("sTitleDate"), period);
    for (const QString& line : headerLines(texts))
        xmlTitle << textRow(columns - 1, QStringLiteral("sLeft"), line);
}

QByteArray ReportWorkbook::text() const
{
    QByteArray bytes;
    for (const QStringList* list : {&xmlHeader, &xmlTitle, &xmlRows, &xmlSignature, &xmlFooter}) {
        for (const QString& line : *list)
            bytes += line.toUtf8() + '\n';
    }
    return bytes;
}

bool ReportWorkbook::write(const QString& fileName, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = reportText("Ошибка при открытии файла на запись.");
        return false;
    }
    const QByteArray bytes = text();
    // A short write counts as a failure and skips commit; the temporary file is then discarded.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = reportText("Ошибка при сохранении файла.");
        return false;
    }
    return true;
}

} // namespace plug_reportbuilder

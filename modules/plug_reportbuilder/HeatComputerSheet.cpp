/*
 * Renders the archive of one heat computer, one table row per archive row, with a totals row below
 * and headers above. The constructor picks a column layout by report kind, and the rest of the
 * class follows that list. For each row readRow() turns raw records into one value per quantity,
 * and addDataRow() writes them and gathers sums. Sums, counts, first and last readings and units
 * build up across the rows, so an object serves one fill(). Totals and body XML come before the
 * headers, which are inserted at row 0 and would shift the rows.
 */
#include "HeatComputerSheet.h"

#include "ReportKinds.h"
#include "ReportWorkbook.h"
#include "SheetTable.h"

#include "metering/Dictionaries.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTableWidget>

namespace plug_reportbuilder {

namespace {

using Quantity = HeatComputerSheet::Quantity;

const char kDate[] = "yyyy-MM-dd";
const char kTime[] = "HH:mm";
const char kShownMoment[] = "dd.MM.yyyy HH:mm";
// Matches every register number, for titles that need no distinction by register.
const int kAnyRegister = -1;
const int kDefaultHours = 24;
const int kAverageDecimals = 2;
const int kDifferenceDecimals = 2;

// Selects the key of the record that is shown, "val" or "rashod". For Rashod sources "val" is read
// as well, as the meter reading for the period difference.
enum class Field { Val, Rashod };

// Where a quantity of an archive row comes from: a value title and register, and whether
// it is the quantity's own source or the one used when the own one gave nothing.
struct Source
{
    int title;
    int reg;
    Field field;
    Quantity quantity;
    bool fallback;
};

// Matching is by title and register, not by position in this list. With 17/1 giving 70 and 30/1
// giving 71, T1 shows 71, because 30/1 is its own source; without that record it shows 70. Where a
// quantity has two fallbacks, as Outdoor has, the first filled record in the reply wins.
const Source kSources[] = {
    {13, kAnyRegister, Field::Val, Quantity::Outdoor, false},
    {36, kAnyRegister, Field::Val, Quantity::Outdoor, true},
    {17, 3, Field::Val, Quantity::Outdoor, true},
    {30, 1, Field::Val, Quantity::T1, false},
    {17, 1, Field::Val, Quantity::T1, true},
    {31, 1, Field::Val, Quantity::T2, false},
    {17, 2, Field::Val, Quantity::T2, true},
    {51, kAnyRegister, Field::Val, Quantity::P1, false},
    {14, 1, Field::Val, Quantity::P1, true},
    {52, kAnyRegister, Field::Val, Quantity::P2, false},
    {14, 2, Field::Val, Quantity::P2, true},
    {28, kAnyRegister, Field::Rashod, Quantity::V1, false},
    {53, kAnyRegister, Field::Rashod, Quantity::M1, false},
    {46, 1, Field::Rashod, Quantity::M1, true},
    {54, kAnyRegister, Field::Rashod, Quantity::M2, false},
    {46, 2, Field::Rashod, Quantity::M2, true},
    {46, 0, Field::Rashod, Quantity::M3, false},
    {46, 3, Field::Rashod, Quantity::M3, true},
    {4, 0, Field::Rashod, Quantity::Q, false},
};

// Relies on the order of the Quantity enum: everything up to P2 is averaged in the totals row, and
// everything after it gets the difference between last and first reading. A new quantity must be
// placed on the right side of P2.
bool isAveraged(Quantity quantity)
{
    return quantity <= Quantity::P2;
}

QString textOf(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

HeatComputerSheet::HeatComputerSheet(QTableWidget* table, ReportWorkbook* workbook, int kind, const QString& hours)
    : table(table)
    , workbook(workbook)
    , kind(kind)
    , hours(hours)
{
    // The quantity in columns that are not Content::Value is only a filler and is not read. The
    // number and order of columns in each layout must agree with the header cells that
    // addHeaders() writes for the same kind. An unknown kind leaves the list empty, which fill()
    // reports as an error.
    const Column dateTime{Content::DateTime, Quantity::Outdoor, 0, true};
    const Column hoursColumn{Content::Hours, Quantity::Outdoor, 0, true};
    const Column empty{Content::Empty, Quantity::Outdoor, 0, false};
    auto value = [](Quantity quantity, int decimals, bool centred = false) {
        return Column{Content::Value, quantity, decimals, centred};
    };
    if (kind == kHeatComputerWaterKind)
        columns = {dateTime, hoursColumn, value(Quantity::V1, 3), value(Quantity::P1, 3), empty};
    else if (kind == kHeatComputerHotWaterKind)
        columns = {dateTime,
                   {Content::Dash, Quantity::Outdoor, 0, true},
                   hoursColumn,
                   value(Quantity::T1, 2),
                   value(Quantity::P1, 3),
                   value(Quantity::M1, 3),
                   value(Quantity::M3, 3),
                   value(Quantity::Q, 3),
                   empty,
                   empty};
    else if (kind == kHeatComputerHeatKind)
        columns = {dateTime,
                   hoursColumn,
                   value(Quantity::Outdoor, 2, true),
                   {Content::Empty, Quantity::Outdoor, 0, true},
                   value(Quantity::T1, 2),
                   value(Quantity::P1, 3),
                   value(Quantity::M1, 3),
                   value(Quantity::T2, 2),
                   value(Quantity::P2, 3),
                   value(Quantity::M2, 3),
                   empty,
                   empty,
                   value(Quantity::M3, 3),
                   value(Quantity::Q, 3),
                   empty};
}

bool HeatComputerSheet::fail(const QString& text)
{
    error = text;
    return false;
}

// Expects an empty table, since it sets the row count from 1 upwards. On a malformed row it stops
// with the error set: the table keeps the earlier rows, but the workbook has received none,
// because its rows are appended only after the loop.
bool HeatComputerSheet::fill(const QJsonArray& rows)
{
    if (columns.isEmpty())
        return fail(reportText("Неизвестный тип отчета"));
    table->setColumnCount(columns.size());
    for (int index = 0; index < rows.size(); ++index) {
        // toObject() gives an empty object for any other type, so the check that follows can
        // safely come after it.
        const QJsonObject row = rows.at(index).toObject();
        if (!rows.at(index).isObject() || !row.contains(QLatin1String("date"))
            || !row.value(QLatin1String("values")).isArray())
            return fail(reportText("Неверная структура данных"));
        table->setRowCount(index + 1);
        std::array<Slot, QuantityCount> quantities;
        if (!readRow(row, index == 0, index == rows.size() - 1, &quantities))
            return fail(reportText("Неверная структура данных"));
        addDataRow(index, row, quantities);
    }
    // Has to follow the last data row, because it uses the sums and readings gathered from all of
    // them.
    addTotalsRow(rows.size());
    // Body rows are taken from the table by row number, totals row included, so this must run
    // before the headers are inserted.
    for (int row = 0; row < table->rowCount(); ++row)
        workbook->appendRow(workbook->xmlBodyRow(row) + QLatin1Char('\n'));
    addColumnNumbers();
    addHeaders();
    return true;
}

// Collects own and fallback values separately and decides between them only after all records are
// read, so the order of the records does not let a fallback displace an own value. Returns false
// at a record that is not an object.
bool HeatComputerSheet::readRow(const QJsonObject& row, bool first, bool last,
                                std::array<Slot, QuantityCount>* quantities)
{
    std::array<Slot, QuantityCount> own;
    std::array<Slot, QuantityCount> fallback;
    for (const QJsonValue& value : row.value(QLatin1String("values")).toArray()) {
        if (!value.isObject())
            return false;
        const QJsonObject record = value.toObject();
        const int title = record.value(QLatin1String("titleId")).toInt();
        // A missing register number reads as 0 and so matches the sources with register 0.
        const int reg = record.value(QLatin1String("postfixNum")).toInt();
        for (const Source& source : kSources) {
            if (source.title != title || (source.reg != kAnyRegister && source.reg != reg))
                continue;
            Slot& slot = (source.fallback ? fallback : own)[source.quantity];
            const QString text = textOf(record, source.field == Field::Val ? "val" : "rashod");
            // The first non-empty text for a slot is kept; later records for it are ignored, and
            // so are their period readings.
            if (slot.filled() || text.isEmpty())
                continue;
            slot = {text, quint16(record.value(QLatin1String("edId")).toInt())};
            if (source.field == Field::Rashod)
                offerPeriodReading(source.quantity, textOf(record, "val"), first, last);
        }
    }
    for (int quantity = 0; quantity < QuantityCount; ++quantity) {
        (*quantities)[quantity] = own[quantity].filled() ? own[quantity] : fallback[quantity];
        // A row without the quantity leaves the known unit alone, so the headers show the unit of
        // the last row that had a value.
        if ((*quantities)[quantity].filled())
            units[quantity] = (*quantities)[quantity].unit;
    }
    return true;
}

// Keeps the first non-empty reading of the first row as the start and of the last row as the end;
// rows in between offer nothing that is kept. When the archive has a single row, one reading fills
// only the start, so no difference can be shown.
void HeatComputerSheet::offerPeriodReading(Quantity quantity, const QString& reading, bool first, bool last)
{
    if (first && periodStart[quantity].isEmpty())
        periodStart[quantity] = reading;
    else if (last && periodEnd[quantity].isEmpty())
        periodEnd[quantity] = reading;
}

void HeatComputerSheet::addDataRow(int row, const QJsonObject& archiveRow,
                                   const std::array<Slot, QuantityCount>& quantities)
{
    // The stripes depend on the archive index, so this must be the row number before any header is
    // inserted.
    const QColor colour = row % 2 == 0 ? QColor(Qt::white) : kStripeColour;
    const QDate date = QDate::fromString(textOf(archiveRow, "date"), QLatin1String(kDate));
    const QTime time = QTime::fromString(textOf(archiveRow, "time"), QLatin1String(kTime));
    // An invalid date leaves the cell blank, while a missing or invalid time counts as midnight,
    // as in rows that carry only a date.
    const QString moment =
        date.isValid() ? QDateTime(date, time.isValid() ? time : QTime(0, 0)).toString(QLatin1String(kShownMoment))
                       : QString();
    for (int column = 0; column < columns.size(); ++column) {
        const Column& spec = columns.at(column);
        QString text;
        if (spec.content == Content::DateTime)
            text = moment;
        else if (spec.content == Content::Hours)
            text = hours;
        else if (spec.content == Content::Dash)
            text = QStringLiteral("-");
        else if (spec.content == Content::Value) {
            const QString value = quantities[spec.quantity].text;
            text = ReportWorkbook::formatNumber(value, spec.decimals);
            bool ok = false;
            const double number = vexa::strToDouble(value, &ok);
            // Only values that parse as numbers enter the average, and they enter unrounded. Rows
            // of 60, blank and 70 give 130 / 2 = 65, not 130 / 3.
            if (ok && isAveraged(spec.quantity)) {
                sums[spec.quantity] += number;
                ++counts[spec.quantity];
            }
        }
        setSheetCell(table, row, column, text, colour, spec.centred ? Qt::AlignHCenter : Qt::AlignRight);
    }
}

// Fills each column by its content: the label in column 0, hours multiplied by the number of rows,
// an average, or a difference of readings. Dash and empty columns stay blank, as do values without
// enough data.
void HeatComputerSheet::addTotalsRow(int dataRows)
{
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    for (int column = 0; column < columns.size(); ++column) {
        const Column& spec = columns.at(column);
        QString text;
        bool centred = column == 0;
        if (column == 0) {
            text = reportText("ИТОГО");
        } else if (spec.content == Content::Hours) {
            // A daily archive of 31 rows gives 24 * 31 = 744 hours, an hourly one of 48 rows gives
            // 48.
            text = QString::number(vexa::strToInt(hours, kDefaultHours) * dataRows);
            centred = true;
        } else if (spec.content == Content::Value && isAveraged(spec.quantity)) {
            // The count guards the division: a quantity without a single numeric value keeps a
            // blank cell.
            if (counts[spec.quantity] > 0)
                text = ReportWorkbook::formatNumber(
                    vexa::doubleToStr(sums[spec.quantity] / counts[spec.quantity], kAverageDecimals), spec.decimals);
        } else if (spec.content == Content::Value) {
            bool startRead = false;
            bool endRead = false;
            const double start = vexa::strToDouble(periodStart[spec.quantity], &startRead);
            const double end = vexa::strToDouble(periodEnd[spec.quantity], &endRead);
            // The total comes from the readings and not from adding up the rows: 1200.5 at the
            // start and 1260.75 at the end give 60.25. If either reading is missing the cell stays
            // blank, because the other one alone is no consumption.
            if (startRead && endRead)
                text = ReportWorkbook::formatNumber(vexa::doubleToStr(end - start, kDifferenceDecimals), spec.decimals);
        }
        setSheetCell(table, row, column, text, kTotalColour, centred ? Qt::AlignHCenter : Qt::AlignRight, true);
    }
}

// Numbers the columns from 1 directly above the data. It must run before addHeaders(), which puts
// its rows on top of this one.
void HeatComputerSheet::addColumnNumbers()
{
    table->insertRow(0);
    setHeaderRow(table, 0, kColumnHeaderColour);
    QList<ReportWorkbook::HeaderCell> cells;
    for (int column = 0; column < columns.size(); ++column) {
        setCellText(table, 0, column, QString::number(column + 1));
        cells.append({column, QString()});
    }
    workbook->prependRow(workbook->xmlHeaderRow(0, cells));
}

// The separator is part of the result, so a quantity without a known unit leaves no trailing comma
// in the header.
QString HeatComputerSheet::unitText(Quantity quantity, const QString& separator) const
{
    const QString name = talvix::unitName(units[quantity]);
    return name.isEmpty() ? QString() : separator + name;
}

// Writes the header rows for the kind. The last layout is used for anything that is neither water
// nor hot water, which is only the heat kind, since fill() has already refused unknown ones.
// Column numbers count from 0 here, but ss:Index in the XML attributes counts from 1.
void HeatComputerSheet::addHeaders()
{
    const QString comma = QStringLiteral(", ");
    const QString commaLine = QStringLiteral(",\n");
    const QString down = QStringLiteral("ss:MergeDown=\"1\" ");
    if (kind == kHeatComputerWaterKind) {
        table->insertRow(0);
        setHeaderRow(table, 0, kColumnHeaderColour);
        const QStringList texts = {
            reportText("Сутки"), reportText("Время\nраб., час"), QStringLiteral("V1") + unitText(Quantity::V1, comma),
            QStringLiteral("P1") + unitText(Quantity::P1, comma),
            reportText("Размер\nнекачественного\nпредоставления\nкоммунальной услуги\nпо давлению")};
        QList<ReportWorkbook::HeaderCell> cells;
        for (int column = 0; column < texts.size(); ++column) {
            setCellText(table, 0, column, texts.at(column));
            cells.append({column, QString()});
        }
        vexa::resizeTableToContents(table);
        // The XML row has a fixed height because its automatic fitting is switched off, so the
        // five-line text needs the room set here.
        workbook->prependRow(
            workbook->xmlHeaderRow(0, cells, QStringLiteral("<Row ss:AutoFitHeight=\"0\" ss:Height=\"86\">")));
        return;
    }
    const QString t1Text = reportText("t1\nтеплоно\nсителя");
    if (kind == kHeatComputerHotWaterKind) {
        // The first list is the upper row. Cells with 0 in second place reach down over both rows;
        // the others head a group of that many columns, whose names are in the second list. The
        // lower row therefore skips columns 0 to 2, 6 and 7, and after each gap ss:Index names the
        // position: 4 for column 3 and 9 for column 8.
        addTwoHeaderRows(
            {{0, 0, reportText("Сутки"), QString(), down},
             {1, 0, reportText("НС"), QString(), down},
             {2, 0, reportText("Время\nсчета\nТи, час."), QString(), down},
             {3, 3, reportText("Подающий труб."), QStringLiteral("      "), QStringLiteral("ss:MergeAcross=\"2\" ")},
             {6, 0, QStringLiteral("M3") + unitText(Quantity::M3, commaLine), QString(),
              QStringLiteral("ss:Index=\"7\" ") + down},
             {7, 0, reportText("Тепло\nQ") + unitText(Quantity::Q, commaLine), QString(), down},
             {8, 2, reportText("Размер некачественного\nпредоставления\nкоммунальной услуги по ГВС"),
              QStringLiteral("    \n    \n  "), QStringLiteral("ss:MergeAcross=\"1\" ")}},
            {{3, t1Text + unitText(Quantity::T1, commaLine), QStringLiteral("ss:Index=\"4\" ")},
             {4, reportText("P1 факт.") + unitText(Quantity::P1, commaLine), QString()},
             {5, QStringLiteral("M1") + unitText(Quantity::M1, commaLine), QString()},
             {8, t1Text + unitText(Quantity::T1, comma), QStringLiteral("ss:Index=\"9\" ")},
             {9, reportText("P1 факт.") + unitText(Quantity::P1, commaLine), QString()}});
        return;
    }
    const QString fiveBlanks = QStringLiteral("     ");
    // Same scheme with two groups side by side. The lower row fills columns 4 to 9 without a gap,
    // so only its first cell needs an ss:Index.
    addTwoHeaderRows(
        {{0, 0, reportText("Сутки"), QString(), down},
         {1, 0, reportText("Время\nсчета\nТи, час."), QString(), down},
         {2, 0, reportText("Темпера\nтура\nнаружного\nвоздуха") + unitText(Quantity::Outdoor, commaLine), QString(),
          down},
         {3, 0, reportText("Темпера\nтура\nтеплоноси\nтеля по\nграфику") + unitText(Quantity::T1, commaLine), QString(),
          down},
         {4, 3, reportText("Подающий труб."), fiveBlanks, QStringLiteral("ss:MergeAcross=\"2\" ")},
         {7, 3, reportText("Обратный труб."), fiveBlanks, QStringLiteral("ss:Index=\"8\" ss:MergeAcross=\"2\" ")},
         {10, 0, reportText("Размер некачествен\nного предостав\nления\nкоммунальной\nуслуги по\nдавлению"), QString(),
          QStringLiteral("ss:Index=\"11\" ") + down},
         {11, 0, reportText("Размер некачествен\nного предостав\nления\nкоммунальной\nуслуги по\nотоплению"), QString(),
          down},
         {12, 0, QStringLiteral("M3") + unitText(Quantity::M3, commaLine), QString(), down},
         {13, 0, reportText("Тепло\nQ") + unitText(Quantity::Q, commaLine), QString(), down},
         {14, 0,
          reportText("Объем\nтепловой\nэнергии с\nучетом\nнекачеств\nенного\nпредостав\nления\n коммуналь\nной услуги"),
          QString(), down}},
        {{4, QStringLiteral("t1") + unitText(Quantity::T1, commaLine), QStringLiteral("ss:Index=\"5\" ")},
         {5, QStringLiteral("P1") + unitText(Quantity::P1, commaLine), QString()},
         {6, QStringLiteral("M1") + unitText(Quantity::M1, commaLine), QString()},
         {7, QStringLiteral("t2") + unitText(Quantity::T2, commaLine), QString()},
         {8, QStringLiteral("P2") + unitText(Quantity::P2, commaLine), QString()},
         {9, QStringLiteral("M2") + unitText(Quantity::M2, commaLine), QString()}});
}

// The group texts wait until the columns are sized, so that they do not widen them.
void HeatComputerSheet::addTwoHeaderRows(const QList<UpperCell>& upper, const QList<LowerCell>& lower)
{
    const QString rowStart = QStringLiteral("<Row ss:AutoFitHeight=\"0\" ss:Height=\"64\">");
    table->insertRow(0);
    setHeaderRow(table, 0, kColumnHeaderColour);
    QList<ReportWorkbook::HeaderCell> lowerCells;
    for (const LowerCell& cell : lower) {
        setCellText(table, 0, cell.column, cell.text);
        lowerCells.append({cell.column, cell.attributes});
    }
    // Pushes the row just filled down to row 1; from here on row 0 is the upper row.
    table->insertRow(0);
    setHeaderRow(table, 0, kColumnHeaderColour);
    QList<ReportWorkbook::HeaderCell> upperCells;
    for (const UpperCell& cell : upper) {
        setCellText(table, 0, cell.column, cell.across > 0 ? cell.placeholder : cell.text);
        // A group covers one row and its columns, any other cell covers two rows of one column and
        // hides the lower row's cell beneath it.
        table->setSpan(0, cell.column, cell.across > 0 ? 1 : 2, cell.across > 0 ? cell.across : 1);
        upperCells.append({cell.column, cell.attributes});
    }
    vexa::resizeTableToContents(table);
    // Replaces the placeholders now that the widths are fixed. It has to precede the XML below,
    // since the header cells passed there hold only columns and attributes and no text.
    for (const UpperCell& cell : upper)
        setCellText(table, 0, cell.column, cell.text);
    // The lower row is prepended first, so the upper one ends up above it in the workbook as in
    // the table.
    workbook->prependRow(workbook->xmlHeaderRow(1, lowerCells, rowStart));
    workbook->prependRow(workbook->xmlHeaderRow(0, upperCells, rowStart));
}

} // namespace plug_reportbuilder

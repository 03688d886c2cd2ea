/*
 * Lists the reply's meters in a table of nine columns and writes the same rows into the workbook's
 * XML. Through walkPremises, fill calls addMeter, which appends a row and hands back the
 * consumption that GroupSums adds up by object type. The finished meter rows are exported first,
 * then two header rows go on top and the totals rows below, so row numbers taken before addHeaders
 * no longer hold after it. startUnit and endUnit carry the units met in the readings over to the
 * headers.
 */
#include "PremisesSheet.h"

#include "ReportKinds.h"
#include "ReportWorkbook.h"
#include "SheetTable.h"

#include "metering/MainValues.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QTableWidget>

namespace plug_reportbuilder {

namespace {

const int kColumns = 9;
const int kPlaceColumn = 0;
const int kConsumptionColumn = 8;
const int kReadingDecimals = 3;
const int kConsumptionDecimals = 2;

bool centred(int column)
{
    return column <= 4 || column == 6;
}

} // namespace

PremisesSheet::PremisesSheet(QTableWidget* table, ReportWorkbook* workbook, int kindObjectType)
    : table(table)
    , workbook(workbook)
    , kindObjectType(kindObjectType)
{
}

bool PremisesSheet::fill(const QJsonArray& rows)
{
    table->setColumnCount(kColumns);
    GroupSums sums(kindObjectType);
    const bool walked = walkPremises(
        rows,
        [this, &sums](const PremisesMeter& meter) {
            double shown = 0;
            if (!addMeter(meter.premises, meter.device, meter.colour, &shown))
                return false;
            sums.add(meter.objectType, {shown, 0, 0});
            return true;
        },
        &meters);
    if (!walked)
        return false;
    // The XML rows are read from the table by row number, so this must run while the first meter
    // is still row 0; addHeaders moves the rows down by two.
    forEachRun(table, 0, table->rowCount() - 1, kPlaceColumn,
               [this](int first, int span) { workbook->addXmlRowsMerge0(first, span); });
    addHeaders();
    // Fitting the widths before the totals rows exist keeps their labels from widening the first
    // column; addXmlTitle takes the sheet's widths from the table.
    vexa::resizeTableToContents(table);
    for (const GroupSums::Line& line : sums.lines())
        workbook->addTotalRow8(line.label, line.values[0]);
    return true;
}

// The arguments come in another order than the columns: subscriber lands in column 1, model in 2
// and serial in 3. The new row is the table's last, which addMeter relies on to fill columns 4 to
// 8.
void PremisesSheet::addPremisesDeviceRow(const QColor& colour, const QString& place, const QString& serial,
                                         const QString& model, const QString& subscriber)
{
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    for (int column = 0; column < kColumns; ++column)
        setSheetCell(table, row, column, QString(), colour, centred(column) ? Qt::AlignHCenter : Qt::AlignRight);
    setCellText(table, row, kPlaceColumn, place);
    setCellText(table, row, 1, subscriber);
    setCellText(table, row, 2, model);
    setCellText(table, row, 3, serial);
}

bool PremisesSheet::addMeter(const QJsonObject& premises, const QJsonObject& device, const QColor& colour,
                             double* shown)
{
    const quint8 deviceType = quint8(device.value(QLatin1String("devType")).toInt());
    addPremisesDeviceRow(
        colour, premises.value(QLatin1String("obj")).toString(), device.value(QLatin1String("zavNum")).toString(),
        device.value(QLatin1String("modelName")).toString(), premises.value(QLatin1String("abonentCode")).toString());
    QJsonArray startValues;
    QJsonArray endValues;
    if (!readValueLists(device, &startValues, &endValues))
        return false;
    const int row = table->rowCount() - 1;
    const QString start = mainReading(deviceType, startValues, &startUnit);
    const QString end = mainReading(deviceType, endValues, &endUnit);
    setCellText(table, row, 4, sheetDate(device.value(QLatin1String("startDate")).toString()));
    setCellText(table, row, 5, ReportWorkbook::formatNumber(start, kReadingDecimals));
    setCellText(table, row, 6, sheetDate(device.value(QLatin1String("endDate")).toString()));
    setCellText(table, row, 7, ReportWorkbook::formatNumber(end, kReadingDecimals));
    const double endValue = vexa::strToDouble(end);
    bool startRead = false;
    const double startValue = vexa::strToDouble(start, &startRead);
    // A meter without a start reading has no known consumption: its end reading alone is
    // none, so the cell stays empty and the totals leave it out.
    QString consumption;
    // An end value of 0 or below gives 0.000 even without a start reading. With start 10 and end
    // 12.5 the cell shows 2.500.
    if (endValue <= 0 || startRead)
        consumption = ReportWorkbook::formatNumber(
            vexa::doubleToStr(endValue > 0 ? endValue - startValue : 0, kConsumptionDecimals), kReadingDecimals);
    // The totals are fed from the printed text, not the raw difference, so they add up to what the
    // column shows.
    setCellText(table, row, kConsumptionColumn, consumption);
    *shown = vexa::strToDouble(consumption);
    return true;
}

// Without a main value the result is an empty string and unit keeps what an earlier meter put
// there, so the headers show the unit of the last meter that had one.
QString PremisesSheet::mainReading(quint8 deviceType, const QJsonArray& values, quint16* unit)
{
    for (const QJsonValue& value : values) {
        const talvix::ValueRecord record = talvix::valueRecordFromJson(value.toObject());
        if (talvix::isMainValueAt(deviceType, record, record.prefixNum, record.postfixNum, false)) {
            *unit = record.edId;
            return record.val;
        }
    }
    return QString();
}

void PremisesSheet::addHeaders()
{
    // The header is built from the bottom up: the lower row is inserted and exported as row 0,
    // then the upper row pushes it to row 1.
    const QString lineSuffix = QStringLiteral(",\n");
    table->insertRow(0);
    setHeaderRow(table, 0, kColumnHeaderColour);
    setCellText(table, 0, 4, reportText("Начало периода\n(дата)"));
    setCellText(table, 0, 5, reportText("Показания на\nначало периода") + unitSuffix(startUnit, lineSuffix));
    setCellText(table, 0, 6, reportText("Конец периода\n(дата)"));
    setCellText(table, 0, 7, reportText("Показания на\nконец периода") + unitSuffix(endUnit, lineSuffix));
    // Columns 0 to 3 are covered by the upper row's merged cells, so the first cell here must name
    // its place; ss:Index counts from 1, hence 5 for column 4.
    workbook->prependRow(workbook->xmlHeaderRow(
        0, {{4, QStringLiteral("ss:Index=\"5\" ")}, {5, QString()}, {6, QString()}, {7, QString()}},
        QStringLiteral("<Row ss:AutoFitHeight=\"0\" ss:Height=\"42\">")));
    table->insertRow(0);
    setHeaderRow(table, 0, kGroupHeaderColour);
    const QStringList texts = {reportText("Место установки ИПУ"), reportText("Код абонента"), reportText("Тип прибора"),
                               reportText("Заводской\nномер")};
    QList<ReportWorkbook::HeaderCell> cells;
    const QString mergeDown = QStringLiteral("ss:MergeDown=\"1\" ");
    for (int column = 0; column < texts.size(); ++column) {
        setCellText(table, 0, column, texts.at(column));
        table->setSpan(0, column, 2, 1);
        cells.append({column, mergeDown});
    }
    setCellText(table, 0, 4, reportText("Показания"));
    table->setSpan(0, 4, 1, 4);
    cells.append({4, QStringLiteral("ss:MergeAcross=\"3\" ")});
    setCellText(table, 0, kConsumptionColumn,
                reportText("Потребление\nвсего") + unitSuffix(startUnit, QStringLiteral(", ")));
    table->setSpan(0, kConsumptionColumn, 2, 1);
    cells.append({kConsumptionColumn, mergeDown});
    workbook->prependRow(workbook->xmlHeaderRow(0, cells));
}

} // namespace plug_reportbuilder

/*
 * Turns the premises of a report reply into table rows and matching workbook XML. fill() walks the
 * premises, addMeter() makes one row per meter and hands its three consumption figures back, and
 * GroupSums collects them by kind of premises. Headers come last, because inserting them at row 0
 * shifts the meter rows and because their units are known only after the readings have been read.
 * The table and the workbook belong to the caller and are changed in step, so a change to one
 * layout needs the same change in the other.
 */
#include "ElectroSheet.h"

#include "ReportKinds.h"
#include "ReportWorkbook.h"
#include "SheetTable.h"

#include "metering/MainValues.h"
#include "metering/ValueTexts.h"
#include "reply/JsonNumbers.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QTableWidget>

namespace plug_reportbuilder {

namespace {

// Columns 0 to 2 hold model, serial number and place, 3 to 6 tariff 1, 7 to 10 tariff 2, 11 the
// coefficient and 12 to 14 the consumption. The spans and XML attributes in addHeaders() repeat
// these positions as literals, so a moved column has to be changed there too.
const int kColumns = 15;
const int kPlaceColumn = 2;
const int kCoefficientColumn = 11;
const int kFirstConsumptionColumn = 12;
const int kReadingDecimals = 2;
const int kPlaceWidthMargin = 20;
const int kStart = 0;
const int kEnd = 1;

// True for the descriptive, date and coefficient columns; the readings in 4, 6, 8 and 10 and the
// consumption from 12 on are aligned right.
bool centred(int column)
{
    return column <= 3 || column == 5 || column == 7 || column == 9 || column == kCoefficientColumn;
}

QString shown(double value)
{
    return ReportWorkbook::formatNumber(vexa::doubleToStr(value, kReadingDecimals), kReadingDecimals);
}

// The consumption of a tariff as shown: none while the end reading is not above 0, and
// empty (left out of the totals) for a meter without a start reading, whose end reading
// alone is no consumption.
QString consumptionText(const QString& startText, const QString& endText, qint64 coefficient)
{
    const double end = vexa::strToDouble(endText);
    if (end <= 0)
        return shown(0);
    bool startRead = false;
    const double start = vexa::strToDouble(startText, &startRead);
    // With a start of 100, an end of 150.5 and a coefficient of 20 this shows 50.5 * 20 = 1010.
    // The coefficient multiplies the difference only, never the readings shown beside it.
    return startRead ? shown((end - start) * double(coefficient)) : QString();
}

} // namespace

// The raw reading texts of one meter, indexed by kStart and kEnd. A text stays empty when the
// reply has no matching record.
struct ElectroSheet::Readings
{
    QString total[2];
    QString tariff1[2];
    QString tariff2[2];
};

ElectroSheet::ElectroSheet(QTableWidget* table, ReportWorkbook* workbook, int kindObjectType)
    : table(table)
    , workbook(workbook)
    , kindObjectType(kindObjectType)
{
}

bool ElectroSheet::fill(const QJsonArray& rows)
{
    table->setColumnCount(kColumns);
    GroupSums sums(kindObjectType);
    const bool walked = walkPremises(
        rows,
        [this, &sums](const PremisesMeter& meter) {
            // Filled by addMeter() in the order tariff 1, tariff 2, total, which is also the order
            // of the totals line below.
            double consumption[3] = {};
            if (!addMeter(meter.premises, meter.device, meter.colour, consumption))
                return false;
            sums.add(meter.objectType, {consumption[0], consumption[1], consumption[2]});
            return true;
        },
        &meters);
    if (!walked)
        return false;
    // Merges the place cells of neighbouring rows with the same place. The row numbers count from
    // the first meter row, so this has to run before addHeaders() inserts two rows above them.
    forEachRun(table, 0, table->rowCount() - 1, kPlaceColumn,
               [this](int first, int span) { workbook->addXmlRowsMerge2(first, span); });
    addHeaders();
    for (const GroupSums::Line& line : sums.lines())
        workbook->addTotalRow12(line.label, line.values[0], line.values[1], line.values[2]);
    return true;
}

void ElectroSheet::addElectroDeviceRow(const QColor& colour, const QString& place, const QString& serial,
                                       const QString& model, const QString& coefficient)
{
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    // Every cell is created with its colour and alignment first, so the texts set afterwards here
    // and in addMeter() only fill existing cells.
    for (int column = 0; column < kColumns; ++column)
        setSheetCell(table, row, column, QString(), colour, centred(column) ? Qt::AlignHCenter : Qt::AlignRight);
    setCellText(table, row, 0, model);
    setCellText(table, row, 1, serial);
    setCellText(table, row, kPlaceColumn, place);
    setCellText(table, row, kCoefficientColumn, coefficient);
}

bool ElectroSheet::addMeter(const QJsonObject& premises, const QJsonObject& device, const QColor& colour,
                            double consumption[3])
{
    const quint8 deviceType = quint8(device.value(QLatin1String("devType")).toInt());
    const qint64 coefficient = talvix::wholeNumber(device.value(QLatin1String("transKoef")), 1);
    // The row is appended before the value lists are checked, so a meter with broken lists leaves
    // a row with its descriptive cells only.
    addElectroDeviceRow(colour, premises.value(QLatin1String("obj")).toString(),
                        device.value(QLatin1String("zavNum")).toString(),
                        device.value(QLatin1String("modelName")).toString(), QString::number(coefficient));
    QJsonArray startValues;
    QJsonArray endValues;
    if (!readValueLists(device, &startValues, &endValues))
        return false;
    const int row = table->rowCount() - 1;
    const QString startDate = sheetDate(device.value(QLatin1String("startDate")).toString());
    const QString endDate = sheetDate(device.value(QLatin1String("endDate")).toString());
    const Readings readings = readReadings(deviceType, startValues, endValues);
    // Pointers into the local readings, indexed first by tariff and then by kStart or kEnd.
    const QString* tariffs[2] = {readings.tariff1, readings.tariff2};
    bool unknown = false;
    for (int tariff = 0; tariff < 2; ++tariff) {
        // Each tariff takes four columns: start date, start reading, end date, end reading. Tariff
        // 0 begins at column 3 and tariff 1 at 3 + 4 = 7.
        const int column = 3 + 4 * tariff;
        setCellText(table, row, column, startDate);
        setCellText(table, row, column + 1, ReportWorkbook::formatNumber(tariffs[tariff][kStart], kReadingDecimals));
        setCellText(table, row, column + 2, endDate);
        setCellText(table, row, column + 3, ReportWorkbook::formatNumber(tariffs[tariff][kEnd], kReadingDecimals));
        const QString text = consumptionText(tariffs[tariff][kStart], tariffs[tariff][kEnd], coefficient);
        setCellText(table, row, kFirstConsumptionColumn + tariff, text);
        // The number is read back from the shown text, so the row total and the group sums add up
        // the figures on the sheet. Consumptions of 10.004 and 20.004 count as 10.00 and 20.00 and
        // give 30.00, where the unrounded sum would show 30.01.
        consumption[tariff] = vexa::strToDouble(text);
        unknown = unknown || text.isEmpty();
    }
    // A meter whose consumption is not known has no total either.
    const QString total = unknown ? QString() : shown(consumption[0] + consumption[1]);
    setCellText(table, row, kFirstConsumptionColumn + 2, total);
    consumption[2] = vexa::strToDouble(total);
    return true;
}

// Sorts the records of both lists into total, tariff 1 and tariff 2 by the tariff number 0, 1 or 2
// that isMainValueAt() accepts; other records are ignored. A later match replaces an earlier one.
// The units are members, so the last matching record of the whole sheet decides what the headers
// show.
ElectroSheet::Readings ElectroSheet::readReadings(quint8 deviceType, const QJsonArray& start, const QJsonArray& end)
{
    Readings readings;
    const QJsonArray* sides[2] = {&start, &end};
    for (int side = kStart; side <= kEnd; ++side) {
        for (const QJsonValue& value : *sides[side]) {
            const talvix::ValueRecord record = talvix::valueRecordFromJson(value.toObject());
            if (talvix::isMainValueAt(deviceType, record, 0, 0, false)) {
                readings.total[side] = record.val;
                tariff1Unit = record.edId;
            } else if (talvix::isMainValueAt(deviceType, record, 0, 1, false)) {
                readings.tariff1[side] = record.val;
                tariff1Unit = record.edId;
            } else if (talvix::isMainValueAt(deviceType, record, 0, 2, false)) {
                readings.tariff2[side] = record.val;
                tariff2Unit = record.edId;
            }
        }
    }
    // A meter that reports only a total gets it in the tariff 1 columns: a total of 100 to 150
    // appears as tariff 1, and tariff 2 stays empty. A single tariff reading on either side is
    // enough to prevent this, so a total is not mixed with real tariff values.
    const bool noTariff = readings.tariff1[kStart].isEmpty() && readings.tariff1[kEnd].isEmpty()
                          && readings.tariff2[kStart].isEmpty() && readings.tariff2[kEnd].isEmpty();
    if (noTariff) {
        readings.tariff1[kStart] = readings.total[kStart];
        readings.tariff1[kEnd] = readings.total[kEnd];
    }
    return readings;
}

void ElectroSheet::addHeaders()
{
    const QStringList columnTexts = {reportText("Тип"),
                                     reportText("Заводской номер"),
                                     reportText("Место установки"),
                                     reportText("Дата"),
                                     reportText("На начало периода"),
                                     reportText("Дата"),
                                     reportText("На конец периода"),
                                     reportText("Дата"),
                                     reportText("На начало периода"),
                                     reportText("Дата"),
                                     reportText("На конец периода"),
                                     reportText("Коэф."),
                                     reportText("Тариф 1"),
                                     reportText("Тариф 2"),
                                     reportText("Итого")};
    // Rows are built from the bottom up: the column names go in at row 0, then the group row is
    // inserted above them. The workbook rows are prepended in the same order.
    table->insertRow(0);
    setHeaderRow(table, 0, kColumnHeaderColour);
    QList<ReportWorkbook::HeaderCell> cells;
    for (int column = 0; column < kColumns; ++column) {
        setCellText(table, 0, column, columnTexts.at(column));
        // The coefficient cell of the group row reaches down into this row, so the XML leaves it
        // out here. The next cell then needs an explicit position, and ss:Index counts from 1, so
        // column 12 becomes 13.
        if (column != kCoefficientColumn)
            cells.append({column, column == kFirstConsumptionColumn ? QStringLiteral("ss:Index=\"13\" ") : QString()});
    }
    workbook->prependRow(workbook->xmlHeaderRow(0, cells));
    // Sizing happens before the group row exists, so its long texts do not widen the columns.
    vexa::resizeTableToContents(table);
    // Keeps the model column at most the margin narrower than the serial number column: with
    // widths of 60 and 120 it grows to 100.
    if (table->columnWidth(0) < table->columnWidth(1) - kPlaceWidthMargin)
        table->setColumnWidth(0, table->columnWidth(1) - kPlaceWidthMargin);

    const QString separator = QStringLiteral(", ");
    table->insertRow(0);
    setHeaderRow(table, 0, kGroupHeaderColour);
    setCellText(table, 0, 0, reportText("Электросчетчик"));
    setCellText(table, 0, 3, reportText("Показания по тарифу 1") + unitSuffix(tariff1Unit, separator));
    setCellText(table, 0, 7, reportText("Показания по тарифу 2") + unitSuffix(tariff2Unit, separator));
    setCellText(table, 0, kCoefficientColumn, reportText("Коэф."));
    setCellText(table, 0, kFirstConsumptionColumn, reportText("Потребление") + unitSuffix(tariff1Unit, separator));
    // setSpan() counts all the cells covered while ss:MergeAcross and ss:MergeDown count only the
    // extra ones, so a span of 3 columns here is MergeAcross 2 below.
    table->setSpan(0, 0, 1, 3);
    table->setSpan(0, 3, 1, 4);
    table->setSpan(0, 7, 1, 4);
    table->setSpan(0, kCoefficientColumn, 2, 1);
    table->setSpan(0, kFirstConsumptionColumn, 1, 3);
    workbook->prependRow(
        workbook->xmlHeaderRow(0, {{0, QStringLiteral("ss:MergeAcross=\"2\" ")},
                                   {3, QStringLiteral("ss:MergeAcross=\"3\" ")},
                                   {7, QStringLiteral("ss:MergeAcross=\"3\" ")},
                                   {kCoefficientColumn, QStringLiteral("ss:MergeDown=\"1\" ")},
                                   {kFirstConsumptionColumn, QStringLiteral("ss:MergeAcross=\"2\" ")}}));
}

} // namespace plug_reportbuilder

/*
 * Turns the JSON records of a reply into table rows, one object at a time. fill lays out the
 * columns first, because the later steps look up cells by column; addObject then adds the rows,
 * and fillValueCells and fillWholePeriod write into cells that already exist. Outer steps set
 * stripe, residential and resourceCode, and inner ones read them, so their order matters. The sums
 * grow over all rows and are written out at the end. Neither they nor the device count are reset,
 * so each fill needs a new ReadingsFill.
 */
#include "ReadingsFill.h"

#include "metering/MainValues.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QJsonObject>
#include <QTableWidget>

namespace talvix {

namespace {

const int kSizingSampleRows = 100;

// Going through QVariant lets an id be a JSON number or a decimal text; an absent key gives 0.
qint64 idOf(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toVariant().toLongLong();
}

// Stricter than idOf: a text, a fraction or an absent key gives 0.
int intField(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toInt();
}

QString rasText(const QJsonObject& record)
{
    // A "ras" that is not a JSON text reads as empty and so counts as no consumption.
    return record.value(QStringLiteral("ras")).toString();
}

void appendLine(QString* text, const QString& line)
{
    // The break goes before each further line, so the cell's text has none at its end.
    if (!text->isEmpty())
        text->append(QLatin1Char('\n'));
    text->append(line);
}

// Restores the table's repaints when the fill ends, however it ends.
class UpdatesOff
{
public:
    explicit UpdatesOff(QTableWidget* table)
        : table(table)
    {
        table->setUpdatesEnabled(false);
    }
    ~UpdatesOff() { table->setUpdatesEnabled(true); }
    // A copy's destructor would switch repaints back on while the fill is still running.
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QTableWidget* table;
};

} // namespace

// One sum per label, so sums[k] is valid for each sub-period that fillValueCells visits.
ReadingsFill::ReadingsFill(QTableWidget* table, const QStringList& labels, const Options& options)
    : table(table)
    , layout(table)
    , labels(labels)
    , options(options)
    , sums(labels.size())
{
}

bool ReadingsFill::fill(const QJsonArray& periodValues)
{
    const UpdatesOff updatesOff(table);
    layout.setColumns(labels, options.wholePeriod);
    for (const QJsonValue& element : periodValues) {
        // Leaving here skips the sum row, the sizing and the merging; repaints still come back
        // through updatesOff.
        if (!element.isObject() || !addObject(element.toObject()))
            return false;
        // The shade changes per object, not per row, so the devices of one object share it.
        stripe = 1 - stripe;
    }
    // resourceCode is the one left by the last device row, or 0 if there was none.
    if (options.sumMode)
        layout.addSumRow(sums, wholePeriodSums, resourceCode);
    // A year by day has some 740 columns: each is measured on a sample of rows, and one
    // row per number of text lines, or sizing alone would take seconds.
    vexa::resizeWideTableToSample(table, kSizingSampleRows);
    layout.mergeSubscriberCells();
    return true;
}

bool ReadingsFill::addObject(const QJsonObject& object)
{
    const QJsonValue deviceRecords = object.value(QStringLiteral("devices"));
    if (!deviceRecords.isArray())
        return false;
    const int objectType = intField(object, "objType");
    const QRgb colour = objectRowColour(objectType, stripe);
    const QString header = object.value(QStringLiteral("obj")).toString();
    // The order is that of the table's fixed columns. The device text stays empty until the loop
    // sets it, and the three device ids are appended for each row.
    QStringList texts = {object.value(QStringLiteral("abonentInfo")).toString(), QString(),
                         QString::number(idOf(object, "objectId")), QString::number(objectType),
                         QString::number(idOf(object, "abonentId"))};
    residential = options.sumMode && objectType == kResidentialObjectType;
    const QJsonArray records = deviceRecords.toArray();
    if (records.isEmpty())
        layout.addRow(colour, header, texts);
    for (const QJsonValue& value : records) {
        const QJsonObject device = value.toObject();
        // Tested before the row is added, so a malformed device leaves no row of its own.
        if (!value.isObject() || !device.value(QStringLiteral("valTable")).isArray())
            return false;
        texts[ReadingsTable::DeviceColumn] = device.value(QStringLiteral("info")).toString();
        // mid makes a new list each time; appending to texts itself would pile up the ids of
        // earlier devices.
        const int row =
            addDeviceRow(colour, header,
                         texts.mid(0, ReadingsTable::DeviceIdColumn)
                             << QString::number(idOf(device, "id")) << QString::number(intField(device, "titleId"))
                             << QString::number(intField(device, "edId")),
                         intField(device, "resCode"));
        if (!fillValueCells(row, device.value(QStringLiteral("valTable")).toArray(), colour))
            return false;
    }
    // Counted after the loop, so an object that fails midway adds nothing.
    devices += records.size();
    return true;
}

int ReadingsFill::addDeviceRow(QRgb colour, const QString& header, const QStringList& fixedTexts, int code)
{
    const int row = layout.addRow(colour, header, fixedTexts);
    // Must be set before fillValueCells, which filters and words the values by it.
    resourceCode = code;
    table->item(row, ReadingsTable::DeviceIdColumn)->setData(Qt::UserRole, code);
    return row;
}

QJsonArray ReadingsFill::filteredValues(const QJsonArray& records) const
{
    if (!options.mainValuesOnly)
        return records;
    QJsonArray kept;
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        const QJsonValue postfix = record.value(QStringLiteral("postfixNum"));
        // The type test matters: an absent or textual "postfixNum" also converts to 0 and would
        // otherwise pass.
        if (isMainValueJson(resourceCode, record) && postfix.isDouble() && postfix.toDouble() == 0)
            kept.append(value);
    }
    return kept;
}

bool ReadingsFill::fillValueCells(int row, const QJsonArray& valTable, QRgb rowColour)
{
    const int subPeriods = labels.size();
    QJsonArray first;
    QJsonArray last;
    // The loop follows the columns, not the data: sub-periods missing at the end of valTable give
    // blank cells, and surplus ones are ignored.
    for (int k = 0; k < subPeriods; ++k) {
        QString reading;
        QString consumption;
        QRgb consumptionColour = rowColour;
        if (k < valTable.size()) {
            if (!valTable.at(k).isArray())
                return false;
            const QJsonArray records = filteredValues(valTable.at(k).toArray());
            // With a single sub-period the records count as the first and last stays empty, so the
            // whole-period cell is left blank.
            if (!records.isEmpty() && k == 0)
                first = records;
            else if (!records.isEmpty() && k == subPeriods - 1)
                last = records;
            for (const QJsonValue& value : records) {
                const QJsonObject record = value.toObject();
                appendLine(&reading, valueTextFromJson(resourceCode, record, QStringLiteral("val")));
                // A record without consumption still shows its reading, so the two cells of a
                // sub-period can differ in their number of lines.
                if (rasText(record).isEmpty())
                    continue;
                appendLine(&consumption, valueTextFromJson(resourceCode, record, QStringLiteral("ras")));
                bool ok = false;
                const double amount = vexa::strToDouble(rasText(record), &ok);
                // One negative amount colours the whole cell, whatever its other lines hold. A
                // text that is no number is shown but neither coloured nor summed.
                if (ok && amount < 0)
                    consumptionColour = negativeConsumptionColour(stripe);
                if (ok && residential)
                    sums[k].add(record, amount);
            }
        }
        QTableWidgetItem* readingCell = table->item(row, ReadingsTable::readingColumn(k));
        readingCell->setText(reading);
        if (options.markMissing && reading.isEmpty())
            readingCell->setBackground(layout.cellColour(negativeConsumptionColour(stripe)));
        if (options.markMissing && consumption.isEmpty())
            consumptionColour = negativeConsumptionColour(stripe);
        QTableWidgetItem* consumptionCell = table->item(row, ReadingsTable::consumptionColumn(k));
        consumptionCell->setText(consumption);
        // The row's own colour is already on the cell, so only a different one is set.
        if (consumptionColour != rowColour)
            consumptionCell->setBackground(layout.cellColour(consumptionColour));
    }
    if (options.wholePeriod && !first.isEmpty() && !last.isEmpty())
        fillWholePeriod(row, first, last);
    return true;
}

// The consumption over the whole period of each value found in the first and the last
// sub-period: last reading − first reading + first consumption, with as many decimals as
// the first consumption shows (a text without a point counts its whole length), at least one.
void ReadingsFill::fillWholePeriod(int row, const QJsonArray& first, const QJsonArray& last)
{
    // The last column is the whole-period one only when that option is on, which the caller has
    // checked.
    QTableWidgetItem* cell = table->item(row, table->columnCount() - 1);
    QString text;
    for (const QJsonValue& firstValue : first) {
        const QJsonObject a = firstValue.toObject();
        for (const QJsonValue& lastValue : last) {
            const QJsonObject b = lastValue.toObject();
            // Both records need "ras", though only the first one's enters the total.
            if (!a.contains(QStringLiteral("ras")) || !b.contains(QStringLiteral("ras")) || !sameValueKey(a, b))
                continue;
            bool firstOk = false;
            bool lastOk = false;
            const double firstReading = vexa::strToDouble(a.value(QStringLiteral("val")).toString(), &firstOk);
            const double lastReading = vexa::strToDouble(b.value(QStringLiteral("val")).toString(), &lastOk);
            if (!firstOk || !lastOk)
                continue;
            const QString ras = rasText(a);
            // "12.345" has length 6 and its point at 2, which gives 3 decimals; "7." gives 0,
            // raised to 1.
            const int decimals = qMax(1, int(ras.length() - ras.indexOf(QLatin1Char('.')) - 1));
            // Readings of 100.0 and 130.0 with a first consumption of "2.5" give 32.5.
            const double total = lastReading - firstReading + vexa::strToDouble(ras);
            if (total < 0)
                cell->setBackground(layout.cellColour(negativeConsumptionColour(stripe)));
            // The copy keeps the fields that word the value and swaps in the total as "val", so it
            // is formatted like a reading.
            QJsonObject shown = a;
            shown.insert(QStringLiteral("val"), vexa::doubleToStr(total, decimals));
            appendLine(&text, valueTextFromJson(resourceCode, shown, QStringLiteral("val")));
            if (residential)
                wholePeriodSums.add(a, total);
        }
    }
    cell->setText(text);
}

} // namespace talvix

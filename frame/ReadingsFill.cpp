#include "ReadingsFill.h"

#include "metering/MainValues.h"
#include "metering/ValueTexts.h"
#include "reply/JsonText.h"
#include "util/Conversions.h"
#include "widgets/TableHelpers.h"

#include <QJsonObject>
#include <QTableWidget>

namespace talvix {

namespace {

const int kSizingSampleRows = 100;

qint64 idOf(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toVariant().toLongLong();
}

int intField(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toInt();
}

QString rasText(const QJsonObject& record)
{
    return replyText(record.value(QStringLiteral("ras")));
}

void appendLine(QString* text, const QString& line)
{
    // Most cells hold one line: it is shared, not copied.
    if (text->isEmpty()) {
        *text = line;
        return;
    }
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
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QTableWidget* table;
};

} // namespace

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
        if (!options.keepGoing() || !element.isObject() || !addObject(element.toObject()))
            return false;
        stripe = 1 - stripe;
    }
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
    const QString header = replyText(object.value(QStringLiteral("obj")));
    QStringList texts = {replyText(object.value(QStringLiteral("abonentInfo"))), QString(),
                         QString::number(idOf(object, "objectId")), QString::number(objectType),
                         QString::number(idOf(object, "abonentId"))};
    residential = options.sumMode && objectType == kResidentialObjectType;
    const QJsonArray records = deviceRecords.toArray();
    if (records.isEmpty())
        layout.addRow(colour, header, texts);
    for (const QJsonValue& value : records) {
        const QJsonObject device = value.toObject();
        if (!value.isObject() || !device.value(QStringLiteral("valTable")).isArray())
            return false;
        texts[ReadingsTable::DeviceColumn] = replyText(device.value(QStringLiteral("info")));
        resourceCode = intField(device, "resCode");
        // A malformed sub-period still leaves the row, with the cells before it.
        QVector<ReadingsTable::ValueCell> values;
        const bool read = valueCells(device.value(QStringLiteral("valTable")).toArray(), colour, &values);
        const int row =
            layout.addRow(colour, header,
                          texts.mid(0, ReadingsTable::DeviceIdColumn)
                              << QString::number(idOf(device, "id")) << QString::number(intField(device, "titleId"))
                              << QString::number(intField(device, "edId")),
                          values);
        table->item(row, ReadingsTable::DeviceIdColumn)->setData(Qt::UserRole, resourceCode);
        if (!read)
            return false;
    }
    devices += records.size();
    return true;
}

QJsonArray ReadingsFill::filteredValues(const QJsonArray& records) const
{
    if (!options.mainValuesOnly)
        return records;
    QJsonArray kept;
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        const QJsonValue postfix = record.value(QStringLiteral("postfixNum"));
        if (isMainValueJson(resourceCode, record) && postfix.isDouble() && postfix.toDouble() == 0)
            kept.append(value);
    }
    return kept;
}

bool ReadingsFill::valueCells(const QJsonArray& valTable, QRgb rowColour, QVector<ReadingsTable::ValueCell>* cells)
{
    const int subPeriods = labels.size();
    const QRgb faultColour = negativeConsumptionColour(stripe);
    cells->fill({QString(), rowColour}, 2 * subPeriods + (options.wholePeriod ? 1 : 0));
    QJsonArray first;
    QJsonArray last;
    for (int k = 0; k < subPeriods; ++k) {
        QString reading;
        QString consumption;
        QRgb consumptionColour = rowColour;
        if (k < valTable.size()) {
            if (!valTable.at(k).isArray())
                return false;
            const QJsonArray records = filteredValues(valTable.at(k).toArray());
            if (!records.isEmpty() && k == 0)
                first = records;
            else if (!records.isEmpty() && k == subPeriods - 1)
                last = records;
            for (const QJsonValue& value : records) {
                const QJsonObject record = value.toObject();
                appendLine(&reading, valueTextFromJson(resourceCode, record, QStringLiteral("val")));
                const QString ras = rasText(record);
                if (ras.isEmpty())
                    continue;
                appendLine(&consumption, valueTextFromJson(resourceCode, record, QStringLiteral("ras")));
                bool ok = false;
                const double amount = vexa::strToDouble(ras, &ok);
                if (ok && amount < 0)
                    consumptionColour = faultColour;
                if (ok && residential)
                    sums[k].add(record, amount);
            }
        }
        if (options.markMissing && consumption.isEmpty())
            consumptionColour = faultColour;
        const QRgb readingColour = options.markMissing && reading.isEmpty() ? faultColour : rowColour;
        (*cells)[2 * k] = {reading, readingColour};
        (*cells)[2 * k + 1] = {consumption, consumptionColour};
    }
    if (options.wholePeriod)
        cells->last() = wholePeriodCell(first, last, rowColour);
    return true;
}

// The consumption over the whole period of each value found in the first and the last
// sub-period: last reading − first reading + first consumption, with as many decimals as
// the first consumption shows (a text without a point counts its whole length), at least one.
ReadingsTable::ValueCell ReadingsFill::wholePeriodCell(const QJsonArray& first, const QJsonArray& last, QRgb rowColour)
{
    ReadingsTable::ValueCell cell{QString(), rowColour};
    if (first.isEmpty() || last.isEmpty())
        return cell;
    for (const QJsonValue& firstValue : first) {
        const QJsonObject a = firstValue.toObject();
        for (const QJsonValue& lastValue : last) {
            const QJsonObject b = lastValue.toObject();
            if (!a.contains(QStringLiteral("ras")) || !b.contains(QStringLiteral("ras")) || !sameValueKey(a, b))
                continue;
            bool firstOk = false;
            bool lastOk = false;
            const double firstReading = vexa::strToDouble(a.value(QStringLiteral("val")).toString(), &firstOk);
            const double lastReading = vexa::strToDouble(b.value(QStringLiteral("val")).toString(), &lastOk);
            if (!firstOk || !lastOk)
                continue;
            const QString ras = rasText(a);
            const int decimals = qMax(1, int(ras.length() - ras.indexOf(QLatin1Char('.')) - 1));
            const double total = lastReading - firstReading + vexa::strToDouble(ras);
            if (total < 0)
                cell.colour = negativeConsumptionColour(stripe);
            QJsonObject shown = a;
            shown.insert(QStringLiteral("val"), vexa::doubleToStr(total, decimals));
            appendLine(&cell.text, valueTextFromJson(resourceCode, shown, QStringLiteral("val")));
            if (residential)
                wholePeriodSums.add(a, total);
        }
    }
    return cell;
}

} // namespace talvix

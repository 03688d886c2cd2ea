/*
 * Lays out the readings table and supplies its labels, row colours and consumption sums.
 * setColumns must come first: it fixes the column count that addRow and addSumRow go by, and
 * records whether the last column is the whole-period one. After the fixed columns each label
 * takes two, a reading and a consumption. ReadingSums and sameValueKey identify a value by the
 * same four fields, so amounts are added up and records matched under one rule.
 */
#include "frame/ReadingsTable.h"
#include "frame/ColourCell.h"
#include "frame/TableFill.h"

#include "metering/ValueTexts.h"
#include "util/Conversions.h"
#include "util/DateLocale.h"
#include "widgets/TableHelpers.h"

#include <QFont>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

namespace talvix {

namespace {

const int kMonths = 12;
const int kHours = 24;
// Without a chosen kind the table still has a month's worth of sub-periods.
const int kUnchosenSubPeriods = 31;
const int kSumDecimals = 4;
const int kBoldWeight = 75;
const QRgb kSumRowColour = 0xFFE9E2FF;
const Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::ItemFlags kReadOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
// Together these fields tell one value of a device from another. kValueKeyCount must stay equal to
// the length of this list, since the sums index it by that count.
const char* const kValueKeys[] = {"titleId", "edId", "prefixNum", "postfixNum"};
const int kValueKeyCount = 4;

struct ObjectColours
{
    int objectType;
    QRgb stripes[2];
};
// Object types not listed here take kOtherColours.
const ObjectColours kObjectColours[] = {
    {4, {0xFFF0D0F5, 0xFFE8C0EE}},
    {5, {0xFFD6FDFF, 0xFFBCEEF1}},
    {8, {0xFFEEE4BC, 0xFFFFF6D1}},
};
const QRgb kOtherColours[2] = {0xFFFFFFFF, 0xFFF0F0F0};
const QRgb kNegativeColours[2] = {0xFFFFCCCC, 0xFFFFBBBB};

QStringList monthNames()
{
    return {ReadingsTable::tr("Январь"),  ReadingsTable::tr("Февраль"), ReadingsTable::tr("Март"),
            ReadingsTable::tr("Апрель"),  ReadingsTable::tr("Май"),     ReadingsTable::tr("Июнь"),
            ReadingsTable::tr("Июль"),    ReadingsTable::tr("Август"),  ReadingsTable::tr("Сентябрь"),
            ReadingsTable::tr("Октябрь"), ReadingsTable::tr("Ноябрь"),  ReadingsTable::tr("Декабрь")};
}

// The item has no owner until the caller hands it to the table.
QTableWidgetItem* headerItem(const QString& text, bool centred)
{
    auto* item = new QTableWidgetItem(text);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// The number of labels decides how many column pairs the table gets. The end date matters for a
// free period alone.
QStringList periodLabels(PeriodKind kind, const QDate& start, const QDate& end)
{
    QStringList labels;
    switch (kind) {
    case PeriodKind::Year:
        return monthNames();
    case PeriodKind::Month: {
        const QString month = vexa::dateLocale().toString(start, QStringLiteral("MMM"));
        // February 2024 gives 29 labels; an invalid start date has no days and gives none.
        for (int day = 1; day <= start.daysInMonth(); ++day)
            labels << QString::number(day) + QLatin1Char(' ') + month;
        return labels;
    }
    case PeriodKind::Day:
        // Padded to two digits, from "00:00" to "23:00".
        for (int hour = 0; hour < kHours; ++hour)
            labels << QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        return labels;
    case PeriodKind::Period:
        // Both ends are included: 30 January to 2 February gives four labels. An end before the
        // start gives an empty list, and so no sub-period columns.
        for (QDate date = start; date <= end; date = date.addDays(1))
            labels << date.toString(QStringLiteral("dd.MM.yyyy"));
        return labels;
    case PeriodKind::None:
        break;
    }
    // Blank labels keep the column pairs in place when no button is chosen.
    for (int i = 0; i < kUnchosenSubPeriods; ++i)
        labels << QString();
    return labels;
}

// Fields are compared as integers, so an absent one equals 0.
bool sameValueKey(const QJsonObject& a, const QJsonObject& b)
{
    for (const char* key : kValueKeys) {
        if (a.value(QLatin1String(key)).toInt() != b.value(QLatin1String(key)).toInt())
            return false;
    }
    return true;
}

QRgb objectRowColour(int objectType, int stripe)
{
    for (const ObjectColours& colours : kObjectColours) {
        // The lowest bit picks the shade, which keeps the index at 0 or 1 for any stripe.
        if (colours.objectType == objectType)
            return colours.stripes[stripe & 1];
    }
    return kOtherColours[stripe & 1];
}

QRgb negativeConsumptionColour(int stripe)
{
    return kNegativeColours[stripe & 1];
}

// Amounts with the same four fields go into one entry, and entries keep the order in which they
// first appeared. Adding 1.5 and then 2 under one key leaves a single entry of 3.5.
void ReadingSums::add(const QJsonObject& valueRecord, double amount)
{
    // The new entry already holds the amount, so it can be appended unchanged if no match is
    // found.
    Entry added{{}, amount};
    for (int k = 0; k < kValueKeyCount; ++k)
        added.key[k] = valueRecord.value(QLatin1String(kValueKeys[k])).toInt();
    for (Entry& entry : entries) {
        if (std::equal(std::begin(entry.key), std::end(entry.key), std::begin(added.key))) {
            entry.sum += amount;
            return;
        }
    }
    entries.append(added);
}

QString ReadingSums::text(int resourceCode) const
{
    QString text;
    for (const Entry& entry : entries) {
        // Each sum is dressed up as a value record with its key fields and "ras", so the formatter
        // used for device rows words it the same way.
        QJsonObject record;
        for (int k = 0; k < kValueKeyCount; ++k)
            record.insert(QLatin1String(kValueKeys[k]), entry.key[k]);
        record.insert(QStringLiteral("ras"), vexa::doubleToStr(entry.sum, kSumDecimals));
        const QString line = valueTextFromJson(resourceCode, record, QStringLiteral("ras"));
        // Skipped before the line break is added, so an entry without text leaves no blank line.
        if (line.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    }
    return text;
}

ReadingsTable::ReadingsTable(QTableWidget* table)
    : table(table)
    , painter(table)
    , wholePeriod(false)
{
}

void ReadingsTable::setColumns(const QStringList& labels, bool wholePeriodColumn)
{
    // Kept for addSumRow, which needs to know what the last column holds.
    wholePeriod = wholePeriodColumn;
    vexa::clearTable(table);
    // 31 labels give 62 value columns, or 63 with the whole period.
    table->setColumnCount(FixedColumns + 2 * labels.size() + (wholePeriod ? 1 : 0));
    table->setHorizontalHeaderItem(SubscriberColumn, headerItem(tr("Абонент"), true));
    table->setHorizontalHeaderItem(DeviceColumn, headerItem(tr("Прибор учета"), true));
    // Indexed by the distance from ObjectIdColumn, so the names must stand in the order of the
    // columns.
    const char* const hidden[] = {"ObjectId", "ObjType", "AbonentId", "DeviceId", "TitleId", "EdId"};
    for (int column = ObjectIdColumn; column < FixedColumns; ++column) {
        table->setHorizontalHeaderItem(column, headerItem(QLatin1String(hidden[column - ObjectIdColumn]), false));
        table->setColumnHidden(column, true);
    }
    for (int k = 0; k < labels.size(); ++k) {
        table->setHorizontalHeaderItem(readingColumn(k), headerItem(labels[k] + tr("\n(показания)"), true));
        table->setHorizontalHeaderItem(consumptionColumn(k), headerItem(labels[k] + tr("\n(расход)"), true));
    }
    if (wholePeriod)
        table->setHorizontalHeaderItem(table->columnCount() - 1, headerItem(tr("Расход\nза весь период"), true));
}

QTableWidgetItem* ReadingsTable::newValueCell(const QString& text, QRgb colour) const
{
    return new ColourCell(text, colour, kCellAlignment);
}

int ReadingsTable::addRow(QRgb colour, const QString& header, const QStringList& fixedTexts,
                          const QVector<ValueCell>& values)
{
    // The row count before the insertion is the new row's index.
    const int row = table->rowCount();
    table->insertRow(row);
    QTableWidgetItem* headerCell = new QTableWidgetItem(header);
    headerCell->setTextAlignment(Qt::AlignCenter);
    table->setVerticalHeaderItem(row, headerCell);
    for (int column = SubscriberColumn; column < FixedColumns; ++column) {
        // value() gives an empty string past the end of the list, so an object without devices may
        // pass fewer texts.
        const QString text = fixedTexts.value(column);
        table->setItem(row, column, column <= DeviceColumn ? newValueCell(text, colour) : new QTableWidgetItem(text));
    }
    // Each value column gets an item even when values is short or empty. The list runs in column
    // order: index 0 is the first reading, 1 the first consumption, and a whole-period value comes
    // last.
    for (int column = FixedColumns; column < table->columnCount(); ++column) {
        const int value = column - FixedColumns;
        table->setItem(row, column,
                       value < values.size() ? newValueCell(values.at(value).text, values.at(value).colour)
                                             : newValueCell(QString(), colour));
    }
    return row;
}

void ReadingsTable::addSumRow(const QVector<ReadingSums>& subPeriods, const ReadingSums& wholePeriodSums,
                              int resourceCode)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto* headerCell = new QTableWidgetItem(tr(" Сумма расходов \n   по жилым помещениям   "));
    headerCell->setTextAlignment(Qt::AlignCenter);
    QFont bold = headerCell->font();
    bold.setWeight(kBoldWeight);
    headerCell->setFont(bold);
    table->setVerticalHeaderItem(row, headerCell);
    // The fixed cells of the sum row stay blank and carry just the colour.
    for (int column = SubscriberColumn; column < FixedColumns; ++column) {
        auto* item = new QTableWidgetItem();
        painter.setBackground(item, kSumRowColour);
        table->setItem(row, column, item);
    }
    auto sumCell = [&](const ReadingSums& sums) {
        QTableWidgetItem* item = newValueCell(sums.text(resourceCode), kSumRowColour);
        item->setFont(bold);
        return item;
    };
    // The second test stops at the table's last column if there are more sums than column pairs.
    for (int k = 0; k < subPeriods.size() && consumptionColumn(k) < table->columnCount(); ++k) {
        // Readings are not summed, so this cell is blank and cannot be edited.
        auto* reading = new QTableWidgetItem();
        reading->setFlags(kReadOnly);
        painter.setBackground(reading, kSumRowColour);
        table->setItem(row, readingColumn(k), reading);
        table->setItem(row, consumptionColumn(k), sumCell(subPeriods[k]));
    }
    // Without the flag the last column belongs to the last sub-period, and its sum would be
    // overwritten here.
    if (wholePeriod)
        table->setItem(row, table->columnCount() - 1, sumCell(wholePeriodSums));
}

void ReadingsTable::mergeSubscriberCells()
{
    mergeRuns(table, SubscriberColumn, ObjectIdColumn);
}

} // namespace talvix

// The readings table for a full year by day (365 sub-periods) of an address with 500
// meters, from a canned "Get_PeriodValues" reply: JSON parse plus the module's own fill
// (ReadingsFill), beside a plain fill of the same parsed reply that ends in the same
// visible table: the same texts and titles, row colours, read-only cells, hidden id
// columns, whole-period consumption, residential sum row, merged subscriber cells, and
// columns sized on the same sample of 100 rows. Each side runs in processes of its own.
// Goals: the module's path under 3 s, within 1.2x the plain fill's time and 1.5x its
// heap peak.

#include "frame/ReadingsFill.h"

#include "frame/ReadingsTable.h"
#include "kit/SideBench.h"
#include "metering/ValueTexts.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

namespace {

// Must be a multiple of kMetersPerObject: reply() adds whole objects, so 501 would yield 502
// devices while plainFill sizes its table for 501.
constexpr int kMeters = 500;
constexpr int kMetersPerObject = 2;
constexpr int kResourceCode = 2;
const QDate kStart(2023, 1, 1);
const QDate kEnd(2023, 12, 31);
constexpr int kSampleRows = 100;
constexpr int kResidential = 3;
constexpr int kColumnMargin = 8;
constexpr int kRowMargin = 2;
const QRgb kSumRowColour = 0xFFE9E2FF;

QStringList labels()
{
    return talvix::periodLabels(talvix::PeriodKind::Period, kStart, kEnd);
}

// A meter whose readings grow by its own daily consumption, which cycles through 0.125, 0.25,
// 0.375 and 0.5. Meter 0 starts from 100, so it reads 100.125 on the first day and 100.375 on the
// second. These steps are exact in binary and in three decimals, so the texts lose nothing to
// rounding.
QJsonObject meter(int index, int days)
{
    QJsonArray valTable;
    double reading = 100 + index;
    for (int day = 0; day < days; ++day) {
        const double consumption = 0.125 * (1 + (index + day) % 4);
        reading += consumption;
        valTable.append(QJsonArray{QJsonObject{{QStringLiteral("titleId"), 5},
                                               {QStringLiteral("edId"), 10},
                                               {QStringLiteral("prefixNum"), 0},
                                               {QStringLiteral("postfixNum"), 0},
                                               {QStringLiteral("val"), QString::number(reading, 'f', 3)},
                                               {QStringLiteral("ras"), QString::number(consumption, 'f', 3)}}});
    }
    return {{QStringLiteral("id"), 5000000 + index},
            {QStringLiteral("info"), QStringLiteral("Водосчетчик ВСХ-15\nЗаводской №: %1").arg(10000000 + index)},
            {QStringLiteral("titleId"), 5},
            {QStringLiteral("edId"), 10},
            {QStringLiteral("resCode"), kResourceCode},
            {QStringLiteral("valTable"), valTable}};
}

// Built on the first call and kept as bytes, not as a parsed document, so that each fill has to
// parse it again.
const QByteArray& reply()
{
    static const QByteArray bytes = [] {
        const int days = labels().size();
        QJsonArray objects;
        for (int first = 0; first < kMeters; first += kMetersPerObject) {
            QJsonArray devices;
            for (int index = first; index < first + kMetersPerObject; ++index)
                devices.append(meter(index, days));
            // Numbers the objects from 1 to 250. Those divisible by ten get type 5 and stay out of
            // the residential sums, which leaves 225 objects counted and 25 not.
            const int flat = first / kMetersPerObject + 1;
            objects.append(QJsonObject{{QStringLiteral("objType"), flat % 10 ? 3 : 5},
                                       {QStringLiteral("abonentId"), 3000 + flat},
                                       {QStringLiteral("objectId"), 2000 + flat},
                                       {QStringLiteral("abonentInfo"), QStringLiteral("Абонент %1").arg(flat)},
                                       {QStringLiteral("obj"), QStringLiteral("кв. %1").arg(flat)},
                                       {QStringLiteral("devices"), devices}});
        }
        const QJsonObject envelope = {
            {QStringLiteral("info"),
             QJsonObject{{QStringLiteral("resultType"), QStringLiteral("TABLE")}, {QStringLiteral("errorCode"), 0}}},
            {QStringLiteral("data"), objects}};
        return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// Both fills call this inside their own run, so the parse weighs on each side equally.
QJsonArray parsedObjects()
{
    return QJsonDocument::fromJson(reply()).object().value(QLatin1String("data")).toArray();
}

using Table = talvix::ReadingsTable;

// The table is a local, so its destruction belongs to the run here just as in plainFill.
void moduleFill()
{
    QTableWidget table;
    const QJsonArray objects = parsedObjects();
    talvix::ReadingsFill::Options options;
    options.sumMode = true;
    // With sumMode on, the 500 device rows must be followed by at least one more; a table of
    // exactly kMeters rows counts as a failure even if fill returned true.
    if (!talvix::ReadingsFill(&table, labels(), options).fill(objects) || table.rowCount() <= kMeters)
        bench::SideBench::fail(QStringLiteral("the table was not filled"));
}

// Leaving out the editable flag is what makes the cell read-only; it can still be selected.
QTableWidgetItem* plainItem(const QString& text, const QBrush& colour)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setBackground(colour);
    return item;
}

QTableWidgetItem* headerItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

void plainColumns(QTableWidget* table, const QStringList& days)
{
    // After the fixed columns come a reading and a consumption for each day and one closing total:
    // 365 days add 731 columns. The count has to be set before the headers are placed or columns
    // hidden.
    table->setColumnCount(Table::FixedColumns + 2 * days.size() + 1);
    table->setHorizontalHeaderItem(Table::SubscriberColumn, headerItem(QStringLiteral("Абонент")));
    table->setHorizontalHeaderItem(Table::DeviceColumn, headerItem(QStringLiteral("Прибор учета")));
    for (int column = Table::ObjectIdColumn; column < Table::FixedColumns; ++column)
        table->setColumnHidden(column, true);
    for (int day = 0; day < days.size(); ++day) {
        table->setHorizontalHeaderItem(Table::readingColumn(day), headerItem(days[day] + "\n(показания)"));
        table->setHorizontalHeaderItem(Table::consumptionColumn(day), headerItem(days[day] + "\n(расход)"));
    }
    table->setHorizontalHeaderItem(table->columnCount() - 1, headerItem(QStringLiteral("Расход\nза весь период")));
}

// The value record of a day with its consumption replaced, for the sum texts.
QString consumptionText(const QJsonObject& record, double amount, int decimals)
{
    // Works on a copy, so the record passed in keeps its own consumption. The amount is stored as
    // text because the reply carries its numbers that way.
    QJsonObject shown = record;
    shown.insert(QStringLiteral("ras"), QString::number(amount, 'f', decimals));
    return talvix::valueTextFromJson(kResourceCode, shown, QStringLiteral("ras"));
}

// One device's row: its fixed cells, a reading and a consumption per day, the
// whole-period consumption; the residential consumption goes into the day sums.
void plainDeviceRow(QTableWidget* table, int row, const QJsonObject& object, const QJsonObject& device,
                    const QBrush& colour, QVector<double>* sums)
{
    const QString val = QStringLiteral("val");
    const QString ras = QStringLiteral("ras");
    const int days = sums->size();
    table->setVerticalHeaderItem(row, headerItem(object.value(QLatin1String("obj")).toString()));
    table->setItem(row, Table::SubscriberColumn,
                   plainItem(object.value(QLatin1String("abonentInfo")).toString(), colour));
    table->setItem(row, Table::DeviceColumn, plainItem(device.value(QLatin1String("info")).toString(), colour));
    // Listed in column order. The subtraction of 2 below relies on ObjectIdColumn being 2 and the
    // three id columns being adjacent: column 3 picks objType.
    const char* const ids[] = {"objectId", "objType", "abonentId"};
    for (int column = Table::ObjectIdColumn; column <= Table::SubscriberIdColumn; ++column)
        table->setItem(row, column,
                       new QTableWidgetItem(QString::number(object.value(QLatin1String(ids[column - 2])).toInt())));
    auto* deviceId = new QTableWidgetItem(QString::number(device.value(QLatin1String("id")).toInt()));
    // The resource code travels as user data on the device id cell instead of taking a column.
    deviceId->setData(Qt::UserRole, device.value(QLatin1String("resCode")).toInt());
    table->setItem(row, Table::DeviceIdColumn, deviceId);
    table->setItem(row, Table::TitleIdColumn,
                   new QTableWidgetItem(QString::number(device.value(QLatin1String("titleId")).toInt())));
    table->setItem(row, Table::UnitIdColumn,
                   new QTableWidgetItem(QString::number(device.value(QLatin1String("edId")).toInt())));
    const bool residential = object.value(QLatin1String("objType")).toInt() == kResidential;
    const QJsonArray valTable = device.value(QLatin1String("valTable")).toArray();
    for (int day = 0; day < days; ++day) {
        // A day is itself an array of records; the sample puts one in each, so index 0 holds all
        // of that day's values.
        const QJsonObject record = valTable.at(day).toArray().at(0).toObject();
        table->setItem(row, Table::readingColumn(day),
                       plainItem(talvix::valueTextFromJson(kResourceCode, record, val), colour));
        table->setItem(row, Table::consumptionColumn(day),
                       plainItem(talvix::valueTextFromJson(kResourceCode, record, ras), colour));
        if (residential)
            (*sums)[day] += record.value(ras).toString().toDouble();
    }
    const QJsonObject first = valTable.first().toArray().at(0).toObject();
    const QJsonObject last = valTable.last().toArray().at(0).toObject();
    // The first reading already includes the first day's consumption, so the difference alone
    // would miss that day. Meter 0 goes from 100.125 to 213.875: 113.75, plus the first day's
    // 0.125, gives 113.875.
    const double total = last.value(val).toString().toDouble() - first.value(val).toString().toDouble()
                         + first.value(ras).toString().toDouble();
    QJsonObject shown = first;
    // The total takes the place of the reading in a copy of the first record, so it is formatted
    // with that record's title and unit ids.
    shown.insert(val, QString::number(total, 'f', 3));
    table->setItem(row, table->columnCount() - 1,
                   plainItem(talvix::valueTextFromJson(kResourceCode, shown, val), colour));
    // The last entry gathers whole-period totals, apart from the daily sums before it.
    if (residential)
        sums->last() += total;
}

// Fills the table's last row, so the row count must already be final and the sums complete. The
// record only lends its ids for formatting; its own consumption is replaced by each sum.
void plainSumRow(QTableWidget* table, const QJsonObject& record, const QVector<double>& sums)
{
    const int row = table->rowCount() - 1;
    const QBrush colour(QColor::fromRgba(kSumRowColour));
    auto* header = headerItem(QStringLiteral(" Сумма расходов \n   по жилым помещениям   "));
    // The header's font is the base for the whole row: the same bold copy is given to the sum
    // cells below.
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    table->setVerticalHeaderItem(row, header);
    for (int column = 0; column < Table::FixedColumns; ++column) {
        auto* item = new QTableWidgetItem();
        item->setBackground(colour);
        table->setItem(row, column, item);
    }
    const int days = sums.size() - 1;
    for (int column = Table::readingColumn(0); column < table->columnCount(); ++column) {
        // Odd offsets from the fixed columns are consumptions, even ones are readings and stay
        // blank. With 365 days the closing total sits at offset 730, an even one, so it needs its
        // own test to be shown.
        const bool consumption = column == table->columnCount() - 1 || (column - Table::FixedColumns) % 2;
        // Halving the offset gives the day, so offsets 2 and 3 both mean day 1; the closing column
        // takes the extra entry after the daily sums.
        const int day = column == table->columnCount() - 1 ? days : (column - Table::FixedColumns) / 2;
        auto* item = plainItem(consumption ? consumptionText(record, sums[day], 4) : QString(), colour);
        item->setFont(bold);
        table->setItem(row, column, item);
    }
}

// Columns sized as Qt does on a sample of rows; every device row has two text lines.
void plainSizing(QTableWidget* table)
{
    // Has to come before the resize, which then measures this many rows instead of going through
    // all 501.
    table->horizontalHeader()->setResizeContentsPrecision(kSampleRows);
    table->resizeColumnsToContents();
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column, table->columnWidth(column) + kColumnMargin);
    // Measured after the columns have their final widths, since wrapping, and with it the height,
    // depends on them. One measurement then serves every device row.
    table->resizeRowToContents(0);
    const int height = table->rowHeight(0) + kRowMargin;
    table->verticalHeader()->setDefaultSectionSize(height);
    // Stops one short of the end: the sum row has other contents and is measured by itself below.
    for (int row = 0; row + 1 < table->rowCount(); ++row)
        table->setRowHeight(row, height);
    table->resizeRowToContents(table->rowCount() - 1);
}

// Builds the comparison table in a fixed order: columns, row count, device rows, then the sum row,
// which needs finished sums, and sizing last, which needs the cell texts.
void plainFill()
{
    QTableWidget table;
    const QJsonArray objects = parsedObjects();
    const QStringList days = labels();
    table.setUpdatesEnabled(false);
    plainColumns(&table, days);
    // The device rows plus the sum row, allocated at once so that cells are set into existing rows
    // and the table does not grow row by row.
    table.setRowCount(kMeters + 1);
    // One entry a day and one more for the whole period, all starting at zero.
    QVector<double> sums(days.size() + 1);
    QJsonObject sumRecord;
    int row = 0;
    int stripe = 0;
    for (const QJsonValue& objectValue : objects) {
        const QJsonObject object = objectValue.toObject();
        // The stripe belongs to the object, not the row, so both meters of a flat share one
        // colour.
        const QBrush colour(
            QColor::fromRgba(talvix::objectRowColour(object.value(QLatin1String("objType")).toInt(), stripe)));
        const int first = row;
        for (const QJsonValue& deviceValue : object.value(QLatin1String("devices")).toArray()) {
            const QJsonObject device = deviceValue.toObject();
            plainDeviceRow(&table, row++, object, device, colour, &sums);
            // The first device's first record is kept as the pattern for the sum texts; later
            // devices leave it alone.
            if (sumRecord.isEmpty())
                sumRecord = device.value(QLatin1String("valTable")).toArray().at(0).toArray().at(0).toObject();
        }
        // Merges the subscriber cell over the object's rows only when there is more than one. The
        // second object starts at row 2 and ends with row at 4, so its span covers two rows.
        if (row - first > 1)
            table.setSpan(first, Table::SubscriberColumn, row - first, 1);
        stripe = 1 - stripe;
    }
    plainSumRow(&table, sumRecord, sums);
    plainSizing(&table);
    table.setUpdatesEnabled(true);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must be set first;
    // the tables then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::SideBench bench(QStringLiteral("readings"));
    // Builds the canned reply during preparation, so generating it is not left to the first parse.
    bench.setPreparation([] { reply(); });
    bench.addSide({QStringLiteral("plain"), plainFill});
    bench.addSide({QStringLiteral("module"), moduleFill});
    const QString title = QStringLiteral("Readings table, 500 meters x 365 days: ");
    bench.addFillFigures(title, QStringLiteral("module"), QStringLiteral("≤ 3 s"));
    bench.addNote(QStringLiteral("the plain fill knows the sample's shape (one value a day, two devices an object, "
                                 "two text lines a device row) and checks nothing"));
    return bench.run(argc, argv);
}

/*
 * Turns the server's per-device session statistics into a grid of devices by days, and reads that
 * grid back for the details pane and the text report. setPeriod has to run before addDevices,
 * because each statistic entry is matched by text against the day headers it creates. The records
 * of a day are stored in the cell itself under kRecordsRole, so the static readers work from a
 * table or a cell and need no SessionTable object. A new setPeriod drops the cells and their
 * records together.
 */
#include "SessionTable.h"

#include "metering/Dictionaries.h"
#include "reply/JsonNumbers.h"
#include "widgets/CellPainter.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QTableWidget>

#include <functional>

namespace plug_rawdata {

namespace {

const char kContext[] = "plug_rawdata::SessionTable";
const int kIdColumn = 0;
const int kDeviceColumn = 1;
const int kFirstDayColumn = 2;
// Serves both as the reply's "unknown" code and as the starting value in codeText.
const int kUnknown = 255;
// Both limits are inclusive: counts 0 to 18 take the first text colour, 19 to 23 the second, and
// from 24 on the text colour is left alone.
const int kLowCount = 18;
const int kFewCount = 23;
const int kRecordsRole = Qt::UserRole;
const char kDayFormat[] = "yyyy-MM-dd";
const char kServerTimeFormat[] = "yyyy-MM-dd HH:mm:ss";
const char kReportTimeFormat[] = "dd.MM.yyyy HH:mm:ss";
const char kDetailsStyle[] = "<style>* { color: #000000; background: #ffffff }table {width: 260px; "
                             "background: #eeeeee; }td {padding: 4px; }</style>\n";
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

const QRgb kDeviceColours[] = {0xFFEEE4BC, 0xFFFFF6D1};
const QRgb kLowCountColour = 0xFF800000;
const QRgb kFewCountColour = 0xFF330000;

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// Builds the header text and also the key dayColumn looks for, so both sides must go through here:
// "2024-03-05" becomes that date, a line break and the translated word.
QString dayKey(const QString& day)
{
    return day + tr("\nКол-во");
}

QTableWidgetItem* newCell(const QString& text, const vexa::CellPainter& painter, QRgb background)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(kCentred);
    painter.setBackground(item, background);
    return item;
}

QTableWidgetItem* newHeader(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(kCentred);
    return item;
}

// A code of 8 bits as its text; empty when missing, not such a number or "unknown" (255).
QString codeText(const QJsonValue& value, const std::function<QString(quint8)>& text)
{
    quint8 code = kUnknown;
    if (!talvix::readNumberAs(value, &code) || code == kUnknown)
        return QString();
    return text(code);
}

// Going through toVariant accepts a number or a string for identNum and manId alike. Missing parts
// keep their separator inside the text, so a device without a version shows two spaces there; only
// the ends are trimmed.
QString deviceText(const QJsonObject& device)
{
    const QString type = codeText(device.value(QLatin1String("devType")), &talvix::resourceShortCode);
    const QString version =
        codeText(device.value(QLatin1String("ver")), [](quint8 code) { return QString::number(code); });
    return QStringList{type, device.value(QLatin1String("identNum")).toVariant().toString(), version,
                       device.value(QLatin1String("manId")).toVariant().toString()}
        .join(QLatin1Char(' '))
        .trimmed();
}

// Zero, negative and unreadable identifiers all give an empty cell.
QString idText(const QJsonValue& value)
{
    qint64 id = 0;
    return talvix::readWholeNumber(value, &id) && id > 0 ? QString::number(id) : QString();
}

QString recordText(const QJsonObject& record, const char* key)
{
    return record.value(QLatin1String(key)).toVariant().toString();
}

// A text that does not match the server format gives an empty string, so the report line stays
// with that time blank. "2024-03-05 07:08:09" becomes "05.03.2024 07:08:09".
QString reportTime(const QString& serverTime)
{
    const QDateTime time = QDateTime::fromString(serverTime, QLatin1String(kServerTimeFormat));
    return time.isValid() ? time.toString(QLatin1String(kReportTimeFormat)) : QString();
}

QString recordsHtml(const QJsonArray& records)
{
    QString html = QStringLiteral("<br><table border=\"0\">");
    html += QStringLiteral("<tr><td>&nbsp;</td>") + tr("<td>Дата показаний</td><td>Дата записи в БД</td><td>RSSI</td>")
            + QStringLiteral("</tr>");
    int number = 0;
    // Rows are numbered from 1 in reply order; an element that is not an object still takes a
    // number and shows blank fields.
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        html += QStringLiteral("<tr><td> %1 </td>").arg(++number);
        for (const char* key : {"arcDate", "recDate", "rssi"})
            html += QStringLiteral("<td> ") + recordText(record, key).toHtmlEscaped() + QStringLiteral(" </td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

SessionTable::SessionTable(QTableWidget* table)
    : table(table)
{
}

void SessionTable::setPeriod(const QDate& first, int days)
{
    // clear() drops items and headers but keeps the dimensions, so rows and columns are set
    // explicitly afterwards. Three days give five columns, with the days in columns 2 to 4.
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(kFirstDayColumn + days);
    table->setHorizontalHeaderItem(kIdColumn, newHeader(tr("Идентификатор\nв БД")));
    table->setHorizontalHeaderItem(kDeviceColumn, newHeader(tr("Устройство")));
    for (int day = 0; day < days; ++day) {
        const QString text = dayKey(first.addDays(day).toString(QLatin1String(kDayFormat)));
        table->setHorizontalHeaderItem(kFirstDayColumn + day, newHeader(text));
    }
}

// With an empty array no element is examined, so error keeps whatever the caller put there.
bool SessionTable::addDevices(const QJsonArray& devices, QString* error)
{
    for (const QJsonValue& element : devices) {
        if (!addDevice(element, error))
            return false;
    }
    return true;
}

// The error text is set first and cleared only at the end, so each early return already carries
// its reason.
bool SessionTable::addDevice(const QJsonValue& element, QString* error)
{
    *error = tr("Неверный формат данных.");
    if (!element.isObject())
        return false;
    const QJsonObject device = element.toObject();
    const int row = table->rowCount();
    // Taken from the row's index before insertion, so stripes alternate 0, 1, 0 down the table.
    const int stripe = row % 2;
    table->insertRow(row);
    const vexa::CellPainter painter(table);
    const QRgb plain = vexa::CellColours::lightStripe(stripe);
    table->setItem(row, kIdColumn, newCell(idText(device.value(QLatin1String("deviceId"))), painter, plain));
    table->setItem(row, kDeviceColumn, newCell(deviceText(device), painter, kDeviceColours[stripe]));
    // Each day gets an item even when the reply has nothing for it, because fillDay writes through
    // table->item() without a null check.
    for (int column = kFirstDayColumn; column < table->columnCount(); ++column)
        table->setItem(row, column, newCell(QString(), painter, plain));
    const QJsonValue statistic = device.value(QLatin1String("statistic"));
    // Checked only after the row is built: a device without a statistic array stays visible with
    // blank days, and loading stops there.
    if (!statistic.isArray())
        return false;
    for (const QJsonValue& day : statistic.toArray()) {
        if (day.isObject())
            fillDay(row, day.toObject());
    }
    error->clear();
    return true;
}

void SessionTable::fillDay(int row, const QJsonObject& statistic)
{
    const int column = dayColumn(statistic.value(QLatin1String("date")).toString());
    const qint64 count = talvix::wholeNumber(statistic.value(QLatin1String("count")), -1);
    // A date outside the period or a negative count leaves the cell blank, which keeps "no data"
    // distinct from a reported 0.
    if (column < 0 || count < 0)
        return;
    QTableWidgetItem* cell = table->item(row, column);
    cell->setText(QString::number(count));
    if (count <= kFewCount)
        vexa::CellPainter(table).setText(cell, count <= kLowCount ? kLowCountColour : kFewCountColour);
    const QJsonValue dates = statistic.value(QLatin1String("dates"));
    // Records are attached only to a non-zero count, so a cell showing 0 yields none from this
    // entry.
    if (count != 0 && dates.isArray())
        cell->setData(kRecordsRole, dates.toArray());
}

// Compares against the visible header text, so changing a day header elsewhere would break the
// match.
int SessionTable::dayColumn(const QString& date) const
{
    const QString key = dayKey(date);
    for (int column = kFirstDayColumn; column < table->columnCount(); ++column) {
        if (table->horizontalHeaderItem(column)->text() == key)
            return column;
    }
    return -1;
}

QJsonArray SessionTable::records(const QTableWidgetItem* cell)
{
    return cell ? cell->data(kRecordsRole).toJsonArray() : QJsonArray();
}

QString SessionTable::detailsHtml(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* device = table->item(row, kDeviceColumn);
    QString html = QLatin1String(kDetailsStyle) + QStringLiteral("<b>")
                   + (device ? device->text().toHtmlEscaped() : QString()) + QStringLiteral("</b>");
    // With a single day column (three columns in all) any clicked column shows that day. With more
    // days, a click on the identifier or device column yields just the device heading.
    const int day = table->columnCount() == kFirstDayColumn + 1 ? kFirstDayColumn : column;
    if (day < kFirstDayColumn)
        return html;
    const QTableWidgetItem* cell = table->item(row, day);
    if (!cell)
        return html;
    if (!cell->text().isEmpty())
        html += tr("<br>Количество записей: <b>") + cell->text() + QStringLiteral("</b>\n");
    const QJsonArray dayRecords = records(cell);
    if (!dayRecords.isEmpty())
        html += recordsHtml(dayRecords);
    return html;
}

// The cell must not be null. An empty device name with a count still gives a block; only when both
// are empty is nothing returned.
QString SessionTable::reportBlock(const QString& device, const QTableWidgetItem* cell)
{
    const QString count = cell->text();
    if (device.isEmpty() && count.isEmpty())
        return QString();
    QString block = device + QStringLiteral("   ") + count + QLatin1Char('\n');
    if (count.isEmpty() || count == QLatin1String("0"))
        return block;
    for (const QJsonValue& value : records(cell)) {
        const QJsonObject record = value.toObject();
        block += reportTime(recordText(record, "arcDate")) + QStringLiteral("      ")
                 + reportTime(recordText(record, "recDate")) + QStringLiteral("     ") + recordText(record, "rssi")
                 + QLatin1Char('\n');
    }
    return block;
}

} // namespace plug_rawdata

/*
 * Lays out a result table for one of two device kinds and fills it from the server's JSON rows.
 * The kind chosen at construction must be the same for setupColumns and fill, because cells are
 * placed by fixed column numbers that match the order of the headings. Filling writes the Id cell
 * with its role data first and then branches to the cells of the kind. A pulse counter folds its
 * attached devices into one text cell, which is read leniently, while the other fields go through
 * the checked reply row.
 */
#include "MeterRows.h"

#include "frame/TableFill.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "reply/ReplyRow.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>

namespace plug_meters {

namespace {

// Texts are looked up under the form's translation context, so changing this string loses their
// translations.
const char kContext[] = "plug_meters::Form";
const int kHexDigits = 2;
const qint64 kMaxByte = 255;
const qint64 kMaxCode = 65535;
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// The meter kind's text columns after the Id, in order.
const char* const kMeterFields[] = {"wmbus", "devInfo", "install", "abonent", "poverka", "note"};

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QString hex(qint64 value)
{
    return vexa::intToHex(qint32(value), kHexDigits);
}

QString serial(const QJsonValue& identNum)
{
    return talvix::serialNumberText(identNum.toVariant());
}

} // namespace

MeterRows::MeterRows(QTableWidget* resultTable, bool salvenKind, bool systemAccount)
    : table(resultTable)
    , salven(salvenKind)
    , systemRole(systemAccount)
{
}

void MeterRows::setupColumns()
{
    // The order of the headings is a contract with fillSalven and fillMeter. In the meter layout
    // ResCode has to stay at index 7, which is ResCodeColumn.
    if (salven)
        talvix::setColumns(table, {tr("Id"), tr("Параметры\nWMBus"), tr("Устройство"), tr("Поверка"),
                                   tr("Подключенные приборы"), tr("Информация")});
    else
        talvix::setColumns(table, {tr("Id"), tr("Параметры\nWMBus"), tr("Прибор\nучета"), tr("Установка"),
                                   tr("Абонент"), tr("Поверка"), tr("Информация"), tr("ResCode")});
    for (int column = 0; column < table->columnCount(); ++column) {
        if (salven || column != ResCodeColumn)
            table->horizontalHeaderItem(column)->setTextAlignment(kCentred);
    }
    // A hidden Id column still holds its cells, so the row buttons work the same for accounts that
    // cannot see it.
    table->setColumnHidden(IdColumn, !systemRole);
    // The pulse-counter layout ends at column 5 and has no resource column to hide.
    if (!salven)
        table->setColumnHidden(ResCodeColumn, true);
    vexa::fitTableToContents(table);
}

bool MeterRows::fill(const QJsonArray& rows, QString* error)
{
    const bool filled = talvix::fillTableFromRows(
        table, talvix::ReplyRows(rows),
        [this](const talvix::ReplyRow& device, int row) {
            const qint64 id = device.id(QLatin1String("id"));
            auto* idCell = talvix::newListCell(QString::number(id), row, kCentred);
            idCell->setData(IdRole, id);
            // An absent format or connection type is stored as 0, the pair of values that the form
            // treats as a device it may change.
            idCell->setData(DataFormatRole, device.optionalInteger(QLatin1String("loraDataFormat"), 0, kMaxCode, 0));
            idCell->setData(ConnectTypeRole, device.optionalInteger(QLatin1String("connectType"), 0, kMaxCode, 0));
            table->setItem(row, IdColumn, idCell);
            if (salven)
                fillSalven(row, device);
            else
                fillMeter(row, device);
        },
        error);
    // After a failure the table's row count is the index of the refused element: with rows 0 to 2
    // filled, element 3 is the one to look at.
    if (filled) {
        vexa::fitListToContents(table);
        return true;
    }
    // An element that is no object at all has the list's own text.
    if (!rows.at(table->rowCount()).isObject())
        *error = tr("Неверный формат данных.");
    return false;
}

void MeterRows::setCell(int row, int column, const QString& text)
{
    table->setItem(row, column, talvix::newListCell(text, row, kLeft));
}

void MeterRows::fillMeter(int row, const talvix::ReplyRow& meter)
{
    int column = IdColumn;
    // The column is advanced before use, so the six fields land in columns 1 to 6, between the Id
    // and ResCode. A new field here would run into column 7.
    for (const char* name : kMeterFields)
        setCell(row, ++column, meter.text(QLatin1String(name)));
    // The hidden resource cell keeps only its text and code.
    const qint64 resCode = meter.optionalInteger(QLatin1String("resCode"), 0, kMaxCode, 0);
    table->setItem(row, ResCodeColumn, talvix::newTableItem(QString::number(resCode), {{Qt::UserRole, int(resCode)}}));
}

void MeterRows::fillSalven(int row, const talvix::ReplyRow& counter)
{
    // Version and device type are bytes: the range 0 to 255 is checked on reading, and an absent
    // value is shown as 0.
    setCell(row, 1,
            QStringLiteral("ManId: ") + counter.text(QLatin1String("manId")) + QStringLiteral("\nIdentNum: ")
                + serial(counter.value(QLatin1String("identNum"))) + QStringLiteral("\nVer: ")
                + hex(counter.optionalInteger(QLatin1String("ver"), 0, kMaxByte, 0)) + QStringLiteral("\nDevType: ")
                + hex(counter.optionalInteger(QLatin1String("devType"), 0, kMaxByte, 0)));
    setCell(row, 2,
            QStringLiteral("Модель: ") + counter.text(QLatin1String("modelName")) + QStringLiteral("\nПроизводитель: ")
                + counter.text(QLatin1String("manufName")) + QStringLiteral("\nЗаводской №: ")
                + counter.text(QLatin1String("zavNum")));
    setCell(row, 3, counter.text(QLatin1String("poverka")));
    setCell(row, 4, channelText(counter));
    setCell(row, 5, counter.text(QLatin1String("note")));
}

// Channel entries that are no objects are skipped, as are fields of the wrong type: the
// text describes what the counter reports and refuses nothing.
QString MeterRows::channelText(const talvix::ReplyRow& counter) const
{
    QString text;
    // A missing value or one that is no array becomes an empty array, so the cell is simply left
    // empty.
    const QJsonArray channels = counter.value(QLatin1String("channels")).toArray();
    for (const QJsonValue& entry : channels) {
        if (!entry.isObject())
            continue;
        const QJsonObject channel = entry.toObject();
        auto field = [&channel](const char* name) { return talvix::replyText(channel.value(QLatin1String(name))); };
        // A missing or non-numeric value reads as 0, so a channel without a number is titled as
        // channel 1.
        auto code = [&channel](const char* name) { return channel.value(QLatin1String(name)).toInt(); };
        // The blank line separates channels, so it is added only when an earlier channel has
        // produced text.
        if (!text.isEmpty())
            text += QLatin1String("\n\n");
        // Numbered from 1, as the meter editor titles the channel.
        text += tr("Канал ") + QString::number(code("channel") + 1) + QLatin1String(":\n");
        if (systemRole)
            text += QLatin1String("Id: ")
                    + QString::number(talvix::wholeNumber(channel.value(QLatin1String("deviceId")), 0))
                    + QLatin1String("; ");
        text += QLatin1String("WMBus: ") + field("manId") + QLatin1Char(' ')
                + serial(channel.value(QLatin1String("identNum"))) + QLatin1Char(' ') + hex(code("ver"))
                + QLatin1Char(' ') + hex(code("devType")) + QLatin1Char('\n');
        // Tests for the key and not for its value, so a reported resource code of 0 is still named
        // while an absent one is left out.
        if (channel.contains(QLatin1String("resCode")))
            text += talvix::resourceName(quint16(code("resCode"))) + QLatin1String("; ");
        text += field("manufName") + QLatin1String("; ") + field("modelName");
        if (channel.contains(QLatin1String("zavNum")))
            text += tr("\nЗаводской №: ") + field("zavNum");
        text += tr("\nОбъект: ") + field("obj");
        if (channel.contains(QLatin1String("abonentName")))
            text += tr("; Абонент: ") + field("abonentName");
    }
    return text;
}

} // namespace plug_meters

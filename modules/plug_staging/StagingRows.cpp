/*
 * Turns the reply's JSON rows into table cells: setupColumns makes the seven headers, and fill
 * passes each row to fillRow, which builds the cell texts in header order. The readings of a
 * device share one cell, a line for each value. The table widget belongs to the caller and must
 * outlive the object.
 */
#include "StagingRows.h"

#include "frame/TableFill.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "metering/ValueTexts.h"
#include "reply/ReplyRow.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>

#include <iterator>

namespace plug_staging {

namespace {

// This class has no tr() of its own, so its texts are looked up in the form's translation context.
const char kContext[] = "plug_staging::Form";
const int kHexDigits = 2;
const qint64 kMaxByte = 255;
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

QString hex(qint64 value)
{
    return vexa::intToHex(qint32(value), kHexDigits, true);
}

} // namespace

StagingRows::StagingRows(QTableWidget* resultTable)
    : table(resultTable)
{
}

void StagingRows::setupColumns()
{
    // Only the readings header is a translated text.
    talvix::setColumns(table, {QStringLiteral("WMBus\nManId"), QStringLiteral("WMBus\nIdentNum"),
                               QStringLiteral("WMBus\nDevType"), QStringLiteral("WMBus\nVer"),
                               QStringLiteral("Дата записи (UTC)"), QStringLiteral("Дата показаний (UTC)"),
                               QCoreApplication::translate(kContext, "Показания")});
    for (int column = 0; column < table->columnCount(); ++column)
        table->horizontalHeaderItem(column)->setTextAlignment(kCentred);
    vexa::fitTableToContents(table);
}

bool StagingRows::fill(const QJsonArray& rows, QString* error)
{
    const bool filled = talvix::fillTableFromRows(
        table, talvix::ReplyRows(rows), [this](const talvix::ReplyRow& reading, int row) { fillRow(row, reading); },
        error);
    if (filled) {
        vexa::fitListToContents(table);
        return true;
    }
    // An element that is no object at all has the list's own text, without a full stop.
    if (!rows.at(table->rowCount()).isObject())
        *error = QCoreApplication::translate(kContext, "Неверный формат данных");
    return false;
}

void StagingRows::fillRow(int row, const talvix::ReplyRow& reading)
{
    // The range 0 to 255 is what makes the later casts to quint8 lossless; a missing field counts
    // as 0.
    const qint64 devType = reading.optionalInteger(QLatin1String("devType"), 0, kMaxByte, 0);
    const QString texts[] = {
        reading.text(QLatin1String("manId")),
        talvix::serialNumberText(reading.value(QLatin1String("identNum")).toVariant()),
        hex(devType) + QLatin1String(" - ") + talvix::mbusDeviceTypeName(quint8(devType)),
        hex(reading.optionalInteger(QLatin1String("ver"), 0, kMaxByte, 0)),
        reading.text(QLatin1String("recDate")),
        reading.text(QLatin1String("arcDate")),
        valuesText(quint8(devType), reading.value(QLatin1String("values")).toArray()),
    };
    // The order of the texts must match the headers in setupColumns. Columns 2 and 6, the device
    // type with its name and the readings, are left-aligned; the others are centred.
    for (int column = 0; column < int(std::size(texts)); ++column)
        table->setItem(row, column,
                       talvix::newListCell(texts[column], row, column == 2 || column == 6 ? kLeft : kCentred));
}

// A value entry that is no object reads as an empty one: an empty line.
QString StagingRows::valuesText(quint8 deviceType, const QJsonArray& values)
{
    // Joining puts breaks only between values: three values give three lines, and a missing or
    // empty array gives an empty cell.
    QStringList lines;
    for (const QJsonValue& value : values)
        lines << talvix::valueText(deviceType, talvix::valueRecordFromJson(value.toObject()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace plug_staging

/*
 * Turns the server's array of LoRa devices into table rows, one per channel. fill() first measures
 * the leading run of well-formed devices, then sizes the table once and writes that run, merging
 * the DevEUI and format cells of devices with several channels. setupColumns() has to come before
 * fill(), because it sets the columns and removes the spans of the previous fill. The column
 * positions are shared with Form, which reads the DevEUI and Id cells back.
 */
#include "LoraRows.h"

#include "frame/TableFill.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "reply/JsonNumbers.h"
#include "reply/JsonText.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTableWidget>

namespace plug_lorameters {

namespace {

// Texts are looked up in the translation context of Form, since LoraRows is no QObject with a
// context of its own. A different string here would miss those translations and show the source
// text.
const char kContext[] = "plug_lorameters::Form";
const int kHexDigits = 2;
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QString field(const QJsonObject& object, const char* name)
{
    return talvix::replyText(object.value(QLatin1String(name)));
}

QString hex(const QJsonObject& object, const char* name)
{
    return vexa::intToHex(qint32(object.value(QLatin1String(name)).toInt()), kHexDigits);
}

QJsonArray channelsOf(const QJsonObject& device)
{
    // A missing or non-array "channels" gives an empty array, so such a device counts as well
    // formed and adds no rows.
    return device.value(QLatin1String("channels")).toArray();
}

// A device is taken whole or not at all: every channel an object with a whole id.
bool isWellFormed(const QJsonValue& element)
{
    if (!element.isObject())
        return false;
    const QJsonArray channels = channelsOf(element.toObject());
    for (const QJsonValue& channel : channels) {
        // The fallback of -1 lets a missing id fail the same test as a negative one, while an id
        // of 0 passes.
        if (!channel.isObject() || talvix::wholeNumber(channel.toObject().value(QLatin1String("id")), -1) < 0)
            return false;
    }
    return true;
}

} // namespace

LoraRows::LoraRows(QTableWidget* resultTable, bool systemAccount)
    : table(resultTable)
    , systemRole(systemAccount)
{
}

void LoraRows::setupColumns()
{
    // Spans outlive the cells they were set for; left in place, they would merge unrelated rows of
    // the next list.
    table->clearSpans();
    talvix::setColumns(table, {tr("DevEUI"), tr("Формат данных"), tr("Установка"), tr("Id"), tr("Параметры\nWMBus"),
                               tr("Устройство")});
    for (int column = 0; column < table->columnCount(); ++column)
        table->horizontalHeaderItem(column)->setTextAlignment(kCentred);
    // The column is hidden, not left out, so the later column numbers stay the same and Form can
    // still read the Id cell.
    table->setColumnHidden(IdColumn, !systemRole);
    vexa::fitTableToContents(table);
}

bool LoraRows::fill(const QJsonArray& devices, QString* error)
{
    int wellFormed = 0;
    int rows = 0;
    // Stops at the first malformed device. Devices with 2, 0 and 1 channels give wellFormed 3 and
    // rows 3.
    while (wellFormed < devices.size() && isWellFormed(devices.at(wellFormed)))
        rows += channelsOf(devices.at(wellFormed++).toObject()).size();
    {
        // The inner block ends the fill scope before the table is fitted to its contents below.
        talvix::TableFillScope scope(table);
        table->setRowCount(rows);
        int row = 0;
        // Devices alternate their colour, also those without channels: a device is a stripe.
        for (int stripe = 0; stripe < wellFormed; ++stripe) {
            const QJsonObject device = devices.at(stripe).toObject();
            const QJsonArray channels = channelsOf(device);
            for (const QJsonValue& channel : channels)
                fillChannel(row++, device, channel.toObject(), stripe);
            // Qt rejects a span of a single cell with a warning, so devices with one channel are
            // skipped.
            if (channels.size() > 1) {
                // row already points past the device's last channel. For devices of 2 and 3
                // channels, row is 5 after the second one, so its span starts at 5 - 3 = 2.
                table->setSpan(row - channels.size(), DevEuiColumn, channels.size(), 1);
                table->setSpan(row - channels.size(), FormatColumn, channels.size(), 1);
            }
        }
    }
    // error is written only on failure and must then point to a string.
    if (wellFormed == devices.size()) {
        vexa::fitListToContents(table);
        return true;
    }
    *error = tr("Неверный формат данных.");
    return false;
}

void LoraRows::fillChannel(int row, const QJsonObject& device, const QJsonObject& channel, int stripe)
{
    const QString devEui = field(device, "devEUI");
    const int format = device.value(QLatin1String("loraDataFormat")).toInt();
    const qint64 id = talvix::wholeNumber(channel.value(QLatin1String("id")), 0);
    auto cell = [stripe](const QString& text, Qt::Alignment alignment) {
        return talvix::newListCell(text, stripe, alignment);
    };
    QTableWidgetItem* devEuiCell = cell(devEui, kCentred);
    // The raw value is kept under Qt::UserRole beside the displayed text, as for the format and
    // the Id. The table takes ownership of each item.
    devEuiCell->setData(Qt::UserRole, devEui);
    table->setItem(row, DevEuiColumn, devEuiCell);
    QTableWidgetItem* formatCell = cell(talvix::dataFormatName(unsigned(format)), kLeft);
    formatCell->setData(Qt::UserRole, format);
    table->setItem(row, FormatColumn, formatCell);
    // The literal positions 2, 4 and 5 follow the heading order in setupColumns() and have to move
    // with it.
    table->setItem(row, 2, cell(field(channel, "install"), kLeft));
    QTableWidgetItem* idCell = cell(QString::number(id), kCentred);
    idCell->setData(Qt::UserRole, id);
    table->setItem(row, IdColumn, idCell);
    table->setItem(row, 4,
                   cell(QStringLiteral("ManId: ") + field(channel, "manId") + QStringLiteral("\nIdentNum: ")
                            + talvix::serialNumberText(channel.value(QLatin1String("identNum")).toVariant())
                            + QStringLiteral("\nVer: 0x") + hex(channel, "ver") + QStringLiteral("\nDevType: 0x")
                            + hex(channel, "devType"),
                        kLeft));
    table->setItem(row, 5, cell(deviceText(channel), kLeft));
}

QString LoraRows::deviceText(const QJsonObject& channel)
{
    // Optional parts appear only if their key is present, but the separator between manufacturer
    // and model is written in any case. Manufacturer A and model B alone give "A; B"; a zavNum of
    // 17 adds a second line with that number.
    QString text;
    if (channel.contains(QLatin1String("resCode")))
        text = talvix::resourceName(quint16(channel.value(QLatin1String("resCode")).toInt())) + QLatin1String("; ");
    text += field(channel, "manufName") + QLatin1String("; ") + field(channel, "modelName");
    if (channel.contains(QLatin1String("zavNum")))
        text += tr("\nЗаводской №: ") + field(channel, "zavNum");
    if (channel.contains(QLatin1String("abonentName")))
        text += tr("; Абонент: ") + field(channel, "abonentName");
    return text;
}

} // namespace plug_lorameters

#include "LoraRows.h"

#include "frame/JsonNumber.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTableWidget>

namespace {

const char kContext[] = "Form";
const int kColumns = 6;
const int kHexDigits = 2;
const QColor kFirstDevice(0xFF, 0xFF, 0xFF);
const QColor kSecondDevice(0xF0, 0xF0, 0xF0);
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::ItemFlags kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QString field(const QJsonObject& object, const char* name)
{
    return object.value(QLatin1String(name)).toString();
}

QString hex(const QJsonObject& object, const char* name)
{
    return vexa::intToHex(qint32(object.value(QLatin1String(name)).toInt()), kHexDigits);
}

QJsonArray channelsOf(const QJsonObject& device)
{
    return device.value(QLatin1String("channels")).toArray();
}

// A device is taken whole or not at all: every channel an object with a whole id.
bool isWellFormed(const QJsonValue& element)
{
    if (!element.isObject())
        return false;
    const QJsonArray channels = channelsOf(element.toObject());
    for (const QJsonValue& channel : channels) {
        if (!channel.isObject() || talvix::wholeNumber(channel.toObject().value(QLatin1String("id")), -1) < 0)
            return false;
    }
    return true;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment, const QColor& background)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(kCellFlags);
    item->setBackground(background);
    return item;
}

} // namespace

LoraRows::LoraRows(QTableWidget* resultTable, bool systemAccount)
    : table(resultTable)
    , systemRole(systemAccount)
{
}

void LoraRows::setupColumns()
{
    vexa::resetTable(table);
    table->clearSpans();
    const QStringList headers = {tr("DevEUI"), tr("Формат данных"), tr("Установка"), tr("Id"), tr("Параметры\nWMBus"),
                                 tr("Устройство")};
    table->setColumnCount(kColumns);
    for (int column = 0; column < headers.size(); ++column) {
        auto* header = new QTableWidgetItem(headers.at(column));
        header->setTextAlignment(kCentred);
        table->setHorizontalHeaderItem(column, header);
    }
    table->setColumnHidden(IdColumn, !systemRole);
    vexa::fitTableToContents(table);
}

bool LoraRows::fill(const QJsonArray& devices, QString* error)
{
    int wellFormed = 0;
    int rows = 0;
    while (wellFormed < devices.size() && isWellFormed(devices.at(wellFormed)))
        rows += channelsOf(devices.at(wellFormed++).toObject()).size();
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows);
    int row = 0;
    for (int index = 0; index < wellFormed; ++index) {
        const QJsonObject device = devices.at(index).toObject();
        const QJsonArray channels = channelsOf(device);
        // Devices alternate their colour, also those without channels.
        const QColor& background = index % 2 ? kSecondDevice : kFirstDevice;
        for (const QJsonValue& channel : channels)
            fillChannel(row++, device, channel.toObject(), background);
        if (channels.size() > 1) {
            table->setSpan(row - channels.size(), DevEuiColumn, channels.size(), 1);
            table->setSpan(row - channels.size(), FormatColumn, channels.size(), 1);
        }
    }
    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    if (wellFormed == devices.size())
        return true;
    *error = tr("Неверный формат данных.");
    return false;
}

void LoraRows::fillChannel(int row, const QJsonObject& device, const QJsonObject& channel, const QColor& background)
{
    const QString devEui = field(device, "devEUI");
    const int format = device.value(QLatin1String("loraDataFormat")).toInt();
    const qint64 id = talvix::wholeNumber(channel.value(QLatin1String("id")), 0);
    QTableWidgetItem* devEuiCell = cell(devEui, kCentred, background);
    devEuiCell->setData(Qt::UserRole, devEui);
    table->setItem(row, DevEuiColumn, devEuiCell);
    QTableWidgetItem* formatCell = cell(talvix::dataFormatName(unsigned(format)), kLeft, background);
    formatCell->setData(Qt::UserRole, format);
    table->setItem(row, FormatColumn, formatCell);
    table->setItem(row, 2, cell(field(channel, "install"), kLeft, background));
    QTableWidgetItem* idCell = cell(QString::number(id), kCentred, background);
    idCell->setData(Qt::UserRole, id);
    table->setItem(row, IdColumn, idCell);
    table->setItem(row, 4, cell(QStringLiteral("ManId: ") + field(channel, "manId") + QStringLiteral("\nIdentNum: ")
                                    + talvix::serialNumberText(channel.value(QLatin1String("identNum")).toVariant())
                                    + QStringLiteral("\nVer: 0x") + hex(channel, "ver") + QStringLiteral("\nDevType: 0x")
                                    + hex(channel, "devType"),
                                kLeft, background));
    table->setItem(row, 5, cell(deviceText(channel), kLeft, background));
}

QString LoraRows::deviceText(const QJsonObject& channel)
{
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

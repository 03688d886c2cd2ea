#include "MeterRows.h"

#include "frame/JsonNumber.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "util/Conversions.h"

#include <QBrush>
#include <QCoreApplication>
#include <QJsonObject>
#include <QTableWidget>

namespace {

const char kContext[] = "Form";
const int kMeterColumns = 8;
const int kSalvenColumns = 6;
const int kHexDigits = 2;
// One brush each, shared by every cell: a brush made per cell costs 800,000 copies of
// its data in a 100,000-row list.
const QBrush kEvenRow(QColor(0xFF, 0xFF, 0xFF));
const QBrush kOddRow(QColor(0xF0, 0xF0, 0xF0));
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::ItemFlags kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

// The meter kind's text columns after the Id, in order.
const char* const kMeterFields[] = {"wmbus", "devInfo", "install", "abonent", "poverka", "note"};

QString tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

QString field(const QJsonObject& row, const char* name)
{
    return row.value(QLatin1String(name)).toString();
}

int integer(const QJsonObject& row, const char* name)
{
    return row.value(QLatin1String(name)).toInt();
}

QString hex(const QJsonObject& row, const char* name)
{
    return vexa::intToHex(qint32(integer(row, name)), kHexDigits);
}

QString serial(const QJsonObject& row)
{
    return talvix::serialNumberText(row.value(QLatin1String("identNum")).toVariant());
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
    vexa::resetTable(table);
    QStringList headers;
    if (salven)
        headers = QStringList{tr("Id"), tr("Параметры\nWMBus"), tr("Устройство"), tr("Поверка"), tr("Подключенные приборы"),
                   tr("Информация")};
    else
        headers = QStringList{tr("Id"), tr("Параметры\nWMBus"), tr("Прибор\nучета"), tr("Установка"), tr("Абонент"),
                   tr("Поверка"), tr("Информация"), tr("ResCode")};
    table->setColumnCount(salven ? kSalvenColumns : kMeterColumns);
    for (int column = 0; column < headers.size(); ++column) {
        auto* header = new QTableWidgetItem(headers.at(column));
        if (salven || column != ResCodeColumn)
            header->setTextAlignment(kCentred);
        table->setHorizontalHeaderItem(column, header);
    }
    table->setColumnHidden(IdColumn, !systemRole);
    if (!salven)
        table->setColumnHidden(ResCodeColumn, true);
    vexa::fitTableToContents(table);
}

bool MeterRows::fill(const QJsonArray& rows, QString* error)
{
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size());
    bool ok = true;
    for (int row = 0; row < rows.size() && ok; ++row) {
        const QJsonValue element = rows.at(row);
        const qint64 id = talvix::wholeNumber(element.toObject().value(QLatin1String("id")), -1);
        if (!element.isObject() || id < 0) {
            *error = tr("Неверный формат данных.");
            table->setRowCount(row);
            ok = false;
            break;
        }
        const QJsonObject device = element.toObject();
        auto* idCell = new QTableWidgetItem(QString::number(id));
        idCell->setData(IdRole, id);
        idCell->setData(DataFormatRole, integer(device, "loraDataFormat"));
        idCell->setData(ConnectTypeRole, integer(device, "connectType"));
        idCell->setTextAlignment(kCentred);
        idCell->setFlags(kCellFlags);
        idCell->setBackground(row % 2 ? kOddRow : kEvenRow);
        table->setItem(row, IdColumn, idCell);
        if (salven)
            fillSalven(row, device);
        else
            fillMeter(row, device);
    }
    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    return ok;
}

void MeterRows::setCell(int row, int column, const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(kLeft);
    cell->setFlags(kCellFlags);
    cell->setBackground(row % 2 ? kOddRow : kEvenRow);
    table->setItem(row, column, cell);
}

void MeterRows::fillMeter(int row, const QJsonObject& meter)
{
    int column = IdColumn;
    for (const char* name : kMeterFields)
        setCell(row, ++column, field(meter, name));
    const int resCode = integer(meter, "resCode");
    auto* resCell = new QTableWidgetItem(QString::number(resCode));
    resCell->setData(Qt::UserRole, resCode);
    table->setItem(row, ResCodeColumn, resCell);
}

void MeterRows::fillSalven(int row, const QJsonObject& counter)
{
    setCell(row, 1, QStringLiteral("ManId: ") + field(counter, "manId") + QStringLiteral("\nIdentNum: ")
                        + serial(counter) + QStringLiteral("\nVer: ") + hex(counter, "ver")
                        + QStringLiteral("\nDevType: ") + hex(counter, "devType"));
    setCell(row, 2, QStringLiteral("Модель: ") + field(counter, "modelName") + QStringLiteral("\nПроизводитель: ")
                        + field(counter, "manufName") + QStringLiteral("\nЗаводской №: ") + field(counter, "zavNum"));
    setCell(row, 3, field(counter, "poverka"));
    setCell(row, 4, channelText(counter));
    setCell(row, 5, field(counter, "note"));
}

QString MeterRows::channelText(const QJsonObject& counter) const
{
    QString text;
    const QJsonArray channels = counter.value(QLatin1String("channels")).toArray();
    for (const QJsonValue& entry : channels) {
        if (!entry.isObject())
            continue;
        const QJsonObject channel = entry.toObject();
        if (!text.isEmpty())
            text += QLatin1String("\n\n");
        text += tr("Канал ") + QString::number(integer(channel, "channel")) + QLatin1String(":\n");
        if (systemRole)
            text += QLatin1String("Id: ")
                    + QString::number(talvix::wholeNumber(channel.value(QLatin1String("deviceId")), 0))
                    + QLatin1String("; ");
        text += QLatin1String("WMBus: ") + field(channel, "manId") + QLatin1Char(' ') + serial(channel)
                + QLatin1Char(' ') + hex(channel, "ver") + QLatin1Char(' ') + hex(channel, "devType")
                + QLatin1Char('\n');
        if (channel.contains(QLatin1String("resCode")))
            text += talvix::resourceName(quint16(integer(channel, "resCode"))) + QLatin1String("; ");
        text += field(channel, "manufName") + QLatin1String("; ") + field(channel, "modelName");
        if (channel.contains(QLatin1String("zavNum")))
            text += tr("\nЗаводской №: ") + field(channel, "zavNum");
        text += tr("\nОбъект: ") + field(channel, "obj");
        if (channel.contains(QLatin1String("abonentName")))
            text += tr("; Абонент: ") + field(channel, "abonentName");
    }
    return text;
}

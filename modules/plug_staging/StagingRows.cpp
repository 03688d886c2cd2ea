#include "StagingRows.h"

#include "gui/GuiHelpers.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTableWidget>

namespace {

const char kContext[] = "Form";
const int kHexDigits = 2;
const QColor kEvenRow(0xFF, 0xFF, 0xFF);
const QColor kOddRow(0xF0, 0xF0, 0xF0);
const Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::ItemFlags kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

int integer(const QJsonObject& row, const char* name)
{
    return row.value(QLatin1String(name)).toInt();
}

QString hex(int value)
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
    vexa::resetTable(table);
    // Only the readings header is a translated text.
    const QStringList headers = {QStringLiteral("WMBus\nManId"), QStringLiteral("WMBus\nIdentNum"),
                                 QStringLiteral("WMBus\nDevType"), QStringLiteral("WMBus\nVer"),
                                 QStringLiteral("Дата записи (UTC)"), QStringLiteral("Дата показаний (UTC)"),
                                 QCoreApplication::translate(kContext, "Показания")};
    table->setColumnCount(headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        auto* header = new QTableWidgetItem(headers.at(column));
        header->setTextAlignment(kCentred);
        table->setHorizontalHeaderItem(column, header);
    }
    vexa::fitTableToContents(table);
}

bool StagingRows::fill(const QJsonArray& rows, QString* error)
{
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    table->setUpdatesEnabled(false);
    table->setRowCount(rows.size());
    bool ok = true;
    for (int row = 0; row < rows.size(); ++row) {
        if (!rows.at(row).isObject()) {
            // The list's own text, without a full stop.
            *error = QCoreApplication::translate(kContext, "Неверный формат данных");
            table->setRowCount(row);
            ok = false;
            break;
        }
        fillRow(row, rows.at(row).toObject());
    }
    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    return ok;
}

void StagingRows::fillRow(int row, const QJsonObject& reading)
{
    const int devType = integer(reading, "devType");
    const QString texts[] = {
        reading.value(QLatin1String("manId")).toString(),
        talvix::serialNumberText(reading.value(QLatin1String("identNum")).toVariant()),
        hex(devType) + QLatin1String(" - ") + talvix::mbusDeviceTypeName(quint8(devType)),
        hex(integer(reading, "ver")),
        reading.value(QLatin1String("recDate")).toString(),
        reading.value(QLatin1String("arcDate")).toString(),
        valuesText(reading),
    };
    const QColor& background = row % 2 ? kOddRow : kEvenRow;
    for (int column = 0; column < int(std::size(texts)); ++column) {
        auto* cell = new QTableWidgetItem(texts[column]);
        cell->setTextAlignment(column == 2 || column == 6 ? kLeft : kCentred);
        cell->setFlags(kCellFlags);
        cell->setBackground(background);
        table->setItem(row, column, cell);
    }
}

QString StagingRows::valuesText(const QJsonObject& row)
{
    const quint8 devType = quint8(integer(row, "devType"));
    QStringList lines;
    const QJsonArray values = row.value(QLatin1String("values")).toArray();
    for (const QJsonValue& value : values)
        lines << talvix::valueText(devType, talvix::valueRecordFromJson(value.toObject()));
    return lines.join(QLatin1Char('\n'));
}

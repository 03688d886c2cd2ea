#pragma once

#include <QJsonArray>
#include <QString>

class QJsonObject;
class QTableWidget;

namespace plug_lorameters {

// The LoRa meters list's table: one row per measuring channel of each device from
// "Get_LoRaTable", the device's DevEUI and data format spanned over its channels, the
// devices told apart by alternating backgrounds.
class LoraRows
{
public:
    enum Column { DevEuiColumn = 0, FormatColumn = 1, IdColumn = 3 };

    // systemRole: account types up to 128, which see the Id column.
    LoraRows(QTableWidget* table, bool systemRole);

    void setupColumns();
    // Fills the table from the reply's devices; at a malformed device it keeps the rows
    // of the devices before it and returns false with the reason in error.
    bool fill(const QJsonArray& devices, QString* error);

    // The "Устройство" text of a channel.
    static QString deviceText(const QJsonObject& channel);

private:
    void fillChannel(int row, const QJsonObject& device, const QJsonObject& channel, int stripe);

    QTableWidget* table;
    const bool systemRole;
};

} // namespace plug_lorameters

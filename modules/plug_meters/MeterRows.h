#pragma once

#include <QString>

class QJsonArray;
class QTableWidget;

namespace talvix {
class ReplyRow;
}

namespace plug_meters {

// The meters list's table: its two column layouts (meters and pulse counters) and the
// filling of it from the rows of "Get_DeviceTable" or "Get_SalvenTable". The row data it
// leaves on the Id cell (id, data format, connection type) and on the hidden ResCode cell
// is what the row buttons read.
class MeterRows
{
public:
    enum Role { IdRole = Qt::UserRole, DataFormatRole = Qt::UserRole + 1, ConnectTypeRole = Qt::UserRole + 2 };
    enum Column { IdColumn = 0, ResCodeColumn = 7 };

    // salven: the pulse-counter layout; systemRole: account types up to 128, which see
    // the Id column and the devices' ids in the channel texts.
    MeterRows(QTableWidget* table, bool salven, bool systemRole);

    void setupColumns();
    // Fills the table from the reply rows; at a malformed row it keeps the rows before it
    // and returns false with the reason in error.
    bool fill(const QJsonArray& rows, QString* error);

private:
    void fillMeter(int row, const talvix::ReplyRow& meter);
    void fillSalven(int row, const talvix::ReplyRow& counter);
    void setCell(int row, int column, const QString& text);
    // The "Подключенные приборы" text of a pulse counter.
    QString channelText(const talvix::ReplyRow& counter) const;

    QTableWidget* table;
    const bool salven;
    const bool systemRole;
};

} // namespace plug_meters

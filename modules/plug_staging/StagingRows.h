#pragma once

#include <QJsonArray>
#include <QString>

class QTableWidget;

namespace talvix {
class ReplyRow;
}

namespace plug_staging {

// The temporary devices list's table: the rows of "Get_TmpDevTable", one device reading
// each, with its decoded values one per line.
class StagingRows
{
public:
    explicit StagingRows(QTableWidget* table);

    void setupColumns();
    // Fills the table; at a malformed row it keeps the rows before it and returns false
    // with the reason in error.
    bool fill(const QJsonArray& rows, QString* error);

private:
    void fillRow(int row, const talvix::ReplyRow& reading);
    // The readings cell: one decoded value a line.
    static QString valuesText(quint8 deviceType, const QJsonArray& values);

    QTableWidget* table;
};

} // namespace plug_staging

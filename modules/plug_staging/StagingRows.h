#pragma once

#include <QJsonArray>
#include <QString>

class QJsonObject;
class QTableWidget;

// The temporary devices list's table: the rows of "Get_TmpDevTable", one device reading
// each, with its decoded values one per line.
class StagingRows
{
public:
    explicit StagingRows(QTableWidget* table);

    void setupColumns();
    // Fills the table; at an element that is not an object it keeps the rows before it
    // and returns false with the reason in error.
    bool fill(const QJsonArray& rows, QString* error);

    // The readings cell: one decoded value a line.
    static QString valuesText(const QJsonObject& row);

private:
    void fillRow(int row, const QJsonObject& reading);

    QTableWidget* table;
};

#pragma once

#include <QDate>
#include <QJsonArray>
#include <QString>

class QTableWidget;
class QTableWidgetItem;

namespace plug_rawdata {

// The result table of the session analysis: one row per device, one column per day of the
// period, each day cell the count of the records that came that day, with those records
// (reading time, time written into the database, signal level) as the cell's data.
class SessionTable
{
public:
    explicit SessionTable(QTableWidget* table);

    // Empties the table and lays out the identifier, device and day columns.
    void setPeriod(const QDate& first, int days);
    // Appends one row per element of a "DevAnalyse" reply; false with the reason in error
    // at the first malformed element (the rows before it, and its own once it was added,
    // stay).
    bool addDevices(const QJsonArray& devices, QString* error);

    // The session records a cell carries; empty when it carries none.
    static QJsonArray records(const QTableWidgetItem* cell);
    // The details pane's page for a cell (HTML, server texts escaped).
    static QString detailsHtml(const QTableWidget* table, int row, int column);
    // The text report's block of a day cell: the header line and, when the count is
    // neither empty nor "0", a line per record; empty when the cell gives nothing.
    static QString reportBlock(const QString& device, const QTableWidgetItem* cell);

private:
    bool addDevice(const QJsonValue& element, QString* error);
    void fillDay(int row, const QJsonObject& statistic);
    int dayColumn(const QString& date) const;

    QTableWidget* table;
};

} // namespace plug_rawdata

#pragma once

#include <QJsonArray>
#include <QString>

class QColor;
class QTableWidget;

namespace plug_reportbuilder {

class ReportWorkbook;

// The electricity consumption of the premises of an address: each meter's tariff readings
// at the start and the end of the period, its coefficient and its consumption, grouped by
// premises, with totals by kind of premises; into the result table and the workbook.
class ElectroSheet
{
public:
    ElectroSheet(QTableWidget* table, ReportWorkbook* workbook, int kindObjectType);

    // False at a reply of the wrong structure; the rows made so far stay in the table.
    bool fill(const QJsonArray& rows);
    int meterCount() const { return meters; }

    // Appends a meter row with its place, serial number, model and coefficient.
    void addElectroDeviceRow(const QColor& colour, const QString& place, const QString& serial, const QString& model,
                             const QString& coefficient);

private:
    struct Readings;

    bool addMeter(const QJsonObject& premises, const QJsonObject& device, const QColor& colour, double shown[3]);
    Readings readReadings(quint8 deviceType, const QJsonArray& start, const QJsonArray& end);
    void addHeaders();

    QTableWidget* table;
    ReportWorkbook* workbook;
    int kindObjectType;
    int meters = 0;
    quint16 tariff1Unit = 0;
    quint16 tariff2Unit = 0;
};

} // namespace plug_reportbuilder

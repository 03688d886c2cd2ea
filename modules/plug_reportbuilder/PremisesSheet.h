#pragma once

#include <QJsonArray>
#include <QString>

class QColor;
class QTableWidget;

namespace plug_reportbuilder {

class ReportWorkbook;

// The water or heat consumption of the premises of an address: each meter's main reading
// at the start and the end of the period and its consumption, grouped by premises, with
// totals by kind of premises; into the result table and the workbook.
class PremisesSheet
{
public:
    PremisesSheet(QTableWidget* table, ReportWorkbook* workbook, int kindObjectType);

    // False at a reply of the wrong structure; the rows made so far stay in the table.
    bool fill(const QJsonArray& rows);
    int meterCount() const { return meters; }

    // Appends a meter row with its place, serial number, model and subscriber code.
    void addPremisesDeviceRow(const QColor& colour, const QString& place, const QString& serial, const QString& model,
                              const QString& subscriber);

private:
    bool addMeter(const QJsonObject& premises, const QJsonObject& device, const QColor& colour, double* shown);
    // The first main reading of the list; its unit replaces the given one.
    static QString mainReading(quint8 deviceType, const QJsonArray& values, quint16* unit);
    void addHeaders();

    QTableWidget* table;
    ReportWorkbook* workbook;
    int kindObjectType;
    int meters = 0;
    quint16 startUnit = 0;
    quint16 endUnit = 0;
};

} // namespace plug_reportbuilder

#pragma once

#include "ReadingsTable.h"

#include <QJsonArray>
#include <QStringList>
#include <QVector>

class QTableWidget;

namespace talvix {

// Builds an address readings table from the "data" of a "Get_PeriodValues" reply: the
// columns of the sub-periods, one row per device (one per object without devices) with
// its readings, consumption and, when asked, whole-period consumption, then in sum mode
// the residential sum row; rows and columns sized, subscriber cells merged.
class ReadingsFill
{
public:
    struct Options
    {
        bool wholePeriod = true;     // the last column: consumption over the whole period
        bool mainValuesOnly = false; // only each device's main value of tariff 0
        bool sumMode = false;        // the residential sum row
        bool markMissing = false;    // empty readings and consumption painted as faults
    };

    ReadingsFill(QTableWidget* table, const QStringList& labels, const Options& options);

    // False at the first element of the wrong kind; the rows before it stay.
    bool fill(const QJsonArray& periodValues);
    int deviceCount() const { return devices; }

private:
    // One object record and each of its devices; false on a malformed device.
    bool addObject(const QJsonObject& object);
    // A device's row with its resource code on the device id cell, then its value cells.
    int addDeviceRow(QRgb colour, const QString& header, const QStringList& fixedTexts, int resourceCode);
    bool fillValueCells(int row, const QJsonArray& valTable, QRgb rowColour);
    void fillWholePeriod(int row, const QJsonArray& first, const QJsonArray& last);
    QJsonArray filteredValues(const QJsonArray& records) const;

    QTableWidget* table;
    ReadingsTable layout;
    const QStringList labels;
    const Options options;
    // Sized by the real number of sub-periods, so every day of a 366-day period is summed.
    QVector<ReadingSums> sums;
    ReadingSums wholePeriodSums;
    int devices = 0;
    int stripe = 0;
    int resourceCode = 0;
    bool residential = false;
};

} // namespace talvix

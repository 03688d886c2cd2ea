#pragma once

#include "ReadingsTable.h"

#include <QJsonArray>
#include <QStringList>
#include <QVector>

#include <functional>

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
        // Asked before each object record; the fill stops, unfinished, once it says no.
        std::function<bool()> keepGoing = [] { return true; };
    };

    ReadingsFill(QTableWidget* table, const QStringList& labels, const Options& options);

    // False at the first element of the wrong kind, or when keepGoing stopped it; the rows
    // before it stay.
    bool fill(const QJsonArray& periodValues);
    int deviceCount() const { return devices; }

private:
    // One object record and each of its devices; false on a malformed device.
    bool addObject(const QJsonObject& object);
    // The texts and colours of a device's value cells (readings and consumption per
    // sub-period, then the whole period), each decided before any cell is made; false at a
    // malformed sub-period, with the cells before it filled and the others empty.
    bool valueCells(const QJsonArray& valTable, QRgb rowColour, QVector<ReadingsTable::ValueCell>* cells);
    ReadingsTable::ValueCell wholePeriodCell(const QJsonArray& first, const QJsonArray& last, QRgb rowColour);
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

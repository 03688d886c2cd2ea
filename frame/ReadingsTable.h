#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QJsonObject>
#include <QRgb>
#include <QStringList>
#include <QVector>

#include "widgets/CellPainter.h"

class QTableWidget;
class QTableWidgetItem;

namespace talvix {

// The period an address readings table covers, as its period buttons choose it.
enum class PeriodKind { None, Year, Month, Day, Period };

// The object type of residential premises: only their consumption is summed.
constexpr int kResidentialObjectType = 3;

// The labels of the sub-periods of a kind: the twelve month names for a year; "1 <month
// abbreviation>" and on for each day of start's month; "00:00" to "23:00" for a day; each
// date from start to end ("dd.MM.yyyy") for a free period (empty when end is before
// start); 31 empty labels when no kind is chosen.
QStringList periodLabels(PeriodKind kind, const QDate& start, const QDate& end);

// The background of every row of an object record: by its object type, the stripe
// alternating with each record (stripe 0 for the 1st, 3rd ... record, 1 for the others).
QRgb objectRowColour(int objectType, int stripe);
// The background of a negative consumption on a row of that stripe; the administrators'
// table paints missing readings and consumption with it too.
QRgb negativeConsumptionColour(int stripe);

// Whether two value records have the same value key ("titleId", "edId", "prefixNum",
// "postfixNum", each 0 when absent).
bool sameValueKey(const QJsonObject& a, const QJsonObject& b);

// Sums of consumption by value key ("titleId", "edId", "prefixNum", "postfixNum", each 0
// when absent), one entry per key in the order the keys first came.
class ReadingSums
{
public:
    void add(const QJsonObject& valueRecord, double amount);
    // One line per key: the value text of the key's sum with 4 decimals as its
    // consumption, lines joined by line feeds; empty lines are left out.
    QString text(int resourceCode) const;

private:
    // A value key's four numbers and its sum, kept as numbers: a year by day adds a
    // million records.
    struct Entry
    {
        int key[4];
        double sum;
    };

    QVector<Entry> entries;
};

// The address readings table: eight fixed columns (subscriber, device, then the hidden
// object, object type, subscriber, device, title and unit identifiers), a reading and a
// consumption column per sub-period and optionally the whole-period consumption; rows
// coloured by object, a residential sum row and the subscriber cells merged per object.
class ReadingsTable
{
    Q_DECLARE_TR_FUNCTIONS(ReadingsTable)

public:
    enum Column {
        SubscriberColumn,
        DeviceColumn,
        ObjectIdColumn,
        ObjectTypeColumn,
        SubscriberIdColumn,
        DeviceIdColumn,
        TitleIdColumn,
        UnitIdColumn,
        FixedColumns
    };
    static int readingColumn(int subPeriod) { return FixedColumns + 2 * subPeriod; }
    static int consumptionColumn(int subPeriod) { return readingColumn(subPeriod) + 1; }

    explicit ReadingsTable(QTableWidget* table);

    // Clears the table and lays out its columns for these sub-period labels.
    void setColumns(const QStringList& labels, bool wholePeriodColumn);
    // The text and background of one value cell, known before the cell is made.
    struct ValueCell
    {
        QString text;
        QRgb colour = 0;
    };

    // Appends a row: the vertical header, the eight fixed texts and the value cells from
    // the first sub-period's reading on, each made once with its text and colour; columns
    // past the given values are empty. Every cell but the hidden ones is read-only, with
    // the row's colour unless its value cell says otherwise.
    int addRow(QRgb colour, const QString& header, const QStringList& fixedTexts,
               const QVector<ValueCell>& values = {});
    // Appends the residential sum row: one consumption text per sub-period and, when the
    // table has it, the whole-period one.
    void addSumRow(const QVector<ReadingSums>& subPeriods, const ReadingSums& wholePeriod, int resourceCode);
    // Spans the subscriber cell over each run of consecutive rows of one object.
    void mergeSubscriberCells();

private:
    // A read-only value cell: left, vertically centred, with the background.
    QTableWidgetItem* newValueCell(const QString& text, QRgb colour) const;

    QTableWidget* table;
    vexa::CellPainter painter;
    bool wholePeriod = false;
};

} // namespace talvix

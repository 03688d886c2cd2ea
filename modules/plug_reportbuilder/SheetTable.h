#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QTableWidget;
class QTableWidgetItem;

// What the report sheets share: their cells, colours, the walk over the premises of an
// address with its structure checks, and the sums by kind of premises.
namespace plug_reportbuilder {

extern const QColor kColumnHeaderColour;
extern const QColor kGroupHeaderColour;
extern const QColor kTotalColour;
extern const QColor kStripeColour;
const int kBoldWeight = 75;

// A read-only cell: selectable and enabled, vertically centred.
QTableWidgetItem* newSheetItem(const QString& text, const QColor& background, Qt::Alignment horizontal,
                               bool bold = false);
void setSheetCell(QTableWidget* table, int row, int column, const QString& text, const QColor& background,
                  Qt::Alignment horizontal, bool bold = false);
// Fills the row with empty centred bold cells of the colour.
void setHeaderRow(QTableWidget* table, int row, const QColor& background);
// Sets the text of an existing cell.
void setCellText(QTableWidget* table, int row, int column, const QString& text);

// The background of a meter row by its premises' object type, for the first, third, ...
// premises with meters (first) or the others.
QColor premisesColour(int objectType, bool first);
// "yyyy-MM-dd HH:mm" as "dd.MM.yyyy"; empty when it does not read.
QString sheetDate(const QString& serverDateTime);
// ", " and the unit's name, nothing for no unit.
QString unitSuffix(quint16 edId, const QString& separator);

// One meter of the walk over the premises of a reply.
struct PremisesMeter
{
    QJsonObject premises;
    QJsonObject device;
    int objectType = 0;
    QColor colour;
};

// Walks the premises records of the reply and their meters in order (premises without
// meters give none and keep the colour alternation); visit returns false at a fault of
// its own. False at the first record or meter that is not of the reply's structure.
bool walkPremises(const QJsonArray& rows, const std::function<bool(const PremisesMeter&)>& visit, int* meterCount);
// The device's value lists; false when either is missing or not an array.
bool readValueLists(const QJsonObject& device, QJsonArray* start, QJsonArray* end);

// Calls run(first, length) for each run of consecutive rows from first to last whose text
// in the column is equal.
void forEachRun(QTableWidget* table, int first, int last, int column, const std::function<void(int, int)>& run);

// Consumption summed by the kind of premises: residential (and any other type), common
// areas, non-residential; up to three values per group.
class GroupSums
{
public:
    using Values = std::array<double, 3>;
    struct Line
    {
        QString label;
        Values values;
    };

    // The kind's object type: a kind of one object type sums everything as residential.
    explicit GroupSums(int kindObjectType);
    void add(int premisesObjectType, const Values& values);
    // "ИТОГО" for a kind of one object type; otherwise the three groups and their sum.
    QList<Line> lines() const;

private:
    int kindObjectType;
    std::array<Values, 3> groups{};
};

} // namespace plug_reportbuilder

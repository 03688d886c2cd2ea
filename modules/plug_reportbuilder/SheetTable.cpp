/*
 * Builds the cells of a report's result table, walks a reply's premises and meters, and sums
 * consumption by kind of premises. walkPremises hands each meter with its row colour to a
 * callback, which can place cells with setSheetCell and feed GroupSums. forEachRun finds rows with
 * equal text in cells that are already filled, so it has to come after them. GroupSums collects
 * values through add, and lines turns them into labelled totals once the walk is over.
 */
#include "SheetTable.h"

#include "ReportKinds.h"

#include "metering/Dictionaries.h"
#include "widgets/CellPainter.h"

#include <QDateTime>
#include <QFont>
#include <QTableWidget>

namespace plug_reportbuilder {

// The extern declarations in SheetTable.h give these constants external linkage; without that
// include a namespace-scope const would stay local to this file and other files would fail to
// link.
const QColor kColumnHeaderColour(0xBE, 0xFE, 0xCD);
const QColor kGroupHeaderColour(0xB2, 0xF6, 0xC2);
const QColor kTotalColour(0xE9, 0xE2, 0xFF);
const QColor kStripeColour(0xF0, 0xF0, 0xF0);

namespace {

const char kServerDateTime[] = "yyyy-MM-dd HH:mm";
const char kShownDate[] = "dd.MM.yyyy";
const int kResidential = 0;
const int kCommonAreas = 1;
const int kNonResidential = 2;
const int kCommonAreasType = 4;
const int kNonResidentialType = 5;
const int kBuildingType = 8;

// The result indexes GroupSums::groups. Every type other than 4 and 5, including the building type
// 8, counts as residential.
int groupOf(int objectType)
{
    if (objectType == kCommonAreasType)
        return kCommonAreas;
    return objectType == kNonResidentialType ? kNonResidential : kResidential;
}

} // namespace

QTableWidgetItem* newSheetItem(const QString& text, const QColor& background, Qt::Alignment horizontal, bool bold)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(int(horizontal | Qt::AlignVCenter));
    item->setBackground(background);
    if (bold) {
        QFont font = item->font();
        font.setWeight(kBoldWeight);
        item->setFont(font);
    }
    return item;
}

void setSheetCell(QTableWidget* table, int row, int column, const QString& text, const QColor& background,
                  Qt::Alignment horizontal, bool bold)
{
    QTableWidgetItem* item = newSheetItem(text, background, horizontal, bold);
    vexa::CellPainter(table).setBackground(item, background.rgba());
    // The table takes ownership and deletes the item it replaces, so a pointer to the cell's
    // earlier item must not be kept across this call.
    table->setItem(row, column, item);
}

void setHeaderRow(QTableWidget* table, int row, const QColor& background)
{
    for (int column = 0; column < table->columnCount(); ++column)
        setSheetCell(table, row, column, QString(), background, Qt::AlignHCenter, true);
}

void setCellText(QTableWidget* table, int row, int column, const QString& text)
{
    // A position that never got an item is left alone, so the row has to be filled first, for
    // example by setHeaderRow.
    if (QTableWidgetItem* item = table->item(row, column))
        item->setText(text);
}

QColor premisesColour(int objectType, bool first)
{
    switch (objectType) {
    case kBuildingType:
        return first ? QColor(0xEE, 0xE4, 0xBC) : QColor(0xFF, 0xF6, 0xD1);
    case kNonResidentialType:
        return first ? QColor(0xD6, 0xFD, 0xFF) : QColor(0xBC, 0xEE, 0xF1);
    case kCommonAreasType:
        return first ? QColor(0xF0, 0xD0, 0xF5) : QColor(0xE8, 0xC0, 0xEE);
    default:
        return first ? QColor(Qt::white) : kStripeColour;
    }
}

QString sheetDate(const QString& serverDateTime)
{
    if (serverDateTime.isEmpty())
        return QString();
    // The whole string must match the format: "2024-03-05 10:20" gives "05.03.2024", while the
    // same moment with seconds gives an empty text.
    const QDateTime moment = QDateTime::fromString(serverDateTime, QLatin1String(kServerDateTime));
    return moment.isValid() ? moment.toString(QLatin1String(kShownDate)) : QString();
}

QString unitSuffix(quint16 edId, const QString& separator)
{
    return edId == 0 ? QString() : separator + talvix::unitName(edId);
}

bool walkPremises(const QJsonArray& rows, const std::function<bool(const PremisesMeter&)>& visit, int* meterCount)
{
    bool first = false;
    *meterCount = 0;
    for (const QJsonValue& row : rows) {
        const QJsonObject premises = row.toObject();
        if (!row.isObject() || !premises.value(QLatin1String("devices")).isArray())
            return false;
        const QJsonArray devices = premises.value(QLatin1String("devices")).toArray();
        if (devices.isEmpty())
            continue;
        // Flipped only for premises with meters, so premises holding 2, 0 and 3 meters get the
        // first colour, none and the other colour, and the count ends at 5. After a false return
        // the count covers only the premises finished before the fault, though visit may already
        // have seen later meters.
        first = !first;
        PremisesMeter meter;
        meter.premises = premises;
        meter.objectType = premises.value(QLatin1String("objType")).toInt();
        meter.colour = premisesColour(meter.objectType, first);
        for (const QJsonValue& device : devices) {
            if (!device.isObject())
                return false;
            meter.device = device.toObject();
            if (!visit(meter))
                return false;
        }
        *meterCount += devices.size();
    }
    return true;
}

bool readValueLists(const QJsonObject& device, QJsonArray* start, QJsonArray* end)
{
    const QJsonValue startValues = device.value(QLatin1String("startValues"));
    const QJsonValue endValues = device.value(QLatin1String("endValues"));
    if (!startValues.isArray() || !endValues.isArray())
        return false;
    *start = startValues.toArray();
    *end = endValues.toArray();
    return true;
}

void forEachRun(QTableWidget* table, int first, int last, int column, const std::function<void(int, int)>& run)
{
    auto textAt = [table, column](int row) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    int start = first;
    while (start <= last) {
        // The run's end is fixed before the callback, so run may change texts within its own rows
        // but must not insert or remove rows. Rows 2 to 6 with A, A, B, B, B give run(2, 2) and
        // run(4, 3); missing items compare as empty text.
        int end = start + 1;
        while (end <= last && textAt(end) == textAt(start))
            ++end;
        run(start, end - start);
        start = end;
    }
}

GroupSums::GroupSums(int kindObjectType)
    : kindObjectType(kindObjectType)
{
}

void GroupSums::add(int premisesObjectType, const Values& values)
{
    Values& group = groups[kindObjectType != 0 ? kResidential : groupOf(premisesObjectType)];
    for (size_t i = 0; i < values.size(); ++i)
        group[i] += values[i];
}

QList<GroupSums::Line> GroupSums::lines() const
{
    if (kindObjectType != 0)
        return {{reportText("ИТОГО"), groups[kResidential]}};
    Values all{};
    for (const Values& group : groups) {
        for (size_t i = 0; i < all.size(); ++i)
            all[i] += group[i];
    }
    // The printed order differs from the index order, where common areas come before
    // non-residential. Sums of 10 residential, 5 non-residential and 2 common print as 10, 5, 2
    // and 17; a group without meters still prints, with zeros.
    return {{reportText("ИТОГО по жилым помещениям"), groups[kResidential]},
            {reportText("ИТОГО по нежилым помещениям"), groups[kNonResidential]},
            {reportText("ИТОГО по местам общего пользования"), groups[kCommonAreas]},
            {reportText("ВСЕГО ПОТРЕБЛЕНИЕ"), all}};
}

} // namespace plug_reportbuilder

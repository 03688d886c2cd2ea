/*
 * Draws two water sheets as HTML: a consumption list for one kind of water, and a register that
 * sets cold and hot meters side by side. Both append title, header, report table and signature
 * block to the caller's string and work out consumption from the main readings of each meter. The
 * list keeps a local total, while the register passes one RegisterSums through its rows and reads
 * it for the closing lines. On false the string keeps what was appended so far, so it is a whole
 * sheet only on true.
 */
#include "WaterSheets.h"

#include "MeterRow.h"
#include "SheetCells.h"

#include "util/Conversions.h"

#include <QHash>
#include <QJsonObject>
#include <QVector>

namespace plug_reportsheets {

namespace {

// The values index the sums of the register, so GroupCount must stay last.
enum Group { Apartments, Offices, CommonAreas, GroupCount };
// The order is also that of the column blocks: cold on the left, hot on the right.
enum Water { Cold, Hot };

Group groupOf(int objType)
{
    // Whatever is neither 4 nor 5 counts as Apartments, a missing type included, since that reads
    // as 0.
    return objType == 4 ? CommonAreas : objType == 5 ? Offices : Apartments;
}

QString emptyCells(int count)
{
    return QStringLiteral("<td>&nbsp;</td>").repeated(count);
}

QString headerTable(const SheetContext& context)
{
    return SheetCells::headerTable({{QStringLiteral("Потребитель:"), vexa::htmlEscape(context.organisation)},
                                    {QStringLiteral("Адрес:"), vexa::htmlEscape(context.address)}});
}

QString sheetHeader()
{
    using C = SheetCells;
    // Four cells span both header rows, the readings cover four columns and consumption one, nine
    // in all. The second row fills the five places left beneath, and the body and total rows must
    // keep to the nine.
    return "<tr>" + C::headerCell("Место установки ИПУ", "rowspan=2")
           + C::headerCell("Код абонента", "width=7% rowspan=2") + C::headerCell("Тип прибора", "width=12% rowspan=2")
           + C::headerCell("Заводской номер", "width=10% rowspan=2") + C::headerCell("Показания", "colspan=4")
           + C::headerCell("Потребление, м3", "width=12%") + "</tr><tr>"
           + C::headerCell("Начало периода (дата)", "width=12%")
           + C::headerCell("Показания на начало периода, м3", "width=10%")
           + C::headerCell("Конец периода (дата)", "width=12%")
           + C::headerCell("Показания на конец периода, м3", "width=10%") + C::headerCell("всего") + "</tr>";
}

QString registerHeader()
{
    using C = SheetCells;
    QString meterColumns;
    // The same five columns are made once for each water, to lie under the two headings that span
    // five each.
    for (int water = Cold; water <= Hot; ++water)
        meterColumns += C::headerCell("Тип прибора", "width=7%") + C::headerCell("Заводской номер", "width=7%")
                        + C::headerCell("Показания на начало периода, м3", "width=7%")
                        + C::headerCell("Показания на конец периода, м3", "width=7%")
                        + C::headerCell("Потребление, м3", "width=5%");
    // Two spanning cells, two dates and twice five meter columns make 14, the count that each
    // register row must add up to.
    return "<tr>" + C::headerCell("Место установки ИПУ", "rowspan=2")
           + C::headerCell("Код абонента", "width=4% rowspan=2") + C::headerCell("Период", "colspan=2")
           + C::headerCell("ХВС", "colspan=5") + C::headerCell("ГВС", "colspan=5") + "</tr><tr>"
           + C::headerCell("Начало периода (дата)", "width=7%") + C::headerCell("Конец периода (дата)", "width=7%")
           + meterColumns + "</tr>";
}

QString closing(const SheetContext& context)
{
    // The tables opened by the callers end here; the year is that of the drawing, not of the
    // reported period.
    return SheetCells::reportTableEnd() + SheetCells::spacer()
           + SheetCells::blankSignatureTable(context.now.date().year());
}

// The register's sums: cold and hot per group of premises.
class RegisterSums
{
public:
    void add(Group group, Water water, double consumption) { sums[group][water] += consumption; }
    double at(Group group, Water water) const { return sums[group][water]; }
    double total(Water water) const
    {
        // The groups are named one by one, so a new group has to be added here as well as to the
        // enum.
        return sums[Apartments][water] + sums[Offices][water] + sums[CommonAreas][water];
    }

private:
    double sums[GroupCount][2] = {};
};

// The five cells of meter `index` of the list, adding its printed consumption to the sums.
QString registerMeterCells(const QJsonArray& meters, int index, Group group, Water water, RegisterSums* sums)
{
    // The shorter of the two lists is padded: with two cold meters and three hot ones, the third
    // row has a blank cold half. The 5 must match the number of cells returned below.
    if (index >= meters.size())
        return emptyCells(5);
    MeterRow meter;
    // Read unchecked, so a malformed meter gets default fields and does not end the register,
    // unlike in renderSheet.
    MeterRow::read(meters.at(index), false, &meter);
    const QString start = SheetCells::mainReading(meter.devType, meter.startValues);
    const QString end = SheetCells::mainReading(meter.devType, meter.endValues);
    const std::optional<double> consumption = SheetCells::consumption(start, end);
    // Rounded to the same 2 decimals that formatComputed keeps, so the totals agree with the
    // printed cells. A meter without consumption adds nothing.
    if (consumption)
        sums->add(group, water, SheetCells::summand(*consumption, 2));
    return SheetCells::centredCell(meter.modelName) + SheetCells::centredCell(meter.zavNum)
           + SheetCells::numberCell(SheetCells::formatNumber(start, 3))
           + SheetCells::numberCell(SheetCells::formatNumber(end, 3))
           + SheetCells::numberCell(consumption ? SheetCells::formatComputed(*consumption, 3) : QString());
}

// Returns complete table rows, or nothing at all, and adds the consumption of the meters to the
// sums on the way.
QString registerPremises(const QJsonObject& premises, const QJsonArray& cold, const QJsonArray& hot, RegisterSums* sums)
{
    const int objType = premises.value(QLatin1String("objType")).toInt();
    const QString code = premises.value(QLatin1String("abonentCode")).toString();
    // Kept without a span because the row for premises without meters uses it unchanged; the span
    // is spliced in further down.
    const QString opening =
        "<td><center>" + (code.isEmpty() ? QStringLiteral("&nbsp;") : vexa::htmlEscape(code)) + "</center></td>";
    const QString name = vexa::htmlEscape(premises.value(QLatin1String("obj")).toString());
    const int rows = qMax(cold.size(), hot.size());
    // Without meters only type 3 keeps a line: name, code and 12 blanks fill the 14 columns. Other
    // types are left out.
    if (rows == 0)
        return objType == 3 ? "<tr><td>" + name + "</td>" + opening + emptyCells(12) + "</tr>" : QString();
    MeterRow first;
    // The dates of one meter stand for all rows of the premises, the first cold one if there is
    // any. As rows is not 0 here, an empty cold list means that hot has a first element.
    MeterRow::read(cold.isEmpty() ? hot.first() : cold.first(), false, &first);
    const QString dates = SheetCells::centredCell(first.startDate) + SheetCells::centredCell(first.endDate);
    // Name and code are written once and reach down over all meter rows; a single row needs no
    // span.
    const QString span = rows >= 2 ? " rowspan=" + QString::number(rows) : QString();
    // The first three characters of the code cell are its tag up to the point where an attribute
    // may follow, so the span goes in right there. If the start of that string changes, this cut
    // must change too.
    QString html = "<tr><td" + span + ">" + name + "</td>" + opening.left(3) + span + opening.mid(3);
    const Group group = groupOf(objType);
    for (int index = 0; index < rows; ++index) {
        // The first row was already opened above with the name and code cells; later rows leave
        // those out, as the spans cover them.
        if (index > 0)
            html += "<tr>";
        html += dates + registerMeterCells(cold, index, group, Cold, sums)
                + registerMeterCells(hot, index, group, Hot, sums) + "</tr>";
    }
    return html;
}

QString registerTotal(const QString& label, double cold, double hot)
{
    // The label covers columns 1 to 8, so cold falls in column 9 and, after four more, hot in
    // column 14: the two consumption columns of the register.
    return "<tr><td colspan=8><b>" + label + "</b></td>"
           + SheetCells::boldNumberCell(SheetCells::formatComputed(cold, 3)) + "<td colspan=4>&nbsp;</td>"
           + SheetCells::boldNumberCell(SheetCells::formatComputed(hot, 3)) + "</tr>";
}

QString registerTotals(const RegisterSums& sums)
{
    QString html = registerTotal("ИТОГО КВАРТИРЫ", sums.at(Apartments, Cold), sums.at(Apartments, Hot))
                   + registerTotal("ИТОГО ОФИСЫ", sums.at(Offices, Cold), sums.at(Offices, Hot))
                   + registerTotal("ИТОГО МОП", sums.at(CommonAreas, Cold), sums.at(CommonAreas, Hot))
                   + registerTotal("ВСЕГО ПОТРЕБЛЕНИЕ по холодной и горячей воде", sums.total(Cold), sums.total(Hot));
    // The grand total has one figure for both waters, centred over the six columns that the label
    // leaves free.
    return html + "<tr><td colspan=8><b>ВСЕГО ПОТРЕБЛЕНИЕ</b></td><td colspan=6><center><b>"
           + SheetCells::formatComputed(sums.total(Cold) + sums.total(Hot), 3) + "</b></center></td></tr>";
}

} // namespace

bool WaterSheets::renderSheet(const SheetContext& context, const QJsonArray& rows, QString* html, int* deviceCount)
{
    // Kind 4 is the cold sheet; any other kind is titled as hot water.
    const QString water = context.kind == 4 ? QStringLiteral("о потреблении ХОЛОДНОЙ воды НЕЖИЛЫМИ ПОМЕЩЕНИЯМИ<br>")
                                            : QStringLiteral("о потреблении ГОРЯЧЕЙ воды НЕЖИЛЫМИ ПОМЕЩЕНИЯМИ<br>");
    *html += SheetCells::title((context.monthMode ? "Месячный отчет<br>" : "Отчет<br>") + water + context.caption)
             + headerTable(context) + SheetCells::spacer() + SheetCells::reportTableStart() + sheetHeader()
             + SheetCells::reportBodyStart();
    double total = 0;
    int count = 0;
    for (const QJsonValue& row : rows) {
        const QJsonObject premises = row.toObject();
        QJsonArray devices;
        // The reply is checked row by row while drawing, so the title and earlier rows are already
        // in the string when this fails.
        if (!MeterRow::premisesMeters(row, &devices))
            return false;
        // Made once per premises but repeated on each of its meter rows, where the register uses
        // spans. Premises with an empty device list give no row.
        const QString place = SheetCells::textCell(premises.value(QLatin1String("obj")).toString())
                              + SheetCells::centredCell(premises.value(QLatin1String("abonentCode")).toString());
        for (const QJsonValue& device : devices) {
            // A stop gives the same false as a malformed reply, so the result alone does not tell
            // the two apart.
            if (!context.keepGoing())
                return false;
            MeterRow meter;
            // Checked: one device that is no object or lacks a reading array ends the whole sheet.
            if (!MeterRow::read(device, true, &meter))
                return false;
            const QString start = SheetCells::mainReading(meter.devType, meter.startValues);
            const QString end = SheetCells::mainReading(meter.devType, meter.endValues);
            const std::optional<double> consumption = SheetCells::consumption(start, end);
            // Readings of 100 and 103.456 print as 3,460 and add 3.46, so the total matches the
            // column.
            if (consumption)
                total += SheetCells::summand(*consumption, 2);
            *html += "<tr>" + place + SheetCells::centredCell(meter.modelName) + SheetCells::centredCell(meter.zavNum)
                     + SheetCells::centredCell(meter.startDate)
                     + SheetCells::numberCell(SheetCells::formatNumber(start, 3))
                     + SheetCells::centredCell(meter.endDate) + SheetCells::numberCell(SheetCells::formatNumber(end, 3))
                     + SheetCells::numberCell(consumption ? SheetCells::formatComputed(*consumption, 3) : QString())
                     + "</tr>";
        }
        // Counts each listed device, also one without consumption. The caller's counter is set
        // only at the end and keeps its old value on false.
        count += devices.size();
    }
    *html += "<tr><td colspan=8><center><b>ИТОГО</b></center></td>"
             + SheetCells::boldNumberCell(SheetCells::formatComputed(total, 3)) + "</tr>" + closing(context);
    *deviceCount = count;
    return true;
}

// Pairs cold and hot rows by objectId: the cold rows keep their order, and the hot rows left over
// follow. Only the cold rows must have a device array; a hot row without one counts as having no
// meters.
bool WaterSheets::renderRegister(const SheetContext& context, const QJsonArray& cold, const QJsonArray& hot,
                                 QString* html)
{
    *html += SheetCells::title("РЕЕСТР<br>потребления ХОЛОДНОЙ и ГОРЯЧЕЙ  воды жилыми, нежилыми помещениями и МОП<br>"
                               + context.caption)
             + headerTable(context) + SheetCells::spacer() + SheetCells::reportTableStart() + registerHeader()
             + SheetCells::reportBodyStart();
    // Each cold row takes the first hot row of its object that no earlier row took; the
    // hot rows are found by object in one pass, not searched again for every cold row.
    QHash<qint64, QList<int>> hotRowsOfObject;
    // The indexes are appended in rising order, so taking the first one later follows the order of
    // the reply.
    for (int index = 0; index < hot.size(); ++index) {
        if (!hot.at(index).isObject())
            return false;
        // Going through a variant accepts an id sent as a number or as a numeric string. A missing
        // id reads as 0, so rows without one are paired with each other.
        hotRowsOfObject[hot.at(index).toObject().value(QLatin1String("objectId")).toVariant().toLongLong()].append(
            index);
    }
    // Indexed like hot, to tell the last loop which rows are already printed.
    QVector<bool> matched(hot.size(), false);
    RegisterSums sums;
    for (const QJsonValue& row : cold) {
        // Asked once per cold row here, not for each meter, and no longer in the loop over the
        // remaining hot rows.
        if (!context.keepGoing())
            return false;
        const QJsonObject premises = row.toObject();
        QJsonArray coldMeters;
        if (!MeterRow::premisesMeters(row, &coldMeters))
            return false;
        // A reference, so that taking an index removes it for later cold rows too. If hot rows 1
        // and 4 share an object, its first cold row gets 1, the second 4 and a third none. An
        // object without hot rows gets an empty list here.
        QList<int>& hotRows = hotRowsOfObject[premises.value(QLatin1String("objectId")).toVariant().toLongLong()];
        QJsonArray hotMeters;
        if (!hotRows.isEmpty()) {
            const int index = hotRows.takeFirst();
            matched[index] = true;
            hotMeters = hot.at(index).toObject().value(QLatin1String("devices")).toArray();
        }
        *html += registerPremises(premises, coldMeters, hotMeters, &sums);
    }
    // Premises with hot meters but no cold row: listed last, in their own group.
    for (int index = 0; index < hot.size(); ++index) {
        // Printing a taken row again would add its hot consumption to the sums twice.
        if (matched.at(index))
            continue;
        // These rows add to the same sums, so the totals may be written only after this loop.
        const QJsonObject premises = hot.at(index).toObject();
        *html += registerPremises(premises, QJsonArray(), premises.value(QLatin1String("devices")).toArray(), &sums);
    }
    *html += registerTotals(sums) + closing(context);
    return true;
}

} // namespace plug_reportsheets

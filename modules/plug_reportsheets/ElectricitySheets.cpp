/*
 * Renders the electricity consumption report as HTML, in one of four layouts chosen by the
 * context's kind. render appends the title, the header and the table head, then one row per meter,
 * the totals and the signature block. For each meter, dataRow picks the total and tariff readings,
 * computes the printed consumptions, and both returns the row and adds to the shared Sums, so
 * totals is right only after the last row. The head, the rows and the totals of a kind are built
 * separately and must keep the same number of columns.
 */
#include "ElectricitySheets.h"

#include "MeterRow.h"
#include "SheetCells.h"

#include "metering/MainValues.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"

#include <QJsonObject>

namespace plug_reportsheets {

namespace {

using C = SheetCells;

// Indexed by month minus one. The genitive is the form Russian uses after a day number, as in "05
// марта".
const char* const kGenitiveMonths[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                       "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

// Start and end readings of the total (0) and of tariffs 1 and 2 of one meter.
struct TariffReadings
{
    // Readings stay texts as received; an empty one means that no record was found for that
    // tariff, which is different from a reading of zero.
    QString start[3];
    QString end[3];
};

// The argument must point to three strings, indexed by tariff. Tariffs without a matching record
// keep what the array held before, which is empty for a fresh TariffReadings.
void readTariffs(quint8 devType, const QJsonArray& values, QString* readings)
{
    for (const QJsonValue& value : values) {
        const talvix::ValueRecord record = talvix::valueRecordFromJson(value.toObject());
        for (int tariff = 0; tariff < 3; ++tariff) {
            if (talvix::isMainValueAt(devType, record, 0, tariff, false))
                readings[tariff] = record.val; // the last record of a tariff wins
        }
    }
}

TariffReadings tariffReadings(const MeterRow& meter)
{
    TariffReadings readings;
    readTariffs(meter.devType, meter.startValues, readings.start);
    readTariffs(meter.devType, meter.endValues, readings.end);
    // A meter without any tariff reading is shown as a single-tariff one: its total stands in for
    // tariff 1 and tariff 2 stays empty. With a total going from 100 to 150, tariff 1 gets 100 and
    // 150. One tariff reading at either end is enough to switch this off, so a total is never
    // mixed with real tariff readings.
    if (readings.start[1].isEmpty() && readings.end[1].isEmpty() && readings.start[2].isEmpty()
        && readings.end[2].isEmpty()) {
        readings.start[1] = readings.start[0];
        readings.end[1] = readings.end[0];
    }
    return readings;
}

// The printed (2-decimal) consumption of a tariff; none without a start reading.
std::optional<double> printedConsumption(const TariffReadings& readings, int tariff, int transKoef)
{
    const std::optional<double> consumption = C::consumption(readings.start[tariff], readings.end[tariff]);
    if (!consumption)
        return std::nullopt;
    // The coefficient is applied before rounding, so the rounding error is not multiplied: 1.234 *
    // 40 gives 49.36, whereas rounding first would give 49.20.
    return C::summand(*consumption * transKoef, 2);
}

QString number(const QString& reading)
{
    return C::numberCell(C::formatNumber(reading, 2));
}

QString computed(const std::optional<double>& value)
{
    // A missing value still yields a cell, with an empty text, so the columns after it do not
    // shift.
    return C::numberCell(value ? C::formatComputed(*value, 2) : QString());
}

QString boldComputed(double value)
{
    return C::boldNumberCell(C::formatComputed(value, 2));
}

// Start reading, date, end reading and date of one tariff.
QString tariffCells(const TariffReadings& readings, int tariff, const MeterRow& meter)
{
    // These four cells sit under one tariffHeaders cell of colspan 4 and follow the order of
    // periodHeaders; change the three together.
    return number(readings.start[tariff]) + C::centredCell(meter.startDate) + number(readings.end[tariff])
           + C::centredCell(meter.endDate);
}

std::optional<double> sumOf(const std::optional<double>& first, const std::optional<double>& second)
{
    // None only when both are missing, so that the cell stays empty instead of showing zero. 12.5
    // and none give 12.5.
    if (!first && !second)
        return std::nullopt;
    return first.value_or(0) + second.value_or(0);
}

QString title(int kind)
{
    // Each title ends with a line break because render puts the caption directly after it. Every
    // kind other than 0, 1 and 2 takes the last layout, here and in the other switches.
    switch (kind) {
    case 0:
        return QStringLiteral("РЕЕСТР<br>потребления ЭЛЕКТРОЭНЕРГИИ жилыми, нежилыми помещениями и МОП<br>");
    case 1:
        return QStringLiteral("ОТЧЕТ<br>о потреблении электрической энергии<br>ЖИЛЫМИ помещениями<br>");
    case 2:
        return QStringLiteral("Отчет о потреблении электрической энергии нежилыми помещениями<br>");
    default:
        return QStringLiteral("Отчет о потреблении электрической энергии по общедомовым ПУ<br>");
    }
}

QString headerTable(const SheetContext& context)
{
    // Escaped before the texts are joined with markup; escaping the joined text would also turn
    // the line break between address and organisation into visible characters.
    const QString organisation = vexa::htmlEscape(context.organisation);
    const QString address = vexa::htmlEscape(context.address);
    switch (context.kind) {
    case 0:
        return C::headerTable({{"Потребитель:", organisation}, {"Адрес:", address}});
    case 1:
        return C::headerTable({{"Потребитель:", "МКД на " + address}, {"Управляющая компания:", organisation}});
    default:
        return C::headerTable({{"Потребитель:", address + "<br>" + organisation},
                               {"Код абонента:", vexa::htmlEscape(context.site.electricitySubscriberCode)}});
    }
}

QString tariffHeaders(const QString& title)
{
    return C::headerCell(title, "colspan=4");
}

QString periodHeaders(const QString& width, const QString& dateWidth)
{
    return C::headerCell("На начало периода", width) + C::headerCell("Дата", dateWidth)
           + C::headerCell("На конец периода", width) + C::headerCell("Дата", dateWidth);
}

QString tableHeader(int kind)
{
    // The column counts, with rowspans and colspans resolved, are 9 for kinds 0 and 2 and 16 for
    // kind 1 and the default. dataRow and totals must produce the same counts. In the default
    // layout, for example, 1 + 3 + 4 + 4 + 1 + 3 makes 16.
    switch (kind) {
    case 0:
        return "<tr>" + C::headerCell("Место установки ИПУ", "rowspan=2")
               + C::headerCell("Код абонента", "width=7% rowspan=2")
               + C::headerCell("Тип прибора", "width=12% rowspan=2")
               + C::headerCell("Заводской номер", "width=10% rowspan=2") + C::headerCell("Период", "colspan=2")
               + C::headerCell("Электроэнергия", "colspan=3") + "</tr><tr>"
               + C::headerCell("Начало периода (дата)", "width=12%")
               + C::headerCell("Конец периода (дата)", "width=12%")
               + C::headerCell("Показания на начало периода, кВтч", "width=10%")
               + C::headerCell("Показания на конец периода, кВтч", "width=10%")
               + C::headerCell("Потребление, кВтч", "width=9%") + "</tr>";
    case 1:
        return "<tr>" + C::headerCell("Кв.No", "width=4% rowspan=2") + C::headerCell("Ввод", "width=3% rowspan=2")
               + C::headerCell("Тип прибора", "rowspan=2") + C::headerCell("Заводской номер", "width=7% rowspan=2")
               + tariffHeaders("Показание по тарифу 1, кВтч") + tariffHeaders("Показание по тарифу 2, кВтч")
               + C::headerCell("Потребление, кВтч", "colspan=4") + "</tr><tr>" + periodHeaders("width=6%", "width=8%")
               + periodHeaders("width=6%", "width=8%") + C::headerCell("Тариф 1", "width=6%")
               + C::headerCell("Тариф 2", "width=6%") + C::headerCell("Тариф, руб", "width=4%")
               + C::headerCell("Сумма к оплате", "width=6%") + "</tr>";
    case 2:
        return "<tr>" + C::headerCell("№", "width=5% rowspan=2") + C::headerCell("Наименование", "width=18% rowspan=2")
               + C::headerCell("Тип прибора", "rowspan=2") + C::headerCell("Заводской номер", "width=11% rowspan=2")
               + tariffHeaders("Показание по тарифу 1, кВтч") + C::headerCell("Потребление, кВтч") + "</tr><tr>"
               + periodHeaders("width=10%", "width=12%") + C::headerCell("Тариф 1", "width=10%") + "</tr>";
    default:
        return "<tr>" + C::headerCell("Ввод", "width=3% rowspan=2") + C::headerCell("Электросчетчик", "colspan=3")
               + tariffHeaders("Показания по тарифу 1, кВтч") + tariffHeaders("Показания по тарифу 2, кВтч")
               + C::headerCell("Коэф.", "width=3% rowspan=2") + C::headerCell("Потребление, кВтч", "colspan=3")
               + "</tr><tr>" + C::headerCell("Тип", "width=8%") + C::headerCell("Заводской номер", "width=6%")
               + C::headerCell("Место установки") + periodHeaders("width=6%", "width=7%")
               + periodHeaders("width=6%", "width=7%") + C::headerCell("Тариф 1", "width=6%")
               + C::headerCell("Тариф2", "width=6%") + C::headerCell("Итого", "width=6%") + "</tr>";
    }
}

// The running sums of one sheet, each of printed (2-decimal) values.
struct Sums
{
    double groups[3] = {}; // kind 0: apartments, offices, common areas
    // dataRow adds to all of these fields except payment for every kind, and totals picks those
    // its layout prints. The payment grows for kind 1 only.
    double tariff1 = 0;
    double tariff2 = 0;
    double both = 0;
    double payment = 0;
};

int groupOf(int objType)
{
    // The numbers index Sums::groups and differ from those of groupOf in SheetTable.cpp: here
    // offices (type 5) are 1 and common areas (type 4) are 2. Any other type counts as an
    // apartment.
    return objType == 4 ? 2 : objType == 5 ? 1 : 0;
}

QString dataRow(const SheetContext& context, const QString& place, int objType, const MeterRow& meter, Sums* sums)
{
    const TariffReadings readings = tariffReadings(meter);
    const std::optional<double> total = printedConsumption(readings, 0, meter.transKoef);
    const std::optional<double> tariff1 = printedConsumption(readings, 1, meter.transKoef);
    const std::optional<double> tariff2 = printedConsumption(readings, 2, meter.transKoef);
    const std::optional<double> both = sumOf(tariff1, tariff2);
    // The groups sum the meter's total reading, not its tariffs, because the kind 0 row prints the
    // total. A meter without a consumption adds zero here but still gets its row, with an empty
    // consumption cell.
    sums->groups[groupOf(objType)] += total.value_or(0);
    sums->tariff1 += tariff1.value_or(0);
    sums->tariff2 += tariff2.value_or(0);
    sums->both += both.value_or(0);
    const QString meterCells = C::centredCell(meter.modelName) + C::centredCell(meter.zavNum);
    switch (context.kind) {
    case 0:
        return "<tr>" + C::textCell(place) + C::textCell(QString()) + meterCells + C::centredCell(meter.startDate)
               + C::centredCell(meter.endDate) + number(readings.start[0]) + number(readings.end[0]) + computed(total)
               + "</tr>";
    case 1: {
        // The payment of the printed consumptions, so that the payments add up to the total.
        std::optional<double> payment;
        // No payment is computed when both tariffs are missing, which leaves the cell empty.
        // Otherwise printed consumptions of 10.20 and 4.50 at a factor of 5.38 give 14.70 * 5.38 =
        // 79.086, printed as 79.09.
        if (both)
            payment = C::summand(*both * context.site.electricityFactor, 2);
        sums->payment += payment.value_or(0);
        return "<tr>" + C::textCell(place) + C::centredCell("1") + meterCells + tariffCells(readings, 1, meter)
               + tariffCells(readings, 2, meter) + computed(tariff1) + computed(tariff2)
               + computed(context.site.electricityFactor) + computed(payment) + "</tr>";
    }
    case 2:
        // Only tariff 1 has columns in this layout; a meter with just a total reading gets there
        // through the substitution in tariffReadings.
        return "<tr>" + C::textCell(QString()) + C::textCell(place) + meterCells + tariffCells(readings, 1, meter)
               + computed(tariff1) + "</tr>";
    default:
        // The consumption cells already include the coefficient printed before them: readings of
        // 100.00 and 101.50 with a coefficient of 40 show 60.00.
        return "<tr>" + C::centredCell("1") + meterCells + C::centredCell(place) + tariffCells(readings, 1, meter)
               + tariffCells(readings, 2, meter) + C::centredCell(QString::number(meter.transKoef)) + computed(tariff1)
               + computed(tariff2) + computed(both) + "</tr>";
    }
}

QString groupTotal(const QString& label, double value)
{
    // The label spans 8 of the 9 columns of kind 0, which puts the value under the consumption
    // column.
    return "<tr><td colspan=8><center><b>" + label + "</b></center></td>" + boldComputed(value) + "</tr>";
}

QString totals(const SheetContext& context, const Sums& sums)
{
    switch (context.kind) {
    case 0:
        return groupTotal("ИТОГО КВАРТИРЫ", sums.groups[0]) + groupTotal("ИТОГО ОФИСЫ", sums.groups[1])
               + groupTotal("ИТОГО МОП", sums.groups[2])
               + groupTotal("ВСЕГО ПОТРЕБЛЕНИЕ", sums.groups[0] + sums.groups[1] + sums.groups[2]);
    case 1:
        // The label covers the 12 columns before the consumptions. The payment is the sum of the
        // rounded row payments, not the summed consumption times the factor: two meters of 1.20 at
        // 4.37 print 5.24 each and total 10.48, while 2.40 * 4.37 would print 10.49.
        return "<tr><td colspan=12><center><b>ИТОГО</b></center></td>" + boldComputed(sums.tariff1)
               + boldComputed(sums.tariff2) + boldComputed(context.site.electricityFactor) + boldComputed(sums.payment)
               + "</tr>";
    case 2:
        return "<tr><td>&nbsp;</td><td><b>ИТОГО</b></td>" + QStringLiteral("<td>&nbsp;</td>").repeated(6)
               + boldComputed(sums.tariff1) + "</tr>";
    default:
        // The label again spans 12 columns; the blank cell after it keeps the coefficient column
        // empty, since coefficients of different meters have no meaningful sum.
        return "<tr><td colspan=12><center><b>ИТОГО</b></center></td><td>&nbsp;</td>" + boldComputed(sums.tariff1)
               + boldComputed(sums.tariff2) + boldComputed(sums.both) + "</tr>";
    }
}

QString signatureTable(const SheetContext& context)
{
    const QDate today = context.now.date();
    const QString year = QString::number(today.year());
    // Holds the cells after the row's label and closes the row, so the caller of this text opens
    // the row and writes the label first. The blank variant below works the same way. context.now
    // must be a valid date, because the month of an invalid one is 0 and would index before the
    // first name.
    const QString filled =
        "<td width=20% style='vertical-align: top;'>\"<u>" + today.toString("dd") + "</u>\" <u>&nbsp;"
        + QString::fromUtf8(kGenitiveMonths[today.month() - 1]) + "&nbsp;</u> " + year
        + "г.</td><td width=30% style='vertical-align: top;'><center><u>" + vexa::htmlEscape(context.site.chairmanTitle)
        + "</u><br>Должность, подпись<br></center></td><td width=20% style='vertical-align: top;'>"
          "<center>(<u>"
        + vexa::htmlEscape(context.site.chairmanName) + "</u>)<br>Расшифровка</center></td><td>&nbsp;</td></tr>";
    const QString blank = "<td style='vertical-align: top;'>\"____\"__________" + year
                          + "г.</td><td style='vertical-align: top;'><center>__________________________<br>Должность, "
                            "подпись</center></td><td style='vertical-align: top;'><center>(______________)<br>"
                            "Расшифровка</center></td><td>&nbsp;</td></tr>";
    return "<table border=0 width=100%><tr><td width=18% style='vertical-align: top;'>Ответственный представитель</td>"
           + filled + "<tr><td style='vertical-align: top;'>Отчет принял</td>" + blank + "</table>";
}

} // namespace

bool ElectricitySheets::render(const SheetContext& context, const QJsonArray& rows, QString* html, int* deviceCount)
{
    *html += C::title(title(context.kind) + context.caption) + headerTable(context) + C::spacer()
             + C::reportTableStart() + tableHeader(context.kind) + C::reportBodyStart();
    // Lives for one call, so each sheet starts from zero even when several are appended to the
    // same text.
    Sums sums;
    int count = 0;
    for (const QJsonValue& row : rows) {
        const QJsonObject premises = row.toObject();
        QJsonArray devices;
        if (!MeterRow::premisesMeters(row, &devices))
            return false;
        const QString place = premises.value(QLatin1String("obj")).toString();
        const int objType = premises.value(QLatin1String("objType")).toInt();
        for (const QJsonValue& device : devices) {
            // Asked before each meter, so a long report can be stopped between two rows. A stop
            // and a malformed record both return false, with an unfinished table left in *html and
            // *deviceCount not set; the caller must not use the text then.
            if (!context.keepGoing())
                return false;
            MeterRow meter;
            if (!MeterRow::read(device, true, &meter))
                return false;
            *html += dataRow(context, place, objType, meter, &sums);
        }
        // Added once all meters of the premises are rendered; premises with an empty list add
        // nothing and give no row.
        count += devices.size();
    }
    *html += totals(context, sums) + C::reportTableEnd() + C::spacer() + signatureTable(context);
    *deviceCount = count;
    return true;
}

} // namespace plug_reportsheets

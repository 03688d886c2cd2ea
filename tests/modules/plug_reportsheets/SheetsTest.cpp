/*
 * Renders whole water, electricity and heat sheets from small JSON inputs and checks the HTML they
 * produce. Builder functions make readings, meters, premises and a SheetContext; a test passes
 * these to a renderer, then pulls the number cells back out with regular expressions and compares
 * them with the expected texts. Several tests recompute totals from the printed cells, since a
 * reader who adds up a column must get the printed total. The kind in the context selects the
 * sheet: 0 to 3 are electricity, 4 and 5 water, 6 the combined water register and 7 to 9 heat.
 */
#include "ElectricitySheets.h"
#include "HeatSheet.h"
#include "SheetContext.h"
#include "WaterSheets.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace plug_reportsheets;

namespace {

constexpr int waterMeter = 22;
constexpr int electricityMeter = 2;

// titleId has no default because the main title depends on the meter: the water tests use 5 and
// the electricity tests 1. In electricity readings postfixNum 0 is the total, 1 and 2 the tariffs.
QJsonObject reading(const QString& val, int titleId, int postfixNum = 0)
{
    return {{"edId", 10}, {"titleId", titleId}, {"prefixNum", 0}, {"postfixNum", postfixNum}, {"val", val}};
}

// The model and both dates are fixed, so expected HTML can contain them literally. transKoef
// multiplies the electricity consumption, and 1 leaves it as read.
QJsonObject meter(int devType, const QString& serial, const QJsonArray& start, const QJsonArray& end, int transKoef = 1)
{
    return {{"devType", devType},
            {"transKoef", transKoef},
            {"zavNum", serial},
            {"modelName", "СГВ-15"},
            {"startDate", "2021-06-25 00:00"},
            {"endDate", "2021-07-24 00:00"},
            {"startValues", start},
            {"endValues", end}};
}

// A null start gives an empty startValues array, meaning no record at all. An empty but non-null
// string would instead give a record with an empty value.
QJsonObject waterMeterRow(const QString& serial, const QString& start, const QString& end)
{
    return meter(waterMeter, serial, start.isNull() ? QJsonArray() : QJsonArray{reading(start, 5)},
                 QJsonArray{reading(end, 5)});
}

// The subscriber code is derived from the name, so a test can locate a row's first two cells from
// the name alone. objectId is stored as a double, which is exact for whole numbers up to 2^53.
QJsonObject premises(const QString& name, int objType, const QJsonArray& devices, qint64 objectId = 0)
{
    return {{"obj", name},
            {"objType", objType},
            {"objectId", double(objectId)},
            {"abonentCode", QString("A-" + name)},
            {"devices", devices}};
}

// now is in 2024 while the caption names 07-2021, so a test can tell whether a printed year came
// from the clock or from the report period. The organisation contains quotes and an ampersand to
// exercise escaping.
SheetContext context(int kind)
{
    SheetContext c;
    c.kind = kind;
    c.caption = "за 07-2021";
    c.organisation = "УК \"Рассвет\" & Co";
    c.address = "ул. Лесная, 5";
    c.now = QDateTime(QDate(2024, 3, 3), QTime(10, 15));
    return c;
}

double cellNumber(const QString& text)
{
    return QString(text).replace(',', '.').toDouble();
}

// The right-aligned number cells of the data rows, and the bold numbers of the totals.
QStringList dataNumbers(const QString& html)
{
    // The pattern needs the exact style attribute and no tag inside the cell. Bold totals are
    // therefore left out, and so are empty cells, which have no style: a missing value shifts the
    // index of each later number.
    QStringList numbers;
    QRegularExpression cell("<td style='text-align: right;'>([^<]*)</td>");
    for (auto match = cell.globalMatch(html); match.hasNext();)
        numbers << match.next().captured(1);
    return numbers;
}

QStringList totalNumbers(const QString& html)
{
    // Matches only totals whose style is right alignment alone. Heat totals that also have
    // vertical-align don't match, so the heat tests look for their markup directly.
    QStringList numbers;
    QRegularExpression cell("<td style='text-align: right;'><b>([^<]*)</b></td>");
    for (auto match = cell.globalMatch(html); match.hasNext();)
        numbers << match.next().captured(1);
    return numbers;
}

// Every `stride`-th number of the data cells from `first` on, as the sheet printed them.
double sumOfColumn(const QStringList& numbers, int first, int stride)
{
    // Holds only if each row printed the same number of cells, as one empty cell would move the
    // stride into another column.
    double sum = 0;
    for (int index = first; index < numbers.size(); index += stride)
        sum += cellNumber(numbers.at(index));
    return sum;
}

} // namespace

class SheetsTest : public QObject
{
    Q_OBJECT

private slots:
    void waterSheet_data();
    void waterSheet();
    void waterSheetMeterWithoutStartReading();
    void structureFaults_data();
    void structureFaults();
    void registerListsHotOnlyPremisesLast();
    void registerRowsAndGroupTotals();
    void electricitySheets_data();
    void electricitySheets();
    void residentialPaymentsAddUpFromPrintedValues();
    void electricitySignatureAndEscaping();
    void heatSheet_data();
    void heatSheet();
    void heatCounterMissingFromFirstRow();
    void heatFallbacksAndHeader();
};

void SheetsTest::waterSheet_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("word");
    QTest::newRow("cold") << 4 << "ХОЛОДНОЙ";
    QTest::newRow("hot") << 5 << "ГОРЯЧЕЙ";
}

// The premises with two meters get two rows and those without meters get none, so three premises
// happen to give a count of 3 as well: the count is of meter rows.
void SheetsTest::waterSheet()
{
    QFETCH(int, kind);
    QFETCH(QString, word);
    const QJsonArray rows{
        premises("Офис 1", 5, {waterMeterRow("W1", "12.5", "20.25")}),
        premises("Офис 2", 5, {}),
        premises("Офис 3", 5, {waterMeterRow("W2", "1.0004", "2.0078"), waterMeterRow("W3", "10", "9")}),
    };
    QString html;
    int count = -1;
    QVERIFY(WaterSheets::renderSheet(context(kind), rows, &html, &count));
    QCOMPARE(count, 3);
    QVERIFY(html.contains("о потреблении " + word + " воды НЕЖИЛЫМИ ПОМЕЩЕНИЯМИ<br>за 07-2021"));
    QVERIFY(!html.contains("Офис 2"));
    // This sheet repeats the name and code for each meter, where the register uses a rowspan.
    QCOMPARE(html.count("<td>Офис 3</td><td><center>A-Офис 3</center></td>"), 2);
    // Consumption comes from the unrounded readings and is rounded to 2 decimals before it is
    // printed with 3. For W2, 2.0078 - 1.0004 = 1.0074 becomes 1,010, although the printed
    // readings differ by 1,008.
    QCOMPARE(dataNumbers(html),
             (QStringList{"12,500", "20,250", "7,750", "1,000", "2,008", "1,010", "10,000", "9,000", "-1,000"}));
    const QStringList totals = totalNumbers(html);
    QCOMPARE(totals.size(), 1);
    // Three numbers per meter put consumption at indexes 2, 5 and 8: 7.75 + 1.01 - 1 = 7.76. The
    // negative W3 lowers the total and isn't dropped.
    QCOMPARE(cellNumber(totals.first()), sumOfColumn(dataNumbers(html), 2, 3));
    // The year comes from now and not from the caption.
    QVERIFY(html.contains("\"____\"__________2024г."));
}

void SheetsTest::waterSheetMeterWithoutStartReading()
{
    const QJsonArray rows{
        premises("Офис 1", 5, {waterMeterRow("W1", QString(), "250"), waterMeterRow("W2", "1", "3")})};
    QString html;
    int count = 0;
    QVERIFY(WaterSheets::renderSheet(context(4), rows, &html, &count));
    // The empty start leaves the consumption empty and out of the total.
    QVERIFY(html.contains("<td style='text-align: right;'>250,000</td><td>&nbsp;</td></tr>"));
    // W1 contributes one number and not three, since its start and consumption cells are empty and
    // the helper skips them.
    QCOMPARE(dataNumbers(html), (QStringList{"250,000", "1,000", "3,000", "2,000"}));
    QCOMPARE(totalNumbers(html), QStringList{"2,000"});
}

// Each row breaks one structural rule in a single input element. These are faults that stop the
// sheet, unlike an unreadable value or an empty devices array, which other tests expect to be
// drawn.
void SheetsTest::structureFaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonArray>("rows");
    const QJsonObject noArrays{{"devType", waterMeter}, {"zavNum", "W"}};
    QTest::newRow("water: row not an object") << 4 << QJsonArray{1};
    QTest::newRow("water: no devices") << 4 << QJsonArray{QJsonObject{{"obj", "Офис"}}};
    QTest::newRow("water: device not an object") << 5 << QJsonArray{premises("Офис", 5, {"x"})};
    QTest::newRow("water: device without readings") << 4 << QJsonArray{premises("Офис", 5, {noArrays})};
    QTest::newRow("electricity: devices not an array")
        << 0 << QJsonArray{QJsonObject{{"obj", "Кв 1"}, {"devices", "none"}}};
    QTest::newRow("electricity: device without readings") << 3 << QJsonArray{premises("ВРУ", 8, {noArrays})};
    // A missing date is a fault, but a date that is present and unreadable isn't: heatSheet passes
    // "bad date" and still gets its row.
    QTest::newRow("heat: row without date") << 7 << QJsonArray{QJsonObject{{"values", QJsonArray()}}};
    QTest::newRow("heat: values not an array") << 8 << QJsonArray{QJsonObject{{"date", "2021-07-01"}, {"values", 1}}};
    QTest::newRow("heat: record not an object")
        << 9 << QJsonArray{QJsonObject{{"date", "2021-07-01"}, {"values", QJsonArray{2}}}};
}

void SheetsTest::structureFaults()
{
    QFETCH(int, kind);
    QFETCH(QJsonArray, rows);
    QString html;
    int count = -1;
    bool drawn = true;
    // The order of the comparisons matters, because each branch relies on the higher kinds being
    // gone. Kind 6 has no data row here; it takes two arrays and has its own render function.
    if (kind >= 7)
        drawn = HeatSheet::render(context(kind), rows, &html);
    else if (kind >= 4)
        drawn = WaterSheets::renderSheet(context(kind), rows, &html, &count);
    else
        drawn = ElectricitySheets::render(context(kind), rows, &html, &count);
    QVERIFY(!drawn);
    // On failure the caller's count must stay untouched, so the -1 has to survive.
    // HeatSheet::render takes no count, which makes this check trivially true for heat rows.
    QCOMPARE(count, -1);
    QVERIFY(!html.contains("ИТОГО"));
}

void SheetsTest::registerListsHotOnlyPremisesLast()
{
    // Кв 1 has the same name and objectId in both arrays and must merge into one row. Офис 9 comes
    // first in the hot array, so finding it last shows that the cold array sets the order.
    const QJsonArray cold{premises("Кв 1", 3, {waterMeterRow("C1", "1", "4")}, 11)};
    const QJsonArray hot{premises("Офис 9", 5, {waterMeterRow("H9", "2", "7.5")}, 99),
                         premises("Кв 1", 3, {waterMeterRow("H1", "5", "6")}, 11)};
    QString html;
    QVERIFY(WaterSheets::renderRegister(context(6), cold, hot, &html));
    const int apartment = html.indexOf("<td>Кв 1</td>");
    const int office = html.indexOf("<td>Офис 9</td>");
    QVERIFY(apartment > 0);
    QVERIFY(office > apartment);
    // The hot-only office: its dates, five empty cold cells, then its hot meter.
    QVERIFY(html.contains("<td>Офис 9</td><td><center>A-Офис 9</center></td><td><center>25.06.2021</center></td>"
                          "<td><center>24.07.2021</center></td>"
                          + QString("<td>&nbsp;</td>").repeated(5)
                          + "<td><center>СГВ-15</center></td><td><center>H9</center></td>"));
    // The totals are cold and hot pairs, one pair for each of three groups and then one for all.
    // Кв 1 gives 4 - 1 = 3 and 6 - 5 = 1, Офис 9 gives 0 and 5.5, the third group is empty, and
    // the sums are 3 and 6.5. The line below adds these to 9.5.
    QCOMPARE(totalNumbers(html), (QStringList{"3,000", "1,000", "0,000", "5,500", "0,000", "0,000", "3,000", "6,500"}));
    QVERIFY(html.contains("<td colspan=6><center><b>9,500</b></center></td>"));
}

// Covers one cold meter beside two hot ones, premises without meters, and the grouping of objType
// 0. Expected totals are read back from the printed cells: 11.115 - 10 lies on a rounding tie, and
// whichever way it is printed, the total has to follow.
void SheetsTest::registerRowsAndGroupTotals()
{
    const QJsonArray cold{
        premises("Кв 1", 3, {waterMeterRow("C1", "10", "11.115")}, 1),
        premises("Кв 2", 3, {}, 2),
        premises("МОП", 4, {}, 3),
        premises("Кв 3", 0, {waterMeterRow("C3", "1", "2")}, 4),
    };
    const QJsonArray hot{premises("Кв 1", 3, {waterMeterRow("H1", "1", "2"), waterMeterRow("H2", "3", "5")}, 1)};
    QString html;
    QVERIFY(WaterSheets::renderRegister(context(6), cold, hot, &html));
    QVERIFY(html.contains("<tr><td rowspan=2>Кв 1</td><td rowspan=2><center>A-Кв 1</center></td>"));
    // An objType 3 row without meters is still listed, with twelve empty cells: two dates and five
    // cells each for cold and hot. МОП, of objType 4 and also without meters, is left out.
    QVERIFY(
        html.contains("<tr><td>Кв 2</td><td><center>A-Кв 2</center></td>" + QString("<td>&nbsp;</td>").repeated(12)));
    QVERIFY(!html.contains("<td>МОП</td>"));
    const QStringList numbers = dataNumbers(html);
    // Cold consumptions of Кв 1 and Кв 3, hot of Кв 1's two meters, as printed.
    const double cold1 = cellNumber(numbers.at(2));
    // C1 fills indexes 0 to 2, H1 3 to 5, H2 6 to 8 on the second line of the row, and C3 9 to 11.
    // H2's empty cold half adds no numbers, so the last cell of each triple is its consumption.
    const double hot1 = cellNumber(numbers.at(5)) + cellNumber(numbers.at(8));
    const double cold3 = cellNumber(numbers.at(11));
    const QStringList totals = totalNumbers(html);
    // Кв 3 has objType 0 and is still added to the first group along with objType 3. No other
    // group has meters, so the overall totals at indexes 6 and 7 are the same.
    QCOMPARE(cellNumber(totals.at(0)), cold1 + cold3);
    QCOMPARE(cellNumber(totals.at(1)), hot1);
    QCOMPARE(cellNumber(totals.at(6)), cold1 + cold3);
    QCOMPARE(cellNumber(totals.at(7)), hot1);
}

// All kinds draw the same meter, so the rows differ only in which readings the sheet picks.
// Differences are multiplied by the ratio: (1500 - 1000) * 40 = 20000 for the total, 300 * 40 =
// 12000 and 200 * 40 = 8000 for the tariffs.
void SheetsTest::electricitySheets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("rowNumbers");
    QTest::addColumn<QStringList>("totals");
    // A two-tariff meter with a total, start 1000/600/400, end 1500/900/600, ratio 40.
    QTest::newRow("register uses the total")
        << 0 << QStringList{"1000,00", "1500,00", "20000,00"} << QStringList{"20000,00", "0,00", "0,00", "20000,00"};
    // The payment is the sum of both tariffs times the rate: (12000 + 8000) * 2.34 = 46800.
    // context() doesn't set the 2,34, so a change to the rate used by the sheet breaks this row.
    QTest::newRow("residential tariffs") << 1 << QStringList{"600,00",   "900,00",  "400,00", "600,00",
                                                             "12000,00", "8000,00", "2,34",   "46800,00"}
                                         << QStringList{"12000,00", "8000,00", "2,34", "46800,00"};
    QTest::newRow("non-residential tariff 1")
        << 2 << QStringList{"600,00", "900,00", "12000,00"} << QStringList{"12000,00"};
    // The last number is the sum of the two tariff consumptions, 12000 + 8000.
    QTest::newRow("house meters") << 3 << QStringList{"600,00",   "900,00",  "400,00",  "600,00",
                                                      "12000,00", "8000,00", "20000,00"}
                                  << QStringList{"12000,00", "8000,00", "20000,00"};
}

void SheetsTest::electricitySheets()
{
    QFETCH(int, kind);
    QFETCH(QStringList, rowNumbers);
    QFETCH(QStringList, totals);
    const QJsonArray start{reading("1000", 1), reading("600", 1, 1), reading("400", 1, 2)};
    const QJsonArray end{reading("1500", 1), reading("900", 1, 1), reading("600", 1, 2)};
    // Кв 8 has no meters and must add neither a row nor a number, which leaves the count at 1.
    const QJsonArray rows{premises("Кв 7", 3, {meter(electricityMeter, "E1", start, end, 40)}),
                          premises("Кв 8", 3, {})};
    QString html;
    int count = 0;
    QVERIFY(ElectricitySheets::render(context(kind), rows, &html, &count));
    QCOMPARE(count, 1);
    QCOMPARE(dataNumbers(html), rowNumbers);
    QCOMPARE(totalNumbers(html), totals);
}

void SheetsTest::residentialPaymentsAddUpFromPrintedValues()
{
    // Tariff consumptions 10.004 and 5: the row pays for the printed 10,00 and 5,00.
    const QJsonObject first = meter(electricityMeter, "E1", {reading("0.001", 1, 1), reading("1", 1, 2)},
                                    {reading("10.005", 1, 1), reading("6", 1, 2)});
    const QJsonObject single = meter(electricityMeter, "E2", {reading("100", 1)}, {reading("133.333", 1)});
    const QJsonArray rows{premises("Кв 1", 3, {first, single})};
    QString html;
    int count = 0;
    QVERIFY(ElectricitySheets::render(context(1), rows, &html, &count));
    const QStringList numbers = dataNumbers(html);
    QCOMPARE(numbers.mid(4, 4), (QStringList{"10,00", "5,00", "2,34", "35,10"}));
    // The single-tariff meter shows its total as tariff 1 and no tariff 2.
    QCOMPARE(numbers.mid(8), (QStringList{"100,00", "133,33", "33,33", "2,34", "77,99"}));
    const QStringList totals = totalNumbers(html);
    // Totals add the rounded row values: 43.33 for tariff 1 and 113.09 for the payments.
    QCOMPARE(cellNumber(totals.at(0)), 10.0 + 33.33);
    QCOMPARE(cellNumber(totals.at(3)), 35.10 + 77.99);
}

void SheetsTest::electricitySignatureAndEscaping()
{
    // Each text that could carry markup gets some: subscriber code, chairman's name, premises name
    // and meter serial. They must reach the HTML as text.
    SheetContext c = context(2);
    c.site.electricitySubscriberCode = "<script>";
    c.site.chairmanTitle = "Председатель";
    c.site.chairmanName = "Иванов & сын";
    const QJsonArray rows{
        premises("<b>Кафе</b>", 5, {meter(electricityMeter, "E<1>", {reading("1", 1)}, {reading("2", 1)})})};
    QString html;
    int count = 0;
    QVERIFY(ElectricitySheets::render(c, rows, &html, &count));
    QVERIFY(!html.contains("<script>"));
    QVERIFY(!html.contains("<b>Кафе</b>"));
    QVERIFY(html.contains("&lt;b&gt;Кафе&lt;/b&gt;"));
    QVERIFY(html.contains("E&lt;1&gt;"));
    // Quotes may stay plain or be escaped, since both are valid in HTML text; the ampersand has to
    // be escaped either way.
    QVERIFY(html.contains("УК &quot;Рассвет&quot; &amp; Co") || html.contains("УК \"Рассвет\" &amp; Co"));
    // The date is taken from now, with a two-digit day and the month name in the genitive.
    QVERIFY(html.contains("\"<u>03</u>\" <u>&nbsp;марта&nbsp;</u> 2024г."));
    QVERIFY(html.contains("<u>Председатель</u>"));
    QVERIFY(html.contains("(<u>Иванов &amp; сын</u>)"));
}

namespace {

// Without a rashod argument the key is still present and holds an empty string, so "no amount"
// here means empty and not missing.
QJsonObject heatValue(int titleId, int postfixNum, const QString& val, const QString& rashod = QString())
{
    return {{"titleId", titleId}, {"postfixNum", postfixNum}, {"val", val}, {"rashod", rashod}};
}

QJsonObject heatRow(const QString& date, const QJsonArray& values, const QString& time = QString())
{
    QJsonObject row{{"date", date}, {"values", values}};
    // The time key is left out altogether when no time is given, and such a row prints as 00:00.
    if (!time.isNull())
        row.insert("time", time);
    return row;
}

} // namespace

// Counters total as last minus first, not as a sum of rashod: title 28 gives 103 - 100 = 3,
// although its amounts add up to 4. Title 51 is averaged, and its unreadable "x" is skipped and
// not taken as 0: (4 + 5) / 2 = 4.5.
void SheetsTest::heatSheet_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("totalsRow");
    QTest::newRow("cold water daily") << 7 << false << "72"
                                      << "<tr><td><center><b>ИТОГО</b></center></td><td><center><b>72</b></center></td>"
                                         "<td style='text-align: right;'><b>3,000</b></td>"
                                         "<td style='text-align: right;'><b>4,500</b></td><td>&nbsp;</td></tr>";
    // Each row counts as one hour here and as 24 in the daily sheets, so three rows give 3 or 72.
    QTest::newRow("hot water hourly")
        << 8 << true << "3"
        << "<td style='vertical-align: top;'><center><b>3<br>ч</b></center></td>"
           "<td style='vertical-align: top; text-align: right;'><b>&nbsp;<br>°C</b></td>"
           "<td style='vertical-align: top; text-align: right;'><b>4,500<br>кг/см2</b></td>";
    // 1012.256 - 1000.5 = 11.756, rounded to 2 decimals as 11.76 and then printed with 3 as
    // 11,760.
    QTest::newRow("heat energy daily")
        << 9 << false << "72"
        << "<td style='vertical-align: top; text-align: right;'><b>11,760<br>Гкал</b></td>";
}

void SheetsTest::heatSheet()
{
    QFETCH(int, kind);
    QFETCH(bool, hourly);
    QFETCH(QString, hours);
    QFETCH(QString, totalsRow);
    const QJsonArray rows{
        heatRow("2021-07-01", {heatValue(28, 0, "100", "1"), heatValue(51, 0, "4"), heatValue(4, 0, "1000.5", "5")}),
        heatRow("2021-07-02", {heatValue(28, 0, "101", "1"), heatValue(51, 0, "5"), heatValue(4, 0, "1006", "5")},
                "13:00"),
        heatRow("bad date", {heatValue(28, 0, "103", "2"), heatValue(51, 0, "x"), heatValue(4, 0, "1012.256", "6")}),
    };
    SheetContext c = context(kind);
    c.hourly = hourly;
    QString html;
    QVERIFY(HeatSheet::render(c, rows, &html));
    QVERIFY(html.contains(totalsRow));
    QVERIFY(html.contains("<td><center>01.07.2021 00:00</center></td>"));
    QVERIFY(html.contains("<td><center>02.07.2021 13:00</center></td>"));
    // Three matches show that the row with the unreadable date still gets its hours and counts
    // towards the total.
    QCOMPARE(html.count("<td><center>" + QString(hourly ? "1" : "24") + "</center></td>"), 3);
    QVERIFY(html.contains(hours));
    QVERIFY(html.contains(hourly ? "Почасовой отчет" : "Месячный отчет"));
}

// A counter's first and last values are searched for across the rows, so gaps at either end are
// passed over: 12.5 - 10 = 2.5. The hours still cover all four rows, 4 * 24 = 96.
void SheetsTest::heatCounterMissingFromFirstRow()
{
    const QJsonArray rows{
        heatRow("2021-07-01", {heatValue(51, 0, "4")}),
        heatRow("2021-07-02", {heatValue(28, 0, "10", "1")}),
        heatRow("2021-07-03", {heatValue(28, 0, "12.5", "2")}),
        heatRow("2021-07-04", {heatValue(4, 0, "7", "1")}),
    };
    QString html;
    QVERIFY(HeatSheet::render(context(7), rows, &html));
    // V from the second row to the third; Q seen once keeps an empty total.
    QVERIFY(html.contains("<td><center><b>96</b></center></td><td style='text-align: right;'><b>2,500</b></td>"));
    // Title 4 appears only in the last row. With one value there is no difference to take, so the
    // total stays blank and shows neither 7 nor 0.
    QString heat;
    QVERIFY(HeatSheet::render(context(9), rows, &heat));
    QVERIFY(heat.contains("<b>&nbsp;<br>Гкал</b>"));
}

void SheetsTest::heatFallbacksAndHeader()
{
    // Only the computer model is filled in, so the header also shows what unset site fields look
    // like: nothing after "NT=" and ruled blanks for the contract.
    SheetContext c = context(9);
    c.site.heatHeaderHeat.computerModel = "ТВ7 <04>";
    const QJsonArray rows{
        heatRow("2021-07-01", {heatValue(17, 1, "61.5"), heatValue(30, 1, "70"), heatValue(17, 2, "40"),
                               heatValue(53, 0, "5", ""), heatValue(53, 0, "6", "2.5")}),
    };
    QString html;
    QVERIFY(HeatSheet::render(c, rows, &html));
    QVERIFY(html.contains("Тепловычислитель ТВ7 &lt;04&gt;; Сетевой номер NT="));
    QVERIFY(html.contains("Договор: _______________________ от:_______________"));
    QVERIFY(html.contains("Отчет сформирован 03.03.24<br>Дата и время печати 03.03.24 10:15:00"));
    // t1 from title 30 though title 17 comes first; t2 from its fallback; M1 from the
    // first mass record with an amount.
    QCOMPARE(dataNumbers(html), (QStringList{"70,00", "2,500", "40,00"}));
    // With a single row the average temperature equals that row's value.
    QVERIFY(html.contains("<b>70,00<br>°C</b>"));
    QVERIFY(html.contains("<b>40,00<br>°C</b>"));
}

QTEST_GUILESS_MAIN(SheetsTest)
#include "SheetsTest.moc"

/*
 * Checks ReportEngine as text in, text out: a template, a filter set and the server's reply go in,
 * and the resulting string is compared in full. The helpers build the reply from the inside out,
 * value into reading date, device, object and address, so a test row can vary one level and leave
 * the rest at its defaults. build_data pairs such replies with templates, and build runs each pair
 * against the same fixed filters. Number patterns, variable lookup and text replacement have tests
 * of their own, since a wrong report may come from one of these steps.
 */
#include "ReportEngine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

using plug_reportview::ReportEngine;
using plug_reportview::ReportFilters;

namespace {

// Resource 2 is what %RES% prints as "Водоснабжение (холодная вода)". delEmpty decides whether a
// date without values still gives a row.
QJsonObject reportTemplate(const QString& top, const QString& body, const QString& bottom, const QJsonArray& vars,
                           bool delEmpty = false)
{
    return {{"name", "Тест"}, {"resCode", 2},     {"obj", 0},          {"period", 1}, {"delEmpty", delEmpty},
            {"htmlTop", top}, {"htmlBody", body}, {"htmlBot", bottom}, {"var", vars}};
}

// The name goes in last, so it replaces a "name" that members might carry.
QJsonObject var(const QString& name, const QJsonObject& members = {})
{
    QJsonObject variable = members;
    variable.insert("name", name);
    return variable;
}

// A value variable selecting title 5 (volume) on input 0, tariff 0.
QJsonObject volume(const QString& name, const QString& format = QString(), int postfixNum = 0)
{
    // edId is 0 here while value() sends 10, and the tests still expect the two to match, so the
    // edId does not have to agree.
    QJsonObject members{{"titleId", 5}, {"edId", 0}, {"prefixNum", 0}, {"postfixNum", postfixNum}};
    // An empty format is left out of the object, which leaves the engine to its default of two
    // decimals: 2.5 becomes 2,50.
    if (!format.isEmpty())
        members.insert("format", format);
    return var(name, members);
}

// val is text, so a test can also send something that is no number, such as "abc".
QJsonObject value(const QString& val, int titleId = 5, int postfixNum = 0)
{
    return {{"edId", 10}, {"titleId", titleId}, {"prefixNum", 0}, {"postfixNum", postfixNum}, {"val", val}};
}

QJsonObject readingDate(int day, const QJsonArray& values)
{
    // Pads the day to two digits: day 2 gives "2026-11-02 00:00:00".
    return {{"date", QString("2026-11-%1 00:00:00").arg(day, 2, 10, QLatin1Char('0'))}, {"values", values}};
}

// With devType 2, the electricity case, transKoef multiplies value and consumption; with the
// default 7 it multiplies the value alone.
QJsonObject device(const QJsonArray& dates, int devType = 7, int transKoef = 1)
{
    return {{"devType", devType},     {"zavNum", "12345678"}, {"modelName", "ВСХ-15"}, {"manufName", "Бетар"},
            {"transKoef", transKoef}, {"resCode", 2},         {"devValues", dates}};
}

// objType is what the "obj" filter of a total variable is held against.
QJsonObject object(const QJsonArray& devices, int objType = 3, const QString& obj = "кв. 1")
{
    return {{"obj", obj}, {"objType", objType}, {"abonentName", "Иванов Иван Иванович"}, {"devices", devices}};
}

QJsonArray reply(const QJsonArray& objects, const QString& address = "г. Тула, ул. Ленина, д. 5")
{
    return {QJsonObject{{"name", address}, {"objects", objects}}};
}

// One meter of a flat with the given readings of title 5 on days 1, 2, 3...
QJsonArray readings(const QStringList& values, int devType = 7, int transKoef = 1)
{
    QJsonArray dates;
    // A null string gives a date with no values at all, while "abc" gives a value that is not a
    // number. The position sets the day: index 0 is 1 November.
    for (int i = 0; i < values.size(); ++i)
        dates.append(readingDate(i + 1, values.at(i).isNull() ? QJsonArray() : QJsonArray{value(values.at(i))}));
    return reply({object({device(dates, devType, transKoef)})});
}

// The ampersand in the organisation makes escaping show in the result, and the fixed "now" gives
// %DATE% the same text on every run.
ReportFilters filters()
{
    ReportFilters f;
    f.organisation = "ООО «Водоканал» & Ко";
    f.address = "г. Тула, ул. Ленина, д. 5";
    f.object = "кв. 1";
    f.objectRow = QJsonObject{{"id", 2001}, {"objType", 3}};
    f.hasObject = true;
    f.device = QJsonObject{{"id", "5001"}, {"modelName", "ВСХ-15"}, {"zavNum", "12345678"}};
    f.hasDevice = true;
    f.start = QDate(2026, 11, 1);
    f.end = QDate(2026, 11, 30);
    f.now = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
    return f;
}

// Brackets and bars mark where a row and its cells end, so an empty cell stays visible, as in
// [02.11||].
const QString kRow = "[%DATE_VAL%|%VAL_0%|%CONS_0%]";
const QJsonArray kRowVars = {var("%DATE_VAL%", {{"format", "dd.MM"}}), volume("%VAL_0%", "0,000"),
                             volume("%CONS_0%", "0,00")};

} // namespace

class ReportEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void formatNumber_data();
    void formatNumber();
    void findVariable();
    void replaceAllIsOnePass();
    void build_data();
    void build();
};

void ReportEngineTest::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // The zeros after the separator set the number of decimals, and the separator itself is taken
    // from the pattern.
    QTest::newRow("comma, two decimals") << 1234.5 << "0,00"
                                         << "1234,50";
    // Zeros before the separator set a least width, so 5 is filled up to 005.
    QTest::newRow("integer width") << 5.0 << "000.0"
                                   << "005.0";
    // The value is rounded, not cut off, which would give 2.
    QTest::newRow("whole, rounded") << 2.6 << "0"
                                    << "3";
    QTest::newRow("three decimals") << 0.125 << "0,000"
                                    << "0,125";
    QTest::newRow("no separator, no zeros") << 7.25 << "abc"
                                            << "7";
    QTest::newRow("empty pattern") << 41.6 << ""
                                   << "42";
    // With both signs in the pattern the comma separates: two decimals follow it, and the result
    // is six characters long like the pattern.
    QTest::newRow("comma wins over point") << 1.5 << "0.0,00"
                                           << "001,50";
    QTest::newRow("negative") << -1.26 << "0,0"
                              << "-1,3";
    // There are no digits to round or pad, so the pattern has no effect.
    QTest::newRow("not a number") << std::nan("") << "0,00"
                                  << "NaN";
}

void ReportEngineTest::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(ReportEngine::formatNumber(value, pattern), expected);
}

void ReportEngineTest::findVariable()
{
    // Two entries share a name and a plain number stands between them. The first of the two wins,
    // and a search without a match has to get past the number.
    const QJsonArray vars = {var("%VAL_0%", {{"format", "first"}}), QJsonValue(7),
                             var("%VAL_0%", {{"format", "second"}})};
    QCOMPARE(ReportEngine::findVariable(vars, "%VAL_0%").value("format").toString(), QString("first"));
    QVERIFY(ReportEngine::findVariable(vars, "%val_0%").isEmpty());
    QVERIFY(ReportEngine::findVariable(vars, "%VAL_1%").isEmpty());
}

void ReportEngineTest::replaceAllIsOnePass()
{
    // The inserted text contains the searched one. Scanning it again would find %A% once more
    // after each replacement and not end, so the search has to go on behind the inserted text.
    QCOMPARE(ReportEngine::replaceAll("%A% и %A%", "%A%", "x%A%"), QString("x%A% и x%A%"));
    QCOMPARE(ReportEngine::replaceAll("%a%", "%A%", "x"), QString("%a%"));
}

void ReportEngineTest::build_data()
{
    QTest::addColumn<QJsonObject>("reportTemplate");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QString>("expected");

    const QString fixedTop = "%ORG%/%ADDR%/%OBJ%/%OBJ_TYPE%/%DEV_MODEL%/%DEV_NUM%/%RES%/%DATE_START%/%DATE_END%/%DATE%"
                             "/%ABONENT%/%DEV_MANUF%";
    // The reply is empty, so these values come from the filters. %DATE_END% has no format and
    // falls back to dd.MM.yyyy; the last two placeholders have no variable and come back
    // unchanged.
    QTest::newRow("fixed variables in the top part")
        << reportTemplate(fixedTop, "", "",
                          {var("%ORG%"), var("%ADDR%"), var("%OBJ%"), var("%OBJ_TYPE%"), var("%DEV_MODEL%"),
                           var("%DEV_NUM%"), var("%RES%"), var("%DATE_START%", {{"format", "yyyy-MM-dd"}}),
                           var("%DATE_END%"), var("%DATE%", {{"format", "dd.MM.yyyy HH:mm"}})})
        << QJsonArray()
        << "ООО «Водоканал» &amp; Ко/г. Тула, ул. Ленина, д. 5/кв. 1/Жилое помещение/ВСХ-15/12345678"
           "/Водоснабжение (холодная вода)/2026-11-01/30.11.2026/01.12.2026 09:30/%ABONENT%/%DEV_MANUF%";
    // The filters hold values for these placeholders, but with an empty variable list none of them
    // is put in.
    QTest::newRow("undeclared fixed variables stay as written")
        << reportTemplate("%ORG% %DATE_START% %OBJ%", "", "%DATE% %ADDR%", {}) << QJsonArray()
        << "%ORG% %DATE_START% %OBJ%%DATE% %ADDR%";

    // The first date is the base for consumption: 12.25 - 10.5 = 1.75 on day 2 and 15 - 12.25 =
    // 2.75 on day 3.
    QTest::newRow("one row per reading date after the first")
        << reportTemplate("<", kRow, ">", kRowVars) << readings({"10.5", "12.25", "15"})
        << "<[02.11|12,250|1,75][03.11|15,000|2,75]>";
    QTest::newRow("a single reading date gives no row")
        << reportTemplate("<", kRow, ">", kRowVars) << readings({"10.5"}) << "<>";
    // The difference of 0.003 is less than two decimals can show.
    QTest::newRow("consumption of the readings as the pattern writes them")
        << reportTemplate("", "%CONS_0%;", "", {volume("%CONS_0%", "0,00")}) << readings({"10.001", "10.004"})
        << "0,00;";
    // %DATE_VAL% is filled in a row without being declared, with dd.MM.yyyy HH:mm as its pattern.
    QTest::newRow("default value date pattern and number format")
        << reportTemplate("", "%DATE_VAL%|%VAL_0%;", "", {volume("%VAL_0%")}) << readings({"1", "2.5"})
        << "02.11.2026 00:00|2,50;";

    // 2 * 40 = 80 and (2 - 1.5) * 40 = 20.
    QTest::newRow("electricity: value and consumption times the factor")
        << reportTemplate("", kRow, "", kRowVars) << readings({"1.5", "2"}, 2, 40) << "[02.11|80,000|20,00]";
    // Same readings and factor as above, but the consumption stays 2 - 1.5 = 0.5.
    QTest::newRow("other meters: value times the factor, plain consumption")
        << reportTemplate("", kRow, "", kRowVars) << readings({"1.5", "2"}, 7, 40) << "[02.11|80,000|0,50]";

    const QJsonArray tariffs = {value("1", 5, 0), value("2", 5, 1), value("3", 5, 2)};
    const QJsonArray tariffsLater = {value("5", 5, 0), value("10", 5, 1), value("20", 5, 2)};
    // 10 + 20 = 30; the 5 under postfix number 0 is left out. The variable's own postfix number 7
    // fits no reading and does not change the sum.
    QTest::newRow("row sum of values over tariffs 1 and up")
        << reportTemplate("", "%SUM_VAL_0%;", "", {volume("%SUM_VAL_0%", "0,0", 7)})
        << reply({object({device({readingDate(1, tariffs), readingDate(2, tariffsLater)})})}) << "30,0;";
    // %CONS_0% is declared but not shown, and its tariff 1 gives 10 - 2 = 8. No %CONS_1% is
    // declared, so %SUM_CONS_1% is zero and not 20 - 3 = 17.
    QTest::newRow("row sum of consumption needs its CONS slot")
        << reportTemplate(
               "", "%SUM_CONS_0%|%SUM_CONS_1%;", "",
               {volume("%CONS_0%", "0,0", 1), volume("%SUM_CONS_0%", "0,0", 1), volume("%SUM_CONS_1%", "0,0", 2)})
        << reply({object({device({readingDate(1, tariffs), readingDate(2, tariffsLater)})})}) << "8,0|0,0;";

    const QJsonArray twoObjects =
        reply({object({device({readingDate(1, {value("100")}), readingDate(2, {value("110")})})}, 3),
               object({device({readingDate(1, {value("7")}), readingDate(2, {value("9")})})}, 5, "офис 1")});
    // Filter 2 takes the office's 9 alone, filter 0 both consumptions, 10 + 2 = 12. An undeclared
    // total becomes empty text in the bottom part.
    QTest::newRow("totals by the object filter, in the bottom part only")
        << reportTemplate("%ALL_SUM_VAL_0%;", "", "%ALL_SUM_VAL_0%|%ALL_SUM_CONS_0%|%ALL_SUM_VAL_1%",
                          {volume("%CONS_0%"), var("%ALL_SUM_VAL_0%", {{"titleId", 5}, {"obj", 2}}),
                           var("%ALL_SUM_CONS_0%", {{"titleId", 5}, {"obj", 0}, {"format", "0"}})})
        << twoObjects << "%ALL_SUM_VAL_0%;9,00|12|";
    QTest::newRow("totals of an empty reply")
        << reportTemplate("top|", "%VAL_0%", "|%ALL_SUM_VAL_0%", {var("%ALL_SUM_VAL_0%")}) << QJsonArray()
        << "top||0,00";

    // Day 3 has no reading on the date before it, so its consumption is blank; day 4 gives 4 - 3 =
    // 1 again.
    QTest::newRow("an empty date gives an empty row and breaks consumption")
        << reportTemplate("", kRow, "", kRowVars) << readings({"1", QString(), "3", "4"})
        << "[02.11||][03.11|3,000|][04.11|4,000|1,00]";
    // With day 2 dropped, day 3 is compared with day 1: 3 - 1 = 2.
    QTest::newRow("delEmpty drops the empty date and keeps the previous reading")
        << reportTemplate("", kRow, "", kRowVars, true) << readings({"1", QString(), "3"}) << "[03.11|3,000|2,00]";
    // "abc" counts like an absent value: its own cell is blank and so is the next consumption.
    QTest::newRow("a value that is not a number")
        << reportTemplate("", kRow, "", kRowVars) << readings({"1", "abc", "3"}) << "[02.11||][03.11|3,000|]";

    // %VAL_12% stays as written although it is declared. The texts of the reply are filled without
    // a declaration, but in rows only, so top and bottom keep their row placeholders.
    QTest::newRow("placeholders no step fills")
        << reportTemplate("%VAL_0%%FOO%", "%VAL_12%|%VAL_0%|%ABONENT%|%DEV_MANUF%|%OBJ_TYPE%;", "%DATE_VAL%%CONS_0%",
                          {volume("%VAL_0%", "0"), volume("%VAL_12%")})
        << readings({"1", "2"})
        << "%VAL_0%%FOO%%VAL_12%|2|Иванов Иван Иванович|Бетар|Жилое помещение;%DATE_VAL%%CONS_0%";

    QTest::newRow("declared address: the filter's text in every row")
        << reportTemplate("%ADDR%;", "%ADDR%;", "", {var("%ADDR%")}) << readings({"1", "2"})
        << "г. Тула, ул. Ленина, д. 5;г. Тула, ул. Ленина, д. 5;";
    // The address from the reply contains %ADDR% itself, which must survive: a second pass over
    // the row would replace it again.
    QTest::newRow("undeclared address: each row its own, put in once")
        << reportTemplate("%ADDR%;", "%ADDR%;", "", {})
        << reply({object({device({readingDate(1, {value("1")}), readingDate(2, {value("2")})})})}, "ул. %ADDR% <5>")
        << "%ADDR%;ул. %ADDR% &lt;5&gt;;";
    QTest::newRow("texts from the server are escaped")
        << reportTemplate("", "%OBJ%|%ABONENT%|%DEV_MODEL%|%DEV_NUM%;", "", {})
        << reply({QJsonObject{
               {"obj", "кв. <1>"},
               {"objType", 3},
               {"abonentName", "Смит & Co"},
               {"devices", QJsonArray{QJsonObject{{"modelName", "<i>X</i>"},
                                                  {"zavNum", "\"7\""},
                                                  {"devValues", QJsonArray{readingDate(1, {value("1")}),
                                                                           readingDate(2, {value("2")})}}}}}}})
        << "кв. &lt;1&gt;|Смит &amp; Co|&lt;i&gt;X&lt;/i&gt;|&quot;7&quot;;";
}

void ReportEngineTest::build()
{
    QFETCH(QJsonObject, reportTemplate);
    QFETCH(QJsonArray, rows);
    QFETCH(QString, expected);
    QCOMPARE(ReportEngine::build(reportTemplate, filters(), rows), expected);
}

// The class is declared in this source file, so the moc output that implements its Q_OBJECT part
// has to be included here.
QTEST_MAIN(ReportEngineTest)
#include "ReportEngineTest.moc"

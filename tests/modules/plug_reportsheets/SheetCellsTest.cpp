/*
 * Pins down the static helpers of SheetCells by comparing their results with literal strings and
 * numbers. QtTest runs a slot that has a matching _data slot once for each row of that table, and
 * the columns are fetched by name, so a column's name and C++ type must agree with its QFETCH. The
 * tables put unreadable input next to good input, because an empty result and a zero mean
 * different things on a sheet. The slots share no state and can run in any order.
 */
#include "SheetCells.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using plug_reportsheets::SheetCells;

namespace {

// Water meter type 22: titles 5 and 44 are its main readings.
constexpr quint8 waterMeter = 22;

// The defaults give a main reading for waterMeter, so a test passes titleId only to pick the
// second main title or a title that must be skipped.
QJsonObject reading(const QString& val, int titleId = 5, int prefixNum = 0, int postfixNum = 0)
{
    return {{"edId", 10}, {"titleId", titleId}, {"prefixNum", prefixNum}, {"postfixNum", postfixNum}, {"val", val}};
}

} // namespace

class SheetCellsTest : public QObject
{
    Q_OBJECT

private slots:
    void formatNumber_data();
    void formatNumber();
    void formatComputedRoundsTwiceAndSummandReadsBack();
    void mainReading_data();
    void mainReading();
    void consumption_data();
    void consumption();
    void displayDate_data();
    void displayDate();
    void cellsEscapeTextsAndMarkEmptyCells();
    void blankSignatureTableCarriesTheYear();
};

// Input has a decimal point and output a decimal comma. Missing decimals are padded and extra ones
// rounded: 12.3456 with 3 decimals gives 12,346, and 7.6 with 0 decimals gives 8 without a comma.
void SheetCellsTest::formatNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rounded") << "12.3456" << 3 << "12,346";
    QTest::newRow("whole") << "5" << 2 << "5,00";
    QTest::newRow("three decimals") << "3" << 3 << "3,000";
    QTest::newRow("negative") << "-0.5" << 2 << "-0,50";
    QTest::newRow("no decimals") << "7.6" << 0 << "8";
    QTest::newRow("not a number") << "abc" << 3 << "";
    QTest::newRow("empty") << "" << 2 << "";
    QTest::newRow("nan") << "nan" << 2 << "";
}

void SheetCellsTest::formatNumber()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(SheetCells::formatNumber(text, decimals), expected);
}

void SheetCellsTest::formatComputedRoundsTwiceAndSummandReadsBack()
{
    // A computed value is rounded to 2 decimals before it fills a 3-decimal column.
    QCOMPARE(SheetCells::formatComputed(1.2345, 3), QString("1,230"));
    QCOMPARE(SheetCells::formatComputed(-4.0, 2), QString("-4,00"));
    // summand returns the number as it reads after rounding to the column's decimals, so a total
    // built from it agrees with the printed cells: 2.0049 in a 2-decimal column counts as 2.00.
    QCOMPARE(SheetCells::summand(0.1 + 0.2, 3), 0.3);
    QCOMPARE(SheetCells::summand(2.0049, 2), 2.0);
}

// The result is the stored text, not a parsed number, so "10.5" comes back with its decimal point
// and an empty string means that no record qualified.
void SheetCellsTest::mainReading_data()
{
    QTest::addColumn<QJsonArray>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first main reading wins") << QJsonArray{reading("10.5"), reading("99")} << "10.5";
    QTest::newRow("other titles skipped") << QJsonArray{reading("1", 7), reading("2.25", 44)} << "2.25";
    // A main reading is recognised by its title; prefixNum 2 and postfixNum 1 don't rule it out.
    QTest::newRow("channel numbers accepted") << QJsonArray{reading("3.5", 5, 2, 1)} << "3.5";
    QTest::newRow("no main reading") << QJsonArray{reading("1", 7)} << "";
    QTest::newRow("no records") << QJsonArray{} << "";
}

void SheetCellsTest::mainReading()
{
    QFETCH(QJsonArray, values);
    QFETCH(QString, expected);
    QCOMPARE(SheetCells::mainReading(waterMeter, values), expected);
}

// known separates "no answer" from "an answer of zero". Only the start reading decides it: without
// a usable start the result is empty, while an unusable end still gives a known 0.
void SheetCellsTest::consumption_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("expected");
    QTest::newRow("end minus start") << "10.5"
                                     << "12.75" << true << 2.25;
    // A negative difference is kept: 15 - 20 = -5. What forces 0 is the end value itself being
    // zero, negative or unreadable, so 1 to -3 below gives 0 and not -4.
    QTest::newRow("end below start") << "20"
                                     << "15" << true << -5.0;
    QTest::newRow("end 0") << "20"
                           << "0" << true << 0.0;
    QTest::newRow("end empty") << "20"
                               << "" << true << 0.0;
    QTest::newRow("end not a number") << "20"
                                      << "x" << true << 0.0;
    QTest::newRow("end negative") << "1"
                                  << "-3" << true << 0.0;
    // Without a start reading the whole end reading is no consumption.
    QTest::newRow("no start reading") << ""
                                      << "8" << false << 0.0;
    QTest::newRow("start not a number") << "x"
                                        << "8" << false << 0.0;
}

void SheetCellsTest::consumption()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, known);
    QFETCH(double, expected);
    const std::optional<double> consumption = SheetCells::consumption(start, end);
    QCOMPARE(consumption.has_value(), known);
    // Dereferencing an empty optional is undefined, so the value is compared only in rows that
    // expect one.
    if (known)
        QCOMPARE(*consumption, expected);
}

// The time part is dropped. Text already in display form gives an empty string, so passing a date
// through displayDate twice loses it.
void SheetCellsTest::displayDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reading date") << "2021-07-24 23:59"
                                  << "24.07.2021";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("other form") << "24.07.2021"
                                << "";
}

void SheetCellsTest::displayDate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SheetCells::displayDate(text), expected);
}

void SheetCellsTest::cellsEscapeTextsAndMarkEmptyCells()
{
    QCOMPARE(SheetCells::textCell("кв. 1 <b>&"), QString("<td>кв. 1 &lt;b&gt;&amp;</td>"));
    QCOMPARE(SheetCells::centredCell("СГВ-15"), QString("<td><center>СГВ-15</center></td>"));
    QCOMPARE(SheetCells::numberCell("1,500"), QString("<td style='text-align: right;'>1,500</td>"));
    // An empty cell has the same markup from all three helpers, without centring or right
    // alignment. Code that searches a sheet for right-aligned cells therefore doesn't find the
    // empty ones.
    for (const QString& cell : {SheetCells::textCell(""), SheetCells::centredCell(""), SheetCells::numberCell("")})
        QCOMPARE(cell, QString("<td>&nbsp;</td>"));
    // Unlike textCell, title leaves markup as it is. The <br> needs this, and it means that a
    // caller has to escape plain text before building a title.
    QCOMPARE(SheetCells::title("Отчет<br>за 07-2021"), QString("<p><center><b>Отчет<br>за 07-2021</b></center></p>"));
}

void SheetCellsTest::blankSignatureTableCarriesTheYear()
{
    const QString table = SheetCells::blankSignatureTable(2021);
    QVERIFY(table.startsWith("<table border=0 width=100%><tr><td width=18% style='vertical-align: top;'>"
                             "Ответственный представитель</td>"));
    QVERIFY(table.endsWith("</table>"));
    // The year is printed in two date blanks, and the closing </td> in the pattern ties each one
    // to the end of its cell.
    QCOMPARE(table.count("\"____\"__________2021г.</td>"), 2);
    QCOMPARE(table.count("Отчет принял"), 1);
    QCOMPARE(table.count("Расшифровка"), 2);
}

// Runs on QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(SheetCellsTest)
#include "SheetCellsTest.moc"

/*
 * Runs data-driven Qt tests over the export's text rules and over the cells of an export row. For
 * a test with a _data slot, Qt Test calls that slot first to fill a table, then calls the test
 * slot once per row, which fetches the columns by name and type. The reading and cell tests turn
 * JSON text into an ExportRow, ask it for a column by key and compare the ExportCell it fills.
 * Table rows share no state, since the row and cell are built anew in each run.
 */
#include "scheduler/ExportFormat.h"
#include "scheduler/ExportRow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Text that does not parse, or whose top level is no object, gives an empty object without any
// failure. A typo in a row's JSON therefore acts like "{}" and shows up only as a wrong cell or
// error text.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The value is read back only for the key "const" in otherCells; the other tests leave it null.
ExportColumn column(const QString &key, const QString &value = QString())
{
    ExportColumn c;
    c.key = key;
    c.value = value;
    return c;
}

} // namespace

class TestExportRules : public QObject
{
    Q_OBJECT

private slots:
    void parseDelimiter_data();
    void parseDelimiter();
    void fileNames_data();
    void fileNames();
    void dateFormats_data();
    void dateFormats();
    void readings_data();
    void readings();
    void readingErrorsEndTheRow_data();
    void readingErrorsEndTheRow();
    void dateCells();
    void otherCells();
};

void TestExportRules::parseDelimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("expected");
    // The fallback '#' is passed in by parseDelimiter and is expected by no other row, so getting
    // it back proves that the default was used.
    QTest::newRow("empty gives default") << "" << QChar('#');
    QTest::newRow("semicolon") << ";" << QChar(';');
    // The word, the two characters backslash and t, and a real tab character must all give code 9.
    QTest::newRow("TAB") << "TAB" << QChar(9);
    QTest::newRow("backslash t") << "\\t" << QChar(9);
    QTest::newRow("tab char") << "\t" << QChar(9);
    QTest::newRow("<LF>") << "<LF>" << QChar(10);
    QTest::newRow("\\s") << "\\s" << QChar(' ');
    // The mixed case shows that names are matched without regard to case.
    QTest::newRow("cr") << "Cr" << QChar(13);
    // A word that is no known name is not an error: its first character becomes the delimiter,
    // here 's'.
    QTest::newRow("word semicolon") << "semicolon" << QChar('s');
}

void TestExportRules::parseDelimiter()
{
    QFETCH(QString, text);
    QFETCH(QChar, expected);
    // The leading :: is needed because inside the class the plain name finds this test slot, not
    // the function under test.
    QCOMPARE(::parseDelimiter(text, QChar('#')), expected);
}

void TestExportRules::fileNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("code") << "Val1" << true;
    QTest::newRow("two words") << "Two words" << true;
    // Non-Latin letters, digits, an underscore, a dot and a single hyphen are all accepted, so the
    // double hyphen two rows below is refused for being doubled.
    QTest::newRow("cyrillic") << "Показание_1.2-3" << true;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("double hyphen") << "a--b" << false;
    QTest::newRow("colon") << "a:b" << false;
    // 21 characters is one more than the limit of 20 that fileNames passes.
    QTest::newRow("too long") << QString(21, 'a') << false;
}

void TestExportRules::fileNames()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidFileName(text, 20), valid);
}

void TestExportRules::dateFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy" << true;
    QTest::newRow("yyyyMMdd") << "yyyyMMdd" << true;
    QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd" << true;
    // A separator may stand between one pair of parts and be absent from the other.
    QTest::newRow("one separator") << "yyyy-MMdd" << true;
    // The two separators may differ, and '[' counts as one.
    QTest::newRow("second separator [") << "dd.MM[yy" << true;
    // This text is exactly 16 characters long, so it fits the limit and is refused for its time
    // part.
    QTest::newRow("with time") << "yyyy-MM-dd HH:mm" << false;
    QTest::newRow("yyy") << "yyy.MM.dd" << false;
    // At 14 characters this is within the limit of 16 and is accepted.
    QTest::newRow("too long") << "dddd.MMMM.yyyy" << true;
    // At 15 characters this is still within the limit; it differs from the accepted row above only
    // by the doubled separator.
    QTest::newRow("over 16") << "dddd.MMMM..yyyy" << false;
}

void TestExportRules::dateFormats()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidDateFormat(text, 16), valid);
}

// The columns must be added before the first row, and each row must stream its values in the same
// order and with the same types.
void TestExportRules::readings_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<bool>("onlyInt");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray electro = R"({"resCode":4,"values":[{"postfixNum":0,"val":"1500.5"},
        {"postfixNum":1,"val":"1000.25"},{"postfixNum":2,"val":"500.25"}]})";
    // With resCode 4, val1 is the entry with postfixNum 1, so 1000.25 and not the 1500.5 under
    // postfixNum 0; val2 is then postfixNum 2.
    QTest::newRow("electricity val1 is tariff 1") << electro << QByteArray("{}") << false << "val1"
                                                  << "1000.25";
    QTest::newRow("electricity val2") << electro << QByteArray("{}") << false << "val2"
                                      << "500.25";
    // 1000.25 + 500.25 = 1500.5, written with three decimals, while val1 and val2 keep the text
    // they came with.
    QTest::newRow("electricity sum of tariffs") << electro << QByteArray("{}") << false << "sum"
                                                << "1500.500";
    // A previous row without values is no error for a difference: the cell succeeds with empty
    // text.
    QTest::newRow("no previous row") << electro << QByteArray("{}") << false << "diffSum"
                                     << "";

    const QByteArray water = R"({"resCode":2,"values":[{"postfixNum":0,"val":"12.345"}]})";
    const QByteArray waterOld = R"({"values":[{"postfixNum":0,"val":"10.000"}],"date":"2021-06-25"})";
    // With resCode 2, val1 is the entry with postfixNum 0.
    QTest::newRow("water val1") << water << waterOld << false << "val1"
                                << "12.345";
    // 12.345 - 10.000 = 2.345; with a single reading diffSum gives the same.
    QTest::newRow("water diff1") << water << waterOld << false << "diff1"
                                 << "2.345";
    QTest::newRow("water diffSum") << water << waterOld << false << "diffSum"
                                   << "2.345";
    QTest::newRow("water sum") << water << waterOld << false << "sum"
                               << "12.345";
    QTest::newRow("water sumOld") << water << waterOld << false << "sumOld"
                                  << "10.000";
    // The previous row has no postfixNum 1 here, so val1Old comes from postfixNum 0.
    QTest::newRow("water val1Old") << water << waterOld << false << "val1Old"
                                   << "10.000";
    // 12.345 - 12.345 gives empty text rather than a zero.
    QTest::newRow("equal readings give no difference")
        << water << QByteArray(R"({"values":[{"postfixNum":0,"val":"12.345"}]})") << false << "diff1"
        << "";
    // The fraction is cut off at the decimal point, so 12.345 becomes 12.
    QTest::newRow("onlyintval cuts") << water << waterOld << true << "val1"
                                     << "12";
    QTest::newRow("onlyintval whole stays")
        << QByteArray(R"({"values":[{"postfixNum":0,"val":"120"}]})") << QByteArray("{}") << true << "val1"
        << "120";
    // Of two entries with postfixNum 0 the second, "2", replaces the first. The entry with
    // postfixNum 7 and the bare number 5 neither change the result nor fail the row.
    QTest::newRow("later postfix wins") << QByteArray(
        R"({"values":[{"postfixNum":0,"val":"1"},{"postfixNum":0,"val":"2"},{"postfixNum":7,"val":"9"},5]})")
                                        << QByteArray("{}") << false << "val1"
                                        << "2";
    // Both postfixes are present in the previous row, and 7 from postfixNum 1 is taken although
    // resCode is 2, unlike val1 of the current row.
    QTest::newRow("val1Old uses tariff 1 for every resource")
        << water << QByteArray(R"({"values":[{"postfixNum":0,"val":"1"},{"postfixNum":1,"val":"7"}]})") << false
        << "val1Old"
        << "7";
}

void TestExportRules::readings()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, previous);
    QFETCH(bool, onlyInt);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ExportRow exportRow(object(row), object(previous), QStringLiteral("A"), onlyInt, [](const QString &) {});
    ExportCell cell;
    QVERIFY2(exportRow.cell(column(key), &cell), qPrintable(exportRow.errorText()));
    // The kind stays Reading even where the expected text is empty, as for a difference that
    // cannot be given.
    QCOMPARE(cell.kind, ExportCell::Reading);
    QCOMPARE(cell.text, expected);
}

// A current row without a usable "values" array fails, whereas a previous row of "{}" passes in
// readings_data, so the two sides follow different rules.
void TestExportRules::readingErrorsEndTheRow_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("error");
    QTest::newRow("values missing") << QByteArray(R"({"resCode":2})") << QByteArray("{}") << "val1"
                                    << "Неверный формат данных.";
    QTest::newRow("values not an array") << QByteArray(R"({"values":{}})") << QByteArray("{}") << "sum"
                                         << "Неверный формат данных.";
    QTest::newRow("sum not a number") << QByteArray(R"({"values":[{"postfixNum":0,"val":"x1"}]})") << QByteArray("{}")
                                      << "sum"
                                      << "Неверный формат данных: Поле = sum; Значение = x1";
    // The message tells which side was bad: val for the current reading, valOld for the previous
    // one. For diff1 it adds the index of the reading, counted from 0.
    QTest::newRow("difference current bad") << QByteArray(R"({"values":[{"postfixNum":0,"val":"x"}]})")
                                            << QByteArray(R"({"values":[{"postfixNum":0,"val":"1"}]})") << "diff1"
                                            << "Неверный формат данных: Поле = diff1; Значение(val) = x; i = 0";
    QTest::newRow("difference previous bad") << QByteArray(R"({"values":[{"postfixNum":0,"val":"2"}]})")
                                             << QByteArray(R"({"values":[{"postfixNum":0,"val":"y"}]})") << "diffSum"
                                             << "Неверный формат данных: Поле = diffSum; Значение(valOld) = y";
}

void TestExportRules::readingErrorsEndTheRow()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, previous);
    QFETCH(QString, key);
    QFETCH(QString, error);
    ExportRow exportRow(object(row), object(previous), QString(), false, [](const QString &) {});
    ExportCell cell;
    // A false result and the error text go together; the text is compared whole, so a change of
    // wording breaks these rows.
    QVERIFY(!exportRow.cell(column(key), &cell));
    QCOMPARE(exportRow.errorText(), error);
}

// One cell is reused for the calls below on purpose: each call must clear what the one before left
// in it.
void TestExportRules::dateCells()
{
    QStringList logged;
    ExportRow row(object(R"({"date":"2021-07-25","datePov":"","dateNextPov":"2021-07-25 10:00"})"),
                  object(R"({"date":"2021-06-25"})"), QString(), false,
                  [&logged](const QString &text) { logged.append(text); });
    ExportCell cell;
    QVERIFY(row.cell(column("date"), &cell));
    QCOMPARE(cell.kind, ExportCell::Date);
    QCOMPARE(cell.date, QDate(2021, 7, 25));
    // An empty date is allowed: it yields no text and no date, wipes the date of the call before,
    // and is not logged.
    QVERIFY(row.cell(column("datePov"), &cell));
    QVERIFY(cell.text.isEmpty());
    QVERIFY(!cell.date.isValid());
    QVERIFY(logged.isEmpty());
    // A date with a time after it does not parse. The cell still succeeds, carrying some text in
    // place of a date, and the problem goes to the log callback once.
    QVERIFY(row.cell(column("dateNextPov"), &cell));
    QVERIFY(!cell.text.isEmpty());
    QVERIFY(!cell.date.isValid());
    QCOMPARE(logged, QStringList{"Некорректное значение даты: 2021-07-25 10:00"});
    // dateOld reads the field "date" of the previous row.
    QVERIFY(row.cell(column("dateOld"), &cell));
    QCOMPARE(cell.date, QDate(2021, 6, 25));
}

// Covers the keys that are neither readings nor dates: the kind decides whether the result is in
// text or in number, and the other field stays empty or 0.
void TestExportRules::otherCells()
{
    ExportRow row(object(R"({"zavNum":"  12  34 ","adrId":77,"transKoef":3,"licNum":"Л-1","count":2.5,
                             "flag":true,"nothing":null})"),
                  QJsonObject(), QStringLiteral("ул. Ленина, 5"), false, [](const QString &) {});
    struct Case
    {
        ExportColumn column;
        ExportCell::Kind kind;
        QString text;
        qint64 number;
    };
    // zavNum has its outer blanks removed and inner runs of blanks reduced to one, giving "12 34".
    // adr comes from the constructor's address and const from the column's own value. Other keys
    // are copied as text, so 2.5 and true become "2.5" and "true", while null and an empty key
    // give empty text.
    const QVector<Case> cases = {
        {column("zavNum"), ExportCell::Text, "12 34", 0},     {column("adrId"), ExportCell::Integer, "", 77},
        {column("transKoef"), ExportCell::Integer, "", 3},    {column("adr"), ExportCell::Text, "ул. Ленина, 5", 0},
        {column("const", "К-1"), ExportCell::Text, "К-1", 0}, {column("licNum"), ExportCell::Text, "Л-1", 0},
        {column("count"), ExportCell::Text, "2.5", 0},        {column("flag"), ExportCell::Text, "true", 0},
        {column("nothing"), ExportCell::Text, "", 0},         {column(""), ExportCell::Text, "", 0},
    };
    for (const Case &c : cases) {
        ExportCell cell;
        QVERIFY(row.cell(c.column, &cell));
        QCOMPARE(cell.kind, c.kind);
        QCOMPARE(cell.text, c.text);
        QCOMPARE(cell.number, c.number);
    }
}

QTEST_GUILESS_MAIN(TestExportRules)
#include "tst_exportrules.moc"

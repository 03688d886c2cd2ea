// The readings export of the built talvixcron, end to end: a portable program folder, a
// profile whose server is a scope of the stand-in server, and the files the run leaves.

#include "CronSandbox.h"

#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "util/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSysInfo>
#include <QTextCodec>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <memory>

using talvix::test::StandinServer;

namespace {

// The frozen time handed to the program as TALVIX_CRON_NOW. Two expectations hang on it: the stamp
// 2021-07-26_140509 in file names and the lastDate 2021-07-26 after a successful run.
const QString now = QStringLiteral("2021-07-26T14:05:09");
const QString group = QStringLiteral("task_export");
const QString profile = QStringLiteral("alpha");
// The Cyrillic letter makes the token more than ASCII, so the request checks also show that it
// reaches the server with its text intact.
const QString token = QStringLiteral("token-Ж1");
// Both names hold characters that file names replace with an underscore: the slash here turns
// "5/1" into "5_1", and below the two quotes, the tab and the colon give "Дом _Южный__корп_2".
const QString addressA = QStringLiteral("ул. Ленина, 5/1");
const QString addressB = QStringLiteral("Дом \"Южный\"\tкорп:2");
// Both ids are above 4294967295, so an id squeezed into 32 bits anywhere on the way would change
// and miss its reply rule. They are far below 2^53, so a JSON double still holds them exactly.
const qint64 idA = 9000000001LL;
const qint64 idB = 9000000002LL;
// The default columns of the tests, eleven in number. The header and the cells expected in
// textFiles_data follow this order, so a change here must be repeated there.
const QString fields = QStringLiteral("Adr,LicNum,ZavNum,Date,Val1,Val2,Sum,DateOld,Val1Old,Diff1,Ed");

// Text that does not parse gives an empty array without a message, so a typing error in one of the
// literals shows up as missing rows in the test that uses it.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Builds a reply rule that delivers the rows. With a match it is tied to requests with these field
// values; without one the key is left out and the rule sets no condition.
QJsonObject table(const QJsonArray &data, const QJsonObject &match = {})
{
    QJsonObject rule = talvix::test::tableRule(data);
    if (!match.isEmpty())
        rule.insert(QStringLiteral("match"), match);
    return rule;
}

// Ties the rows to one address and one date. The id is given as text because request fields are
// pairs of strings.
QJsonObject readingsFor(qint64 address, const QString &date, const QJsonArray &rows)
{
    return table(rows, {{QStringLiteral("AddressId"), QString::number(address)}, {QStringLiteral("Date"), date}});
}

// Device 11 has one reading and a serial number with stray blanks, expected as "0012 345" in the
// output. Device 12 has three readings: 10 under number 0 is not exported, while numbers 1 and 2
// become the day and night columns and add up to 150.75.
const char *rowsA = R"([
 {"devId": 11, "resCode": 2, "licNum": "ЛС-001", "zavNum": " 0012  345 ", "date": "2021-03-31",
  "values": [{"postfixNum": 0, "val": "123.456"}], "ed": "куб.м", "adrId": 9000000001},
 {"devId": 12, "resCode": 4, "licNum": "ЛС-002", "zavNum": "E-77", "date": "2021-03-31",
  "values": [{"postfixNum": 0, "val": "10"}, {"postfixNum": 1, "val": "100.5"}, {"postfixNum": 2, "val": "50.25"}],
  "ed": "кВт·ч", "adrId": 9000000001}])";
const char *previousA = R"([
 {"devId": 11, "date": "2021-02-28", "values": [{"postfixNum": 0, "val": "100.000"}]},
 {"devId": 12, "date": "2021-02-28", "values": [{"postfixNum": 1, "val": "90.5"}, {"postfixNum": 2, "val": "50.25"}]}])";
// rowsA and previousA with elements in "values" that are not objects: they are ignored.
const char *oddRowsA = R"([
 {"devId": 11, "resCode": 2, "licNum": "ЛС-001", "zavNum": " 0012  345 ", "date": "2021-03-31",
  "values": [7, {"postfixNum": 0, "val": "123.456"}, null], "ed": "куб.м", "adrId": 9000000001},
 {"devId": 12, "resCode": 4, "licNum": "ЛС-002", "zavNum": "E-77", "date": "2021-03-31",
  "values": [{"postfixNum": 0, "val": "10"}, "x", {"postfixNum": 1, "val": "100.5"}, [2],
             {"postfixNum": 2, "val": "50.25"}],
  "ed": "кВт·ч", "adrId": 9000000001}])";
const char *oddPreviousA = R"([
 {"devId": 11, "date": "2021-02-28", "values": [{"postfixNum": 0, "val": "100.000"}, false]},
 {"devId": 12, "date": "2021-02-28", "values": [{"postfixNum": 1, "val": "90.5"}, {"postfixNum": 2, "val": "50.25"}]}])";
// Tests empty and awkward cells: the date is empty, and the account number holds a semicolon,
// which needs quotes once the semicolon is the delimiter and none while it is the tab.
const char *rowsB = R"([
 {"devId": 21, "resCode": 3, "licNum": "ЛС;003", "zavNum": "X1", "date": "",
  "values": [{"postfixNum": 0, "val": "5"}], "ed": "куб.м", "adrId": 9000000002}])";

// Gives the exact bytes expected in a file. IgnoreHeader suppresses the byte-order mark that a
// UTF-16 encoder would otherwise put first. The codec name must be one that QTextCodec knows; the
// tests use CP1251 and UTF-16LE.
QByteArray encoded(const QString &text, const char *codec)
{
    // makeEncoder hands over ownership of the encoder, so the smart pointer has to delete it.
    const std::unique_ptr<QTextEncoder> encoder(QTextCodec::codecForName(codec)->makeEncoder(QTextCodec::IgnoreHeader));
    return encoder->fromUnicode(text);
}

// The name pattern of the default text export with the frozen time. The part must already have its
// forbidden characters replaced: "5_1" and "csv" give "export_2021-07-26_140509_(5_1).csv".
QString expectedName(const QString &part, const QString &extension)
{
    return QStringLiteral("export_2021-07-26_140509_(") + part + QStringLiteral(").") + extension;
}

// Joins the fields as name=value pairs without any escaping. Comparing the whole text catches a
// missing, changed or additional field at once, but it also makes the field order part of the
// expectation.
QString fieldsText(const QJsonObject &request)
{
    QStringList pairs;
    for (const auto &pair : StandinServer::fields(request))
        pairs.append(pair.first + QLatin1Char('=') + pair.second);
    return pairs.join(QLatin1Char('&'));
}

// Keeps the order of the given list, on which the checks of the first to fourth readings request
// rely. A request that named the command twice would be listed twice and so break the count.
QList<QJsonObject> commands(const QList<QJsonObject> &requests, const QString &command)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : requests) {
        for (const auto &pair : StandinServer::fields(request)) {
            if (pair.first == QLatin1String("CMD") && pair.second == command)
                found.append(request);
        }
    }
    return found;
}

} // namespace

// Each scheduler test builds a Setup of its own, installs replies, writes the profile with prepare
// or by hand, runs the program and then looks at files, requests, logs and lastDate. Nothing is
// carried over from one test to the next, so they can be run singly or in another order.
class CronExportTest : public QObject
{
    Q_OBJECT

private:
    // A sandbox with one profile on a fresh stand-in scope and the usual user and addresses.
    struct Setup
    {
        CronSandbox sandbox;
        // A new random scope for each Setup, so the recorded requests belong to this test alone
        // and their counts can be compared exactly, data rows included.
        StandinServer server{QStringLiteral("cronexport-") + QUuid::createUuid().toString(QUuid::Id128)};
        // Set by prepare, or by a test that writes its profile by hand; empty until then. It ends
        // with a slash, so file names are simply appended.
        QString out;
    };
    // A failing check inside this helper or installUsual leaves the helper alone, not the test
    // that called it. The caller has to ask QTest::currentTestFailed() and return, or it would go
    // on with half a profile.
    static void prepare(Setup &setup, const QMap<QString, QVariant> &task, const QString &auth = token);
    static void installUsual(const StandinServer &server);
    static QJsonObject dumpXlsx(const QString &path);

private slots:
    void initTestCase();
    void textFiles_data();
    void textFiles();
    void workbook();
    void failures_data();
    void failures();
    void noAddresses();
    void refusedTaskValues_data();
    void refusedTaskValues();
    void collidingNames();
    void fallbackWarnings();
    void serverTimeout();
    void overlappingRuns();
    void staleLockIsTakenOver();
    void fullProfileDisk();
    void handWrittenTaskFile();
    void manyAddressesUnderFileLimit();
    void rowWithoutDeviceLoggedOnce();
    void valuesWithOtherElements_data();
    void valuesWithOtherElements();
};

// Qt Test calls this before the other slots; when it fails or skips, none of them is run.
void CronExportTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
}

// Installs a successful reply for the three commands of an export. A test that needs another reply
// installs its own for the same command afterwards, so this has to come first.
void CronExportTest::installUsual(const StandinServer &server)
{
    // An account of type 129, which works for one company. The company id is beyond 32 bits like
    // the address ids, and the later requests must carry all ten digits of it.
    QVERIFY(server.installFixture(QStringLiteral("Get_UserData"),
                                  table(jsonArray(R"([{"id": 5000000000, "status": 1, "userType": 129,
                                                       "companyId": 7000000000}])"))));
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyAddresses"),
                                  table(QJsonArray{QJsonObject{{"id", double(idA)}, {"name", addressA}},
                                                   QJsonObject{{"id", double(idB)}, {"name", addressB}}})));
    // Two rules per address: the date of the task and the earlier date 2021-02-28, with which the
    // readings are compared. Address B has no earlier rows, so its columns for the old date, old
    // reading and difference stay empty.
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValuesFromAddress"),
                                  QJsonArray{readingsFor(idA, QStringLiteral("2021-03-31"), jsonArray(rowsA)),
                                             readingsFor(idA, QStringLiteral("2021-02-28"), jsonArray(previousA)),
                                             readingsFor(idB, QStringLiteral("2021-03-31"), jsonArray(rowsB)),
                                             readingsFor(idB, QStringLiteral("2021-02-28"), QJsonArray())}));
}

// Writes the settings and a task file with one task. The sandbox is checked first because the
// paths below depend on it.
void CronExportTest::prepare(Setup &setup, const QMap<QString, QVariant> &task, const QString &auth)
{
    QVERIFY2(setup.sandbox.isValid(), qPrintable(setup.sandbox.error()));
    setup.out = setup.sandbox.root() + QStringLiteral("/out/");
    // A working text export. Whatever is not given here, such as delimiter, code page or line
    // ends, is left to the program's own defaults, and that is what the first row of textFiles
    // checks.
    QMap<QString, QVariant> values{{QStringLiteral("type"), QStringLiteral("export")},
                                   {QStringLiteral("format"), QStringLiteral("file")},
                                   {QStringLiteral("active"), true},
                                   {QStringLiteral("date"), QStringLiteral("2021-03-31")},
                                   {QStringLiteral("dir"), setup.out},
                                   {QStringLiteral("fields"), fields}};
    // insert replaces an existing value, so a test can override a default such as "fields" as well
    // as add a key.
    for (auto it = task.constBegin(); it != task.constEnd(); ++it)
        values.insert(it.key(), it.value());
    QVERIFY(setup.sandbox.writeSettings(profile, setup.server.url(QString()), true));
    QVERIFY(setup.sandbox.writeTasks(profile, auth, {{group, values}}));
}

// Reads a workbook through a separate Python script, so the result does not depend on the code
// that wrote it. A script that does not finish or prints no JSON gives an empty object; the sheet
// lists taken from it are then empty and the size checks fail.
QJsonObject CronExportTest::dumpXlsx(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TEST_DATA_DIR "/xlsx_dump.py"), path});
    if (!process.waitForFinished(30000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// One row is one task with its complete result: names and contents belong together by index,
// address A first, and extraFields is the text that the task's options add to the end of each
// readings request.
void CronExportTest::textFiles_data()
{
    QTest::addColumn<QVariantMap>("task");
    QTest::addColumn<bool>("protectedAuth");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<QString>("extraFields");

    // The titles in the order of the default fields, separated by tabs and ended with CRLF, which
    // are the defaults when the task sets neither.
    const QString header = QStringLiteral("Адрес\tЛицевой счет\tЗаводской №\tДата конечного показания\t"
                                          "Показание конечное дневное\tПоказание конечное ночное\t"
                                          "Сумма показаний конечных\tДата начального показания\t"
                                          "Показание начальное дневное\tРазность показаний дневных\t"
                                          "Единицы измерения\r\n");
    // Readings keep the decimals they were sent with, while the sum gets three: 100.5 + 50.25
    // becomes 150.750. The file closes with "#end", an empty line and the address in its original
    // spelling, with the slash that the file name lost.
    const QString csvA =
        header
        + QStringLiteral("ул. Ленина, 5/1\tЛС-001\t0012 345\t2021-03-31\t123.456\t\t123.456\t2021-02-28\t"
                         "100.000\t23.456\tкуб.м\r\n"
                         "ул. Ленина, 5/1\tЛС-002\tE-77\t2021-03-31\t100.5\t50.25\t150.750\t2021-02-28\t"
                         "90.5\t\tкВт·ч\r\n"
                         "#end\r\n\r\nул. Ленина, 5/1\r\n");
    // The address name holds the delimiter and quotes: the cell is quoted, the end block not.
    const QString csvB = header
                         + QStringLiteral("\"Дом \"\"Южный\"\"\tкорп:2\"\tЛС;003\tX1\t\t5\t\t5.000\t\t\t\tкуб.м\r\n"
                                          "#end\r\n\r\nДом \"Южный\"\tкорп:2\r\n");
    // The empty task shows the defaults: tab, CRLF, point as decimal sign, header, end block and
    // CP1251.
    QTest::newRow("csv defaults, CP1251")
        << QVariantMap{} << false
        << QStringList{expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("csv")),
                       expectedName(QStringLiteral("Дом _Южный__корп_2"), QStringLiteral("csv"))}
        << QList<QByteArray>{encoded(csvA, "CP1251"), encoded(csvB, "CP1251")} << QString();
    // A code page with a byte-order mark: none at all, also not before each line.
    QTest::newRow("csv, UTF-16LE")
        << QVariantMap{{QStringLiteral("codepage"), QStringLiteral("UTF-16LE")}} << false
        << QStringList{expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("csv")),
                       expectedName(QStringLiteral("Дом _Южный__корп_2"), QStringLiteral("csv"))}
        << QList<QByteArray>{encoded(csvA, "UTF-16LE"), encoded(csvB, "UTF-16LE")} << QString();

    // The comma replaces the point in readings, sums and differences alike. The address holds a
    // comma too and still gets no quotes, since only the delimiter in use, here the semicolon, and
    // quotes call for them.
    const QString txtA =
        QStringLiteral("ул. Ленина, 5/1;ЛС-001;0012 345;31.03.2021;123,456;-;123,456;28.02.2021;100,000;23,456;куб.м\n"
                       "ул. Ленина, 5/1;ЛС-002;E-77;31.03.2021;100,5;50,25;150,750;28.02.2021;90,5;-;кВт·ч\n");
    // Both quoted cells have different reasons: the address holds quotes, which are doubled, and
    // the account number holds the delimiter. Each empty cell, the date included, shows the "-" of
    // emptystr.
    const QString txtB = QStringLiteral("\"Дом \"\"Южный\"\"\tкорп:2\";\"ЛС;003\";X1;-;5;-;5,000;-;-;-;куб.м\n");
    // rescode and transkoef reach the server as request fields and change nothing else: the reply
    // still holds devices with the codes 2 and 4, and both are expected in the file. Choosing
    // devices by code is thus left to the server. This row also stores the token protected.
    QTest::newRow("TXT, UTF-8, semicolons, LF, comma decimals, no header or end")
        << QVariantMap{{QStringLiteral("fileformat"), QStringLiteral("TXT")},
                       {QStringLiteral("codepage"), QStringLiteral("UTF-8")},
                       {QStringLiteral("columndelimiter"), QStringLiteral(";")},
                       {QStringLiteral("endlineformat"), QStringLiteral("LF")},
                       {QStringLiteral("precisedelimiter"), QStringLiteral(",")},
                       {QStringLiteral("emptystr"), QStringLiteral("-")},
                       {QStringLiteral("dateformat"), QStringLiteral("dd.MM.yyyy")},
                       {QStringLiteral("endstring"), QString()},
                       {QStringLiteral("showheaders"), false},
                       {QStringLiteral("rescode"), 3},
                       {QStringLiteral("transkoef"), true}}
        << true
        << QStringList{expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("txt")),
                       expectedName(QStringLiteral("Дом _Южный__корп_2"), QStringLiteral("txt"))}
        << QList<QByteArray>{txtA.toUtf8(), txtB.toUtf8()} << QStringLiteral("&ResCode=3&TransKoef=1");
}

// Runs one export and compares everything it leaves behind: file names, bytes, lastDate, the
// requests with their fields, and the log.
void CronExportTest::textFiles()
{
    QFETCH(QVariantMap, task);
    QFETCH(bool, protectedAuth);
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QString, extraFields);

    Setup setup;
    installUsual(setup.server);
    if (QTest::currentTestFailed())
        return;
    QString auth = token;
    // Stores the token the way the program keeps it. The store is opened on the profile root
    // because the program has to reveal the value with what it finds there; the requests below are
    // compared with the clear token.
    if (protectedAuth) {
        QDir().mkpath(setup.sandbox.profileRoot());
        vexa::SecretStore secrets(setup.sandbox.profileRoot());
        QVERIFY2(secrets.protect(token, auth), qPrintable(secrets.lastError()));
        // Without this check a protect that returned its input would turn the row into a second
        // test of the clear token.
        QVERIFY(auth != token);
    }
    prepare(setup, task, auth);
    if (QTest::currentTestFailed())
        return;
    // The first argument leaves the command line empty. The lambda is called on the spot, just to
    // fill an environment inside the expression.
    QVERIFY2(setup.sandbox.run({},
                               [] {
                                   QProcessEnvironment e;
                                   e.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
                                   return e;
                               }()),
             qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);

    // The list of files is compared in sorted order, but names itself must stay as it is: contents
    // is matched to it by index in the loop below.
    QStringList expectedNames = names;
    expectedNames.sort();
    QCOMPARE(CronSandbox::files(setup.out), expectedNames);
    for (int i = 0; i < names.size(); ++i) {
        QFile file(setup.out + names.at(i));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A comparison of raw bytes covers the code page, the line ends and the absence of a
        // byte-order mark in one step.
        QCOMPARE(file.readAll(), contents.at(i));
    }
    // The day of the run, not the 2021-03-31 for which the readings were asked.
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));

    const QList<QJsonObject> requests = setup.server.requests();
    // The user is asked for once per run, not once per address.
    QCOMPARE(commands(requests, QStringLiteral("Get_UserData")).size(), 1);
    QCOMPARE(fieldsText(commands(requests, QStringLiteral("Get_UserData")).first()),
             QStringLiteral("Auth=%1&CMD=Get_UserData&ClientVer=2.0.21.0715").arg(token));
    QCOMPARE(fieldsText(commands(requests, QStringLiteral("Get_CompanyAddresses")).first()),
             QStringLiteral("Auth=%1&CMD=Get_CompanyAddresses&ClientVer=2.0.21.0715&CompanyId=7000000000").arg(token));
    const QList<QJsonObject> readings = commands(requests, QStringLiteral("Get_DevValuesFromAddress"));
    // Two addresses with two dates each. The order counts as well: both dates of the first
    // address, then both of the second.
    QCOMPARE(readings.size(), 4);
    // arg replaces the lowest marker that is left. The token therefore takes %1 here and leaves
    // %2, which becomes the date when common.arg is called for each request.
    const QString common = QStringLiteral("Auth=%1&CMD=Get_DevValuesFromAddress&ClientVer=2.0.21.0715&"
                                          "CompanyId=7000000000&Date=%2&DeltaDate=0&EdElectro=2&EdGas=10&"
                                          "EdTeplo=9&EdVoda=10")
                               .arg(token);
    QCOMPARE(fieldsText(readings.at(0)),
             QStringLiteral("AddressId=9000000001&") + common.arg(QStringLiteral("2021-03-31")) + extraFields);
    QCOMPARE(fieldsText(readings.at(1)),
             QStringLiteral("AddressId=9000000001&") + common.arg(QStringLiteral("2021-02-28")) + extraFields);
    QCOMPARE(fieldsText(readings.at(2)),
             QStringLiteral("AddressId=9000000002&") + common.arg(QStringLiteral("2021-03-31")) + extraFields);
    for (const QJsonObject &request : requests)
        QCOMPARE(request.value(QLatin1String("script")).toString(), QStringLiteral("bin/client.cgi"));

    const QString log = setup.sandbox.cronLog();
    // Two addresses were received, and the device count of 2 is the one of address A; address B
    // has a single device.
    QVERIFY(log.contains(QStringLiteral("Получено адресов: 2")));
    QVERIFY(log.contains(QStringLiteral("Кол-во приборов: 2")));
    QVERIFY(log.contains(QStringLiteral("Задание выполнено успешно.")));
    // The token never reaches a log.
    QVERIFY(!log.contains(token));
}

// Covers what a workbook adds to the text export: one file with a sheet per address, columns
// described in JSON, typed cells with number formats, and the row and column sizes.
void CronExportTest::workbook()
{
    Setup setup;
    installUsual(setup.server);
    if (QTest::currentTestFailed())
        return;
    const QString description =
        QStringLiteral(
            R"({"fields": [{"type": "Adr", "name": "Адрес", "length": 30}, {"type": "AdrId", "name": "Код", "length": 2},
                       {"type": "Date", "name": "Дата"}, {"type": "Value", "name": "Показание"},
                       {"type": "Const", "name": "Примечание", "value": "Тест"}, {"type": "Sum", "name": "Итог"},
                       {"type": "Val2", "name": "Ночь"}, {"type": "Bad*", "name": "Плохой", "value": "v"},
                       {"type": "Ed", "name": "%1"}]})")
            .arg(QString(201, QLatin1Char('n')));
    // "fields" names one column while fieldsXLSX describes nine; the nine columns found below show
    // that the description wins for a workbook. The prefix and postfix enclose the time stamp,
    // giving readings_2021-07-26_140509_m.xlsx without an address part.
    prepare(setup, {{QStringLiteral("fileformat"), QStringLiteral("xlsx")},
                    {QStringLiteral("fields"), QStringLiteral("Adr")},
                    {QStringLiteral("fieldsXLSX"), description},
                    {QStringLiteral("dateformat"), QStringLiteral("dd.MM.yyyy")},
                    {QStringLiteral("emptystr"), QStringLiteral("-")},
                    {QStringLiteral("prefixfilename"), QStringLiteral("readings_")},
                    {QStringLiteral("postfixfilename"), QStringLiteral("_m")}});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));

    QCOMPARE(CronSandbox::files(setup.out), QStringList{QStringLiteral("readings_2021-07-26_140509_m.xlsx")});
    const QJsonObject dump = dumpXlsx(setup.out + QStringLiteral("readings_2021-07-26_140509_m.xlsx"));
    const QJsonArray sheets = dump.value(QLatin1String("sheets")).toArray();
    QCOMPARE(sheets.size(), 2);
    const QJsonObject first = sheets.at(0).toObject();
    // A sheet name may not hold a slash, so "5/1" becomes "5_1" here as in file names. The text
    // cell A2 keeps the original.
    QCOMPARE(first.value(QLatin1String("name")).toString(), QStringLiteral("(1)ул. Ленина, 5_1"));
    const QString second = sheets.at(1).toObject().value(QLatin1String("name")).toString();
    // Quotes are allowed in a sheet name and stay, unlike in the file name. Only the start is
    // compared; what follows is held to the workbook rules in the next check, at most 31
    // characters and no colon.
    QVERIFY2(second.startsWith(QStringLiteral("(2)Дом \"Южный\"")), qPrintable(second));
    QVERIFY(second.size() <= 31 && !second.contains(QLatin1Char(':')));

    const QJsonObject cells = first.value(QLatin1String("cells")).toObject();
    // A reference that is not in the sheet gives an empty object, so the helpers below return
    // their fallback values and the comparison fails instead of the test crashing.
    const auto cell = [&cells](const char *ref) { return cells.value(QLatin1String(ref)).toObject(); };
    // Returns a value only for a cell of type text. A number stored where text is expected comes
    // back as the marker, so both the type and the content are checked.
    const auto text = [&](const char *ref) {
        return cell(ref).value(QLatin1String("t")).toString() == QLatin1String("s")
                   ? cell(ref).value(QLatin1String("v")).toString()
                   : QStringLiteral("<not text>");
    };
    // The fallback of -1 makes a missing or textual cell differ from the readings, ids and dates
    // compared here, none of which is negative.
    const auto number = [&](const char *ref) { return cell(ref).value(QLatin1String("v")).toDouble(-1); };
    const auto format = [&](const char *ref) { return cell(ref).value(QLatin1String("fmt")).toString(); };
    // Names and values of described columns have their first letter lowered.
    QCOMPARE(text("A1"), QStringLiteral("адрес"));
    QCOMPARE(text("B1"), QStringLiteral("код"));
    QCOMPARE(text("G1"), QStringLiteral("ночь"));
    // A described column with a bad type is still written, without a value rule of its
    // own; a name that is too long is dropped. Both only reach the log.
    QCOMPARE(text("H1"), QStringLiteral("плохой"));
    // The dropped name leaves a blank cell in the header, but the column stays in its place and
    // still gets its values.
    QCOMPARE(cell("I1").value(QLatin1String("t")).toString(), QStringLiteral("blank"));
    QCOMPARE(text("I2"), QStringLiteral("куб.м"));
    const QString log = setup.sandbox.cronLog();
    QVERIFY(log.contains(QStringLiteral("[err] Неправильный формат type: Bad*")));
    QVERIFY(log.contains(QStringLiteral("[err] Неправильный формат name: nnn")));
    QCOMPARE(text("A2"), addressA);
    // The length of 2 in the description does not shorten the value: the ten digits of the id are
    // all there.
    QCOMPARE(number("B2"), double(idA));
    // A workbook stores a date as a count of days: 1 January 2021 is 44197, and 89 days later (31
    // + 28 + 30) is 31 March, so 44286. The format below is what makes it look like a date.
    QCOMPARE(number("C2"), 44286.0); // 2021-03-31
    QCOMPARE(format("C2"), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(number("D2"), 123.456);
    QCOMPARE(format("D2"), QStringLiteral("# ##0.###"));
    QCOMPARE(text("E2"), QStringLiteral("тест"));
    QCOMPARE(number("F2"), 123.456);
    QCOMPARE(text("G2"), QStringLiteral("-")); // an empty reading: emptystr as text
    QCOMPARE(number("D3"), 100.5);             // electricity: the first tariff
    // The sum of the two tariffs, 100.5 + 50.25. As a number it needs no filled-up decimals; the
    // text export writes the same sum as 150.750.
    QCOMPARE(number("F3"), 150.75);
    QCOMPARE(number("G3"), 50.25);
    QCOMPARE(first.value(QLatin1String("heights")).toObject().value(QLatin1String("1")).toDouble(), 39.676);
    const double width = first.value(QLatin1String("widths")).toObject().value(QLatin1String("1")).toDouble();
    // The description asks for a length of 30; the stored width may exceed it by a fraction but
    // not by a whole character.
    QVERIFY2(width >= 30 && width < 31, qPrintable(QString::number(width)));

    const QJsonObject cellsB = sheets.at(1).toObject().value(QLatin1String("cells")).toObject();
    // Address B has an empty date, so a column of dates holds the emptystr text there instead of a
    // day number.
    QCOMPARE(cellsB.value(QLatin1String("C2")).toObject().value(QLatin1String("v")).toString(), QStringLiteral("-"));
    QCOMPARE(cellsB.value(QLatin1String("D2")).toObject().value(QLatin1String("v")).toDouble(), 5.0);
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
}

// A row names the command whose usual reply is replaced, or no command when the task itself is at
// fault. An empty reason means that the exact wording is not checked, and files lists what may
// remain in the export folder after the failed run.
void CronExportTest::failures_data()
{
    QTest::addColumn<QVariantMap>("task");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonArray>("rules");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("files");

    const QString fileA = expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("csv"));
    const QString fileB = expectedName(QStringLiteral("Дом _Южный__корп_2"), QStringLiteral("csv"));
    QTest::newRow("user without status") << QVariantMap{} << QStringLiteral("Get_UserData")
                                         << QJsonArray{table(jsonArray(R"([{"id": 1, "userType": 1}])"))}
                                         << QStringLiteral("Неверный формат status.") << QStringList();
    // 257 is 256 + 1, so a value cut to eight bits would pass as the active status 1.
    QTest::newRow("status beyond 8 bits")
        << QVariantMap{} << QStringLiteral("Get_UserData")
        << QJsonArray{table(jsonArray(R"([{"id": 1, "status": 257, "userType": 1}])"))}
        << QStringLiteral("Неверный формат status.") << QStringList();
    // A status of 0 is well formed, so this must be reported as an inactive account and not as a
    // wrong format.
    QTest::newRow("inactive user") << QVariantMap{} << QStringLiteral("Get_UserData")
                                   << QJsonArray{table(jsonArray(R"([{"id": 1, "status": 0, "userType": 1}])"))}
                                   << QStringLiteral("Учетная запись пользователя не активна.") << QStringList();
    // An account of type 130 needs a company id, unlike the type 2 account in noAddresses, which
    // is served with company 0.
    QTest::newRow("company account without company")
        << QVariantMap{} << QStringLiteral("Get_UserData")
        << QJsonArray{table(jsonArray(R"([{"id": 1, "status": 1, "userType": 130}])"))}
        << QStringLiteral("Неверный формат companyId.") << QStringList();
    // Rows are counted from 1 in messages, so the second element is row 2. The good first row does
    // not help: with a faulty address list nothing is exported.
    QTest::newRow("address not an object") << QVariantMap{} << QStringLiteral("Get_CompanyAddresses")
                                           << QJsonArray{table(jsonArray(R"([{"id": 9000000001, "name": "a"}, 5])"))}
                                           << QStringLiteral("Неверный формат данных: строка 2.") << QStringList();
    // Replies of the wrong shape name what is wrong; numbers of fixed width are never cut.
    QTest::newRow("addresses not a list")
        << QVariantMap{} << QStringLiteral("Get_CompanyAddresses")
        << QJsonArray{StandinServer::envelopeRule(QStringLiteral("TABLE"), 0,
                                                  {{QStringLiteral("data"), QJsonObject{}}})}
        << QStringLiteral("Ошибка при разборе JSON: объект 'data' не является массивом.") << QStringList();
    // Digits inside a string are not accepted as a number, even where they would convert without
    // loss.
    QTest::newRow("address id a text")
        << QVariantMap{} << QStringLiteral("Get_CompanyAddresses")
        << QJsonArray{table(jsonArray(R"([{"id": 9000000001, "name": "a"}, {"id": "9000000002", "name": "b"}])"))}
        << QStringLiteral("Неверный формат данных: строка 2, поле id.") << QStringList();
    // The fraction must lead to an error rather than be rounded to the id of an address that
    // exists.
    QTest::newRow("address id with a fraction")
        << QVariantMap{} << QStringLiteral("Get_CompanyAddresses")
        << QJsonArray{table(jsonArray(R"([{"id": 9000000001.5, "name": "a"}])"))}
        << QStringLiteral("Неверный формат данных: строка 1, поле id.") << QStringList();
    // Replies with wrong user fields. Several are a valid value plus 65536, which a cut to 16 bits
    // would turn back into it: 65537 into 1, 65538 into 2 and 65665 into 129. The status 255 would
    // fit into eight bits and is refused all the same.
    const struct
    {
        // The name of the data row; the next two hold the JSON of the user list and the expected
        // reason, both in UTF-8.
        const char *name;
        const char *user;
        const char *reason;
    } outOfRange[] = {
        {"status 65537", R"([{"id": 1, "status": 65537, "userType": 2}])", "Неверный формат status."},
        {"status 255", R"([{"id": 1, "status": 255, "userType": 2}])", "Неверный формат status."},
        {"account type 65538", R"([{"id": 1, "status": 1, "userType": 65538}])", "Неверный формат userType."},
        {"account type 65665", R"([{"id": 1, "status": 1, "userType": 65665, "companyId": 7}])",
         "Неверный формат userType."},
        {"account type as text", R"([{"id": 1, "status": 1, "userType": "129", "companyId": 7}])",
         "Неверный формат userType."},
        {"company id with a fraction", R"([{"id": 1, "status": 1, "userType": 129, "companyId": 7.5}])",
         "Неверный формат companyId."},
    };
    // The cases differ in the reply and the reason alone, so the other columns are filled in here.
    for (const auto &user : outOfRange) {
        QTest::newRow(user.name) << QVariantMap{} << QStringLiteral("Get_UserData")
                                 << QJsonArray{table(jsonArray(user.user))} << QString::fromUtf8(user.reason)
                                 << QStringList();
    }
    // A failing reply without a usable error text still says what happened.
    QTest::newRow("error with an empty text")
        << QVariantMap{} << QStringLiteral("Get_UserData")
        << QJsonArray{StandinServer::envelopeRule(QStringLiteral("TABLE"), 9,
                                                  {{QStringLiteral("errorText"), QString()}})}
        << QStringLiteral("Ошибка сервера (код 9).") << QStringList();
    // An error text that is a number is treated like an empty one: the message falls back to the
    // code, here 9.
    QTest::newRow("error with a text that is no text")
        << QVariantMap{} << QStringLiteral("Get_UserData")
        << QJsonArray{StandinServer::envelopeRule(QStringLiteral("TABLE"), 9, {{QStringLiteral("errorText"), 5}})}
        << QStringLiteral("Ошибка сервера (код 9).") << QStringList();
    // The beginning of such a body is repeated in the message, which lets the log show that
    // something other than the expected server answered.
    QTest::newRow("body that is not JSON")
        << QVariantMap{} << QStringLiteral("Get_UserData")
        << QJsonArray{QJsonObject{{QStringLiteral("raw"), QStringLiteral("<html>Bad gateway</html>")}}}
        << QStringLiteral("Ответ сервера не в формате JSON: <html>Bad gateway</html>") << QStringList();
    // No command is given, so the usual replies stay in place and the failure can come from the
    // task value alone.
    QTest::newRow("unsupported file format")
        << QVariantMap{{QStringLiteral("fileformat"), QStringLiteral("xls")}} << QString() << QJsonArray()
        << QStringLiteral("Неподдерживаемый формат файла: xls") << QStringList();
    // Splitting ",," gives nothing but empty names, which leaves no column to write.
    QTest::newRow("no usable columns") << QVariantMap{{QStringLiteral("fields"), QStringLiteral(",,")}} << QString()
                                       << QJsonArray() << QStringLiteral("Не определены поля для сохранения в файл.")
                                       << QStringList();
    // The first address's rows break off: its file is not kept, the second address's is.
    QTest::newRow("device row without values")
        << QVariantMap{} << QStringLiteral("Get_DevValuesFromAddress")
        << QJsonArray{readingsFor(idA, QStringLiteral("2021-03-31"),
                                  jsonArray(R"([{"devId": 1, "licNum": "1"}, {"devId": 2, "values": 3}])")),
                      readingsFor(idA, QStringLiteral("2021-02-28"), QJsonArray()),
                      readingsFor(idB, QStringLiteral("2021-03-31"), jsonArray(rowsB)),
                      readingsFor(idB, QStringLiteral("2021-02-28"), QJsonArray())}
        << QStringLiteral("Неверный формат данных: строка 2, поле values.") << QStringList{fileB};
    // Readings with one wrong element each. The code 258 is 256 + 2 and would become the valid
    // code 2 if it were cut to eight bits. An empty "values" list is no error in itself, so the
    // first two cases fail for the field they are named after.
    const struct
    {
        const char *name;
        const char *rows;
        const char *reason;
    } badReadings[] = {
        {"device id a text", R"([{"devId": "11", "values": []}])", "Неверный формат данных: строка 1, поле devId."},
        {"resource code out of range", R"([{"devId": 11, "resCode": 258, "values": []}])",
         "Неверный формат данных: строка 1, поле resCode."},
        {"tariff number with a fraction", R"([{"devId": 11, "values": [{"postfixNum": 0.5, "val": "1"}]}])",
         "Неверный формат данных: строка 1, поле postfixNum."},
        {"device row not an object", R"([[11]])", "Неверный формат данных: строка 1."},
    };
    // Good rows for address B stand beside each bad reply to show that one address failing does
    // not stop the rest, although the task as a whole counts as failed.
    for (const auto &readings : badReadings) {
        // The address with the bad reply is skipped; the other one is written.
        QTest::newRow(readings.name) << QVariantMap{} << QStringLiteral("Get_DevValuesFromAddress")
                                     << QJsonArray{readingsFor(idA, QStringLiteral("2021-03-31"),
                                                               jsonArray(readings.rows)),
                                                   readingsFor(idA, QStringLiteral("2021-02-28"), QJsonArray()),
                                                   readingsFor(idB, QStringLiteral("2021-03-31"), jsonArray(rowsB)),
                                                   readingsFor(idB, QStringLiteral("2021-02-28"), QJsonArray())}
                                     << QString::fromUtf8(readings.reason) << QStringList{fileB};
    }
    // Matches address B without a date, so both of its readings requests get status 500. Requests
    // for address A do not match and go on to the rules listed after it.
    QJsonObject serverError{
        {QStringLiteral("status"), 500},
        {QStringLiteral("raw"), QStringLiteral("down")},
        {QStringLiteral("match"), QJsonObject{{QStringLiteral("AddressId"), QString::number(idB)}}}};
    // A text export has a file per address, so the finished file of address A is kept even though
    // the run is reported as failed.
    QTest::newRow("readings of one address fail")
        << QVariantMap{} << QStringLiteral("Get_DevValuesFromAddress")
        << QJsonArray{serverError, readingsFor(idA, QStringLiteral("2021-03-31"), jsonArray(rowsA)),
                      readingsFor(idA, QStringLiteral("2021-02-28"), jsonArray(previousA))}
        << QString() << QStringList{fileA};
    // A text file could take "12a" as it is, but a number cell needs a value that converts, so the
    // workbook is given up.
    QTest::newRow("workbook: reading that is no number")
        << QVariantMap{{QStringLiteral("fileformat"), QStringLiteral("xlsx")}}
        << QStringLiteral("Get_DevValuesFromAddress")
        << QJsonArray{readingsFor(idA, QStringLiteral("2021-03-31"),
                                  jsonArray(R"([{"devId": 1, "values": [{"postfixNum": 0, "val": "12a"}]}])")),
                      readingsFor(idA, QStringLiteral("2021-02-28"), QJsonArray())}
        << QStringLiteral("Ошибка преобразования double") << QStringList();
    // The same server error as in the text export above, with another result: the addresses share
    // one workbook, so one failing address means that no file is kept at all.
    QTest::newRow("workbook: one address fails")
        << QVariantMap{{QStringLiteral("fileformat"), QStringLiteral("xlsx")}}
        << QStringLiteral("Get_DevValuesFromAddress")
        << QJsonArray{serverError, readingsFor(idA, QStringLiteral("2021-03-31"), jsonArray(rowsA)),
                      readingsFor(idA, QStringLiteral("2021-02-28"), jsonArray(previousA))}
        << QString() << QStringList();
}

// Checks the contract of a failed task: exit code 1, the reason in the log, no success message, no
// partial or temporary file, and an unchanged lastDate.
void CronExportTest::failures()
{
    QFETCH(QVariantMap, task);
    QFETCH(QString, command);
    QFETCH(QJsonArray, rules);
    QFETCH(QString, reason);
    QFETCH(QStringList, files);

    Setup setup;
    installUsual(setup.server);
    if (QTest::currentTestFailed())
        return;
    // Comes after installUsual so that these rules take the place of the usual ones for this
    // command; the other two commands keep working.
    if (!command.isEmpty())
        QVERIFY(setup.server.installFixture(command, rules));
    QMap<QString, QVariant> values = task;
    // An older date is stored beforehand. After the run it must still be there, which tells an
    // untouched value from one that was written anew.
    values.insert(QStringLiteral("lastDate"), QStringLiteral("2021-01-05"));
    prepare(setup, values);
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 1);

    QCOMPARE(CronSandbox::files(setup.out), files);
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-01-05"));
    const QString log = setup.sandbox.cronLog();
    // With an empty reason this is just the fixed beginning of the message, which still proves
    // that the failure was logged.
    const QString failure = QStringLiteral("Ошибка при выполнении задания: ") + reason;
    QVERIFY2(log.contains(failure), qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("Задание выполнено успешно.")));
    // No temporary file is left behind either.
    QCOMPARE(QDir(setup.out).entryList(QDir::Files | QDir::Hidden).size(), files.size());
}

// A company without addresses is no failure: no file is written, but the task counts as done and
// lastDate moves on.
void CronExportTest::noAddresses()
{
    Setup setup;
    installUsual(setup.server);
    if (QTest::currentTestFailed())
        return;
    // Replaces the usual two addresses with an empty list that is otherwise a correct reply.
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_CompanyAddresses"), table(QJsonArray())));
    // A system-wide account: the company is sent as 0.
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_UserData"),
                                        table(jsonArray(R"([{"id": 3, "status": 1, "userType": 2}])"))));
    prepare(setup, {});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(CronSandbox::files(setup.out), QStringList());
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
    const QList<QJsonObject> addresses = commands(setup.server.requests(), QStringLiteral("Get_CompanyAddresses"));
    QCOMPARE(addresses.size(), 1);
    // The company id is the last of the fields, so the end of the text is enough; the zero has to
    // be sent and may not be left out.
    QVERIFY(fieldsText(addresses.first()).endsWith(QStringLiteral("&CompanyId=0")));
}

// Task values that would send a request for nothing or write outside the export folder:
// the task fails with the reason before anything is sent.
void CronExportTest::refusedTaskValues_data()
{
    QTest::addColumn<QVariantMap>("task");
    QTest::addColumn<QString>("reason");

    // Two dates that no calendar has, one word, and 1899-12-31, which is a real day and still
    // refused. The message must repeat the value as it was written.
    for (const char *date : {"9999-99-99", "2021-02-30", "вчера", "1899-12-31"}) {
        QTest::newRow(date) << QVariantMap{{QStringLiteral("date"), QString::fromUtf8(date)}}
                            << QStringLiteral("Неверная дата задания: \"%1\".").arg(QString::fromUtf8(date));
    }
    const QString notAPart =
        QStringLiteral("Недопустимое значение %1: \"%2\". Допустима только часть имени файла, без папок.");
    // Values that would lead out of the export folder or into another one, with both kinds of
    // slash, plus a colon, a bare ".." and a tab, which have no place in part of a file name.
    const struct
    {
        const char *key;
        const char *value;
    } names[] = {{"prefixfilename", "../../x"}, {"prefixfilename", "sub/x_"}, {"postfixfilename", "..\\up"},
                 {"postfixfilename", "a:b"},    {"prefixfilename", ".."},     {"postfixfilename", "tab\there"}};
    // The rows use a workbook because its file name is built from the prefix and the postfix.
    for (const auto &name : names) {
        // The keys repeat, so the value is added to make the row names distinct. newRow copies the
        // name, which is why a temporary byte array is enough.
        QTest::newRow(QByteArray(name.key).append(' ').append(name.value).constData())
            << QVariantMap{{QStringLiteral("fileformat"), QStringLiteral("xlsx")},
                           {QString::fromLatin1(name.key), QString::fromUtf8(name.value)}}
            << notAPart.arg(QString::fromLatin1(name.key), QString::fromUtf8(name.value));
    }
}

// Like failures, with one more condition: the values are checked before the user is asked for, so
// the server must not see a single request.
void CronExportTest::refusedTaskValues()
{
    QFETCH(QVariantMap, task);
    QFETCH(QString, reason);

    Setup setup;
    installUsual(setup.server);
    QMap<QString, QVariant> values = task;
    values.insert(QStringLiteral("lastDate"), QStringLiteral("2021-01-05"));
    prepare(setup, values);
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 1);
    const QString log = setup.sandbox.cronLog();
    QVERIFY2(log.contains(QStringLiteral("Ошибка при выполнении задания: ") + reason), qPrintable(log));
    // The scope is new and installing replies is not recorded as a request, so an empty list means
    // that the program sent nothing.
    QVERIFY(setup.server.requests().isEmpty());
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-01-05"));
    // Nothing written anywhere in the sandbox but the profile.
    QCOMPARE(QDir(setup.sandbox.root()).entryList(QDir::Files), QStringList{QStringLiteral("portable")});
    QVERIFY(CronSandbox::files(setup.out).isEmpty());
}

// Address names whose file names coincide, also only in their first 100 characters or
// in letter case: each address keeps a file of its own.
void CronExportTest::collidingNames()
{
    Setup setup;
    installUsual(setup.server);
    // Longer than the part of an address that goes into a file name: with "A" or "B" added, the
    // names have 101 characters and differ in the last one, which is cut off.
    const QString longName = QString(100, QChar(0x0416)); // "Ж" × 100
    // Three groups that clash: three spellings that become "5_1", two long names that are equal
    // after the cut, and one word in small and capital letters.
    const QStringList names{QStringLiteral("5/1"),          QStringLiteral("5:1"),          QStringLiteral("5_1"),
                            longName + QStringLiteral("A"), longName + QStringLiteral("B"), QStringLiteral("дом"),
                            QStringLiteral("ДОМ")};
    QJsonArray addresses;
    QJsonArray readings;
    for (int i = 0; i < names.size(); ++i) {
        // The ids run from 100 to 106 in the order of the names, and the account number of each
        // row repeats the index. A file's content thus tells to which address it belongs.
        const qint64 id = 100 + i;
        addresses.append(QJsonObject{{"id", double(id)}, {"name", names.at(i)}});
        const QJsonArray rows{QJsonObject{{"devId", i + 1},
                                          {"licNum", QStringLiteral("ЛС-%1").arg(i)},
                                          {"values", QJsonArray{QJsonObject{{"postfixNum", 0}, {"val", "1"}}}}}};
        readings.append(readingsFor(id, QStringLiteral("2021-03-31"), rows));
        readings.append(readingsFor(id, QStringLiteral("2021-02-28"), QJsonArray()));
    }
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_CompanyAddresses"), table(addresses)));
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_DevValuesFromAddress"), readings));
    // One column and neither header nor end block: a file then consists of its account number and
    // a line end, which keeps the check of the contents simple.
    prepare(setup, {{QStringLiteral("fields"), QStringLiteral("LicNum")},
                    {QStringLiteral("codepage"), QStringLiteral("UTF-8")},
                    {QStringLiteral("showheaders"), false},
                    {QStringLiteral("endstring"), QString()}});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);

    // The first file of a name stays as it is; later ones get their number before the extension.
    // Four characters are cut for ".csv", so copy 2 of "5_1" ends in "(5_1) (2).csv".
    const auto named = [](const QString &part, int copy) {
        const QString name = expectedName(part, QStringLiteral("csv"));
        return copy < 2 ? name : name.left(name.size() - 4) + QStringLiteral(" (%1).csv").arg(copy);
    };
    // The expected files in the order of the addresses. "ДОМ" keeps its capitals but counts as the
    // second of its name, because a file system that ignores case would put both into one file.
    const QStringList files{named(QStringLiteral("5_1"), 1),
                            named(QStringLiteral("5_1"), 2),
                            named(QStringLiteral("5_1"), 3),
                            named(longName, 1),
                            named(longName, 2),
                            named(QStringLiteral("дом"), 1),
                            named(QStringLiteral("ДОМ"), 2)};
    // Sorted in a copy, since the index into files is the address number in the loop at the end.
    QStringList sorted = files;
    sorted.sort();
    QCOMPARE(CronSandbox::files(setup.out), sorted);
    // Each file holds the rows of its own address, in the order of the addresses.
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(CronSandbox::readText(setup.out + files.at(i)), QStringLiteral("ЛС-%1\r\n").arg(i));
}

// A delimiter of more than one character and a code page no one knows keep their
// fallbacks, and the log says so.
void CronExportTest::fallbackWarnings()
{
    Setup setup;
    installUsual(setup.server);
    // Of the two semicolons the first is used. The columns are limited to account and serial
    // number, so the expected text shows the delimiter and the encoding and little else.
    prepare(setup, {{QStringLiteral("columndelimiter"), QStringLiteral(";;")},
                    {QStringLiteral("codepage"), QStringLiteral("KOI9-Ж")},
                    {QStringLiteral("fields"), QStringLiteral("LicNum,ZavNum")},
                    {QStringLiteral("showheaders"), false},
                    {QStringLiteral("endstring"), QString()}});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    // Both fallbacks are warnings, not errors: the export is complete and the exit code stays 0.
    QCOMPARE(setup.sandbox.exitCode(), 0);
    const QString log = setup.sandbox.cronLog();
    QVERIFY2(log.contains(
                 QStringLiteral("[wrn] Значение columndelimiter \";;\" длиннее одного символа, используется \";\".")),
             qPrintable(log));
    QVERIFY(
        log.contains(QStringLiteral("[wrn] Неизвестная кодовая страница \"KOI9-Ж\", файлы будут записаны в UTF-8.")));
    const QString fileA = setup.out + expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("csv"));
    QCOMPARE(CronSandbox::readText(fileA), QStringLiteral("ЛС-001;0012 345\r\nЛС-002;E-77\r\n"));
}

// The time-out of the settings is the one a request gets.
void CronExportTest::serverTimeout()
{
    Setup setup;
    installUsual(setup.server);
    // The reply is held back for 30000, longer than the 20000 that the run below is given. If the
    // setting were ignored, the sandbox would give up first and the run check would fail.
    QJsonObject slow = table(QJsonArray());
    slow.insert(QStringLiteral("delay"), 30000);
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_UserData"), slow));
    prepare(setup, {});
    if (QTest::currentTestFailed())
        return;
    // Written after prepare so that this version of the settings is the last one. The address of
    // the server is given again beside the time-out.
    QVERIFY(setup.sandbox.writeIni(
        profile, QStringLiteral("talvix.cfg"),
        {{QStringLiteral("server/url"), setup.server.url(QString())}, {QStringLiteral("server/timeout"), 1}}));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment, 20000), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 1);
    QVERIFY(setup.sandbox.cronLog().contains(QStringLiteral("Ошибка при выполнении задания: ")));
    // The task was written without a lastDate, so after a failure the key must still be missing,
    // which reads as an invalid QVariant.
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")), QVariant());
}

// A second run on a profile that a first run still works in leaves it alone.
void CronExportTest::overlappingRuns()
{
    Setup setup;
    installUsual(setup.server);
    // The delayed first reply keeps the first run busy inside the profile; the second program has
    // to start and meet the lock within this time.
    QJsonObject slowUser = table(jsonArray(R"([{"id": 5, "status": 1, "userType": 129, "companyId": 7}])"));
    slowUser.insert(QStringLiteral("delay"), 3000);
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_UserData"), slowUser));
    prepare(setup, {});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    CronSandbox &first = setup.sandbox;
    // start returns while the program is still running, unlike run, which the other tests use. The
    // matching wait comes after the second program has ended.
    QVERIFY2(first.start({}, environment), qPrintable(first.error()));
    // The first run holds the profile once its request reached the server.
    QTRY_VERIFY_WITH_TIMEOUT(!setup.server.requests().isEmpty(), 10000);

    // A plain QProcess, because the sandbox already looks after the first program.
    QProcess second;
    // The second program needs the same surroundings as the first: the frozen time and a data
    // folder inside the sandbox, so that it meets the same profile and leaves the user's own data
    // folder alone.
    second.setProcessEnvironment([&] {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(environment);
        e.insert(QStringLiteral("XDG_DATA_HOME"), first.root() + QStringLiteral("/xdg"));
        return e;
    }());
    second.start(first.root() + QStringLiteral("/bin/talvixcron"), QStringList());
    QVERIFY(second.waitForFinished(20000));
    // Finding the profile taken is a normal outcome and not a failure, so the exit code is 0.
    QCOMPARE(second.exitCode(), 0);
    // The program's own log, which each start begins anew, is the second run's here.
    QVERIFY(first.cronLog().contains(
        QStringLiteral("[wrn] Задания профиля уже выполняет другой запуск планировщика. Профиль пропущен.")));
    QVERIFY2(first.wait(30000), qPrintable(first.error()));
    QCOMPARE(first.exitCode(), 0);

    // Only the first run worked in the profile.
    const QStringList runs = first.runLogs(profile);
    // A single run log, a single user request and the two files of one export together show that
    // the second program turned back before it did any work.
    QCOMPARE(runs.size(), 1);
    QVERIFY(CronSandbox::readText(runs.first()).contains(QStringLiteral("Задание выполнено успешно.")));
    QCOMPARE(commands(setup.server.requests(), QStringLiteral("Get_UserData")).size(), 1);
    QCOMPARE(CronSandbox::files(setup.out).size(), 2);
}

// The lock of a run that died does not stop the next one.
void CronExportTest::staleLockIsTakenOver()
{
    Setup setup;
    installUsual(setup.server);
    prepare(setup, {});
    if (QTest::currentTestFailed())
        return;
    // No process has the number pid_max: the owner is surely gone.
    const QByteArray deadPid = CronSandbox::readText(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLatin1();
    QVERIFY(!deadPid.isEmpty());
    QFile lock(setup.sandbox.profileFolder(profile) + QStringLiteral("talvixcron.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The layout of a QLockFile: process number, program name and host name, one per line. The
    // host name must be that of this machine, since the number of a process says nothing about a
    // process on another one.
    lock.write(deadPid + "\ntalvixcron\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // Closing writes the buffered lines to disk; the program must not find the file still empty.
    lock.close();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);
    QVERIFY(setup.sandbox.cronLog().contains(QStringLiteral("Задание выполнено успешно.")));
    // The run took the lock over and removed it again at its end, so nothing is left to hinder the
    // next one.
    QVERIFY(!QFile::exists(lock.fileName()));
}

// The profile's disk is full: the export itself succeeds elsewhere, but lastDate and the
// run log cannot be written. Both show on standard error and the exit status says so.
void CronExportTest::fullProfileDisk()
{
    Setup setup;
    installUsual(setup.server);
    prepare(setup, {});
    if (QTest::currentTestFailed())
        return;
    // Drops the final slash, because the script adds "/." and "/filler" to the path itself.
    const QString folder = setup.sandbox.profileFolder(profile).chopped(1);
    // A small tmpfs of its own mount namespace over the profile folder, its files copied
    // in and the rest of its space taken.
    const QString script =
        QStringLiteral("set -e; d=\"$1\"; shift; c=$(mktemp -d); cp -a \"$d/.\" \"$c/\";"
                       "mount -t tmpfs -o size=128k tmpfs \"$d\"; cp -a \"$c/.\" \"$d/\"; rm -rf \"$c\";"
                       "dd if=/dev/zero of=\"$d/filler\" bs=4k 2>/dev/null || true; exec \"$@\"");
    // Creating a mount namespace takes rights that not every machine gives. Trying it with a
    // harmless command lets the test be skipped there instead of failing.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QSKIP("this machine allows no mount namespace for a small tmpfs");
    // Private propagation keeps the small tmpfs out of the rest of the system. After "-c" and the
    // script, "sh" becomes $0 and the folder $1, as the script expects.
    setup.sandbox.setWrapper({QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--propagation"),
                              QStringLiteral("private"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                              QStringLiteral("sh"), folder});
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    const QString errors = setup.sandbox.standardError();
    QVERIFY2(setup.sandbox.exitCode() == 1, qPrintable(errors + setup.sandbox.cronLog()));
    QVERIFY2(errors.contains(QStringLiteral("Не удалось сохранить дату выполнения задания.")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("Не удалось записать журнал планировщика: ")), qPrintable(errors));
    // The export folder lies outside the full profile folder, so both files are complete despite
    // the exit code of 1.
    QCOMPARE(CronSandbox::files(setup.out).size(), 2);
    // Read from the real folder, since the tmpfs was visible inside the namespace only. The
    // program could not store the date, so the key is still missing.
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")), QVariant());
}

// A task file as a user writes it by hand: a list without quotes, the token in clear
// text, readable by all. After the run it is owner-only and holds the token protected.
void CronExportTest::handWrittenTaskFile()
{
    // prepare is not used here, as it would write the task file through writeTasks; the point is a
    // file with the exact text a person would type. The export folder is therefore set by hand as
    // well.
    Setup setup;
    installUsual(setup.server);
    QVERIFY(setup.sandbox.isValid());
    QVERIFY(setup.sandbox.writeSettings(profile, setup.server.url(QString()), true));
    setup.out = setup.sandbox.root() + QStringLiteral("/out/");
    const QString path = setup.sandbox.profileFolder(profile) + QStringLiteral("talvix.tsk");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The list in "fields" has no quotes, so an ini reader may return it as a list of two strings
    // rather than one text. arg with three values fills the markers in one pass, so a marker
    // inside a value would not be replaced.
    file.write(QStringLiteral("[user]\nauth=%1\n\n[%2]\ntype=export\nformat=file\nactive=true\ndate=2021-03-31\n"
                              "dir=%3\nfields=LicNum,ZavNum\ncodepage=UTF-8\nshowheaders=false\nendstring=\n")
                   .arg(token, group, setup.out)
                   .toUtf8());
    file.close();
    // Readable by group and others, as a file made in an editor often is, so that the check below
    // has something to prove.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);

    const QString fileA = setup.out + expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("csv"));
    // Two columns in each line show that both names of the unquoted list were understood.
    QCOMPARE(CronSandbox::readText(fileA), QStringLiteral("ЛС-001\t0012 345\r\nЛС-002\tE-77\r\n"));
    // Masks out the owner's rights. A single right left for the group or for others makes the
    // comparison fail.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
    const QString stored = setup.sandbox.taskValue(profile, QStringLiteral("user"), QStringLiteral("auth")).toString();
    // The program has replaced the clear token in the file. The next checks make sure that the
    // clear text is gone from the whole file and that the stored value still reveals the same
    // token, so later runs can log in.
    QVERIFY(vexa::SecretStore::isProtected(stored));
    QVERIFY(!CronSandbox::readText(path).contains(token));
    QString revealed;
    // Opened on the same root as the program's profiles, since the value can be revealed only with
    // the matching store.
    QVERIFY(vexa::SecretStore(setup.sandbox.profileRoot()).reveal(stored, revealed));
    QCOMPARE(revealed, token);
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
}

// A workbook of 1,100 addresses, one sheet each, made by a program that may open no more
// than 1,024 files: complete, and the program ends normally.
void CronExportTest::manyAddressesUnderFileLimit()
{
    // More sheets than the 1,024 files the program may have open, so a writer that kept one file
    // open per sheet would fail before the end.
    const int count = 1100;
    Setup setup;
    installUsual(setup.server);
    QJsonArray addresses;
    for (int i = 0; i < count; ++i)
        addresses.append(QJsonObject{{"id", 100 + i}, {"name", QStringLiteral("Дом %1").arg(i + 1)}});
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_CompanyAddresses"), table(addresses)));
    // Every address gets the same two devices.
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_DevValuesFromAddress"), table(jsonArray(rowsA))));
    prepare(setup, {{QStringLiteral("fileformat"), QStringLiteral("xlsx")}});
    if (QTest::currentTestFailed())
        return;
    // prlimit lowers the limit for the program it starts, not for the test itself.
    setup.sandbox.setWrapper({QStringLiteral("prlimit"), QStringLiteral("--nofile=1024"), QStringLiteral("--")});
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    // Needs a longer limit than the other runs: 1,100 addresses with two dates each make 2,200
    // readings requests.
    QVERIFY2(setup.sandbox.run({}, environment, 240000), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);
    const QStringList files = CronSandbox::files(setup.out);
    QCOMPARE(files.size(), 1);
    QProcess list;
    // A workbook is a zip archive; -Z1 prints the bare names of its parts, one per line, which is
    // quicker than reading all sheets for a count.
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), setup.out + files.first()});
    QVERIFY(list.waitForFinished(60000));
    const QList<QByteArray> parts = list.readAllStandardOutput().split('\n');
    // The cast matches the type that count_if returns, as QCOMPARE wants both sides to have the
    // same one.
    QCOMPARE(std::count_if(parts.cbegin(), parts.cend(),
                           [](const QByteArray &part) { return part.startsWith("xl/worksheets/sheet"); }),
             std::ptrdiff_t(count));
    const QJsonObject last =
        dumpXlsx(setup.out + files.first()).value(QLatin1String("sheets")).toArray().last().toObject();
    // The last sheet shows that the order was kept to the end. Both markers are the same %1, so
    // one arg gives "(1100)Дом 1100".
    QCOMPARE(last.value(QLatin1String("name")).toString(), QStringLiteral("(%1)Дом %1").arg(count));
    // B is the account number, the second of the default fields, and row 3 is the second device
    // below the header.
    QCOMPARE(last.value(QLatin1String("cells"))
                 .toObject()
                 .value(QLatin1String("B3"))
                 .toObject()
                 .value(QLatin1String("v"))
                 .toString(),
             QStringLiteral("ЛС-002"));
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
}

// A device row without its id is written and reported once, not once per column.
void CronExportTest::rowWithoutDeviceLoggedOnce()
{
    Setup setup;
    installUsual(setup.server);
    // The first row lacks devId but has a reading; the second is complete except for an empty list
    // of values. Neither is a reason to fail the task.
    const QJsonArray rows = jsonArray(R"([{"licNum": "ЛС-9", "values": [{"postfixNum": 0, "val": "4"}]},
                                          {"devId": 12, "licNum": "ЛС-10", "values": []}])");
    QVERIFY(setup.server.installFixture(QStringLiteral("Get_DevValuesFromAddress"),
                                        QJsonArray{readingsFor(idA, QStringLiteral("2021-03-31"), rows),
                                                   readingsFor(idA, QStringLiteral("2021-02-28"), QJsonArray()),
                                                   readingsFor(idB, QStringLiteral("2021-03-31"), QJsonArray()),
                                                   readingsFor(idB, QStringLiteral("2021-02-28"), QJsonArray())}));
    prepare(setup, {{QStringLiteral("fileformat"), QStringLiteral("xlsx")}});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);
    // The default fields make eleven columns, so a message written per cell would appear many
    // times instead of once.
    QCOMPARE(setup.sandbox.cronLog().count(QStringLiteral("[err] Отсутствует поле \"devId\"")), 1);
}

// Defines main for a program without a graphical interface. The two methods below may follow it,
// since the class above already declares them.
QTEST_GUILESS_MAIN(CronExportTest)
void CronExportTest::valuesWithOtherElements_data()
{
    QTest::addColumn<QString>("fileformat");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

// A readings reply whose "values" hold elements that are not objects exports the address
// completely, as if they were not there.
void CronExportTest::valuesWithOtherElements()
{
    // Both formats get the same replies, since text and number cells are made from the readings in
    // different ways.
    QFETCH(QString, fileformat);

    Setup setup;
    installUsual(setup.server);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(
        setup.server.installFixture(QStringLiteral("Get_DevValuesFromAddress"),
                                    QJsonArray{readingsFor(idA, QStringLiteral("2021-03-31"), jsonArray(oddRowsA)),
                                               readingsFor(idA, QStringLiteral("2021-02-28"), jsonArray(oddPreviousA)),
                                               readingsFor(idB, QStringLiteral("2021-03-31"), jsonArray(rowsB)),
                                               readingsFor(idB, QStringLiteral("2021-02-28"), QJsonArray())}));
    prepare(setup, {{QStringLiteral("fileformat"), fileformat}, {QStringLiteral("codepage"), QStringLiteral("UTF-8")}});
    if (QTest::currentTestFailed())
        return;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TALVIX_CRON_NOW"), now);
    QVERIFY2(setup.sandbox.run({}, environment), qPrintable(setup.sandbox.error()));
    QCOMPARE(setup.sandbox.exitCode(), 0);
    QCOMPARE(setup.sandbox.taskValue(profile, group, QStringLiteral("lastDate")).toString(),
             QStringLiteral("2021-07-26"));
    const QString log = setup.sandbox.cronLog();
    QVERIFY2(log.contains(QStringLiteral("Задание выполнено успешно.")), qPrintable(log));
    // Elements that are not objects are skipped silently: not even an error line in the log is
    // accepted.
    QVERIFY2(!log.contains(QStringLiteral("[err]")), qPrintable(log));

    if (fileformat == QLatin1String("csv")) {
        QFile file(setup.out + expectedName(QStringLiteral("ул. Ленина, 5_1"), QStringLiteral("csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The two lines are the same as those textFiles expects for the ordinary rows, so the
        // additional elements must not shift a reading into another column. The header and end
        // block are left to that test.
        QVERIFY2(text.contains(QStringLiteral("ул. Ленина, 5/1\tЛС-001\t0012 345\t2021-03-31\t123.456\t\t123.456\t"
                                              "2021-02-28\t100.000\t23.456\tкуб.м\r\n"
                                              "ул. Ленина, 5/1\tЛС-002\tE-77\t2021-03-31\t100.5\t50.25\t150.750\t"
                                              "2021-02-28\t90.5\t\tкВт·ч\r\n")),
                 qPrintable(text));
        QCOMPARE(CronSandbox::files(setup.out).size(), 2);
        // The rest of the method examines a workbook.
        return;
    }
    const QStringList files = CronSandbox::files(setup.out);
    QCOMPARE(files.size(), 1);
    const QJsonArray sheets = dumpXlsx(setup.out + files.first()).value(QLatin1String("sheets")).toArray();
    QCOMPARE(sheets.size(), 2);
    const QJsonObject cells = sheets.at(0).toObject().value(QLatin1String("cells")).toObject();
    // Both devices of the address with their readings, the day and night tariffs of the second.
    QStringList row2;
    // Collects the cells of rows 2 and 3, the two devices below the header. The length of 2 limits
    // the match to a single column letter and a single digit, so "A2" counts but "A12" does not.
    QStringList row3;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        // Going through QVariant turns texts and numbers alike into strings, so the number 123.456
        // can be looked up beside the account number "ЛС-001".
        const QString value = it.value().toObject().value(QLatin1String("v")).toVariant().toString();
        if (it.key().endsWith(QLatin1Char('2')) && it.key().size() == 2)
            row2 << value;
        if (it.key().endsWith(QLatin1Char('3')) && it.key().size() == 2)
            row3 << value;
    }
    QVERIFY2(row2.contains(QStringLiteral("ЛС-001")) && row2.contains(QStringLiteral("123.456")),
             qPrintable(row2.join(QLatin1Char('|'))));
    // Looks for the values anywhere in the row; which column they belong to is checked by
    // workbook.
    QVERIFY2(row3.contains(QStringLiteral("ЛС-002")) && row3.contains(QStringLiteral("100.5"))
                 && row3.contains(QStringLiteral("50.25")),
             qPrintable(row3.join(QLatin1Char('|'))));
}

#include "tst_cronexport.moc"

/*
 * Runs the export of meters for walk-by reading from the address list through to the SQLite file
 * it writes. runExport() loads the list, sets up the answers for the export dialog and the file
 * dialog, and clicks the export button; the steps passed to it then act inside the dialog. The
 * tests afterwards compare the log, the requests and the rows of the file. deviceRules() gives
 * each address a different answer, and only address 1001 leads to rows. The temporary folder lives
 * as long as the test object, so files stay from one test to the next, while cleanup() removes the
 * database connections.
 */
#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace talvix::test;

namespace {

const qint64 kCompany = 101;
// The session value that holds the folder of the last export, with a trailing separator.
const QString kFolderKey = QStringLiteral("upload_list_roamer");

// JSON numbers are held as doubles here, which represent whole ids exactly up to 2^53.
QJsonObject address(qint64 id, const QString& name)
{
    return {{"id", double(id)}, {"name", name}};
}

// The info text is a description split by line feeds, and the radio parameters are expected in its
// last line that isn't empty.
QJsonObject meter(qint64 id, int resCode, const QString& info)
{
    return {{"id", double(id)}, {"resCode", resCode}, {"info", info}};
}

// Mind the order of the arguments: the id of the premises comes first and the id of its address
// second, the reverse of the fields below.
QJsonObject premises(qint64 objectId, qint64 addressId, int type, const QString& name, const QJsonArray& devices)
{
    return {{"objType", type},
            {"addressId", double(addressId)},
            {"objectId", double(objectId)},
            {"obj", name},
            {"devices", devices}};
}

// The addresses of the list and the answers to "Get_DeviceList" per address: one with
// meters of every kind of description, one refused, one empty, one whose only meter is
// of a resource left unticked.
const QJsonArray kAddresses = {address(1001, "ул. Ленина, 5"), address(1002, "ул. Мира, 12"),
                               address(1003, "пр. Ленина, 80"), address(1004, "ул. Северная, 3")};

// The first three rules are bound to an AddressId; the last has no match and is left to answer for
// 1004. Index 0 must stay the rule for 1001, because cancelDuringTheFirstRequest() adds its delay
// there.
QJsonArray deviceRules()
{
    // Of these, 5001, 5002 and 5006 are exported. The bare 17 and the bare 7 each give a format
    // error, and 5003 gives an error because its last line holds no radio parameters. The gas
    // meters are skipped without a message, and "кв. 3" has no meters at all.
    const QJsonArray lenina = {
        premises(2001, 1001, 3, "кв. 1",
                 {meter(5001, 2, "Водосчетчик ВСХ-15\nХолодная вода\n12345\nWMBus: QVR 00123456 1A 07"),
                  meter(5002, 3, "Водосчетчик ВСГ-15\nГорячая вода\nWMBus: BMT 00000042 01 06"),
                  meter(5006, 2, "Водосчетчик\n\nмодель\nбез номера\nWMBus: ABC 00000001 zz 07\n"), 17,
                  meter(5007, 5, "Газовый счетчик\nГаз\n1\nWMBus: GAS 00000009 01 03"),
                  // Not exported: its id that does not read is never looked at.
                  QJsonObject{{"id", "не число"}, {"resCode", 5}, {"info", "Газ\nГаз\n3\nWMBus: GAS 3 1 3"}}}),
        premises(2002, 1001, 3, "кв. 2", {meter(5003, 2, "Водосчетчик\nбез радио\n777\nномер 5")}),
        QJsonValue(7),
        premises(2003, 1001, 3, "кв. 3", {}),
    };
    // Its one meter is for gas, which exportAllButGas() unticks, so the address is requested but
    // neither written nor reported.
    const QJsonArray severnaya = {premises(2005, 1004, 4, "Подвал", {meter(5005, 5, "Газ\nГаз\n2\nWMBus: GAS 1 1 3")})};
    QJsonObject refused = refusedRule(QStringLiteral("TABLE"), 7, QStringLiteral("Нет доступа"));
    refused.insert("match", QJsonObject{{"AddressId", "1002"}});
    QJsonObject empty = tableRule({});
    empty.insert("match", QJsonObject{{"AddressId", "1003"}});
    QJsonObject first = tableRule(lenina);
    first.insert("match", QJsonObject{{"AddressId", "1001"}});
    return {first, refused, empty, tableRule(severnaya)};
}

// Columns of PRAGMA table_info as "name type notnull default pk".
QStringList columnsOf(const QSqlDatabase& database, const QString& table)
{
    QStringList columns;
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        return {QStringLiteral("<failed>")};
    while (query.next())
        columns << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                            query.value(4).isNull() ? QStringLiteral("-") : query.value(4).toString(),
                            query.value(5).toString());
    return columns;
}

// Every row of the table in key order, its values separated by "|".
QStringList rowsOf(const QSqlDatabase& database, const QString& table)
{
    QStringList rows;
    QSqlQuery query(database);
    // A failed query returns a marker instead of an empty list; otherwise a missing table would
    // look like the empty one that the cancel test expects.
    if (!query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"Id\"").arg(table)))
        return {QStringLiteral("<failed>")};
    while (query.next()) {
        QStringList values;
        // NULL is spelled out, so nothing between two bars means an empty string, as in the serial
        // number of meter 5002.
        for (int column = 0; column < query.record().count(); ++column)
            values << (query.value(column).isNull() ? QStringLiteral("NULL") : query.value(column).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// What the user does in the export dialog before pressing a button.
using DialogSteps = std::function<void(QDialog*)>;

// QVERIFY2 leaves only this helper: a missing button marks the test as failed, but the caller goes
// on with its next step. click() runs the connected slots before it returns.
void click(QDialog* dialog, const char* name)
{
    QVERIFY2(findWidget<QAbstractButton>(dialog, QLatin1String(name)), name);
    findWidget<QAbstractButton>(dialog, QLatin1String(name))->click();
}

// The check box of a list row.
QCheckBox* tick(QDialog* dialog, const char* list, int row)
{
    return qobject_cast<QCheckBox*>(findWidget<QTableWidget>(dialog, QLatin1String(list))->cellWidget(row, 0));
}

// Ticks everything but gas, then runs the export.
void exportAllButGas(QDialog* dialog)
{
    // The select-all boxes come first: unticking gas before them would be undone.
    click(dialog, "checkBox_selAllAdres");
    click(dialog, "checkBox_selAllResurs");
    click(dialog, "checkBox_selAllRooms");
    // Rows count from 0. The resources are listed as 2, 3, 4, 5, 6, so row 3 is code 5, gas.
    tick(dialog, "tableWidget_Resurs", 3)->setChecked(false);
    click(dialog, "pushButton_Execute");
}

} // namespace

class WalkByExportTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writesTheFile_data();
    void writesTheFile();
    void secondExportKeepsRowsAndGoesOn();
    void cancelDuringTheFirstRequest();
    void nothingTicked_data();
    void nothingTicked();
    void fileNames_data();
    void fileNames();
    void unusableFiles_data();
    void unusableFiles();
    void disabledUntilLoaded();
    void malformedAddressesAreRejected();
    void cancelBeforeExport();

private:
    // Opens the address list, loads the addresses and runs the walk-by export with the
    // steps and the file the user picks.
    void runExport(quint16 accountType, const DialogSteps& steps, const QString& file);
    QSqlDatabase openFile(const QString& file);
    // Forgets the requests and answers with the list's fixtures only.
    void installFixtures();

    module::Interface* addresses = nullptr;
    // Deleted with its contents at the end of the run. Until then a test can meet files left by an
    // earlier one, so those that need a fresh file use a name of their own or remove it first.
    QTemporaryDir dir;
};

void WalkByExportTest::initTestCase()
{
    QVERIFY2(startBench(CoreModules::SessionAndTransport), qPrintable(benchError()));
    host.session()->setUserId(41);
    addresses = host.loadModule(pluginPath(QStringLiteral("plug_addresses")));
    QVERIFY2(addresses, qPrintable(host.error()));
    QVERIFY(dir.isValid());
}

// The remembered folder is cleared because fileNames() expects its first file dialog to start
// without one, and the log is created anew so that no event or prepared answer is carried over.
void WalkByExportTest::init()
{
    installFixtures();
    host.session()->setValue(kFolderKey, QString());
    log.reset(new UserLog(host.sessionObject()));
}

void WalkByExportTest::cleanup()
{
    endTest();
    // Connections opened by openFile() are still registered when a test ends, also when a failed
    // check has left it early. They must go, since unusableFiles() expects none, and the name
    // "check" is used again by the next test.
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString& name : names)
        QSqlDatabase::removeDatabase(name);
}

void WalkByExportTest::installFixtures()
{
    QVERIFY(server.reset());
    QVERIFY(
        server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({idNameRow(kCompany, "ООО «Водоканал»")})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule(kAddresses)));
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceList"), deviceRules()));
}

// The order counts: load the list, clear the log, renew the fixtures, prepare both answers, then
// click. The dialogs are answered while the click is handled, so an answer set later would come
// too late.
void WalkByExportTest::runExport(quint16 accountType, const DialogSteps& steps, const QString& file)
{
    form.reset(host.openForm(addresses, accountType, kCompany));
    QVERIFY(form);
    FormDriver driver(form.get());
    // A system account has to pick the company for it to appear in the requests; for an
    // organisation account the filter step is left out.
    if (accountType < 129)
        QVERIFY(driver.chooseData(QStringLiteral("comboBox_FilterCompany"), kCompany));
    QVERIFY(driver.update());
    log->clear();
    // Resetting here drops the requests made while loading the list, so the tests count those of
    // the export alone.
    installFixtures();
    log->answerFilesWith(file);
    // The steps are captured by value, because the log keeps this function after the reference
    // parameter has gone.
    log->setDialogAnswer([steps](QDialog* dialog) {
        steps(dialog);
        return int(QDialog::Accepted);
    });
    QVERIFY(driver.click(QStringLiteral("toolButton_ActUploadListDevice")));
}

// Opening isn't checked here. SQLite creates an empty database for a missing file, and rowsOf()
// then reports the missing table as "<failed>".
QSqlDatabase WalkByExportTest::openFile(const QString& file)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    database.setDatabaseName(file);
    database.open();
    return database;
}

// As with the list itself, the system account sends the chosen company and the organisation
// account sends no company value.
void WalkByExportTest::writesTheFile_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("companySent");
    QTest::newRow("system role") << 128 << QStringLiteral("101");
    QTest::newRow("organisation role") << 129 << QString();
}

void WalkByExportTest::writesTheFile()
{
    QFETCH(int, accountType);
    QFETCH(QString, companySent);

    // One file per account type: a second export into the same file would report the rows already
    // there as duplicates.
    const QString file = dir.filePath(QStringLiteral("walk-%1.db").arg(accountType));
    runExport(quint16(accountType), exportAllButGas, file);

    QCOMPARE(log->eventsOf(QStringLiteral("dialog")), QStringList{"dialog: Экспорт списка приборов для обходчика"});
    // Errors are listed before information, each group in the order logged. The first three come
    // from address 1001: the element 17, meter 5003 and the element 7. Then follow the refused and
    // the empty address. Address 1004 adds none, as its only meter is for gas.
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")) + log->eventsOf(QStringLiteral("Информация")),
             (QStringList{"Ошибка: Неверный формат данных.", "Ошибка: Не удается определить параметры Wmbus :номер 5",
                          "Ошибка: Неверный формат данных.",
                          "Ошибка: Не удалось выполнить запрос с БД Талвикс. Адрес: ул. Мира, 12",
                          "Ошибка: Вернылся пустой запрос от БД Талвикс. Адрес: пр. Ленина, 80",
                          "Информация: Записано: адресов 1, объектов 1, приборов 3."}));
    // The result goes to the list's window, the failures to the dialog.
    QCOMPARE(log->boxes().last().parent, form.get());

    // One request per ticked address, in ascending id, the id as decimal text.
    const QList<QJsonObject> requests = server.requests();
    QCOMPARE(commandNames(requests),
             (QStringList{"Get_DeviceList", "Get_DeviceList", "Get_DeviceList", "Get_DeviceList"}));
    for (int index = 0; index < requests.size(); ++index) {
        const auto fields = fieldMap(requests.at(index));
        // Works because the addresses in kAddresses are numbered from 1001 to 1004 without a gap.
        QCOMPARE(fields.value(QStringLiteral("AddressId")), QString::number(1001 + index));
        QCOMPARE(fields.value(QStringLiteral("CompanyId")), companySent);
        QCOMPARE(requests.at(index).value("script").toString(), QStringLiteral("client.cgi"));
    }

    QSqlDatabase database = openFile(file);
    // Read each entry as name, type, not-null flag, default and key flag: "Id bigint 0 - 1" is a
    // nullable bigint without a default that is the primary key.
    QCOMPARE(columnsOf(database, "AddressTable"),
             (QStringList{"Id bigint 0 - 1", "Name character varying(100) 1 - 0"}));
    QCOMPARE(columnsOf(database, "ObjectTable"),
             (QStringList{"Id bigint 0 - 1", "AddressId bigint 1 - 0", "Obj character varying(40) 0 '' 0",
                          "ObjectType smallint 1 0 0"}));
    QCOMPARE(columnsOf(database, "DeviceTable"),
             (QStringList{"Id bigint 0 - 1", "DevType smallint 1 0 0", "IdentNum numeric(8,0) 1 0 0",
                          "Ver smallint 1 0 0", "ManId character varying(3) 1 'QVR' 0",
                          "ZavNum character varying(20) 0 '' 0", "ObjId bigint 0 - 0"}));
    // SQLite reports the declared type "int" of a key column as "INT".
    QCOMPARE(columnsOf(database, "ResCode"), (QStringList{"Id INT 0 - 1", "Name character varying(100) 1 - 0"}));
    QCOMPARE(columnsOf(database, "ObjectType"), (QStringList{"Id INT 0 - 1", "Name character varying(100) 1 - 0"}));
    // The tables as created, names quoted.
    QSqlQuery schema(database);
    // Ordering by rowid gives the tables as they were created, so index 0 is the first one made
    // and index 4 the last.
    QVERIFY(schema.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid")));
    QStringList statements;
    while (schema.next())
        statements << schema.value(0).toString();
    QCOMPARE(statements.size(), 5);
    QCOMPARE(statements.at(0), QStringLiteral("CREATE TABLE \"AddressTable\" (\"Id\" bigint PRIMARY KEY, "
                                              "\"Name\" character varying(100) NOT NULL)"));
    QCOMPARE(statements.at(4), QStringLiteral("CREATE TABLE \"ObjectType\" (\"Id\" int PRIMARY KEY, "
                                              "\"Name\" character varying(100) NOT NULL)"));

    QCOMPARE(rowsOf(database, "AddressTable"), QStringList{"1001|ул. Ленина, 5"});
    // Premises 2002 and 2003 are missing: one has just a meter that failed to read, the other
    // none, and premises are written only along with a meter that is exported.
    QCOMPARE(rowsOf(database, "ObjectTable"), QStringList{"2001|1001|кв. 1|3"});
    // The last two parts of the radio line are read as hexadecimal: "1A 07" becomes version 26 and
    // type 7, while the number 00123456 loses its zeros. The unreadable version "zz" of 5006
    // becomes 0. The serial number is the third line that isn't empty, provided the radio line
    // comes after it; 5002 has three lines in total and so gets none.
    QCOMPARE(rowsOf(database, "DeviceTable"), (QStringList{"5001|7|123456|26|QVR|12345|2001", "5002|6|42|1|BMT||2001",
                                                           "5006|7|1|0|ABC|без номера|2001"}));
    // Only ticked resources are written, hence no code 5. All the premises types were ticked, so
    // the next table is complete.
    QCOMPARE(rowsOf(database, "ResCode"),
             (QStringList{"2|Водоснабжение (холодная вода)", "3|Водоснабжение (горячая вода)", "4|Электроснабжение",
                          "6|Теплоснабжение"}));
    QCOMPARE(rowsOf(database, "ObjectType"),
             (QStringList{"1|Частный дом", "2|Многоквартирный дом", "3|Жилое помещение", "4|Места общего пользования",
                          "5|Нежилое помещение", "6|Хозяйственная постройка", "7|Смотровой колодец", "8|Общедомовые"}));
    database.close();
    // The export's own connection is gone with the export.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{"check"});
}

void WalkByExportTest::secondExportKeepsRowsAndGoesOn()
{
    const QString file = dir.filePath(QStringLiteral("twice.db"));
    // Both runs use the same file. The log is cleared within runExport(), so the messages checked
    // below are from the second run.
    runExport(128, exportAllButGas, file);
    runExport(128, exportAllButGas, file);

    const QStringList errors = log->eventsOf(QStringLiteral("Ошибка"));
    const QStringList duplicates = errors.filter(QStringLiteral("UNIQUE"));
    // The resource codes, the premises types and the premises collide. Addresses and meters appear
    // in no duplicate message.
    QVERIFY2(duplicates.size() == 3, qPrintable(errors.join('\n')));
    QVERIFY2(duplicates.at(0).startsWith("Ошибка: Не удается создать запись в таблице ResCode; Ошибка: "),
             qPrintable(duplicates.at(0)));
    // The four codes go in with one statement, so a single collision rejects them together and is
    // reported once.
    QVERIFY(
        duplicates.at(0).endsWith("; sql: INSERT INTO \"ResCode\" (\"Id\",\"Name\") VALUES (?,?),(?,?),(?,?),(?,?)"));
    QVERIFY(duplicates.at(1).startsWith("Ошибка: Не удается создать запись в таблице ObjectType; Ошибка: "));
    QVERIFY(duplicates.at(2).startsWith("Ошибка: Не удается создать запись в таблице ObjectTable; Ошибка: "));
    QVERIFY(duplicates.at(2).endsWith(
        "; sql: INSERT INTO \"ObjectTable\" (\"Id\",\"AddressId\",\"Obj\",\"ObjectType\") VALUES (?,?,?,?)"));
    // The export went on to the last address and wrote nothing twice.
    QCOMPARE(server.requests().size(), 4);
    QCOMPARE(log->eventsOf(QStringLiteral("Информация")),
             QStringList{"Информация: Записано: адресов 0, объектов 0, приборов 0."});
    QSqlDatabase database = openFile(file);
    QCOMPARE(rowsOf(database, "AddressTable"), QStringList{"1001|ул. Ленина, 5"});
    QCOMPARE(rowsOf(database, "DeviceTable").size(), 3);
    QCOMPARE(rowsOf(database, "ResCode").size(), 4);
    database.close();
}

void WalkByExportTest::cancelDuringTheFirstRequest()
{
    // The answer for address 1001 is held back for 1500 ms, which leaves time to cancel while the
    // request is still open.
    QJsonArray slow = deviceRules();
    QJsonObject first = slow.at(0).toObject();
    first.insert("delay", 1500);
    slow.replace(0, first);
    const QString file = dir.filePath(QStringLiteral("cancelled.db"));
    // A QPointer becomes null when the widget is deleted, so the test never holds a dangling
    // pointer to the splash.
    QPointer<QWidget> splash;
    bool splashShown = false;
    runExport(
        128,
        [&](QDialog* dialog) {
            // Started before the export, since the Execute click is still being handled when the
            // timer fires after 200 ms. With the dialog as context the timer is dropped if the
            // dialog goes first.
            QTimer::singleShot(200, dialog, [&, dialog] {
                splash = findWidget<QWidget>(dialog, QStringLiteral("DialogSplashAdr"));
                splashShown = splash && splash->isVisible();
                if (splash)
                    findWidget<QToolButton>(splash, QStringLiteral("toolButton_Cancel"))->click();
            });
            // Has to happen inside the steps: runExport() installs the normal rules shortly before
            // the dialog opens and would overwrite a slow rule set earlier.
            QVERIFY(server.installFixture(QStringLiteral("Get_DeviceList"), slow));
            exportAllButGas(dialog);
        },
        file);

    QVERIFY(splashShown);
    QVERIFY(!splash->isVisible());
    // No box after the cancel, no further request, and nothing of the address in the file.
    QCOMPARE(log->boxes().size(), 0);
    QCOMPARE(server.requests().size(), 1);
    QSqlDatabase database = openFile(file);
    QCOMPARE(rowsOf(database, "AddressTable"), QStringList());
    QCOMPARE(rowsOf(database, "ObjectTable"), QStringList());
    QCOMPARE(rowsOf(database, "DeviceTable"), QStringList());
    // The resource codes are already in the file, so they are written before the first address is
    // requested and a cancel doesn't take them back.
    QCOMPARE(rowsOf(database, "ResCode").size(), 4);
    database.close();
}

// Each row ticks two of the three lists and is named after the one left empty, which is the one
// the message must complain about.
void WalkByExportTest::nothingTicked_data()
{
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("message");
    QTest::newRow("addresses") << QStringList{"checkBox_selAllResurs", "checkBox_selAllRooms"}
                               << "Ошибка: не выбран не один адрес";
    QTest::newRow("resources") << QStringList{"checkBox_selAllAdres", "checkBox_selAllRooms"}
                               << "Ошибка: Не выбран не один ресурс";
    QTest::newRow("premises types") << QStringList{"checkBox_selAllAdres", "checkBox_selAllResurs"}
                                    << "Ошибка: Не выбран тип помещения (объекта)";
}

void WalkByExportTest::nothingTicked()
{
    QFETCH(QStringList, lists);
    QFETCH(QString, message);

    bool visibleAfter = false;
    runExport(
        128,
        [&](QDialog* dialog) {
            for (const QString& list : lists)
                click(dialog, qPrintable(list));
            // Shown here so that isVisible() can tell whether Execute closed the dialog. A dialog
            // that was never shown would report false either way.
            dialog->show();
            click(dialog, "pushButton_Execute");
            // The dialog stays open for another try.
            visibleAfter = dialog->isVisible();
            dialog->hide();
        },
        dir.filePath(QStringLiteral("never.db")));

    QVERIFY(visibleAfter);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{message});
    // The selection is checked before a file is asked for, so neither the file dialog nor the
    // server is reached.
    QCOMPARE(log->eventsOf(QStringLiteral("file")), QStringList());
    QCOMPARE(server.requests().size(), 0);
}

// ".db" is added unless the name already ends in it: "walk.txt" becomes "walk.txt.db". The dot in
// "names.v2" belongs to the folder and must not pass for an extension.
void WalkByExportTest::fileNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << QStringLiteral("names/walk") << QStringLiteral("names/walk.db");
    QTest::newRow("own extension") << QStringLiteral("names/walk.db") << QStringLiteral("names/walk.db");
    QTest::newRow("another extension") << QStringLiteral("names/walk.txt") << QStringLiteral("names/walk.txt.db");
    QTest::newRow("folder with a dot") << QStringLiteral("names.v2/walk") << QStringLiteral("names.v2/walk.db");
}

void WalkByExportTest::fileNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    // The part before the first slash: "names.v2/walk.db" gives "names.v2".
    const QString folder = dir.filePath(written.section(QLatin1Char('/'), 0, 0));
    QVERIFY(QDir().mkpath(folder));
    // Two data rows write names/walk.db, so a file left by the first would satisfy the check for
    // the second.
    QFile::remove(dir.filePath(written));
    runExport(128, exportAllButGas, dir.filePath(chosen));

    QVERIFY(QFile::exists(dir.filePath(written)));
    QCOMPARE(host.session()->value(kFolderKey, QString()).toString(),
             QDir::toNativeSeparators(folder) + QDir::separator());
    const vexa::FileDialogRequest request = log->fileDialogs().last();
    QCOMPARE(request.kind, vexa::FileDialogKind::SaveFile);
    // The English keys come through the catalogue in Russian; the type offered first is the one listed.
    QCOMPARE(request.caption, QStringLiteral("Экспорт списка приборов учета в файл"));
    QCOMPARE(request.filter, QStringLiteral("Файл базы данных (*.db)"));
    QCOMPARE(request.selectedFilter, request.filter);
    // Empty because init() cleared the remembered folder.
    QCOMPARE(request.directory, QString());

    // The next export starts in the folder of the last one.
    runExport(128, exportAllButGas, dir.filePath(chosen));
    QCOMPARE(log->fileDialogs().last().directory, QDir::toNativeSeparators(folder) + QDir::separator());
}

void WalkByExportTest::unusableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing/walk.db" << QByteArray() << "Ошибка: Ошибка открытия файла";
    // SQLite looks at the contents of a file only with the first statement, so opening succeeds
    // and the failure shows when the first table is created.
    QTest::newRow("not a database")
        << "text.db" << QByteArray("Это не база данных, а текст.\n")
        << "Ошибка: не удается создать таблицы: CREATE TABLE IF NOT EXISTS \"AddressTable\" "
           "(\"Id\" bigint PRIMARY KEY, \"Name\" character varying(100) NOT NULL)";
}

void WalkByExportTest::unusableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // Empty content stands for a file that isn't created. The QFile is closed at the end of this
    // block, so the text is on disk before the export opens it.
    if (!content.isEmpty()) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.repeated(200));
    }
    runExport(128, exportAllButGas, dir.filePath(name));

    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")) + log->eventsOf(QStringLiteral("Информация")),
             QStringList{message});
    // The file is prepared before any address is requested, so a failure there costs no request,
    // and the export's connection is removed on that path too.
    QCOMPARE(server.requests().size(), 0);
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// The button follows the first successful load and, unlike the list's count label, doesn't fall
// back when a later refresh fails.
void WalkByExportTest::disabledUntilLoaded()
{
    form.reset(host.openForm(addresses, 128, kCompany));
    QVERIFY(form);
    auto* button = findWidget<QToolButton>(form.get(), QStringLiteral("toolButton_ActUploadListDevice"));
    QVERIFY(!button->isEnabled());
    FormDriver driver(form.get());
    QVERIFY(driver.update());
    QVERIFY(button->isEnabled());
    // It keeps offering the last reply's addresses while a later refresh fails.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), refusedRule(QStringLiteral("TABLE"))));
    QVERIFY(driver.update());
    QVERIFY(button->isEnabled());
}

void WalkByExportTest::malformedAddressesAreRejected()
{
    form.reset(host.openForm(addresses, 128, kCompany));
    QVERIFY(form);
    FormDriver driver(form.get());
    // A good load comes first because it enables the export button, which the failed refresh after
    // it leaves enabled.
    QVERIFY(driver.update());
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({address(1001, "ул. Ленина, 5"), 5})));
    QVERIFY(driver.update());
    // The valid address before the element 5 was added; reading stopped at the 5.
    QCOMPARE(driver.table()->rowCount(), 1);
    log->clear();
    QVERIFY(driver.click(QStringLiteral("toolButton_ActUploadListDevice")));
    // The rows of the failed reply reach the dialog, which refuses them and is not shown.
    QCOMPARE(log->events(), QStringList{"Ошибка: Неверный формат данных."});
}

void WalkByExportTest::cancelBeforeExport()
{
    // Keeps the dialog for the checks after runExport() and would turn null if it were deleted.
    QPointer<QDialog> shown;
    bool closed = false;
    runExport(
        128,
        [&](QDialog* dialog) {
            shown = dialog;
            // Shown first, so that isVisible() turning false can be put down to the Cancel button.
            dialog->show();
            click(dialog, "pushButton_Cancel");
            closed = !dialog->isVisible();
        },
        dir.filePath(QStringLiteral("never.db")));
    QVERIFY(closed);
    // The progress splash isn't part of the dialog until an export starts, so finding none shows
    // that nothing was begun.
    QVERIFY(!findWidget<QWidget>(shown, QStringLiteral("DialogSplashAdr")));
    QCOMPARE(log->boxes().size(), 0);
}

QTEST_MAIN(WalkByExportTest)
#include "WalkByExportTest.moc"

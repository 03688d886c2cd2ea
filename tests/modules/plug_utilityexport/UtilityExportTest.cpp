/*
 * Runs a plug-in form against a scripted reply server and a MariaDB database, and checks the path
 * of water meter readings from the server's replies through the form's table into stored procedure
 * calls and back as processing statuses. The database scripts, module and host are set up once,
 * while init() empties the tables and installs default replies and settings before each test. A
 * typical test puts rows in the database, calls load() to fill the table, send() to upload and
 * askStatus() to read statuses back, in that order, because a status needs the record id that an
 * upload returns. Results are read from three places: the table's cells and item data, the call
 * log that the procedures write, and the log of boxes, busy texts and dialogs shown to the user.
 */
#include "testkit/DamagedSecretKey.h"
#include "testkit/FormDriver.h"
#include "testkit/MariaDbServer.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include "util/SecretStore.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace talvix::test;

namespace {

const QString kFias = QStringLiteral("F-1001");
// Lies in the past on purpose of comparison: the date filter starts at today, so a call logged
// with this date shows that the reading's own date was sent and not the filter's.
const QString kDate = QStringLiteral("2024-03-25");
// Name of the tests' own connection. sql() and callLog() find it by this name, and
// openConnections() leaves it out so that just the form's connections are counted.
const QString kFixture = QStringLiteral("fixture");
// The log writes a box as its caption, a colon and its text, so these constants carry the caption
// as well and are compared with whole log entries.
const QString kAsk = QStringLiteral("Подтверждение: Передать показания в БД Нериво?");
const QString kAskStatus = QStringLiteral("Подтверждение: Запросить статус обработки из БД Нериво?");
const QString kDone = QStringLiteral(
    "Информация: Передача завершена.\nСтатус обработки изменяется с течением времени.\n"
    "Рекомендуется не закрывать вкладку и запросить статус кнопкой 'Запрос статуса обработки' через несколько минут.");
// Ends with a line break because the reason follows in the same box. Most uses test it as a
// prefix, as the driver's wording is not fixed here.
const QString kNoConnection = QStringLiteral("Ошибка: Не удалось установить соединение с БД:\n");
const QString kDriverFailed = QStringLiteral("Не удалось подключиться к базе данных: ");
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
// The object type decides the upload path: rows of type 8 go one by one to insert_pwtm_indication,
// rows of type 3 go by account to insert_indications.
const int kBuilding = 8;
const int kFlat = 3;

// A reply row of "Get_DevValuesFromAddress".
QJsonObject reading(qint64 objectId, const QString& object, const QString& account, const QString& number,
                    const QJsonValue& value, int objectType = kFlat)
{
    // The resource name and date are the same in each row. Whether a row counts as cold or hot is
    // decided by the reply it is put in, not by a field here.
    QJsonObject row{{"objId", objectId}, {"obj", object},    {"objType", objectType}, {"licNum", account},
                    {"res", "Вода"},     {"zavNum", number}, {"date", kDate}};
    // An undefined value leaves the "values" key out altogether, which gives a meter without a
    // reading. The entry with titleId 5 and postfixNum 0 is one the form reads;
    // readingValues_data() has others that it reads or passes over.
    if (!value.isUndefined())
        row.insert(QStringLiteral("values"),
                   QJsonArray{QJsonObject{{"titleId", 5}, {"edId", 10}, {"postfixNum", 0}, {"val", value}}});
    return row;
}

// The row is taken by value, so a shared row such as "plain" stays as it was. An existing key is
// replaced, and a QJsonValue() leaves the key present with null, which is not the same input as a
// removed key.
QJsonObject withField(QJsonObject row, const QString& name, const QJsonValue& value)
{
    row.insert(name, value);
    return row;
}

// Reads one column from top to bottom. A cell without an item gives a null string, which compares
// equal to "", so expected lists can use "" for both a missing and a blank cell.
QStringList column(QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Builds the expected column for tests where all rows must show the same text. A count of 0 gives
// an empty list.
QStringList repeated(const QString& text, int count)
{
    QStringList texts;
    for (int index = 0; index < count; ++index)
        texts << text;
    return texts;
}

// The form keeps a row's raw values in the item of column 3, at Qt::UserRole + n. The tests read 1
// as object id, 2 as account, 3 as resource code, 4 as date, 5 as reading, 6 as meter id and 8 as
// record id. The row has to exist, since its item is used at once.
QVariant rowValue(QTableWidget* table, int row, int n)
{
    return table->item(row, 3)->data(Qt::UserRole + n);
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() and cleanupTestCase() once, init() and
// cleanup() around each test and each data row, and a slot ending in _data before the test it
// feeds. A new test has to be a private slot, or it is not run.
class UtilityExportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void moduleAnswers();
    void tableFromReplies();
    void readingValues_data();
    void readingValues();
    void requestFailureLeavesTableEmpty();
    void refusedRowKeepsRowsBefore_data();
    void refusedRowKeepsRowsBefore();
    void openingErrorsAfterBusy_data();
    void openingErrorsAfterBusy();
    void exportWithFilters();
    void dateSavedAndRestored();
    void sampleRowsWithoutDatabase();
    void sampleUploadAndStatus();
    void accountsByFlat();
    void individualUpload();
    void lookupAndCheckFailures();
    void moreThanEightMeters();
    void eightMetersInOneCall();
    void scriptedErrors_data();
    void scriptedErrors();
    void individualStatus_data();
    void individualStatus();
    void buildingUpload();
    void buildingStatus_data();
    void buildingStatus();
    void checkBoxesChooseKinds();
    void settingsWithoutGroup();
    void clearPasswordIsProtected();
    void dialogValuesAsTyped();
    void nothingSavedWithoutProtection();
    void sslWithTheTestCa();
    void sslWithAnotherCa();
    void sslWithoutCertificate();
    void connectTimeout();
    void formsCloseIndependently();

private:
    void sql(const QString& statement);
    void writeSettings(const QString& password, quint16 port = 0);
    void installReplies(const QJsonArray& cold, const QJsonArray& hot);
    // Returns the new form, which the member "form" goes on owning, or null when the host opened
    // none.
    QWidget* open();
    // The result is that of the form's update. An update that ends in an error box can still
    // return true, as requestFailureLeavesTableEmpty() shows, so the tests check the log and the
    // table as well.
    bool load(const QJsonArray& cold, const QJsonArray& hot = QJsonArray());
    void send();
    void askStatus();
    QStringList callLog();
    // Looked up at each call instead of being kept, because open() replaces the form and a stored
    // pointer would then dangle.
    QTableWidget* table() const { return FormDriver(form.get()).table(); }
    QToolButton* button(const char* name) const { return findWidget<QToolButton>(form.get(), QLatin1String(name)); }
    QStringList openConnections() const;

    StandinServer server{QStringLiteral("tst_plug_utilityexport")};
    // Created in initTestCase() after the check for MariaDB, not together with the test object, so
    // that a machine without the server does not get that far.
    std::unique_ptr<MariaDbServer> database;
    QTranslator translator;
    PluginHost host;
    // Set by initTestCase() and used for each form opened afterwards; nothing here deletes it.
    module::Interface* module = nullptr;
    // Made anew for each test. It records boxes, busy texts, "hide" and dialogs as lines of text
    // in the order they happen, and gives the answers to questions and dialogs.
    std::unique_ptr<UserLog> log;
    // Owns the form under test and closes it on reset. Declared last, so it would also be the
    // first member to be destroyed.
    std::unique_ptr<QWidget> form;
};

void UtilityExportTest::initTestCase()
{
    // Stands before any database work, as the rest of this function needs a MariaDB server.
    TALVIX_REQUIRE_MARIADB();
    database = std::make_unique<MariaDbServer>(QStringLiteral("utilityexport"));
    QVERIFY2(!database->database().isEmpty(), qPrintable(database->lastError()));
    // The scripts run once for the whole suite. Tests rely on init() deleting rows, so a test must
    // not change the tables' structure.
    QVERIFY2(database->runScript(QStringLiteral(TALVIX_SOURCE_DIR "/scripts/demo/utility.sql")),
             qPrintable(database->lastError()));
    QVERIFY2(database->runScript(QStringLiteral(TEST_DATA_DIR "/nerivo.sql")), qPrintable(database->lastError()));
    // Opens the connection by the name that sql() and callLog() look up later; without it both
    // would get an invalid database.
    QVERIFY2(database->open(kFixture).isOpen(), "the fixture connection did not open");
    QString why;
    module = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_utilityexport")), &why);
    QVERIFY2(module, qPrintable(why));
}

// Runs before each data row too, so the rows of a data-driven test do not see one another's
// database rows, settings or log.
void UtilityExportTest::init()
{
    QVERIFY(server.reset());
    for (const char* name : {"personal_accounts", "watermeters", "pwtm_watermeters", "indication_statuses",
                             "pwtm_indications", "call_log", "call_script"})
        sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(name)));
    // DELETE does not restart the table's counter, while tests such as individualUpload() expect
    // the first call after init() to give record id 1001 and the next 1002.
    sql(QStringLiteral("ALTER TABLE call_log AUTO_INCREMENT = 1"));
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({idNameRow(101, "Водоканал")})));
    // The identifier has spaces around it here and none in most database rows, so accounts and
    // meters are found only if the form trims it. The second address has an empty "data" object,
    // hence no identifier; accountsByFlat() picks it by its index 1, so the order of the two
    // matters.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_AddressTable"),
        tableRule({QJsonObject{{"id", 1001}, {"name", "ул. Ленина, д. 5"}, {"data", QJsonObject{{"fias", " F-1001 "}}}},
                   QJsonObject{{"id", 1002}, {"name", "ул. Мира, д. 12"}, {"data", QJsonObject{}}}})));
    // Needs "database" to exist, since its name goes into the settings. Tests that want another
    // port or password call writeSettings() again before they open a form.
    writeSettings(MariaDbServer::password());
    // Every test starts on the first address, the one with a FIAS identifier.
    host.session()->setValue(QStringLiteral("Form_plug_utilityexport_comboBox_FilterAddress"),
                             QStringLiteral("ул. Ленина, д. 5"));
    log.reset(new UserLog(host.sessionObject()));
    // The default answer accepts the questions asked by an upload and a status request. Tests that
    // want a refusal set "Отмена" themselves.
    log->answerBoxesWith(QStringLiteral("Да"));
}

// Qt Test calls this after a failed test as well, so no form or connection is carried into the
// next one.
void UtilityExportTest::cleanup()
{
    // The form goes before the log, so that whatever it does while closing still finds the log in
    // place. Closing it also closes its database connection.
    form.reset();
    log.reset();
}

void UtilityExportTest::cleanupTestCase()
{
    // The connection is dropped before the object that stands for the server and its database goes
    // away.
    QSqlDatabase::removeDatabase(kFixture);
    database.reset();
}

void UtilityExportTest::sql(const QString& statement)
{
    // The query lives on the stack and is gone when the function returns, so it does not keep the
    // connection in use when cleanupTestCase() removes it.
    QSqlQuery query(QSqlDatabase::database(kFixture));
    // A failed QVERIFY2 leaves just this helper: the test is marked as failed, but its next lines
    // still run. The same goes for the checks inside installReplies(), send() and askStatus().
    QVERIFY2(query.exec(statement), qPrintable(query.lastError().text() + QStringLiteral(": ") + statement));
}

// The settings of the utility database in the profile, the password in clear text as an
// older file holds it; port 0 is the test server's.
void UtilityExportTest::writeSettings(const QString& password, quint16 port)
{
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    // The codec has to be set before values are written or read, as it governs how the file's text
    // is converted.
    settings.setIniCodec("UTF-8");
    // Clears the whole group first, because keys that are not written below, such as nerivo/dbssl
    // left by an SSL test, would otherwise reach the next test.
    settings.remove(QStringLiteral("nerivo"));
    settings.setValue(QStringLiteral("nerivo/dbhost"), MariaDbServer::host());
    settings.setValue(QStringLiteral("nerivo/dbport"), port ? port : MariaDbServer::port());
    settings.setValue(QStringLiteral("nerivo/dbuser"), MariaDbServer::user());
    settings.setValue(QStringLiteral("nerivo/dbbase"), database->database());
    settings.setValue(QStringLiteral("nerivo/dbpassword"), password);
    // Writes the file out now, so that a form opened next reads these values.
    settings.sync();
}

void UtilityExportTest::installReplies(const QJsonArray& cold, const QJsonArray& hot)
{
    // Each rule carries a match on ResCode, so a request with code 2 gets the cold rows and one
    // with code 3 the hot rows, whatever order they are sent in.
    QJsonObject coldRule = tableRule(cold);
    coldRule.insert(QStringLiteral("match"), QJsonObject{{"ResCode", "2"}});
    QJsonObject hotRule = tableRule(hot);
    hotRule.insert(QStringLiteral("match"), QJsonObject{{"ResCode", "3"}});
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValuesFromAddress"), QJsonArray{coldRule, hotRule}));
}

QWidget* UtilityExportTest::open()
{
    // openForm() runs before reset() deletes the old form, so for a moment both exist. A value the
    // new form restores, like the date in dateSavedAndRestored(), must therefore have been saved
    // when it changed and not when the old form closed.
    form.reset(host.openForm(module, 2));
    return form.get();
}

bool UtilityExportTest::load(const QJsonArray& cold, const QJsonArray& hot)
{
    installReplies(cold, hot);
    // An open form is kept, with its chosen address, date and check boxes. That lets a test change
    // a filter and call load() again.
    if (!form && !open())
        return false;
    // Drops what the opening logged, so that the events seen after load() come from the update
    // alone.
    log->clear();
    return FormDriver(form.get()).update();
}

void UtilityExportTest::send()
{
    // Cleared first, so a test can compare the complete list of events of this one upload.
    log->clear();
    // Calls the slot directly instead of clicking, which works even while the button is disabled.
    // buildingUpload() and the second upload in individualUpload() need that, and
    // sampleRowsWithoutDatabase() uses it to show that the slot itself refuses.
    QVERIFY(QMetaObject::invokeMethod(form.get(), "on_toolButton_ActSend_clicked"));
}

void UtilityExportTest::askStatus()
{
    // Follows the pattern of send(): the log then holds just this request, and its question is
    // answered by the answer set in the log.
    log->clear();
    QVERIFY(QMetaObject::invokeMethod(form.get(), "on_toolButton_Status_clicked"));
}

QStringList UtilityExportTest::callLog()
{
    // Gives one "procedure:arguments" text for each call, in the order of the calls. If the query
    // fails, the error text becomes the single entry, so the comparison in the test fails and
    // shows the reason.
    QStringList calls;
    QSqlQuery query(QSqlDatabase::database(kFixture));
    if (!query.exec(QStringLiteral("SELECT procedure_name, arguments FROM call_log ORDER BY seq")))
        return {query.lastError().text()};
    while (query.next())
        calls << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
    return calls;
}

QStringList UtilityExportTest::openConnections() const
{
    QStringList open;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        // The second argument false keeps the look-up from opening a closed connection, which
        // would make the count wrong.
        if (name != kFixture && QSqlDatabase::database(name, false).isOpen())
            open << name;
    }
    return open;
}

void UtilityExportTest::moduleAnswers()
{
    QCOMPARE(module->title(), QStringLiteral("Выгрузка в Нериво"));
    QCOMPARE(module->group(), QStringLiteral("Управление"));
    QCOMPARE(module->icon(), QStringLiteral("water"));
    QCOMPARE(module->order(), 16);
    QVERIFY(module->showInMenu() && module->showOnToolBar() && module->showOnHomePage());
    // Several forms may be open side by side, which formsCloseIndependently() builds on.
    QVERIFY(!module->singleInstance());
    QVERIFY(!module->isAllowed(0, true));
    QVERIFY(module->isAllowed(1, true));
    QVERIFY(module->isAllowed(131, true));
    QVERIFY(!module->isAllowed(2, false));
}

// Rows of one object stay together, the hot reply's rows above the cold ones of the same
// object; a meter that is not working is left out; objects are banded white and grey.
void UtilityExportTest::tableFromReplies()
{
    // OFF has devStatus 1 and is left out, while B1 with devStatus 0 and the rows without that
    // field are shown. Object 10 occurs in both replies and object 30 just in the hot one.
    QVERIFY(load({reading(10, "кв. 1", "A-1", "A1", "12.75"), reading(10, "кв. 1", "A-1", "A2", "7"),
                  withField(reading(20, "кв. 2", "B-1", "OFF", "1"), "devStatus", 1),
                  withField(reading(20, "кв. 2", "B-1", "B1", "1"), "devStatus", 0)},
                 {reading(10, "кв. 1", "A-1", "A3", "3"), reading(30, "кв. 3", "C-1", "C1", "4")}));
    FormDriver driver(form.get());
    // A new row goes above the first row of its object, or to the end if the object is new. A1
    // then A2 gives A2, A1; B1 follows at the end; hot A3 goes above A2; C1 opens object 30 at the
    // end.
    QCOMPARE(column(table(), 3), (QStringList{"A3", "A2", "A1", "B1", "C1"}));
    QCOMPARE(driver.countText(), QStringLiteral("Всего записей: 5"));
    // Row 2 is A1. Its reading "12.75" is shown as 12, and the last four columns stay blank until
    // an upload fills them.
    QCOMPARE(driver.rowTexts(2), (QStringList{"кв. 1", "A-1", "Вода", "A1", kDate, "12", "", "", "", ""}));
    const QStringList headers = {"Объект",    "Лицевой счет",    "Ресурс",     "Заводской №",
                                 "Дата",      "Показания",       "Id прибора", "Результат выгрузки",
                                 "Id записи", "Статус обработки"};
    for (int col = 0; col < headers.size(); ++col)
        QCOMPARE(table()->horizontalHeaderItem(col)->text(), headers.at(col));
    const QColor white(0xFF, 0xFF, 0xFF);
    const QColor grey(0xF0, 0xF0, 0xF0);
    // The colour changes with the object and not with the row: three rows of object 10 are white,
    // the one of object 20 grey, the one of object 30 white again.
    const QList<QColor> bands = {white, white, white, grey, white};
    for (int row = 0; row < bands.size(); ++row)
        QCOMPARE(table()->item(row, 9)->background().color(), bands.at(row));
    // Row 0 is the hot meter A3 with code 3 and row 1 the cold meter A2 with code 2, so rows of
    // one object still know their own water after being mixed.
    QCOMPARE(rowValue(table(), 0, 3).toInt(), 3);
    QCOMPARE(rowValue(table(), 1, 3).toInt(), 2);
    QCOMPARE(rowValue(table(), 0, 1).toLongLong(), 10);
    QCOMPARE(rowValue(table(), 0, 2).toString(), QStringLiteral("A-1"));
    QCOMPARE(rowValue(table(), 0, 4).toDate(), QDate(2024, 3, 25));
    QVERIFY(!(table()->item(0, 0)->flags() & Qt::ItemIsEditable));
    QCOMPARE(int(table()->item(0, 5)->textAlignment()), int(Qt::AlignRight | Qt::AlignVCenter));

    const QList<QJsonObject> requests = server.requests();
    // The form also asks for its filter lists, so just the last two commands are compared. They
    // come in the order cold, then hot.
    QCOMPARE(commandNames(requests).mid(commandNames(requests).size() - 2),
             (QStringList{"Get_DevValuesFromAddress", "Get_DevValuesFromAddress"}));
    const QMap<QString, QString> cold = fieldMap(requests.at(requests.size() - 2));
    // With no company chosen the request carries 0, and the address goes out as the id 1001 and
    // not as its name.
    QCOMPARE(cold.value("CompanyId"), QStringLiteral("0"));
    QCOMPARE(cold.value("AddressId"), QStringLiteral("1001"));
    QCOMPARE(cold.value("ResCode"), QStringLiteral("2"));
    QCOMPARE(cold.value("EdVoda"), QStringLiteral("10"));
    QCOMPARE(cold.value("Date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(fieldMap(requests.last()).value("ResCode"), QStringLiteral("3"));
    // Sending is possible because rows carry an account. A status request is not, because no row
    // has a record id before an upload.
    QVERIFY(button("toolButton_ActSend")->isEnabled());
    QVERIFY(!button("toolButton_Status")->isEnabled());
}

void UtilityExportTest::readingValues_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("text");
    // "text" is the cell the user sees, "value" and "date" are the raw item data used for the
    // upload. An invalid QVariant means that no usable value was stored.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("date");
    const QJsonObject plain = reading(1, "кв. 1", "A", "N", "12.75");
    // The fraction is cut off and not rounded: 12.75 becomes 12.
    QTest::newRow("fraction dropped") << plain << "12" << QVariant(12) << QVariant(QDate(2024, 3, 25));
    QTest::newRow("whole") << reading(1, "кв. 1", "A", "N", "7") << "7" << QVariant(7) << QVariant(QDate(2024, 3, 25));
    // Text that is no number stays visible in the cell, but no value is stored for it.
    QTest::newRow("not a number") << reading(1, "кв. 1", "A", "N", "abc") << "abc" << QVariant()
                                  << QVariant(QDate(2024, 3, 25));
    // A reading the server sends as a number is read as its decimal text.
    QTest::newRow("val a number") << reading(1, "кв. 1", "A", "N", 5) << "5" << QVariant(5)
                                  << QVariant(QDate(2024, 3, 25));
    QTest::newRow("no values") << reading(1, "кв. 1", "A", "N", QJsonValue::Undefined) << "" << QVariant()
                               << QVariant(QDate(2024, 3, 25));
    // The entry has the right titleId, but postfixNum 1 in place of 0, so its 9 is not taken and
    // the reading stays blank.
    QTest::newRow("other tariff only") << withField(
        plain, "values", QJsonArray{QJsonObject{{"titleId", 5}, {"postfixNum", 1}, {"val", "9"}}})
                                       << "" << QVariant() << QVariant(QDate(2024, 3, 25));
    // An entry with titleId 44 counts even without a postfixNum, while the one with titleId 1
    // before it is passed over. So 8.5 is read, and shown as 8.
    QTest::newRow("water volume, no postfix") << withField(
        plain, "values",
        QJsonArray{QJsonObject{{"titleId", 1}, {"val", "1"}}, QJsonObject{{"titleId", 44}, {"val", "8.5"}}})
                                              << "8" << QVariant(8) << QVariant(QDate(2024, 3, 25));
    // A date in another form than year-month-day leaves the raw date unset, yet the row and its
    // reading are still shown.
    QTest::newRow("date with points") << withField(plain, "date", "15.03.2021") << "12" << QVariant(12) << QVariant();
    // References that are null or missing mean none: the row is shown all the same.
    QTest::newRow("object type null") << withField(plain, "objType", QJsonValue::Null) << "12" << QVariant(12)
                                      << QVariant(QDate(2024, 3, 25));
    QJsonObject withoutType = plain;
    // Removes the key, since withField() could just set it to null; a missing key is a separate
    // input.
    withoutType.remove(QStringLiteral("objType"));
    QTest::newRow("object type missing") << withoutType << "12" << QVariant(12) << QVariant(QDate(2024, 3, 25));
    QTest::newRow("device state null") << withField(plain, "devStatus", QJsonValue::Null) << "12" << QVariant(12)
                                       << QVariant(QDate(2024, 3, 25));
}

void UtilityExportTest::readingValues()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(QVariant, date);
    QVERIFY(load({reply}));
    QCOMPARE(table()->item(0, 5)->text(), text);
    // Slot 5 holds the number apart from the cell's text, which is how "abc" can be on view while
    // no value is stored.
    QCOMPARE(rowValue(table(), 0, 5), value);
    QCOMPARE(rowValue(table(), 0, 4), date);
}

void UtilityExportTest::requestFailureLeavesTableEmpty()
{
    installReplies({reading(1, "кв. 1", "A", "N", "1")}, {});
    QJsonObject refused = refusedRule(QStringLiteral("TABLE"));
    refused.insert(QStringLiteral("match"), QJsonObject{{"ResCode", "3"}});
    // The refusal matches ResCode 3, and the rule without a match serves the other request. The
    // cold request thus succeeds and the hot one is refused.
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValuesFromAddress"),
                                  QJsonArray{refused, tableRule({reading(1, "кв. 1", "A", "N", "1")})}));
    QVERIFY(open());
    log->clear();
    QVERIFY(FormDriver(form.get()).update());
    // The cold rows had arrived, yet none is shown: a refused request leaves the table empty. An
    // unreadable row is treated differently and keeps the rows before it, see
    // refusedRowKeepsRowsBefore().
    QCOMPARE(table()->rowCount(), 0);
    // The busy text is hidden before the error box comes up, so the box is not shown on top of it.
    QCOMPARE(log->events(), (QStringList{"busy: Запрос таблицы показаний...", "hide", "Ошибка: Отказано сервером"}));
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
    QVERIFY(!button("toolButton_ActExcel")->isEnabled());
}

// A row without its object id is refused by name; the rows read before it stay, the
// buttons stay off and no further request is sent.
void UtilityExportTest::refusedRowKeepsRowsBefore_data()
{
    QTest::addColumn<QJsonArray>("cold");
    QTest::addColumn<QJsonArray>("hot");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("sent");
    // QJsonValue() puts a null in place of the object id; the key itself is still there.
    const QJsonObject noObject = withField(reading(10, "кв. 1", "A-1", "X", "9"), "objId", QJsonValue());
    // A1 is read, the second row is refused, and B1 behind it is no longer read. The hot reply is
    // not asked for, hence one request.
    QTest::newRow("in the cold reply") << QJsonArray{reading(10, "кв. 1", "A-1", "A1", "1"), noObject,
                                                     reading(20, "кв. 2", "B-1", "B1", "2")}
                                       << QJsonArray{reading(10, "кв. 1", "A-1", "A3", "3")} << QStringList{"A1"} << 1;
    // Both requests are sent. B3 is placed above B1 of the same object before the next hot row is
    // refused, which gives A1, B3, B1.
    QTest::newRow("in the hot reply") << QJsonArray{reading(10, "кв. 1", "A-1", "A1", "1"),
                                                    reading(20, "кв. 2", "B-1", "B1", "2")}
                                      << QJsonArray{reading(20, "кв. 2", "B-1", "B3", "3"), noObject}
                                      << QStringList{"A1", "B3", "B1"} << 2;
}

void UtilityExportTest::refusedRowKeepsRowsBefore()
{
    QFETCH(QJsonArray, cold);
    QFETCH(QJsonArray, hot);
    QFETCH(QStringList, numbers);
    QFETCH(int, sent);
    QVERIFY(load(cold, hot));
    QCOMPARE(column(table(), 3), numbers);
    // The row number counts from 1 within its own reply, so both data rows report row 2 although
    // the table holds a different number of rows.
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")),
             QStringList{QStringLiteral("Ошибка: Неверный формат данных: строка 2, поле objId.")});
    QCOMPARE(commandNames(server.requests()).count(QStringLiteral("Get_DevValuesFromAddress")), sent);
    // The count still asks for an update, so the partial table is not presented as a complete one.
    QCOMPARE(FormDriver(form.get()).countText(), QStringLiteral("<--  Обновите таблицу"));
    QVERIFY(!button("toolButton_ActExcel")->isEnabled());
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
}

// What fails while the module opens is told in one box after the busy text has gone; the
// connection's failure in Russian before the driver's own text.
void UtilityExportTest::openingErrorsAfterBusy_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("error");
    QTest::newRow("connection refused") << MariaDbServer::password() << true << kNoConnection + kDriverFailed;
    // The password cannot be opened with the profile's key, so the decryption error comes first
    // and the failed connection follows in the same box after a blank line.
    QTest::newRow("password unreadable")
        << "{aes-gcm}AAAA" << false
        << "Ошибка: Не удалось расшифровать значение: ключ не подходит или данные повреждены.\n\n"
           "Не удалось установить соединение с БД:\n"
               + kDriverFailed;
}

void UtilityExportTest::openingErrorsAfterBusy()
{
    QFETCH(QString, password);
    QFETCH(bool, refused);
    QFETCH(QString, error);
    QTcpServer closed;
    // Listening makes the system pick a free port. After close() nothing listens there, so a
    // connection to it is refused at once and does not wait for a time-out.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // With the profile's key in place, a value that does not open with it is unreadable.
    QString made;
    // The protected text itself is not used; the call is made to put the profile's key in place.
    QVERIFY(vexa::SecretStore(host.session()->profilesDir()).protect(QStringLiteral("key"), made));
    // Replaces the settings from init() and has to come before open(), because the form connects
    // while it opens.
    writeSettings(password, refused ? port : 0);
    QVERIFY(open());
    const QStringList events = log->events();
    // Exactly three events: the busy text, its removal and one box. A second box for the second
    // failure would make it four.
    QCOMPARE(events.size(), 3);
    QCOMPARE(events.mid(0, 2), (QStringList{kBusyInit, "hide"}));
    // The part after the prefix is the driver's own and may vary, so the test just asks that
    // something follows it.
    QVERIFY2(events.last().startsWith(error) && events.last().size() > error.size(), qPrintable(events.last()));
    QCOMPARE(openConnections(), QStringList());
}

void UtilityExportTest::exportWithFilters()
{
    QVERIFY(load({reading(1, "кв. 1", "A", "N", "1")}));
    auto* date = findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit"));
    // The export object belongs to the host, which lives as long as the suite, so calls recorded
    // by an earlier test are dropped first.
    host.tableExportObject()->setProperty("calls", QVariant());
    host.tableExportObject()->setProperty("answerFile", QStringLiteral("/tmp/readings.xlsx"));
    // Answers the question whether to open the saved file, so that no program is started for it.
    log->answerBoxesWith(QStringLiteral("Отмена"));
    QVERIFY(FormDriver(form.get()).exportTable());
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Показания ПУ"));
    // The date is taken from the widget's own text, so the check does not depend on the display
    // format.
    QCOMPARE(call.value(QStringLiteral("header")).toString(),
             QStringLiteral("Организация: Нет\nАдрес: ул. Ленина, д. 5\nДата: ") + date->text());
    QCOMPARE(log->events().last(), QStringLiteral("Подтверждение: Файл сохранен. Открыть сейчас?"));
}

// The date is the user's saved one at the next start, today without one; a change only
// asks for an update.
void UtilityExportTest::dateSavedAndRestored()
{
    // The session outlives a single test, so the saved date is cleared to get the case without
    // one.
    host.session()->setValue(QStringLiteral("Form_plug_utilityexport_dateEdit"), QVariant());
    QVERIFY(open());
    auto* date = findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit"));
    QCOMPARE(date->date(), QDate::currentDate());
    QVERIFY(load({reading(1, "кв. 1", "A", "N", "1")}));
    date->setDate(QDate(2024, 3, 25));
    FormDriver driver(form.get());
    QCOMPARE(driver.countText(), QStringLiteral("<--  Обновите таблицу"));
    // The old row stays on view after the change of date: nothing is reloaded until the user asks
    // for it.
    QCOMPARE(table()->rowCount(), 1);
    QVERIFY(open());
    QCOMPARE(findWidget<QDateEdit>(form.get(), QStringLiteral("dateEdit"))->date(), QDate(2024, 3, 25));
    QVERIFY(load({}));
    // The last request is the hot one, and it carries the restored date just as the date filter
    // shows it.
    QCOMPARE(fieldMap(server.lastRequest()).value("Date"), kDate);
    // Clears the date again, because tests such as tableFromReplies() expect the filter to start
    // at today.
    host.session()->setValue(QStringLiteral("Form_plug_utilityexport_dateEdit"), QVariant());
}

// The demo's rows for the readings upload, without a utility database: the table loads,
// the accounts stay the server's and nothing can be sent.
void UtilityExportTest::sampleRowsWithoutDatabase()
{
    // The sample file already holds an array of reply rules, so it is installed as it is, without
    // tableRule().
    QFile sample(QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/Get_DevValuesFromAddress.json"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValuesFromAddress"),
                                  QJsonDocument::fromJson(sample.readAll()).array()));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    writeSettings(MariaDbServer::password(), port);
    QVERIFY(open());
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")).size(), 1);
    QVERIFY(log->eventsOf(QStringLiteral("Ошибка")).first().startsWith(kNoConnection));
    // The update works without the utility database, since the rows come from the server; just the
    // replacement of accounts and the upload need the connection.
    QVERIFY(FormDriver(form.get()).update());
    QCOMPARE(column(table(), 3), (QStringList{"12345679", "12345678", "12345690"}));
    QCOMPARE(column(table(), 1), (QStringList{"ЛС-1001-01", "ЛС-1001-01", "ЛС-1001-02"}));
    QCOMPARE(column(table(), 5), (QStringList{"58", "123", "87"}));
    QVERIFY(button("toolButton_ActExcel")->isEnabled());
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
    // The slot is called in spite of the disabled button, and returns without even asking its
    // question.
    send();
    QVERIFY(log->events().isEmpty());
}

// The demo's utility database (scripts/demo/utility.sql with its sample rows and
// procedures) against the demo's readings of its first address: every meter is found,
// sent, and its status read back.
void UtilityExportTest::sampleUploadAndStatus()
{
    // A database of its own keeps the demo's rows out of the one that the other tests share and
    // empty.
    MariaDbServer demo(QStringLiteral("utilityexport_demo"));
    QVERIFY2(!demo.database().isEmpty(), qPrintable(demo.lastError()));
    for (const char* script : {"/scripts/demo/utility.sql", "/scripts/demo/utility-sample.sql"})
        QVERIFY2(demo.runScript(QLatin1String(TALVIX_SOURCE_DIR) + QLatin1String(script)),
                 qPrintable(demo.lastError()));
    for (const char* name : {"Get_DevValuesFromAddress", "Get_AddressTable"}) {
        QFile sample(QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/sample/%1.json").arg(QLatin1String(name)));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        QVERIFY(server.installFixture(QLatin1String(name), QJsonDocument::fromJson(sample.readAll()).array()));
    }
    {
        // Changes just the database name; host, port and user stay as init() wrote them. The inner
        // block ends the QSettings object, which writes the change to the file before the form
        // opens.
        QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("nerivo/dbbase"), demo.database());
    }
    // The address list now comes from the sample file, so the start address has to be named as it
    // is there.
    host.session()->setValue(QStringLiteral("Form_plug_utilityexport_comboBox_FilterAddress"),
                             QStringLiteral("г. Тула, ул. Ленина, д. 5"));
    QVERIFY(open());
    QVERIFY(log->eventsOf(QStringLiteral("Ошибка")).isEmpty());
    QVERIFY(FormDriver(form.get()).update());
    QCOMPARE(column(table(), 3), (QStringList{"12345679", "12345678", "12345690"}));
    QCOMPARE(column(table(), 1), (QStringList{"ЛС-1001-01", "ЛС-1001-01", "ЛС-1001-02"}));
    send();
    QCOMPARE(log->events(), (QStringList{kAsk, "busy: Передача показаний в БД Нериво...", "hide", kDone}));
    QCOMPARE(column(table(), 6), (QStringList{"7002", "7001", "7003"}));
    QCOMPARE(column(table(), 7), repeated(QStringLiteral("Выполнено"), 3));
    // The first two rows belong to one account and go out in one call, so they share record id 1;
    // the third has its own call and record id 2.
    QCOMPARE(column(table(), 8), (QStringList{"1", "1", "2"}));
    // The statuses are there before askStatus() is called, so the upload reads them itself once it
    // is done.
    QCOMPARE(column(table(), 9), repeated(QStringLiteral("Внесено в БД НРВ."), 3));
    askStatus();
    QCOMPARE(column(table(), 9), repeated(QStringLiteral("Внесено в БД НРВ."), 3));

    QStringList received;
    {
        // The connection and its query live in a block of their own, because removeDatabase()
        // below must not run while either still exists.
        QSqlDatabase db = demo.open(QStringLiteral("demo"));
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT CONCAT_WS('|', record_id, account, reading_date, watermeter_id, "
                                          "reading) FROM received_indications ORDER BY seq")));
        while (query.next())
            received << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    // One row is stored for each meter, in the order of the table: 7002 before 7001, both under
    // record id 1.
    QCOMPARE(received, (QStringList{"1|ЛС-1001-01|2024-03-25|7002|58", "1|ЛС-1001-01|2024-03-25|7001|123",
                                    "2|ЛС-1001-02|2024-03-25|7003|87"}));
    // The form holds a connection to "demo", a local object that is destroyed at the end of this
    // function. Waiting for cleanup() would close the form too late.
    form.reset();
}

// A flat's account replaces the server's on every object that names the flat; two accounts
// for one flat leave the row without one, named in its result.
void UtilityExportTest::accountsByFlat()
{
    // Covers padded accounts, identifiers and flat numbers, flat 7 with two accounts, a flat under
    // another identifier, and an account with no flat at all.
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, ' 555 ', 'F-1001  ', '5'), (2, '700', 'F-1001', '7'), "
                       "(3, '701', 'F-1001', ' 7 '), (4, '900', 'OTHER', '9'), (5, '888', 'F-1001', NULL)"));
    QVERIFY(load({reading(1, "кв. 5", "s1", "N1", "1"), reading(2, "5", "s2", "N2", "1"),
                  reading(3, "кв. 15", "s3", "N3", "1"), reading(4, "кв. 7", "s4", "N4", "1"),
                  reading(5, "кв. 9", "s5", "N5", "1")}));
    // "кв. 5" and a bare "5" both name flat 5 and get 555, but "кв. 15" is not mistaken for it and
    // keeps s3. Flat 7 is left blank because of 700 and 701, and flat 9 keeps s5, since account
    // 900 belongs to another identifier.
    QCOMPARE(column(table(), 1), (QStringList{"555", "555", "s3", "", "s5"}));
    QCOMPARE(column(table(), 7), (QStringList{"", "", "", "Несколько лицевых счетов для квартиры: 700, 701", ""}));

    // The second address has no identifier, so the same flat 5 now keeps the server's account s1.
    FormDriver(form.get()).choose(QStringLiteral("comboBox_FilterAddress"), 1);
    QVERIFY(load({reading(1, "кв. 5", "s1", "N1", "1")}));
    QCOMPARE(column(table(), 1), (QStringList{"s1"}));
}

void UtilityExportTest::individualUpload()
{
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    // The second column tells cold (1) from hot (2). Meter 103 has the number C-1 too, but as a
    // hot one, so the cold C-1 has to be matched with 101.
    sql(QStringLiteral("INSERT INTO watermeters VALUES (101, 1, ' C-1 ', 1), (102, 2, 'H-1', 1), (103, 2, 'C-1', 1)"));
    QVERIFY(load({reading(10, "кв. 1", "x", "C-1", "12.75")}, {reading(10, "кв. 1", "x", "H-1", "7")}));
    QVERIFY(button("toolButton_ActSend")->isEnabled());
    send();
    QCOMPARE(log->events(), (QStringList{kAsk, "busy: Передача показаний в БД Нериво...", "hide", kDone}));
    // The arguments are the account, the date and eight pairs of meter id and reading. Two pairs
    // are filled in table order, hot first, and the other six are NULL. The account is A-1 from
    // the database and not the server's "x".
    QCOMPARE(callLog(), (QStringList{"insert_indications:A-1|2024-03-25|102|7|101|12|NULL|NULL|NULL|NULL|NULL|NULL|"
                                     "NULL|NULL|NULL|NULL|NULL|NULL"}));
    QCOMPARE(column(table(), 6), (QStringList{"102", "101"}));
    QCOMPARE(column(table(), 7), (QStringList{"Выполнено", "Выполнено"}));
    // Both rows come from one call and therefore get the same record id.
    QCOMPARE(column(table(), 8), (QStringList{"1001", "1001"}));
    QCOMPARE(rowValue(table(), 0, 8).toLongLong(), 1001);
    QCOMPARE(rowValue(table(), 1, 6).toLongLong(), 101);
    // A completed upload switches the send button off and, as record ids now exist, the status
    // button on.
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
    QVERIFY(button("toolButton_Status")->isEnabled());

    // A second send writes again and adds its result after the first.
    send();
    QCOMPARE(callLog().size(), 2);
    QCOMPARE(column(table(), 7), (QStringList{"Выполнено;\nВыполнено", "Выполнено;\nВыполнено"}));
    // Unlike the result text, the record id is replaced by that of the latest call.
    QCOMPARE(column(table(), 8), (QStringList{"1002", "1002"}));

    // A refusal of the question sends nothing.
    log->answerBoxesWith(QStringLiteral("Отмена"));
    send();
    QCOMPARE(log->events(), (QStringList{kAsk}));
    QCOMPARE(callLog().size(), 2);
}

void UtilityExportTest::lookupAndCheckFailures()
{
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1'), (2, 'B-1', 'F-1001', '2')"));
    sql(QStringLiteral("INSERT INTO watermeters VALUES (101, 1, 'C-1', 1), (102, 2, 'H-1', 1), (201, 1, 'C-2', 2), "
                       "(202, 1, 'C-3', 2)"));
    // Flat 1 has one unknown meter, LOST. Flat 2 has a meter without a reading and one without a
    // number. Flat 3 has no account from either side.
    QVERIFY(load({reading(10, "кв. 1", "x", "C-1", "1"), reading(10, "кв. 1", "x", "LOST", "2"),
                  reading(20, "кв. 2", "x", "C-2", QJsonValue::Undefined), reading(20, "кв. 2", "x", "C-3", "4"),
                  reading(20, "кв. 2", "x", "", "5"), reading(30, "кв. 3", "", "C-9", "6")},
                 {reading(10, "кв. 1", "x", "H-1", "3")}));
    // Within an object the rows stand in reverse order of arrival, so the expected texts below
    // follow this order and not that of the replies.
    QCOMPARE(column(table(), 3), (QStringList{"H-1", "LOST", "C-1", "", "C-3", "C-2", "C-9"}));
    send();
    const QString notFilled = QStringLiteral("Поле \"Id прибора\" не заполнено");
    // One faulty meter holds back its whole flat. The faulty rows name their own fault, while the
    // good ones, H-1, C-1 and C-3, say that data for all 3 devices of the flat is needed. C-9 is
    // alone in its flat and shows just its own fault.
    QCOMPARE(column(table(), 7),
             (QStringList{"Ошибка: требуются данные по 3 устройствам.",
                          "Ошибка чтения: Не найден прибор учета в БД НРВ;\n" + notFilled,
                          "Ошибка: требуются данные по 3 устройствам.",
                          "Ошибка чтения: Не указан заводской номер.;\n" + notFilled,
                          "Ошибка: требуются данные по 3 устройствам.", "Поле \"Показания\" не заполнено",
                          "Ошибка чтения: Не указан лицевой счет.;\n" + notFilled}));
    // No partial call was made for either flat, not even for the meters that were found.
    QCOMPARE(callLog(), QStringList());
    QCOMPARE(rowValue(table(), 1, 6).toLongLong(), 0);
    QVERIFY(!button("toolButton_Status")->isEnabled());

    // A meter that was not found is not looked up again until the table is reloaded.
    sql(QStringLiteral("INSERT INTO watermeters VALUES (103, 1, 'LOST', 1)"));
    send();
    // The second upload adds just the missing id message. The lookup error is not repeated, which
    // shows that no second lookup took place although LOST is now in the database.
    QVERIFY(column(table(), 7).at(1).endsWith(QStringLiteral(";\n") + notFilled + QStringLiteral(";\n") + notFilled));
    // Loading starts the rows afresh, without results or remembered lookups, so LOST is found this
    // time.
    QVERIFY(load({reading(10, "кв. 1", "x", "C-1", "1"), reading(10, "кв. 1", "x", "LOST", "2")},
                 {reading(10, "кв. 1", "x", "H-1", "3")}));
    send();
    QCOMPARE(column(table(), 7), (QStringList{"Выполнено", "Выполнено", "Выполнено"}));
}

void UtilityExportTest::moreThanEightMeters()
{
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    QJsonArray rows;
    // Nine meters of one flat and one account, one more than a call has room for.
    for (int index = 1; index <= 9; ++index) {
        sql(QStringLiteral("INSERT INTO watermeters VALUES (%1, 1, 'N%1', 1)").arg(index));
        rows.append(reading(10, "кв. 1", "A-1", QStringLiteral("N%1").arg(index), QString::number(index)));
    }
    QVERIFY(load(rows));
    send();
    // The limit refuses the flat as a whole; it is not split into a call with eight meters and
    // another with one.
    QCOMPARE(column(table(), 7),
             repeated(QStringLiteral("Ошибка: в одном вызове можно передать не более 8 приборов."), 9));
    QCOMPARE(callLog(), QStringList());
}

void UtilityExportTest::eightMetersInOneCall()
{
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    QJsonArray rows;
    for (int index = 1; index <= 8; ++index) {
        sql(QStringLiteral("INSERT INTO watermeters VALUES (%1, 1, 'N%1', 1)").arg(index));
        // Rows of one object are shown in reverse order of arrival, so prepending N1 to N8 makes
        // the table, and with it the call, run from N1 to N8. Readings of ten times the index
        // cannot be mistaken for ids.
        rows.prepend(reading(10, "кв. 1", "A-1", QStringLiteral("N%1").arg(index), QString::number(index * 10)));
    }
    QVERIFY(load(rows));
    send();
    // All eight pairs are in use, so no NULL is left: this is the largest call that is allowed.
    QCOMPARE(callLog(), (QStringList{"insert_indications:A-1|2024-03-25|1|10|2|20|3|30|4|40|5|50|6|60|7|70|8|80"}));
    QCOMPARE(column(table(), 7), repeated(QStringLiteral("Выполнено"), 8));
}

void UtilityExportTest::scriptedErrors_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("recordId");
    // The record id expected in the item data of slot 8; -1 means that the slot must stay unset.
    QTest::addColumn<qint64>("value8");
    // The script lists error code, error text, record id and the raise flag. A record id that
    // comes with an error code is still kept, so its status can be asked for.
    QTest::newRow("error code with id") << "5, 'Счет закрыт', 77, 0"
                                        << "5: Счет закрыт"
                                        << "77" << qint64(77);
    // A NULL id gives a blank cell but a stored 0, and that is enough to switch the status button
    // on.
    QTest::newRow("error code, null id") << "12, 'Нет прибора', NULL, 0"
                                         << "12: Нет прибора"
                                         << "" << qint64(0);
    // 9007199254740993 is 2 to the power of 53 plus 1, which a double cannot hold. Were the id to
    // pass through one, it would end in 992.
    QTest::newRow("large record id") << "0, '', 9007199254740993, 0"
                                     << "Выполнено"
                                     << "9007199254740993" << qint64(9007199254740993LL);
    // A raised error returns no output values at all, so neither a record id nor a stored 0 is
    // expected. The server's text comes before the driver's.
    QTest::newRow("raised error") << "0, 'Сбой процедуры', NULL, 1"
                                  << "Ошибка запроса:\nСбой процедуры QMYSQL: Unable to execute query"
                                  << "" << qint64(-1);
}

void UtilityExportTest::scriptedErrors()
{
    QFETCH(QString, script);
    QFETCH(QString, result);
    QFETCH(QString, recordId);
    QFETCH(qint64, value8);
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    sql(QStringLiteral("INSERT INTO watermeters VALUES (101, 1, 'C-1', 1)"));
    // The scripted row sets what the procedure returns for the next call, in place of its usual
    // success.
    sql(QStringLiteral("INSERT INTO call_script (procedure_name, err_code, err_text, record_id, raise_error) "
                       "VALUES ('insert_indications', %1)")
            .arg(script));
    QVERIFY(load({reading(10, "кв. 1", "A-1", "C-1", "1")}));
    send();
    QCOMPARE(table()->item(0, 7)->text(), result);
    QCOMPARE(table()->item(0, 8)->text(), recordId);
    if (value8 < 0) {
        QVERIFY(!rowValue(table(), 0, 8).isValid());
        QVERIFY(!button("toolButton_Status")->isEnabled());
    } else {
        QCOMPARE(rowValue(table(), 0, 8).toLongLong(), value8);
        QVERIFY(button("toolButton_Status")->isEnabled());
    }
}

void UtilityExportTest::individualStatus_data()
{
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<QString>("cold");
    QTest::addColumn<QString>("hot");
    // A status row holds the record id, then code and text for cold water, then code and text for
    // hot. 1001 is the record id of the first call after init().
    QTest::newRow("1 and 2") << "(1001, 1, NULL, 2, NULL)"
                             << "Внесено организацией, принимающей платежи/показания."
                             << "Внесено в БД НРВ.";
    // The row's own text is shown with code 4 alone; with code 3 the "x" is ignored in favour of
    // the fixed wording.
    QTest::newRow("3 and 4") << "(1001, 3, 'x', 4, 'Показание меньше прежнего')"
                             << "На обработке в НРВ."
                             << "Показание меньше прежнего";
    // A code outside the known ones and a NULL code end in the same text.
    QTest::newRow("unknown and null") << "(1001, 9, NULL, NULL, NULL)"
                                      << "Неизвестное значение."
                                      << "Неизвестное значение.";
    // Several rows for one record id are joined by line breaks in their order, for each water
    // separately.
    QTest::newRow("two rows") << "(1001, 2, NULL, 3, NULL), (1001, 4, 'Отклонено', 2, NULL)"
                              << "Внесено в БД НРВ.\nОтклонено"
                              << "На обработке в НРВ.\nВнесено в БД НРВ.";
    // The row belongs to record id 5, so nothing is found for 1001 and the cells stay blank
    // without an error.
    QTest::newRow("no row") << "(5, 1, NULL, 1, NULL)"
                            << ""
                            << "";
}

// Cold and hot meters of one flat share one call and one record id; each row shows the
// status of its own water.
void UtilityExportTest::individualStatus()
{
    QFETCH(QString, statuses);
    QFETCH(QString, cold);
    QFETCH(QString, hot);
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    sql(QStringLiteral("INSERT INTO watermeters VALUES (101, 1, 'C-1', 1), (102, 2, 'H-1', 1)"));
    QVERIFY(load({reading(10, "кв. 1", "A-1", "C-1", "1")}, {reading(10, "кв. 1", "A-1", "H-1", "2")}));
    send();
    // The upload finds no status rows yet, so both cells are still blank and what appears later
    // comes from askStatus().
    QCOMPARE(column(table(), 9), (QStringList{"", ""}));
    sql(QStringLiteral("INSERT INTO indication_statuses VALUES ") + statuses);
    askStatus();
    QCOMPARE(log->events(), (QStringList{kAskStatus, "busy: Запрос статуса обработки из БД Нериво...", "hide"}));
    // The hot row stands above the cold one, so the hot text is expected first.
    QCOMPARE(column(table(), 9), (QStringList{hot, cold}));
}

void UtilityExportTest::buildingUpload()
{
    // Meter 504 has the number B-1 under another identifier and must not be taken in place of 501.
    // Meter 505 has a blank number, which must not match the reading that has none either.
    sql(QStringLiteral("INSERT INTO pwtm_watermeters VALUES (501, ' B-1 ', 'F-1001'), (502, 'B-2', 'F-1001'), "
                       "(503, 'B-4', 'F-1001'), (504, 'B-1', 'OTHER'), (505, '', 'F-1001')"));
    // Scripted rows are used up in order, one for each call: the first call gets record id 61, the
    // second error 3 with id 62.
    sql(QStringLiteral("INSERT INTO call_script (procedure_name, err_code, err_text, record_id) "
                       "VALUES ('insert_pwtm_indication', 0, '', 61), ('insert_pwtm_indication', 3, 'Дубль', 62)"));
    QVERIFY(load({reading(90, "Общедомовые", "", "B-1", "100.9", kBuilding),
                  reading(90, "Общедомовые", "", "B-2", QJsonValue::Undefined, kBuilding),
                  reading(90, "Общедомовые", "", "B-3", "5", kBuilding),
                  reading(90, "Общедомовые", "", "B-4", "6", kBuilding),
                  reading(90, "Общедомовые", "", "", "7", kBuilding)}));
    // No row carries a personal account, so the button stays off; the action still works.
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
    send();
    // Rows of one object come in reverse: each goes above the first row of its object.
    QCOMPARE(column(table(), 3), (QStringList{"", "B-4", "B-3", "B-2", "B-1"}));
    // Building meters get a call each, in table order, without an account. B-2 has no reading, and
    // B-3 and the blank number are not found, which leaves B-4 and B-1; 100.9 is sent as 100.
    QCOMPARE(callLog(),
             (QStringList{"insert_pwtm_indication:503|2024-03-25|6", "insert_pwtm_indication:501|2024-03-25|100"}));
    // B-2 shows its id although it was not sent: the lookup comes before the check of the reading.
    QCOMPARE(column(table(), 6), (QStringList{"", "503", "", "502", "501"}));
    QCOMPARE(table()->item(4, 6)->data(Qt::UserRole).toLongLong(), 501);
    QCOMPARE(column(table(), 7),
             (QStringList{"Не найден прибор учета в БД НРВ", "Выполнено", "Не найден прибор учета в БД НРВ",
                          "Ошибка формирования запроса: Поле \"Показания\" не заполнено", "Ошибка записи 3: Дубль"}));
    // Id 62 is kept even though that call returned error 3, as with individual meters.
    QCOMPARE(column(table(), 8), (QStringList{"", "61", "", "", "62"}));
    QVERIFY(button("toolButton_Status")->isEnabled());

    // The lookup runs at every send and empties the result of a meter it finds.
    sql(QStringLiteral("INSERT INTO pwtm_watermeters VALUES (506, 'B-3', 'F-1001')"));
    send();
    QCOMPARE(column(table(), 7),
             (QStringList{"Не найден прибор учета в БД НРВ", "Выполнено", "Выполнено",
                          "Ошибка формирования запроса: Поле \"Показания\" не заполнено", "Выполнено"}));
}

void UtilityExportTest::buildingStatus_data()
{
    QTest::addColumn<QString>("statuses");
    QTest::addColumn<QString>("text");
    // A row holds the record id, code and text. The codes differ from those of individual meters:
    // here 1 means entered in the database, there it is 2.
    QTest::newRow("0") << "(1001, 0, NULL)"
                       << "Обрабатывается.";
    QTest::newRow("1") << "(1001, 1, NULL)"
                       << "Внесено в БД НРВ.";
    QTest::newRow("2") << "(1001, 2, 'Прибор не поверен')"
                       << "Ошибка: Прибор не поверен.";
    QTest::newRow("other and null") << "(1001, 7, NULL), (1001, NULL, NULL)"
                                    << "Неизвестное значение.\nНеизвестное значение.";
}

void UtilityExportTest::buildingStatus()
{
    QFETCH(QString, statuses);
    QFETCH(QString, text);
    sql(QStringLiteral("INSERT INTO pwtm_watermeters VALUES (501, 'B-1', 'F-1001')"));
    QVERIFY(load({reading(90, "Общедомовые", "", "B-1", "1", kBuilding)}));
    send();
    // The status rows of the data function are written for id 1001, so this has to hold before
    // they can be found.
    QCOMPARE(column(table(), 8), (QStringList{"1001"}));
    sql(QStringLiteral("INSERT INTO pwtm_indications VALUES ") + statuses);
    askStatus();
    QCOMPARE(column(table(), 9), (QStringList{text}));
}

void UtilityExportTest::checkBoxesChooseKinds()
{
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    sql(QStringLiteral("INSERT INTO watermeters VALUES (101, 1, 'C-1', 1)"));
    sql(QStringLiteral("INSERT INTO pwtm_watermeters VALUES (501, 'B-1', 'F-1001')"));
    // Each kind gets one meter, flat first, so row 0 is the individual meter and row 1 the
    // building's.
    QVERIFY(load({reading(10, "кв. 1", "A-1", "C-1", "1"), reading(90, "Общедомовые", "", "B-1", "2", kBuilding)}));
    auto* individual = findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_IPU"));
    auto* building = findWidget<QCheckBox>(form.get(), QStringLiteral("checkBox_ODPU"));
    QVERIFY(individual->isChecked() && building->isChecked());
    individual->setChecked(false);
    send();
    QCOMPARE(callLog(), (QStringList{"insert_pwtm_indication:501|2024-03-25|2"}));
    // The individual row is passed over without any message, since its kind is switched off.
    QCOMPARE(column(table(), 7), (QStringList{"", "Выполнено"}));
    individual->setChecked(true);
    building->setChecked(false);
    send();
    QCOMPARE(callLog().size(), 2);
    QVERIFY(callLog().last().startsWith(QStringLiteral("insert_indications:A-1|")));
    // The building row keeps its result from the first upload; with its box off it is neither
    // looked up nor emptied.
    QCOMPARE(column(table(), 7), (QStringList{"Выполнено", "Выполнено"}));
}

// Without the group: port 3316, SSL off, everything else empty; with no database named the
// opening tries no connection and shows no error. A cancelled dialog changes nothing.
void UtilityExportTest::settingsWithoutGroup()
{
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    settings.remove(QStringLiteral("nerivo"));
    settings.sync();
    QVERIFY(open());
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
    QStringList shown;
    // Called with the open dialog; the returned code ends it. The widgets are read here because
    // the dialog need not exist once the click returns.
    log->setDialogAnswer([&shown](QDialog* dialog) {
        shown << dialog->windowTitle() << dialog->findChild<QLineEdit*>("lineEdit_Host")->text()
              << QString::number(dialog->findChild<QSpinBox*>("spinBox_Port")->value())
              << dialog->findChild<QLineEdit*>("lineEdit_User")->text()
              << dialog->findChild<QLineEdit*>("lineEdit_Base")->text()
              << dialog->findChild<QLineEdit*>("lineEdit_Password")->text()
              << QString::number(dialog->findChild<QCheckBox*>("checkBox_SSL")->isChecked())
              << QString::number(dialog->findChild<QPlainTextEdit*>("plainTextEdit")->isEnabled())
              << dialog->findChild<QPlainTextEdit*>("plainTextEdit")->toPlainText();
        return int(QDialog::Rejected);
    });
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    QCOMPARE(shown, (QStringList{"Настройки БД", "", "3316", "", "", "", "0", "0", ""}));
    QCOMPARE(log->events(), (QStringList{"dialog: Настройки БД"}));
    // Reads the file again, so that a group written by the form through another QSettings object
    // would be noticed.
    settings.sync();
    QVERIFY(settings.childGroups().contains(QStringLiteral("nerivo")) == false);
}

// A password an older file holds in clear text connects, and is written protected when
// the dialog is accepted; the protected one connects too.
void UtilityExportTest::clearPasswordIsProtected()
{
    QVERIFY(open());
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    // An open connection shows that the clear text was used as the password as it stood.
    QCOMPARE(openConnections().size(), 1);
    // Nothing is edited, so accepting the dialog unchanged is already enough to have the password
    // rewritten.
    log->setDialogAnswer([](QDialog*) { return int(QDialog::Accepted); });
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    QCOMPARE(log->events(), (QStringList{"dialog: Настройки БД", "busy: Соединение с БД...", "hide",
                                         "Информация: Соединение с БД установлено."}));
    // A new object, created after the dialog was accepted, to read what the form has stored.
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    const QString stored = settings.value(QStringLiteral("nerivo/dbpassword")).toString();
    QVERIFY(vexa::SecretStore::isProtected(stored));
    QVERIFY(!stored.contains(MariaDbServer::password()));
    QCOMPARE(settings.value(QStringLiteral("nerivo/dbport")).toInt(), int(MariaDbServer::port()));
    QCOMPARE(settings.value(QStringLiteral("nerivo/dbssl")).toBool(), false);
    // Closing the form has to close its connection, or the count after the next open() would prove
    // nothing.
    form.reset();
    QCOMPARE(openConnections(), QStringList());
    log->clear();
    QVERIFY(open());
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    QCOMPARE(openConnections().size(), 1);
}

// The dialog gives back what was typed, untrimmed; the port stays within 1 to 65535; the
// certificate editor follows the SSL box. New settings are saved even when they fail.
void UtilityExportTest::dialogValuesAsTyped()
{
    QVERIFY(open());
    QStringList seen;
    log->setDialogAnswer([&seen](QDialog* dialog) {
        auto* port = dialog->findChild<QSpinBox*>("spinBox_Port");
        auto* ssl = dialog->findChild<QCheckBox*>("checkBox_SSL");
        auto* editor = dialog->findChild<QPlainTextEdit*>("plainTextEdit");
        // Taken before anything is changed: SSL is off by default, so the certificate editor
        // starts disabled.
        seen << QString::number(port->minimum()) << QString::number(port->maximum())
             << QString::number(editor->isEnabled());
        ssl->setChecked(true);
        seen << QString::number(editor->isEnabled());
        ssl->setChecked(false);
        seen << QString::number(editor->isEnabled());
        dialog->findChild<QLineEdit*>("lineEdit_Host")->setText(QStringLiteral(" 127.0.0.2 "));
        dialog->findChild<QLineEdit*>("lineEdit_Password")->setText(QStringLiteral(" secret "));
        // The lowest port the box accepts. The connection is expected to fail, which lets the test
        // show that the settings are stored all the same.
        port->setValue(1);
        return int(QDialog::Accepted);
    });
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    QCOMPARE(seen, (QStringList{"1", "65535", "0", "1", "0"}));
    QVERIFY(log->events().last().startsWith(kNoConnection));
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("nerivo/dbhost")).toString(), QStringLiteral(" 127.0.0.2 "));
    QCOMPARE(settings.value(QStringLiteral("nerivo/dbport")).toInt(), 1);
    QString password;
    // Opens the stored password with the profile's own key, to compare it with the typed one
    // including its spaces.
    QVERIFY(vexa::SecretStore(host.session()->profilesDir())
                .reveal(settings.value(QStringLiteral("nerivo/dbpassword")).toString(), password));
    QCOMPARE(password, QStringLiteral(" secret "));
    // The connection from open() is gone too: after new settings fail, the form does not fall back
    // on the old ones.
    QCOMPARE(openConnections(), QStringList());
}

// Settings that cannot be saved whole are not saved at all: the file keeps its keys and
// loses only a password it held in clear.
void UtilityExportTest::nothingSavedWithoutProtection()
{
    QVERIFY(open());
    const QString keyFile = vexa::SecretStore(host.session()->profilesDir()).keyFilePath();
    // Held by pointer so that the damage can be ended by reset() before the file is examined, and
    // also ends if a check returns early.
    std::unique_ptr<DamagedSecretKey> damaged(new DamagedSecretKey(keyFile));
    QVERIFY(damaged->isDamaged());
    log->setDialogAnswer([](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("lineEdit_Base")->setText(QStringLiteral("other"));
        return int(QDialog::Accepted);
    });
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    damaged.reset();
    const QStringList events = log->events();
    // Just the first four events are compared. The fourth names the damaged key file, as the
    // password cannot be protected without its key.
    QCOMPARE(events.mid(0, 4), (QStringList{"dialog: Настройки БД", "busy: Соединение с БД...", "hide",
                                            QStringLiteral("Ошибка: Файл ключа \"%1\" повреждён.").arg(keyFile)}));
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    // The typed "other" was not stored, although it needs no protection itself: one value that
    // cannot be saved holds back the rest.
    QCOMPARE(settings.value(QStringLiteral("nerivo/dbbase")).toString(), database->database());
    QVERIFY(!settings.contains(QStringLiteral("nerivo/dbpassword")));
    // Searches the raw bytes of the file, so a clear password would be found under any key.
    QFile file(host.session()->settingsFileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(MariaDbServer::password().toUtf8()));
}

namespace {

// Accepts the settings dialog with SSL on and the given certificate text.
vexa::DialogResponder::DialogAnswer acceptWithSsl(const QString& certificate)
{
    // The certificate is captured by value, because the answer runs later, when the dialog opens,
    // and the argument may be gone by then.
    return [certificate](QDialog* dialog) {
        dialog->findChild<QCheckBox*>("checkBox_SSL")->setChecked(true);
        dialog->findChild<QPlainTextEdit*>("plainTextEdit")->setPlainText(certificate);
        return int(QDialog::Accepted);
    };
}

QString fileText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty string; sslWithTheTestCa() checks for that
    // before it uses the text.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

void UtilityExportTest::sslWithTheTestCa()
{
    QVERIFY(open());
    const QString ca = fileText(MariaDbServer::caFile());
    QVERIFY(!ca.isEmpty());
    log->setDialogAnswer(acceptWithSsl(ca));
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    QCOMPARE(log->events().last(), QStringLiteral("Информация: Соединение с БД установлено."));
    // The MySQL client takes a CA as a file, so the text typed in the dialog has to reach the disk
    // unchanged.
    QCOMPARE(fileText(host.session()->tempDir() + QStringLiteral("nerivo.pem")), ca);
    const QStringList open = openConnections();
    QCOMPARE(open.size(), 1);
    // Asks on the form's own connection, found by name, since the cipher is a property of one
    // session.
    QSqlQuery query(QSqlDatabase::database(open.first(), false));
    // Ssl_cipher is blank for a session without encryption, so a value shows that SSL is really in
    // use and not just switched on in the settings.
    QVERIFY(query.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")) && query.next());
    QVERIFY(!query.value(1).toString().isEmpty());
    QCOMPARE(QSettings(host.session()->settingsFileName(), QSettings::IniFormat)
                 .value(QStringLiteral("nerivo/dbssl"))
                 .toBool(),
             true);
}

void UtilityExportTest::sslWithAnotherCa()
{
    QVERIFY(open());
    // The variable names the file of a CA other than the one used above, so checking the server's
    // certificate against it has to fail.
    log->setDialogAnswer(acceptWithSsl(fileText(qEnvironmentVariable("TALVIX_TEST_CA"))));
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    const QString shown = log->events().last();
    // The exact wording comes from the driver, so just the mention of SSL is looked for, in either
    // case.
    QVERIFY2(shown.startsWith(kNoConnection) && shown.contains(QStringLiteral("SSL"), Qt::CaseInsensitive),
             qPrintable(shown));
    QCOMPARE(openConnections(), QStringList());
    QVERIFY(!button("toolButton_ActSend")->isEnabled());
}

void UtilityExportTest::sslWithoutCertificate()
{
    QVERIFY(open());
    log->setDialogAnswer(acceptWithSsl(QString()));
    log->clear();
    QVERIFY(FormDriver(form.get()).click(QStringLiteral("toolButton_ActDBSettings")));
    // The reason follows the prefix directly, without the driver's text: the form refuses by
    // itself before it tries to connect.
    QCOMPARE(log->events(), (QStringList{"dialog: Настройки БД", "busy: Соединение с БД...", "hide",
                                         kNoConnection + QStringLiteral("Не задан сертификат.")}));
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    // The SSL choice is stored although the connection failed, so the user finds it set when
    // opening the dialog again.
    QCOMPARE(settings.value(QStringLiteral("nerivo/dbssl")).toBool(), true);
    QCOMPARE(openConnections(), QStringList());
}

// A server that takes the connection and never answers is given up after the connect
// time-out, not after minutes.
void UtilityExportTest::connectTimeout()
{
    // The system completes the TCP connection for a listening socket, but no greeting is ever
    // sent, and the MySQL client waits for one. The object has to live until open() returns, or
    // the connection would be refused.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    writeSettings(MariaDbServer::password(), silent.serverPort());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(open());
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")).size(), 1);
    QVERIFY(log->eventsOf(QStringLiteral("Ошибка")).first().startsWith(kNoConnection));
    // The lower bound shows that the form really waited and did not fail at once; the upper one
    // leaves room for a slow machine while still excluding a wait of minutes.
    QVERIFY2(elapsed >= 9000 && elapsed < 29000, qPrintable(QString::number(elapsed)));
}

void UtilityExportTest::formsCloseIndependently()
{
    sql(QStringLiteral("INSERT INTO personal_accounts VALUES (1, 'A-1', 'F-1001', '1')"));
    sql(QStringLiteral("INSERT INTO watermeters VALUES (101, 1, 'C-1', 1)"));
    // Held apart from the member "form", so that the open() below adds a second form and does not
    // replace this one.
    std::unique_ptr<QWidget> first(host.openForm(module, 2));
    QVERIFY(open());
    // Each form opens a connection under its own name, and so closing one cannot take the other's
    // away.
    QCOMPARE(openConnections().size(), 2);
    first.reset();
    QCOMPARE(openConnections().size(), 1);
    QVERIFY(load({reading(10, "кв. 1", "A-1", "C-1", "1")}));
    // Goes through the remaining form after the first is closed, to show that its connection still
    // works and is not just listed as open.
    send();
    QCOMPARE(column(table(), 7), (QStringList{"Выполнено"}));
}

// Supplies main() with an application object, which the widgets need. The .moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(UtilityExportTest)
#include "UtilityExportTest.moc"

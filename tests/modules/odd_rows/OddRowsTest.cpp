#include "testkit/FormDriver.h"
#include "testkit/ListFormBench.h"
#include "testkit/ReplyRules.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace talvix::test;

namespace {

// One object of the reply as every module reads it: each module takes the fields it knows.
QJsonObject device(double id, const QJsonValue& info)
{
    return {{"id", id}, {"info", info}, {"resCode", 2}, {"status", 1}, {"valTable", QJsonArray()}};
}

// The same small reply for every module: a plain row; a row with numbers in text fields,
// null references, a null info and elements of nested lists that are not objects; a row
// without any of the optional fields.
QJsonArray oddReply(const QJsonValue& secondId = 2)
{
    const QJsonObject plain{{"id", 1},
                            {"name", "Первая"},
                            {"obj", "кв. 1"},
                            {"phone", "+7 910 100-10-01"},
                            {"note", "угловая"},
                            {"wmbus", "QVR 00000001 01 07"},
                            {"info", "ВСХ-15"},
                            {"abonentId", 3001},
                            {"objectId", 2001},
                            {"objType", 3},
                            {"resCode", 2},
                            {"devices", QJsonArray{device(11, "ВСХ-15")}},
                            {"devEUI", "70B3D5"},
                            {"channels", QJsonArray{QJsonObject{{"id", 101}, {"manId", "BMT"}}}},
                            {"values", QJsonArray{QJsonObject{{"postfixNum", 0}, {"val", "1"}}}}};
    const QJsonObject odd{
        {"id", secondId},
        {"name", 42},
        {"obj", 12},
        {"phone", 5},
        {"mail", QJsonValue::Null},
        {"note", QJsonValue::Null},
        {"sq", 38},
        {"wmbus", 77},
        {"abonentName", QJsonValue::Null},
        {"abonentId", QJsonValue::Null},
        {"objectId", QJsonValue::Null},
        {"objType", QJsonValue::Null},
        {"companyId", QJsonValue::Null},
        {"info", QJsonValue::Null},
        {"devStatus", QJsonValue::Null},
        {"devices", QJsonArray{device(21, QJsonValue::Null)}},
        {"devEUI", 1234},
        {"channels", QJsonArray{QJsonObject{{"id", 102}, {"manId", 7}, {"modelName", QJsonValue::Null}}}},
        {"values", QJsonArray{7, QJsonObject{{"postfixNum", 0}, {"val", "2"}}, QJsonValue::Null}}};
    const QJsonObject bare{{"id", 3}, {"devices", QJsonArray()}};
    return {plain, odd, bare};
}

// A cell of the second row, the odd one, and the text it must show.
struct Cell
{
    int row;
    int column;
    QString text;
};

// How the module is brought to its table.
enum class Filters { Organisation, OrganisationAndAddress, NoAddress };

struct ModuleCase
{
    QString module;
    QString command;
    QJsonObject parameters; // of the opening
    Filters filters = Filters::Organisation;
    int rows = 3;      // table rows the reply gives
    QString count;     // the count label after the load
    QList<Cell> cells; // cells that show the odd values
    // The error of a reply whose second row's own id is 2.5; empty where rows have none.
    QString badId = QStringLiteral("Ошибка: Неверный формат данных: строка 2, поле id.");
};

QList<ModuleCase> moduleCases()
{
    const QString all = QStringLiteral("Всего записей: 3");
    QList<ModuleCase> cases;
    cases << ModuleCase{"plug_addresses",          "Get_AddressTable", {}, Filters::Organisation, 3, all,
                        {{1, 1, "42"}, {1, 6, ""}}};
    cases << ModuleCase{"plug_premises",
                        "Get_ObjectTable",
                        {{"CompanyId", 101}, {"AddressId", 1001}},
                        Filters::OrganisationAndAddress,
                        3,
                        all,
                        {{1, 1, "Нет"}, {1, 2, "12"}, {1, 3, ""}, {1, 4, "38"}, {1, 6, ""}, {2, 6, ""}}};
    // An account without an object shows the id's conversion of "none".
    cases << ModuleCase{"plug_billaccts",
                        "Get_LicAccountTable",
                        {},
                        Filters::OrganisationAndAddress,
                        3,
                        all,
                        {{1, 1, "0"}, {1, 3, "42"}, {1, 5, "12"}, {2, 1, "0"}}};
    cases << ModuleCase{"plug_consumers",
                        "Get_AbonentsTable",
                        {},
                        Filters::OrganisationAndAddress,
                        3,
                        all,
                        {{1, 1, "42"}, {1, 2, "5"}, {1, 3, ""}}};
    cases << ModuleCase{"plug_makers", "Get_ManufTable", {}, Filters::Organisation, 3, all, {{1, 1, "42"}, {1, 2, ""}}};
    cases << ModuleCase{"plug_orgs",
                        "Get_CompanyTable",
                        {},
                        Filters::Organisation,
                        3,
                        all,
                        {{1, 1, "42"}, {1, 2, ""}, {1, 3, "5"}, {1, 4, ""}}};
    cases << ModuleCase{"plug_meterkinds", "Get_ModelTable", {}, Filters::Organisation, 3, all, {}};
    cases << ModuleCase{"plug_userlist", "Get_UsersTable", {}, Filters::Organisation, 3, all, {{1, 3, "5"}}};
    cases << ModuleCase{"plug_meters", "Get_DeviceTable",         {}, Filters::Organisation, 3,
                        all,           {{1, 1, "77"}, {1, 6, ""}}};
    // Only a device with an info counts; the one with a null info is shown all the same.
    cases << ModuleCase{"plug_meterstatus",
                        "Get_DeviceList",
                        {},
                        Filters::NoAddress,
                        3,
                        QStringLiteral("Всего приборов учета: 1"),
                        {{1, 0, ""}, {1, 7, "2"}}};
    // By address: one row per device; the object without references keeps empty ids.
    cases << ModuleCase{"plug_meterstatus",
                        "Get_DeviceList",
                        {},
                        Filters::OrganisationAndAddress,
                        2,
                        QStringLiteral("Всего приборов учета: 1"),
                        {{1, 1, ""}, {1, 8, ""}, {1, 10, ""}, {1, 11, "21"}}};
    // The readings of an address: a device row per device, the object without devices a row
    // of its own; references that are none show the ids' conversion, 0.
    cases << ModuleCase{"plug_readings",
                        "Get_PeriodValues",
                        {},
                        Filters::OrganisationAndAddress,
                        3,
                        QStringLiteral("Всего приборов учета: 2"),
                        {{1, 0, ""}, {1, 1, ""}, {1, 2, "0"}, {1, 4, "0"}, {2, 5, ""}},
                        QString()};
    // The technological data of one device: a record whose values hold other elements.
    cases << ModuleCase{"plug_techdata",
                        "Get_TechnicalData",
                        {{"DeviceId", 5001}},
                        Filters::Organisation,
                        3,
                        all,
                        {{1, 0, "2"}, {1, 1, ""}, {2, 2, ""}}};
    // LoRa devices: a row per channel, the device without channels has none.
    cases << ModuleCase{
        "plug_lorameters", "Get_LoRaTable", {}, Filters::Organisation, 2, QString(), {{1, 0, "1234"}, {1, 3, "102"}},
        QString()};
    cases << ModuleCase{"plug_staging", "Get_TmpDevTable", {},       Filters::Organisation, 3,
                        QString(),      {{1, 0, ""}},      QString()};
    return cases;
}

} // namespace

Q_DECLARE_METATYPE(ModuleCase)

class OddRowsTest : public QObject, private ListFormBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyRowShown_data();
    void everyRowShown();
    void badOwnIdKeepsRowsBefore_data();
    void badOwnIdKeepsRowsBefore();

private:
    // Opens the module for a system administrator and loads the reply into its table.
    QTableWidget* load(const ModuleCase& module, const QJsonArray& reply);
};

void OddRowsTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    host.session()->setUserId(44);
    QStringList files;
    for (const ModuleCase& module : moduleCases())
        files << pluginPath(module.module);
    QVERIFY2(loadModules(files), qPrintable(benchError()));
}

void OddRowsTest::init()
{
    QVERIFY(beginTest());
}

void OddRowsTest::cleanup()
{
    endTest();
}

QTableWidget* OddRowsTest::load(const ModuleCase& module, const QJsonArray& reply)
{
    if (!server.installFixture(module.command, tableRule(reply)))
        return nullptr;
    form.reset(host.openForm(modules.value(module.module), 1, 0, module.parameters));
    if (!form)
        return nullptr;
    FormDriver driver(form.get());
    if (driver.filter(QStringLiteral("comboBox_FilterCompany")))
        driver.chooseData(QStringLiteral("comboBox_FilterCompany"), 101);
    if (module.filters == Filters::OrganisationAndAddress)
        driver.chooseData(QStringLiteral("comboBox_FilterAddress"), 1001);
    if (module.filters == Filters::NoAddress)
        driver.choose(QStringLiteral("comboBox_FilterAddress"), 0);
    log->clear();
    if (!driver.update())
        return nullptr;
    return driver.table();
}

void OddRowsTest::everyRowShown_data()
{
    QTest::addColumn<ModuleCase>("module");
    for (const ModuleCase& module : moduleCases())
        QTest::addRow("%s %d", qPrintable(module.module), int(module.filters)) << module;
}

void OddRowsTest::everyRowShown()
{
    QFETCH(ModuleCase, module);
    QTableWidget* table = load(module, oddReply());
    QVERIFY(table);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList());
    QCOMPARE(table->rowCount(), module.rows);
    if (!module.count.isEmpty())
        QCOMPARE(FormDriver(form.get()).countText(), module.count);
    for (const Cell& cell : module.cells) {
        const QTableWidgetItem* item = table->item(cell.row, cell.column);
        QVERIFY2(item, qPrintable(QStringLiteral("no cell %1,%2").arg(cell.row).arg(cell.column)));
        QCOMPARE(item->text(), cell.text);
    }
}

void OddRowsTest::badOwnIdKeepsRowsBefore_data()
{
    QTest::addColumn<ModuleCase>("module");
    for (const ModuleCase& module : moduleCases()) {
        if (!module.badId.isEmpty())
            QTest::addRow("%s %d", qPrintable(module.module), int(module.filters)) << module;
    }
}

void OddRowsTest::badOwnIdKeepsRowsBefore()
{
    QFETCH(ModuleCase, module);
    QJsonArray reply = oddReply(2.5);
    if (module.filters == Filters::OrganisationAndAddress && module.module == QLatin1String("plug_meterstatus")) {
        // By address the own id is the device's.
        QJsonObject object = reply.at(1).toObject();
        object.insert(QStringLiteral("devices"), QJsonArray{device(2.5, "ВСХ-20")});
        reply.replace(1, object);
    }
    QTableWidget* table = load(module, reply);
    QVERIFY(table);
    QCOMPARE(log->eventsOf(QStringLiteral("Ошибка")), QStringList{module.badId});
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(table->item(0, 0));
}

QTEST_MAIN(OddRowsTest)
#include "OddRowsTest.moc"

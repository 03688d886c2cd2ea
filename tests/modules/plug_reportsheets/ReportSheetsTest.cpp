#include "testkit/DateLocaleMain.h"
#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/RequestParameters.h"
#include "testkit/StandinServer.h"
#include "testkit/WithoutPermissionOverride.h"

#include "frame/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using talvix::test::commandNames;
using talvix::test::fieldMap;
using talvix::test::findWidget;
using talvix::test::FormDriver;
using talvix::test::PluginHost;
using talvix::test::requestParameters;
using talvix::test::StandinServer;
using talvix::test::UserLog;

namespace {

// The three filter strings double as the answer given to the save dialog and as the switch in
// savesTheSheet() that picks how the written file is read back.
const QString kPdf = QStringLiteral("Документ PDF (*.pdf)");
const QString kOdf = QStringLiteral("Документ ODF (*.odf)");
const QString kHtml = QStringLiteral("Документ HTML (*.html)");
// Log entries are "kind: text" strings compared whole, so any change of wording in the module
// shows up as a failed comparison.
const QString kBusyUpdate = QStringLiteral("busy: Запрос таблицы показаний приборов учета...");

// Blocks for up to 30 seconds and returns standard output only. A program that can't start yields
// an empty string, so the caller's contains() check is what fails.
QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One meter reading. The titleId of 5 is only a default that premises() overwrites, and both calls
// there leave postfixNum at 0.
QJsonObject value(const QString& val, int postfixNum = 0)
{
    return {{"edId", 10}, {"titleId", 5}, {"prefixNum", 0}, {"postfixNum", postfixNum}, {"val", val}};
}

// One row of the report table: a single object with a single device, which has one starting and
// one closing reading. Consumption is not in the row; with "12.5" and "20.25" the sheet has to
// work out 7.75 itself.
QJsonObject premises(const QString& name, qint64 objectId, int devType, const QString& serial, const QString& start,
                     const QString& end)
{
    // Device type 2 takes title 1 and other types take 5, so the two rows installed by init()
    // differ in this field as well as in their numbers.
    const int titleId = devType == 2 ? 1 : 5;
    QJsonObject startValue = value(start);
    QJsonObject endValue = value(end);
    // insert() replaces the value under an existing key, so the default from value() doesn't
    // remain beside the new one.
    startValue.insert("titleId", titleId);
    endValue.insert("titleId", titleId);
    const QJsonObject device{{"devType", devType},
                             {"zavNum", serial},
                             {"modelName", "СВ-15"},
                             {"startDate", "2021-06-25 00:00"},
                             {"endDate", "2021-07-24 00:00"},
                             {"startValues", QJsonArray{startValue}},
                             {"endValues", QJsonArray{endValue}}};
    // The subscriber code is "77" put in front of the object id, so 2002 gives "772002". JSON
    // numbers are doubles, which hold ids exactly up to 2^53.
    return {{"obj", name},
            {"objType", 5},
            {"objectId", double(objectId)},
            {"abonentCode", QString("77" + QString::number(objectId))},
            {"devices", QJsonArray{device}}};
}

using Fields = QMap<QString, QString>;

} // namespace

class ReportSheetsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, and init() before each test function and again before each
    // of its data rows.
    void initTestCase();
    void init();

    void companyIdPerAccountType_data();
    void companyIdPerAccountType();
    void presetsSelectOrganisationAndDevice_data();
    void presetsSelectOrganisationAndDevice();
    void presetWinsOverTheSavedOrganisation();
    void organisationChangeRefillsAddressAndDevices_data();
    void organisationChangeRefillsAddressAndDevices();
    void emptyDeviceListRefusesTheHeatSheet();
    void reportDates_data();
    void reportDates();
    void monthPickerInNominative();
    void registerSendsTwoRequests();
    void hourReportOnlyForHeatKinds();
    void faultyReplyLeavesOutputDisabled();
    void savesTheSheet_data();
    void savesTheSheet();
    void unwritableFolderIsReported();

private:
    // The callers take ownership: they put the returned form into a unique_ptr, so it is destroyed
    // before the next row starts.
    QWidget* open(ushort accountType = 2);
    void writeSettings(const QMap<QString, QString>& values);
    // The requests sent after the mark; the fixtures stay installed.
    void markRequests();
    QList<QJsonObject> requestsSinceMark() const;
    QList<QJsonObject> reportRequests() const;

    // The process id in the name keeps two test runs on one machine apart. Being declared before
    // host, the server is also destroyed after it.
    StandinServer server{QStringLiteral("tst_plug_reportsheets-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    module::Interface* module = nullptr;
    // Length of the server's request list at the last mark. init() sets it to 0, so a test that
    // sets no mark sees the list from its start.
    int seenRequests = 0;
};

void ReportSheetsTest::initTestCase()
{
    QString why;
    module = talvix::test::loadModuleUnderTest(&host, server, &translator,
                                               talvix::test::pluginPath(QStringLiteral("plug_reportsheets")), &why,
                                               talvix::test::CoreModules::SessionAndTransport);
    // On failure QVERIFY2 returns from the function, so the calls on module below are not reached
    // with a null pointer; the reason written to why is printed.
    QVERIFY2(module, qPrintable(why));
    host.session()->setServerTimeout(5);
    module->init(host.window(), host.coreModules());
}

void ReportSheetsTest::init()
{
    QVERIFY(server.reset());
    // Static, so it keeps rising across rows: the first row runs as user 301, the next as 302. The
    // id is set before writeSettings(), which asks the session for its file name.
    static qint64 userId = 300;
    host.session()->setUserId(++userId);
    // 10 July 2021 belongs to the report month that runs from 2021-06-25 to 2021-07-24, the same
    // dates premises() gives its devices.
    talvix::Clock::set(QDateTime(QDate(2021, 7, 10), QTime(9, 0)));
    seenRequests = 0;
    writeSettings({});
    using talvix::test::idNameRow;
    using talvix::test::tableRule;
    // Two organisations are needed so that a test can switch from one to the other. Id 102 also
    // appears as hexadecimal 66 in presetWinsOverTheSavedOrganisation().
    QVERIFY(server.installFixture("Get_CompanyList",
                                  tableRule({idNameRow(101, "ООО «Водоканал»"), idNameRow(102, "АО «Теплосеть»")})));
    QVERIFY(server.installFixture("Get_AddressTable", tableRule({idNameRow(1001, "г. Тула, ул. Ленина, д. 5")})));
    // Serial H-1 stands at positions 0 and 2 on purpose: it shows which of two equal serials a
    // preset selects. C-1 at position 1 is unique.
    QVERIFY(server.installFixture("Get_Devices",
                                  tableRule({QJsonObject{{"id", 6001}, {"modelName", "ТВ7"}, {"zavNum", "H-1"}},
                                             QJsonObject{{"id", 6002}, {"modelName", "ТВ7"}, {"zavNum", "C-1"}},
                                             QJsonObject{{"id", 6003}, {"modelName", "ТВ7"}, {"zavNum", "H-1"}}})));
    // The first row gives 20.25 - 12.5 = 7.75, expected in sheets as "7,750"; the second gives
    // 1500 - 1000 = 500, expected as "500,00". Kinds 0, 2 and 4 all count two devices from this
    // reply.
    QVERIFY(server.installFixture("Get_Report", tableRule({premises("офис 1", 2002, 22, "12345678", "12.5", "20.25"),
                                                           premises("офис 2", 2003, 2, "E-77", "1000", "1500")})));
}

// Replaces the plugin's whole settings group rather than merging into it, so an empty map clears
// the presets. Tests call it before open(), so that the form finds the values when it is built.
void ReportSheetsTest::writeSettings(const QMap<QString, QString>& values)
{
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    settings.remove(QStringLiteral("plug_reportsheets"));
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        settings.setValue("plug_reportsheets/" + entry.key(), entry.value());
    // Writes the file at once, so another QSettings object on the same file can read the new
    // values.
    settings.sync();
}

QWidget* ReportSheetsTest::open(ushort accountType)
{
    // Account types above 128 are opened with organisation 101, the rest with 0. Type 131
    // therefore gets 101, and type 128 gets 0.
    return host.openForm(module, accountType, accountType > 128 ? 101 : 0);
}

void ReportSheetsTest::markRequests()
{
    seenRequests = server.requests().size();
}

QList<QJsonObject> ReportSheetsTest::requestsSinceMark() const
{
    // With no new requests the mark equals the list size and mid() returns an empty list, which
    // the tests use to prove that nothing was sent.
    return server.requests().mid(seenRequests);
}

QList<QJsonObject> ReportSheetsTest::reportRequests() const
{
    QList<QJsonObject> found;
    for (const QJsonObject& request : requestsSinceMark()) {
        // Filtering by command lets a test look at report requests alone, whatever list loading
        // happened after the mark.
        if (fieldMap(request).value("CMD") == "Get_Report")
            found << request;
    }
    return found;
}

// 128 and 131 lie on either side of the limit: up to 128 the user picks an organisation and its id
// is sent, above it the parameter is expected to be empty.
void ReportSheetsTest::companyIdPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("companyId");
    QTest::newRow("system user, organisation chosen") << 2 << "101";
    QTest::newRow("last system type") << 128 << "101";
    QTest::newRow("organisation's own account") << 131 << QString();
}

void ReportSheetsTest::companyIdPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(QString, companyId);
    // An empty table is a valid answer for kind 8: the update must log no error, and the count
    // line still reads one device.
    QVERIFY(server.installFixture("Get_Report", talvix::test::tableRule({})));
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    FormDriver driver(form.get());
    if (accountType <= 128)
        QVERIFY(driver.chooseData("comboBox_FilterCompany", 101));
    // Set after the organisation is chosen, so the requests caused by that choice are left out.
    markRequests();
    QVERIFY(driver.choose("comboBox_FilterReport", 8));
    const Fields devices = requestParameters(server.lastRequest());
    QCOMPARE(fieldMap(server.lastRequest()).value("CMD"), QString("Get_Devices"));
    // A missing parameter and an empty one both read as an empty string here, so the row for type
    // 131 accepts either.
    QCOMPARE(devices.value("CompanyId"), companyId);
    QCOMPARE(devices.value("ResCode"), QString("6"));
    QCOMPARE(devices.value("ObjType"), QString("8"));
    // Created after the device list has loaded, so it holds only what the update reports.
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    QVERIFY2(log.eventsOf("Ошибка").isEmpty(), qPrintable(log.events().join('\n')));
    QCOMPARE(requestParameters(reportRequests().last()).value("CompanyId"), companyId);
    // The heat computer's sheet replaces the update hint.
    QCOMPARE(findWidget<QLabel>(form.get(), "label_ActCount")->text(), QString("Всего приборов учета: 1"));
}

// The index is the device's position in the Get_Devices reply. C-1 is found at 1; H-1 matches 0
// and 2, and 2 is expected, so the later match wins. Without presets the first device is taken.
void ReportSheetsTest::presetsSelectOrganisationAndDevice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withPresets");
    QTest::addColumn<int>("deviceIndex");
    QTest::addColumn<QString>("company");
    QTest::newRow("no group: first device") << 9 << false << 0 << "Нет";
    QTest::newRow("cold water computer") << 7 << true << 1 << "АО «Теплосеть»";
    QTest::newRow("heat computer, the later row") << 8 << true << 2 << "АО «Теплосеть»";
}

void ReportSheetsTest::presetsSelectOrganisationAndDevice()
{
    QFETCH(int, kind);
    QFETCH(bool, withPresets);
    QFETCH(int, deviceIndex);
    QFETCH(QString, company);
    if (withPresets)
        writeSettings(
            {{"presetOrganisation", "АО «Теплосеть»"}, {"presetSerialColdWater", "C-1"}, {"presetSerialHeat", "H-1"}});
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QComboBox* companies = driver.filter("comboBox_FilterCompany");
    QCOMPARE(companies->currentText(), company);
    // The organisation box is locked exactly when a preset chose its value.
    QCOMPARE(companies->isEnabled(), !withPresets);
    QVERIFY(driver.choose("comboBox_FilterReport", kind));
    QComboBox* devices = driver.filter("comboBox_FilterDevice");
    QCOMPARE(devices->count(), 3);
    QCOMPARE(devices->itemText(0), QString("ТВ7,  Зав.№H-1"));
    QCOMPARE(devices->currentIndex(), deviceIndex);
    // The device box is expected to be disabled in all three rows, including the one without
    // presets.
    QVERIFY(!devices->isEnabled());
    QVERIFY(findWidget<QCheckBox>(form.get(), "checkBox_Hour")->isEnabled());
    // The other kinds need no device: the box empties without a request.
    markRequests();
    QVERIFY(findWidget<QCheckBox>(form.get(), "checkBox_Hour")->isEnabled());
    // Ticked before the switch to kind 3, so the later check proves that the switch clears the box
    // and not merely that it was never set.
    findWidget<QCheckBox>(form.get(), "checkBox_Hour")->setChecked(true);
    QVERIFY(driver.choose("comboBox_FilterReport", 3));
    QCOMPARE(devices->count(), 0);
    QVERIFY(!findWidget<QCheckBox>(form.get(), "checkBox_Hour")->isChecked());
    QVERIFY(!findWidget<QCheckBox>(form.get(), "checkBox_Hour")->isEnabled());
    QVERIFY(requestsSinceMark().isEmpty());
}

// The site's organisation is chosen over the one the user saved, and opening with it
// leaves that saved choice as it was.
void ReportSheetsTest::presetWinsOverTheSavedOrganisation()
{
    // The session key under which the form keeps the user's own choice. It is read three times:
    // after the choice is made, after a form with a preset has closed, and through the last form's
    // selection.
    const QString key = QStringLiteral("Form_plug_reportsheets_comboBox_FilterCompany");
    {
        // The inner scope destroys the form, so the value is checked after closing as well as
        // choosing.
        std::unique_ptr<QWidget> form(open());
        QVERIFY(FormDriver(form.get()).chooseData("comboBox_FilterCompany", 101));
    }
    QCOMPARE(host.session()->value(key, QString()).toString(), QString("ООО «Водоканал»"));
    writeSettings({{"presetOrganisation", "АО «Теплосеть»"}});
    // Set before the form opens, because the list requests made while opening are part of what is
    // compared.
    markRequests();
    {
        std::unique_ptr<QWidget> form(open());
        FormDriver driver(form.get());
        QComboBox* companies = driver.filter("comboBox_FilterCompany");
        QCOMPARE(companies->currentText(), QString("АО «Теплосеть»"));
        QVERIFY(!companies->isEnabled());
        QVERIFY(driver.choose("comboBox_FilterReport", 7));
        QCOMPARE(commandNames(requestsSinceMark()),
                 (QStringList{"Get_CompanyList", "Get_AddressTable", "Get_Devices"}));
        // The same organisation is written in two ways: the address request carries 16 hexadecimal
        // digits, where 0x66 is 6 * 16 + 6 = 102, and the device request carries the decimal
        // number.
        QCOMPARE(fieldMap(requestsSinceMark().at(1)).value("CompanyId"), QString("0x0000000000000066"));
        QCOMPARE(fieldMap(requestsSinceMark().at(2)).value("CompanyId"), QString("102"));
    }
    QCOMPARE(host.session()->value(key, QString()).toString(), QString("ООО «Водоканал»"));
    // Without the preset the saved organisation comes back.
    writeSettings({});
    std::unique_ptr<QWidget> form(open());
    QComboBox* companies = FormDriver(form.get()).filter("comboBox_FilterCompany");
    QCOMPARE(companies->currentText(), QString("ООО «Водоканал»"));
    QVERIFY(companies->isEnabled());
}

// The order of events is part of the expectation. When addresses arrive, the device loading starts
// inside the address loading, so both "hide" entries come last. When they are refused, the first
// wait ends and its error is shown before the device step begins; that step then fails for want of
// an address and sends no Get_Devices.
void ReportSheetsTest::organisationChangeRefillsAddressAndDevices_data()
{
    QTest::addColumn<QJsonObject>("addresses");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("savedAddress");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("addresses read") << talvix::test::tableRule(
        {talvix::test::idNameRow(1002, "г. Тула, ул. Мира, д. 1")})
                                    << QStringList{"busy: Обновление списка адресов...",
                                                   "busy: Чтение списка устройств...", "hide", "hide"}
                                    << "г. Тула, ул. Мира, д. 1" << QStringList{"Get_AddressTable", "Get_Devices"};
    QTest::newRow("addresses refused")
        << talvix::test::refusedRule("TABLE")
        << QStringList{"busy: Обновление списка адресов...", "hide", "Ошибка: Отказано сервером",
                       "busy: Чтение списка устройств...",   "hide", "Ошибка: Не удалось определить параметры адреса."}
        << QString() << QStringList{"Get_AddressTable"};
}

// A new organisation saves its first address and reloads the devices; a failed address
// refill is shown first, and the devices of the former address go all the same.
void ReportSheetsTest::organisationChangeRefillsAddressAndDevices()
{
    QFETCH(QJsonObject, addresses);
    QFETCH(QStringList, events);
    QFETCH(QString, savedAddress);
    QFETCH(QStringList, commands);
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    // Kind 7 needs a device, so the list is filled for the first address before the organisation
    // changes. Without those three entries the emptied list at the end would prove nothing.
    QVERIFY(driver.choose("comboBox_FilterReport", 7));
    QCOMPARE(driver.filter("comboBox_FilterDevice")->count(), 3);
    // Replaced only after the form has loaded, so opening succeeds in both rows and just the
    // refill sees the new reply.
    QVERIFY(server.installFixture("Get_AddressTable", addresses));
    markRequests();
    UserLog log(host.sessionObject());
    QVERIFY(driver.chooseData("comboBox_FilterCompany", 102));
    QCOMPARE(log.events(), events);
    QCOMPARE(commandNames(requestsSinceMark()), commands);
    // The refill stores the new address without the user choosing it; after a refusal the stored
    // value is empty.
    QCOMPARE(host.session()->value("Form_plug_reportsheets_comboBox_FilterAddress", QString()).toString(),
             savedAddress);
    if (commands.contains("Get_Devices")) {
        const Fields devices = requestParameters(requestsSinceMark().last());
        QCOMPARE(devices.value("CompanyId"), QString("102"));
        // 1002 is the address that came with the refill, so the devices are not requested for the
        // former 1001.
        QCOMPARE(devices.value("AddressId"), QString("1002"));
        QCOMPARE(driver.filter("comboBox_FilterDevice")->count(), 3);
    } else {
        QCOMPARE(driver.filter("comboBox_FilterDevice")->count(), 0);
    }
}

void ReportSheetsTest::emptyDeviceListRefusesTheHeatSheet()
{
    QVERIFY(server.installFixture("Get_Devices", talvix::test::tableRule({})));
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 7));
    QComboBox* devices = driver.filter("comboBox_FilterDevice");
    // An empty reply still leaves one entry, the "not found" text, so a count of 1 doesn't mean
    // that a device is available.
    QCOMPARE(devices->count(), 1);
    QCOMPARE(devices->itemText(0), QString("Устройства не найдены"));
    markRequests();
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    // The busy message appears and is hidden before the error, yet no Get_Report leaves: the
    // missing device is noticed on the client's side.
    QCOMPARE(log.events(), (QStringList{kBusyUpdate, "hide", "Ошибка: Не указан прибор учета."}));
    QVERIFY(reportRequests().isEmpty());
}

// A month runs from the 25th of the month before to the 24th, so January 2022 starts on
// 2021-12-25. A period may span 365 days: 2021-01-01 to 2022-01-01 passes and one day more is
// refused. Hourly sheets stop at 32 days, which from 1 January is 2 February. Empty expected dates
// mark a row that must be refused.
void ReportSheetsTest::reportDates_data()
{
    QTest::addColumn<bool>("month");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<QString>("sentStart");
    QTest::addColumn<QString>("sentEnd");
    QTest::addColumn<QString>("caption");
    QTest::newRow("July") << true << QDate(2021, 7, 10) << QDate() << 4 << false << "2021-06-25"
                          << "2021-07-24"
                          << "за 07-2021";
    QTest::newRow("January") << true << QDate(2022, 1, 3) << QDate() << 4 << false << "2021-12-25"
                             << "2022-01-24"
                             << "за 01-2022";
    // Kind 0 writes the month as a word in its caption, while kind 4 writes it as a number.
    QTest::newRow("month in words") << true << QDate(2026, 12, 1) << QDate() << 0 << false << "2026-11-25"
                                    << "2026-12-24"
                                    << "за ДЕКАБРЬ 2026";
    // The start lies after the end; the two are exchanged in the request and in the caption alike.
    QTest::newRow("period swapped") << false << QDate(2021, 3, 5) << QDate(2021, 3, 1) << 4 << false << "2021-03-01"
                                    << "2021-03-05"
                                    << "01.03.2021 - 05.03.2021";
    QTest::newRow("365 days") << false << QDate(2021, 1, 1) << QDate(2022, 1, 1) << 4 << false << "2021-01-01"
                              << "2022-01-01"
                              << "01.01.2021 - 01.01.2022";
    QTest::newRow("366 days") << false << QDate(2021, 1, 1) << QDate(2022, 1, 2) << 4 << false << QString() << QString()
                              << QString();
    QTest::newRow("hourly 32 days") << false << QDate(2021, 1, 1) << QDate(2021, 2, 2) << 8 << true << "2021-01-01"
                                    << "2021-02-02"
                                    << "01.01.2021 - 02.02.2021";
    QTest::newRow("hourly 33 days") << false << QDate(2021, 1, 1) << QDate(2021, 2, 3) << 8 << true << QString()
                                    << QString() << QString();
}

void ReportSheetsTest::reportDates()
{
    QFETCH(bool, month);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, kind);
    QFETCH(bool, hourly);
    QFETCH(QString, sentStart);
    QFETCH(QString, sentEnd);
    QFETCH(QString, caption);
    // Kinds from 7 up get an empty table in place of the meter rows installed by init().
    if (kind >= 7)
        QVERIFY(server.installFixture("Get_Report", talvix::test::tableRule({})));
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    // The kind comes before the hour box, because changing the kind can clear and disable that
    // box.
    QVERIFY(driver.choose("comboBox_FilterReport", kind));
    findWidget<QRadioButton>(form.get(), month ? "radioButton_Month" : "radioButton_Period")->setChecked(true);
    findWidget<QDateEdit>(form.get(), "dateEdit")->setDate(start);
    // Month rows carry an invalid end date, and for them the second date field is left alone.
    if (end.isValid())
        findWidget<QDateEdit>(form.get(), "dateEdit_End")->setDate(end);
    findWidget<QCheckBox>(form.get(), "checkBox_Hour")->setChecked(hourly);
    markRequests();
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    if (sentStart.isEmpty()) {
        // The refusal happens before any report request is sent. driver.update() still returns
        // true for it, so the message and the missing request are the real checks.
        QVERIFY(log.events().contains("Ошибка: Слишком большой период выборки."));
        QVERIFY(reportRequests().isEmpty());
        return;
    }
    const Fields fields = requestParameters(reportRequests().last());
    QCOMPARE(fields.value("StartDate"), sentStart);
    QCOMPARE(fields.value("EndDate"), sentEnd);
    QCOMPARE(fields.value("AddressId"), QString("1001"));
    QVERIFY(findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().contains(caption));
}

// The month picker names the month on its own ("декабрь", not the genitive "декабря");
// the period mode's date shows numbers in the same field.
void ReportSheetsTest::monthPickerInNominative()
{
    std::unique_ptr<QWidget> form(open());
    auto* picker = findWidget<QDateEdit>(form.get(), "dateEdit");
    picker->setDate(QDate(2026, 12, 1));
    // Passes before any radio button is touched, so a new form starts in month mode.
    QCOMPARE(picker->text(), QString("декабрь 2026"));
    findWidget<QRadioButton>(form.get(), "radioButton_Period")->setChecked(true);
    // Switching the mode changes only the display format: the date stays 1 December 2026 and
    // returns as month and year afterwards.
    QCOMPARE(picker->text(), QString("01.12.2026"));
    findWidget<QRadioButton>(form.get(), "radioButton_Month")->setChecked(true);
    QCOMPARE(picker->text(), QString("декабрь 2026"));
}

void ReportSheetsTest::registerSendsTwoRequests()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 6));
    markRequests();
    QVERIFY(driver.update());
    // The order counts: resource code 2 is asked for first, then 3.
    const QList<QJsonObject> requests = reportRequests();
    QCOMPARE(requests.size(), 2);
    Fields cold = requestParameters(requests.at(0));
    Fields hot = requestParameters(requests.at(1));
    // take() removes the code from the map as it reads it, so the remaining parameters can be
    // compared as a whole and must be identical.
    QCOMPARE(cold.take("ResCode"), QString("2"));
    QCOMPARE(hot.take("ResCode"), QString("3"));
    QCOMPARE(cold, hot);
    QCOMPARE(cold.value("ObjType"), QString("0"));
    QVERIFY(findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().contains("ВСЕГО ПОТРЕБЛЕНИЕ"));
}

// One form goes through kinds 0 to 9 in turn, so a parameter left over from an earlier kind would
// be noticed too.
void ReportSheetsTest::hourReportOnlyForHeatKinds()
{
    QVERIFY(server.installFixture("Get_Report", talvix::test::tableRule({})));
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    for (int kind = 0; kind < 10; ++kind) {
        QVERIFY(driver.choose("comboBox_FilterReport", kind));
        auto* hourly = findWidget<QCheckBox>(form.get(), "checkBox_Hour");
        // The box is ticked wherever the form allows it; the check on HourReport then shows that
        // kinds below 7 never offer or send it.
        if (hourly->isEnabled())
            hourly->setChecked(true);
        markRequests();
        QVERIFY(driver.update());
        // Kind 6 sends two report requests, so the last one is taken for each kind.
        const Fields fields = requestParameters(reportRequests().last());
        // Below 7 both parameters must be absent altogether, not sent with a negative or empty
        // value.
        QCOMPARE(fields.contains("HourReport"), kind >= 7);
        QCOMPARE(fields.contains("DeviceId"), kind >= 7);
        if (kind >= 7)
            QCOMPARE(fields.value("HourReport"), QString("TRUE"));
    }
}

void ReportSheetsTest::faultyReplyLeavesOutputDisabled()
{
    // The row has a name but no devices. It is a readable reply with the wrong structure, so the
    // error comes from building the sheet: nothing is displayed, and saving and printing stay
    // disabled.
    QVERIFY(server.installFixture("Get_Report", talvix::test::tableRule({QJsonObject{{"obj", "офис 1"}}})));
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 4));
    UserLog log(host.sessionObject());
    QVERIFY(driver.update());
    QCOMPARE(log.events(), (QStringList{kBusyUpdate, "hide", "Ошибка: Неверная структура данных"}));
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActSave")->isEnabled());
    QVERIFY(!findWidget<QToolButton>(form.get(), "toolButton_ActPrint")->isEnabled());
    QVERIFY(findWidget<QTextEdit>(form.get(), "textEdit")->toPlainText().isEmpty());
}

// For kind 0 the expected "1000,00" is the starting reading of the second row; the others expect
// consumption, 500 or 7.75, with a decimal comma. The portrait flag is used only for PDF files.
void ReportSheetsTest::savesTheSheet_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("portrait");
    QTest::newRow("electricity register as PDF") << 0 << kPdf << "register.pdf"
                                                 << "1000,00" << true;
    QTest::newRow("non-residential electricity as PDF") << 2 << kPdf << "office.pdf"
                                                        << "500,00" << false;
    QTest::newRow("cold water as PDF") << 4 << kPdf << "water.pdf"
                                       << "7,750" << false;
    QTest::newRow("cold water as ODF") << 4 << kOdf << "water.odf"
                                       << "7,750" << false;
    QTest::newRow("cold water as HTML") << 4 << kHtml << "water.html"
                                        << "7,750" << false;
}

void ReportSheetsTest::savesTheSheet()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QFETCH(bool, portrait);
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", kind));
    QVERIFY(driver.update());
    QVERIFY(findWidget<QToolButton>(form.get(), "toolButton_ActSave")->isEnabled());
    QCOMPARE(driver.countText(), QString("Всего приборов учета: 2"));
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    UserLog log(host.sessionObject());
    // The answer to the file dialog has to be ready before the click that opens it.
    log.answerFilesWith(path, filter);
    QVERIFY(driver.click("toolButton_ActSave"));
    QCOMPARE(log.events(), (QStringList{"file: Сохранить отчет", "Информация: Отчет сохранен"}));
    if (filter == kPdf) {
        // The final "-" sends the extracted text to standard output, the only channel that tool()
        // returns, and the encoding matches its UTF-8 decoding.
        const QString text = tool("pdftotext", {"-enc", "UTF-8", path, "-"});
        QVERIFY2(text.contains(expected) && text.contains("ИТОГО"), qPrintable(text));
        // The narrow subscriber code column widens to its header word instead of splitting it.
        QVERIFY2(text.contains("абонента"), qPrintable(text));
        // A4 in points, with an optional fraction before the "x". The pattern has no end anchor,
        // so "595.32 x 842.04" matches as well as "595 x 842".
        const QString size = portrait ? "595(\\.\\d+)? x 842" : "842(\\.\\d+)? x 595";
        QVERIFY(tool("pdfinfo", {path}).contains(QRegularExpression("Page size:\\s+" + size)));
    } else if (filter == kOdf) {
        // An ODF document is a zip archive; -p prints the body text's XML without unpacking
        // anything to disk.
        QVERIFY(tool("unzip", {"-p", path, "content.xml"}).contains(expected));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(expected));
        QVERIFY(html.contains("9pt"));
    }
}

void ReportSheetsTest::unwritableFolderIsReported()
{
    std::unique_ptr<QWidget> form(open());
    FormDriver driver(form.get());
    QVERIFY(driver.choose("comboBox_FilterReport", 4));
    QVERIFY(driver.update());
    QTemporaryDir dir;
    // Without the write bit no file can be created in the folder, though it can still be entered
    // and listed.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    UserLog log(host.sessionObject());
    log.answerFilesWith(dir.filePath("sheet.pdf"), kPdf);
    {
        // Lives for the click alone. A process with superuser rights could otherwise write there
        // despite the folder's mode, and the save would succeed.
        talvix::test::WithoutPermissionOverride asUser;
        QVERIFY(driver.click("toolButton_ActSave"));
    }
    // Write access is given back so that QTemporaryDir can remove the folder's contents when it
    // goes out of scope.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(log.events(), (QStringList{"file: Сохранить отчет", "Ошибка: Отчет не сохранен"}));
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc file has to be included after it;
// without that its meta-object code would be missing.
TALVIX_TEST_MAIN_WITH_DATE_LOCALE(ReportSheetsTest)
#include "ReportSheetsTest.moc"

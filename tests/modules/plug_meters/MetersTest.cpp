#include "../DeviceListsSupport.h"

#include "testkit/AccessRuleChecks.h"
#include "testkit/BusyPages.h"
#include "testkit/RecordedRequests.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPluginLoader>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using talvix::test::addAccessRuleRows;
using talvix::test::commandNames;
using talvix::test::fieldMap;
using talvix::test::findWidget;
using talvix::test::StandinServer;
using talvix::test::verifyAccessRule;
using namespace devicelists;

namespace {

// These texts are matched exactly, down to the trailing dots. In the log a busy message carries
// the "busy: " prefix and is followed by "hide" when the busy window goes away. kHint is what the
// count label reads while the table is not backed by a completed refresh: on a new form, after a
// malformed or failed reply, after a deletion and after a change of organisation.
const QString kYes = QStringLiteral("Да");
const QString kCancel = QStringLiteral("Отмена");
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы устройств...");
const QString kHint = QStringLiteral("<--  Обновите таблицу");

// Builds one row of a table reply. The defaults 0 and 0 give a row whose buttons are enabled, so a
// test passes other values just to move away from that. The id goes in as a double, as JSON
// numbers do, which is exact up to 2^53. Installation, subscriber, verification and information
// are left out on purpose, and meterFill expects empty cells for them.
QJsonObject meterRow(qint64 id, int dataFormat = 0, int connectType = 0)
{
    return {{QStringLiteral("id"), double(id)},
            {QStringLiteral("resCode"), 2},
            {QStringLiteral("loraDataFormat"), dataFormat},
            {QStringLiteral("connectType"), connectType},
            {QStringLiteral("wmbus"), QStringLiteral("ManId: BMT")},
            {QStringLiteral("devInfo"), QStringLiteral("ВСХ-15")}};
}

} // namespace

// QTest runs the private slots in the order they are declared and pairs each test with the slot of
// the same name ending in _data, whose rows it runs one by one. The private base supplies the
// host, the server and the loaded modules, which outlive the single test, so a test that alters
// them has to put them back.
class MetersTest : public QObject, private ListHostBench
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metadata();
    void accessRule_data();
    void accessRule();
    void controlsPerAccountType_data();
    void controlsPerAccountType();
    void withoutCardAndExport();
    void requestFields_data();
    void requestFields();
    void noAddressStopsInstalledQueriesOnly();
    void meterFill();
    void salvenFill_data();
    void salvenFill();
    void channelTexts_data();
    void channelTexts();
    void emptyReply();
    void malformedElementKeepsRowsBefore_data();
    void malformedElementKeepsRowsBefore();
    void failedRequests_data();
    void failedRequests();
    void rowButtons_data();
    void rowButtons();
    void deleteDevice_data();
    void deleteDevice();
    void refusedDelete();
    void openedModules_data();
    void openedModules();
    void cardOpensWithTheDevice();
    void commandMenuForTheRow();
    void exportAndSearch();
    void pulseCounterKindFilters_data();
    void pulseCounterKindFilters();
    void companyRefillsAddresses();
    void manufacturerRefillsModels();
    void savedFiltersRestored();
    void noOrganisationStopsInit();

private:
    // Opens the meter list with the organisation that belongs to the account type and places it on
    // the client's pages. The tests take ownership of the result in a unique_ptr, so the form is
    // destroyed at the end of the test.
    QWidget* open(ushort accountType);
    // Reads the last request the server received, whatever sent it, so call it straight after the
    // action under test. Choosing an organisation or a manufacturer sends requests too.
    Fields lastFields() const;

    // Both are null until initTestCase() has loaded the modules, and are then shared by the tests
    // without being owned here.
    module::Interface* meters = nullptr;
    module::Interface* card = nullptr;
    // The forms sit on the client's pages, which its busy window disables while busy.
    std::unique_ptr<talvix::test::BusyPages> pages;
};

// The order matters: the bench must run before modules are loaded, the modules must be loaded
// before they are looked up by name, and the pages need the finished host. A failed check here
// makes QTest skip the test functions, so they need not test the module pointers again.
void MetersTest::initTestCase()
{
    QVERIFY2(startBench(), qPrintable(benchError()));
    // The time-out row of failedRequests depends on this limit: its reply is held back by a delay
    // of 6000, which has to outlast it. Raising the limit means raising that delay as well.
    host.session()->setServerTimeout(3);
    const QString meterPath = talvix::test::pluginPath(QStringLiteral("plug_meters"));
    const QString cardPath = talvix::test::pluginPath(QStringLiteral("plug_meterinfo"));
    QVERIFY2(loadModules({meterPath, cardPath}), qPrintable(benchError()));
    meters = modules.value(QStringLiteral("plug_meters"));
    card = modules.value(QStringLiteral("plug_meterinfo"));
    // The host lists the card, so the list offers to show it.
    host.session()->setModuleList({new QPluginLoader(meterPath, this), new QPluginLoader(cardPath, this)});
    // Made once and kept for the whole run, because open() places each form through it.
    pages = std::make_unique<talvix::test::BusyPages>(&host);
}

// QTest calls this before each data row as well as before each plain test, so a fixture installed
// for one row is not something the next row should count on.
void MetersTest::init()
{
    QVERIFY(startTest(&host, server));
}

// withoutCardAndExport goes round this helper and calls the host directly, since it has to hand
// over its own set of core modules.
QWidget* MetersTest::open(ushort accountType)
{
    return pages->place(host.openForm(meters, accountType, organisationOf(accountType)));
}

Fields MetersTest::lastFields() const
{
    return sentFields(server.lastRequest());
}

void MetersTest::metadata()
{
    verifyListModuleMetadata(meters, {"plug_meters", "1.0.0", "Приборы учета", "Модуль: Приборы учета.", "Управление",
                                      "meter", 1, 7, ListModuleMetadata::Everywhere});
    // The card is reached through the list's show button, so it must stay out of the menu, the
    // tool bar and the home page.
    QCOMPARE(card->name(), QStringLiteral("plug_meterinfo"));
    QVERIFY(!card->showInMenu() && !card->showOnToolBar() && !card->showOnHomePage());
}

void MetersTest::accessRule_data()
{
    // An account type is passed as a ushort, so 65535 is the top of its range. The values around
    // 128 sit on the border where the list starts to hide the id column and to narrow the
    // organisations.
    addAccessRuleRows({1, 2, 4, 128, 129, 130, 131, 132, 65535});
}

void MetersTest::accessRule()
{
    verifyAccessRule(meters);
    // The card is allowed wherever the list that opens it is.
    verifyAccessRule(card);
}

// "changes" tells whether the add, edit, delete and command buttons show, "notInstalled" whether
// that filter can be chosen, "hidden" lists column indexes and "companies" the ids in the
// organisation box, in order. Type 5 may change devices but not list those not installed; type 129
// loses the id column (0) and sees just organisation 101; type 131 may not change devices either.
// Column 7, the resource code, is hidden for each type listed.
void MetersTest::controlsPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<bool>("notInstalled");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<qint64>>("companies");

    const QList<qint64> all = {0, 101, 102, 103};
    const QList<qint64> own = {101};
    QTest::newRow("1") << 1 << true << true << QList<int>{7} << all;
    QTest::newRow("4") << 4 << true << true << QList<int>{7} << all;
    QTest::newRow("5") << 5 << true << false << QList<int>{7} << all;
    QTest::newRow("128") << 128 << true << false << QList<int>{7} << all;
    QTest::newRow("129") << 129 << true << false << QList<int>{0, 7} << own;
    QTest::newRow("130") << 130 << true << false << QList<int>{0, 7} << own;
    QTest::newRow("131") << 131 << false << false << QList<int>{0, 7} << own;
}

void MetersTest::controlsPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, changes);
    QFETCH(bool, notInstalled);
    QFETCH(QList<int>, hidden);
    QFETCH(QList<qint64>, companies);

    // The log has to exist before the form is opened, or the busy message of the initialisation
    // would be missed.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, QStringLiteral("hide")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Приборы учета"));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    // isVisibleTo() asks whether the button would show if the form did. Plain isVisible() would
    // also depend on the form itself being on screen.
    for (const char* name : {"toolButton_NavAdd", "toolButton_NavEdit", "toolButton_NavDel", "toolButton_NavCmd"})
        QCOMPARE(button(form.get(), name)->isVisibleTo(form.get()), changes);
    QVERIFY(button(form.get(), "toolButton_NavShow")->isVisibleTo(form.get()));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isVisibleTo(form.get()));
    // Nothing has been listed yet, so even the buttons an account may see stay disabled, adding
    // included. meterFill shows export and add becoming available after a refresh.
    for (const char* name : {"toolButton_ActExcel", "toolButton_NavShow", "toolButton_NavAdd", "toolButton_NavEdit",
                             "toolButton_NavDel", "toolButton_NavCmd"})
        QVERIFY2(!button(form.get(), name)->isEnabled(), name);
    QVERIFY(child<QRadioButton>(form.get(), "radioButton_FilterInstall")->isChecked());
    QCOMPARE(child<QRadioButton>(form.get(), "radioButton_FilterNotInstall")->isEnabled(), notInstalled);
    // The ids are collected in box order, so the comparison also catches a duplicate, a missing
    // entry or a changed order, not just a wrong id.
    QList<qint64> ids;
    auto* company = child<QComboBox>(form.get(), "comboBox_FilterCompany");
    for (int index = 0; index < company->count(); ++index)
        ids << company->itemData(index).toLongLong();
    QCOMPARE(ids, companies);
    // The hidden columns are compared after a refresh, once the table has been filled for this
    // account type.
    QVERIFY(refresh(form.get()));
    QCOMPARE(hiddenColumns(child<QTableWidget>(form.get(), "tableWidget_Result")), hidden);
}

// The card's button needs the card module listed, the export button the export module.
void MetersTest::withoutCardAndExport()
{
    // This is a copy, so taking the export module out affects the one form opened below and leaves
    // the host's own map as it was.
    QMap<QString, QPluginLoader*> coreModules = host.coreModules();
    coreModules.remove(QStringLiteral("base_tableexport"));
    const QString meterPath = talvix::test::pluginPath(QStringLiteral("plug_meters"));
    // The shortened list must be set before the form is opened, because the form decides then
    // whether to offer the card's button.
    host.session()->setModuleList({new QPluginLoader(meterPath, this)});
    std::unique_ptr<QWidget> form(host.openForm(meters, 1, 0, coreModules));
    // The other tests have the card listed again.
    host.session()->setModuleList(
        {new QPluginLoader(meterPath, this),
         new QPluginLoader(talvix::test::pluginPath(QStringLiteral("plug_meterinfo")), this)});
    // This check waits until the full module list is back. QVERIFY leaves the function on failure,
    // and leaving earlier would hide the card's button from the tests that follow.
    QVERIFY(form);
    QVERIFY(!button(form.get(), "toolButton_NavShow")->isVisibleTo(form.get()));
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isVisibleTo(form.get()));
    QVERIFY(button(form.get(), "toolButton_NavEdit")->isVisibleTo(form.get()));
    // The list loads as well without the export module.
    button(form.get(), "toolButton_ActUpdate")->click();
    // Three is the number of meters the sample holds for the filters left at their defaults, so
    // the full path from request to count still works.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 3"));
}

// Each row pairs a function that works the open form's filters with the fields the next refresh
// has to send. A filter that must be ignored is tested by setting it and still expecting the
// unchanged base fields.
void MetersTest::requestFields_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Fields>("fields");

    const QString meters = QStringLiteral("Get_DeviceTable");
    // The request of a type 1 account with no filter touched: organisation 0 and the address
    // selected on opening, 1001. The other rows add to this or replace single values through
    // withField().
    const Fields installed = {{QStringLiteral("CMD"), meters},
                              {QStringLiteral("CompanyId"), QStringLiteral("0")},
                              {QStringLiteral("AddressId"), QStringLiteral("1001")}};
    QTest::newRow("no filter") << Setup([](QWidget*) {}) << installed;
    // The organisation has to be chosen before the address, because choosing it refills the
    // address box. Address 1003 is picked from the list of organisation 102.
    QTest::newRow("organisation and address")
        << Setup([](QWidget* form) {
               chooseData(form, "comboBox_FilterCompany", 102);
               chooseData(form, "comboBox_FilterAddress", 1003);
           })
        << withField(withField(installed, QStringLiteral("CompanyId"), QStringLiteral("102")),
                     QStringLiteral("AddressId"), QStringLiteral("1003"));
    // For devices that are not installed the request drops organisation, address, object and
    // object type, even when they are set. Here the object is ticked and object type 3 chosen, yet
    // of the filters just ResCode 2 goes out next to NotInstall 1.
    QTest::newRow("not installed") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterObj", QStringLiteral("кв. 1"));
        tick(form, "checkBox_FilterObj");
        chooseData(form, "comboBox_FilterObjType", 3);
        chooseData(form, "comboBox_FilterRes", 2);
        child<QRadioButton>(form, "radioButton_FilterNotInstall")->setChecked(true);
    })
                                   << Fields{{QStringLiteral("CMD"), meters},
                                             {QStringLiteral("NotInstall"), QStringLiteral("1")},
                                             {QStringLiteral("ResCode"), QStringLiteral("2")}};
    QTest::newRow("object trimmed") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterObj", QStringLiteral("  кв. 1 "));
        tick(form, "checkBox_FilterObj");
    }) << withField(installed, QStringLiteral("Obj"), QStringLiteral("кв. 1"));
    // A ticked object filter of blanks is still sent, as an empty value. The number filters behave
    // differently: in "numbers of blanks" the ticked fields are left out altogether.
    QTest::newRow("object of blanks") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterObj", QStringLiteral("   "));
        tick(form, "checkBox_FilterObj");
    }) << withField(installed, QStringLiteral("Obj"), QString());
    QTest::newRow("object not ticked") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterObj", QStringLiteral("кв. 1"));
    }) << installed;
    QTest::newRow("object type") << Setup([](QWidget* form) { chooseData(form, "comboBox_FilterObjType", 5); })
                                 << withField(installed, QStringLiteral("ObjType"), QStringLiteral("5"));
    QTest::newRow("resource") << Setup([](QWidget* form) { chooseData(form, "comboBox_FilterRes", 6); })
                              << withField(installed, QStringLiteral("ResCode"), QStringLiteral("6"));
    // Switching to pulse counters changes the command and drops the resource, although 6 was
    // chosen first. The expected fields are the base with just CMD replaced, so a leftover ResCode
    // would show up as a difference.
    QTest::newRow("pulse counters send no resource") << Setup([](QWidget* form) {
        chooseData(form, "comboBox_FilterRes", 6);
        child<QRadioButton>(form, "radioButton_FilterDevSalven")->setChecked(true);
    }) << withField(installed, QStringLiteral("CMD"), QStringLiteral("Get_SalvenTable"));
    // Trimming covers tabs as well as spaces and works on both number fields: "\tЗ-77 " goes out
    // as "З-77". The text is not limited to digits.
    QTest::newRow("numbers trimmed") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterWMBusNum", QStringLiteral(" 1234 "));
        tick(form, "checkBox_FilterWMBusNum");
        type(form, "lineEdit_FilterZavNum", QStringLiteral("\tЗ-77 "));
        tick(form, "checkBox_FilterZavNum");
    })
                                     << withField(
                                            withField(installed, QStringLiteral("IdentNum"), QStringLiteral("1234")),
                                            QStringLiteral("ZavNum"), QStringLiteral("З-77"));
    QTest::newRow("numbers of blanks") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterWMBusNum", QStringLiteral("  "));
        tick(form, "checkBox_FilterWMBusNum");
        type(form, "lineEdit_FilterZavNum", QStringLiteral(" "));
        tick(form, "checkBox_FilterZavNum");
    }) << installed;
    QTest::newRow("numbers not ticked") << Setup([](QWidget* form) {
        type(form, "lineEdit_FilterWMBusNum", QStringLiteral("12345678"));
        type(form, "lineEdit_FilterZavNum", QStringLiteral("77"));
    }) << installed;
    // Manufacturer comes first here too, since changing it refills the model box; model 22 is in
    // the list of manufacturer 2.
    QTest::newRow("manufacturer and model")
        << Setup([](QWidget* form) {
               tick(form, "checkBox_FilterManuf");
               chooseData(form, "comboBox_FilterManuf", 2);
               tick(form, "checkBox_FilterModel");
               chooseData(form, "comboBox_FilterModel", 22);
           })
        << withField(withField(installed, QStringLiteral("ManufId"), QStringLiteral("2")), QStringLiteral("ModelId"),
                     QStringLiteral("22"));
    // The model filter counts just together with the manufacturer filter. With the model ticked
    // alone, neither ManufId nor ModelId is sent.
    QTest::newRow("model without manufacturer ticked") << Setup([](QWidget* form) {
        tick(form, "checkBox_FilterModel");
        chooseData(form, "comboBox_FilterModel", 12);
    }) << installed;
    // The negative ids are written straight into the first entries of the boxes. Even with both
    // filters ticked such an id must be left out, not sent as a number.
    QTest::newRow("negative ids") << Setup([](QWidget* form) {
        tick(form, "checkBox_FilterManuf");
        tick(form, "checkBox_FilterModel");
        child<QComboBox>(form, "comboBox_FilterManuf")->setItemData(0, -3);
        child<QComboBox>(form, "comboBox_FilterModel")->setItemData(0, -4);
    }) << installed;
}

// The form is opened for account type 1, which is what the base fields in the data rows assume.
// With type 129, for instance, the organisation would be 101 instead of 0.
void MetersTest::requestFields()
{
    QFETCH(Setup, setup);
    QFETCH(Fields, fields);

    std::unique_ptr<QWidget> form(open(1));
    setup(form.get());
    verifyRefreshSends(form.get(), server, fields);
}

void MetersTest::noAddressStopsInstalledQueriesOnly()
{
    // An organisation without addresses.
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    UserLog log(host.sessionObject());
    // The empty address reply has to be installed before this line, because the form fetches its
    // addresses while it opens.
    std::unique_ptr<QWidget> form(open(2));
    log.clear();
    // Opening the form has already sent requests. They are dropped here, so that the empty list
    // below shows the refused refresh sent none.
    server.reset();
    // The refresh fails on the client's side: the busy window comes up, goes away, and the error
    // follows without the server being asked.
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: Не удалось определить параметры адреса.")}));
    QVERIFY(server.requests().isEmpty());
    // Devices that are not installed are listed without an address, so the same form with the same
    // empty address box now refreshes.
    child<QRadioButton>(form.get(), "radioButton_FilterNotInstall")->setChecked(true);
    QVERIFY(refresh(form.get()));
    QCOMPARE(lastFields().value(QStringLiteral("NotInstall")), QStringLiteral("1"));
}

// Uses one row with the usual fields and one with almost none, so that filled cells, empty cells
// and the default resource code are checked in one table, together with the alternating row
// colours.
void MetersTest::meterFill()
{
    const QJsonObject withoutResource = {{QStringLiteral("id"), 5009}, {QStringLiteral("wmbus"), QStringLiteral("W")}};
    QVERIFY(
        server.installFixture(QStringLiteral("Get_DeviceTable"), tableRule({meterRow(5001, 3, 1), withoutResource})));
    std::unique_ptr<QWidget> form(open(2));
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(headerTexts(table),
             (QStringList{QStringLiteral("Id"), QStringLiteral("Параметры\nWMBus"), QStringLiteral("Прибор\nучета"),
                          QStringLiteral("Установка"), QStringLiteral("Абонент"), QStringLiteral("Поверка"),
                          QStringLiteral("Информация"), QStringLiteral("ResCode")}));
    QCOMPARE(rowTexts(form.get(), 0),
             (QStringList{QStringLiteral("5001"), QStringLiteral("ManId: BMT"), QStringLiteral("ВСХ-15"), QString(),
                          QString(), QString(), QString(), QStringLiteral("2")}));
    // A field the row does not carry is an empty cell; a missing resource code is 0.
    QCOMPARE(rowTexts(form.get(), 1), (QStringList{QStringLiteral("5009"), QStringLiteral("W"), QString(), QString(),
                                                   QString(), QString(), QString(), QStringLiteral("0")}));
    // The id cell carries more than its text: the id as a number, then the data format (3) and the
    // connection type (1) given to meterRow() above. Those last two are what rowButtons varies to
    // enable or disable the buttons.
    const QTableWidgetItem* id = table->item(0, 0);
    QCOMPARE(id->data(Qt::UserRole).toLongLong(), qint64(5001));
    QCOMPARE(id->data(Qt::UserRole + 1).toInt(), 3);
    QCOMPARE(id->data(Qt::UserRole + 2).toInt(), 1);
    QCOMPARE(id->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(table->item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Comparing the whole flag set shows that the cell can be selected but not edited.
    QCOMPARE(table->item(0, 1)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The resource code is kept as a number under the user role besides the cell's text. For the
    // account types checked in controlsPerAccountType this column is hidden from the user.
    QCOMPARE(table->item(0, 7)->data(Qt::UserRole).toInt(), 2);
    // Even rows are white and odd rows light grey. The loop covers columns 0 to 6 and leaves out
    // the resource code column.
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(table->item(0, column)->background().color(), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(table->item(1, column)->background().color(), QColor(0xF0, 0xF0, 0xF0));
    }
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 2"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(button(form.get(), "toolButton_NavAdd")->isEnabled());
}

// The two texts differ in one respect: the system role sees "Id: 5001; " before each device's
// WMBus data and the organisation role does not, in line with the hidden id column. Channels are
// numbered from 0 in the data and from 1 in the titles, and an empty line separates them.
void MetersTest::salvenFill_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("channels");

    // The counter's channels 1 and 2, titled as the meter editor titles them.
    QTest::newRow("system role")
        << 1
        << QStringLiteral("Канал 2:\nId: 5001; WMBus: BMT 12345678 01 16\n"
                          "Водоснабжение (холодная вода); Бетар; ВСХ-15\nЗаводской №: 12345678\nОбъект: кв. 1; "
                          "Абонент: Иванов И. И.\n\n"
                          "Канал 3:\nId: 5002; WMBus: BMT 12345679 01 06\n"
                          "Водоснабжение (горячая вода); Бетар; ВСГ-15\nЗаводской №: 12345679\nОбъект: кв. 1; "
                          "Абонент: Иванов И. И.");
    QTest::newRow("organisation role")
        << 129
        << QStringLiteral("Канал 2:\nWMBus: BMT 12345678 01 16\n"
                          "Водоснабжение (холодная вода); Бетар; ВСХ-15\nЗаводской №: 12345678\nОбъект: кв. 1; "
                          "Абонент: Иванов И. И.\n\n"
                          "Канал 3:\nWMBus: BMT 12345679 01 06\n"
                          "Водоснабжение (горячая вода); Бетар; ВСГ-15\nЗаводской №: 12345679\nОбъект: кв. 1; "
                          "Абонент: Иванов И. И.");
}

// Pulse counters have their own command and their own table layout of six columns, so both the
// headers and the cells differ from those of the meters.
void MetersTest::salvenFill()
{
    QFETCH(int, accountType);
    QFETCH(QString, channels);

    // The sample's counters: two channels at the first address, none and optional fields left out elsewhere.
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(true);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(headerTexts(table), (QStringList{QStringLiteral("Id"), QStringLiteral("Параметры\nWMBus"),
                                              QStringLiteral("Устройство"), QStringLiteral("Поверка"),
                                              QStringLiteral("Подключенные приборы"), QStringLiteral("Информация")}));
    QCOMPARE(
        rowTexts(form.get(), 0),
        (QStringList{QStringLiteral("6001"), QStringLiteral("ManId: ZRI\nIdentNum: 70010001\nVer: 01\nDevType: 02"),
                     QStringLiteral("Модель: СИ-4\nПроизводитель: Зеникс\nЗаводской №: 70010001"),
                     QStringLiteral("2029-05-01"), channels, QStringLiteral("Подвал")}));
    // There is no resource code column in this layout, so a system role has nothing hidden, while
    // the organisation role again loses the id in column 0.
    QCOMPARE(hiddenColumns(table), accountType <= 128 ? QList<int>{} : QList<int>{0});
}

// Covers what the connected devices cell shows when the channel data is absent, of the wrong type
// or incomplete. The first three rows expect an empty cell and a refresh that still succeeds.
void MetersTest::channelTexts_data()
{
    QTest::addColumn<QJsonValue>("channels");
    QTest::addColumn<QString>("text");

    // Holds a device without resource name, factory number or subscriber. Their labels and
    // separators must vanish too, so the second line is "П; М" with nothing before it. The numbers
    // show the formatting: 42 is padded to 00000042, version 255 becomes FF and device type 7
    // becomes 07, with the version written before the type.
    const QJsonObject bare = {{QStringLiteral("channel"), 4},
                              {QStringLiteral("deviceId"), 77},
                              {QStringLiteral("devType"), 7},
                              {QStringLiteral("ver"), 255},
                              {QStringLiteral("identNum"), 42},
                              {QStringLiteral("manId"), QStringLiteral("ABC")},
                              {QStringLiteral("modelName"), QStringLiteral("М")},
                              {QStringLiteral("manufName"), QStringLiteral("П")},
                              {QStringLiteral("obj"), QStringLiteral("O")}};
    // Channel 4 is the fifth, as the meter editor titles it.
    const QString bareText = QStringLiteral("Канал 5:\nId: 77; WMBus: ABC 00000042 FF 07\nП; М\nОбъект: O");
    QTest::newRow("missing") << QJsonValue() << QString();
    QTest::newRow("not an array") << QJsonValue(QStringLiteral("1,2")) << QString();
    QTest::newRow("empty") << QJsonValue(QJsonArray()) << QString();
    QTest::newRow("without optional fields") << QJsonValue(QJsonArray{bare}) << bareText;
    // Entries that are not objects are skipped without a trace: of the four entries two are
    // usable, and they are joined by a single empty line with no gap for the number or the text.
    QTest::newRow("entries that are no objects")
        << QJsonValue(QJsonArray{5, bare, QStringLiteral("x"), bare}) << bareText + QStringLiteral("\n\n") + bareText;
}

void MetersTest::channelTexts()
{
    QFETCH(QJsonValue, channels);
    QFETCH(QString, text);

    QJsonObject counter = {{QStringLiteral("id"), 6100}};
    // A default QJsonValue is null, and the "missing" row uses it to say that the key must not be
    // in the counter at all. Inserting it would test an explicit null instead.
    if (!channels.isNull())
        counter.insert(QStringLiteral("channels"), channels);
    QVERIFY(server.installFixture(QStringLiteral("Get_SalvenTable"), tableRule({counter})));
    std::unique_ptr<QWidget> form(open(1));
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(true);
    QVERIFY(refresh(form.get()));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->item(0, 4)->text(), text);
}

// An empty list is a successful answer, not an error. The eight columns are set up, the count
// reads 0 rather than the hint, and export and add are enabled just as after a filled reply.
void MetersTest::emptyReply()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"), tableRule({})));
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 0"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(button(form.get(), "toolButton_NavAdd")->isEnabled());
}

// The bad element comes third in the reply, and the message counts from 1, hence "строка 3". An
// element that is no object gets the general message without row or field.
void MetersTest::malformedElementKeepsRowsBefore_data()
{
    QTest::addColumn<QJsonValue>("bad");
    QTest::addColumn<QString>("message");

    const QString badId = QStringLiteral("Ошибка: Неверный формат данных: строка 3, поле id.");
    QTest::newRow("a number") << QJsonValue(7) << QStringLiteral("Ошибка: Неверный формат данных.");
    QTest::newRow("fractional id") << QJsonValue(QJsonObject{{QStringLiteral("id"), 5003.5}}) << badId;
    QTest::newRow("id as text") << QJsonValue(QJsonObject{{QStringLiteral("id"), QStringLiteral("5003")}}) << badId;
    // 1e30 is a whole number but does not fit a 64-bit id, so it has to be refused before any
    // conversion.
    QTest::newRow("id beyond 64 bits") << QJsonValue(QJsonObject{{QStringLiteral("id"), 1e30}}) << badId;
    QTest::newRow("no id") << QJsonValue(QJsonObject{{QStringLiteral("wmbus"), QStringLiteral("W")}}) << badId;
    // Cut down to 16 bits, 65538 would become 65538 - 65536 = 2, a valid looking resource code.
    // The row makes sure the range is checked instead of the value being wrapped.
    QTest::newRow("resource code beyond 16 bits")
        << QJsonValue(QJsonObject{{QStringLiteral("id"), 5003}, {QStringLiteral("resCode"), 65538}})
        << QStringLiteral("Ошибка: Неверный формат данных: строка 3, поле resCode.");
}

// Reading stops at the bad element: the two rows before it stay and the good row 5004 after it is
// not added. The refresh still counts as failed, so the label keeps the hint and the buttons stay
// disabled although rows are visible.
void MetersTest::malformedElementKeepsRowsBefore()
{
    QFETCH(QJsonValue, bad);
    QFETCH(QString, message);

    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"),
                                  tableRule({meterRow(5001), meterRow(5002), bad, meterRow(5004)})));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(1));
    log.clear();
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, QStringLiteral("hide"), message}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("5002"));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(!button(form.get(), "toolButton_NavAdd")->isEnabled());
}

// One row is an answer that carries an error code and text, the other a correct answer that
// arrives too late. Both must leave the form in the same state.
void MetersTest::failedRequests_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("message");

    QTest::newRow("refused") << StandinServer::envelopeRule(
        QStringLiteral("TABLE"), 7, {{QStringLiteral("errorText"), QStringLiteral("Нет доступа")}})
                             << QStringLiteral("Ошибка: Нет доступа");
    // The content is a valid table on purpose, so the delay alone makes the request fail. It has
    // to stay longer than the server time-out set in initTestCase().
    QJsonObject late = tableRule({meterRow(5001)});
    late.insert(QStringLiteral("delay"), 6000);
    QTest::newRow("time-out") << late << QString();
}

void MetersTest::failedRequests()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, message);

    std::unique_ptr<QWidget> form(open(1));
    // A successful refresh comes first, so there are rows and a count to lose. The failing rule is
    // installed after it, and the log is started last so that it holds the second refresh alone.
    QVERIFY(refresh(form.get()));
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceTable"), rule));
    UserLog log(host.sessionObject());
    verifyRefreshFails(form.get(), log, kBusyTable, message);
    // The rows of the earlier refresh are gone, never shown as if fresh, and so is their count.
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<--  Обновите таблицу"));
}

// A meter with data format 0 is enabled if its connection type is 0. From format 100 upwards the
// connection type no longer matters: 100 with type 1 and 250 with type 7 are both enabled. Formats
// 3 and 99 are not, even with type 0, so 99 and 100 mark the border.
void MetersTest::rowButtons_data()
{
    QTest::addColumn<QJsonValue>("row");
    QTest::addColumn<bool>("salven");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("own meter") << QJsonValue(meterRow(5001, 0, 0)) << false << true;
    QTest::newRow("other data format") << QJsonValue(meterRow(5001, 3, 0)) << false << false;
    QTest::newRow("connected through another device") << QJsonValue(meterRow(5001, 0, 1)) << false << false;
    QTest::newRow("format 99") << QJsonValue(meterRow(5001, 99, 0)) << false << false;
    QTest::newRow("format 100, connected") << QJsonValue(meterRow(5001, 100, 1)) << false << true;
    QTest::newRow("format 250") << QJsonValue(meterRow(5001, 250, 7)) << false << true;
    QTest::newRow("pulse counter") << QJsonValue(meterRow(6001, 0, 0)) << true << true;
}

void MetersTest::rowButtons()
{
    QFETCH(QJsonValue, row);
    QFETCH(bool, salven);
    QFETCH(bool, enabled);

    // Each kind is listed by its own command, so the fixture has to go to the one the chosen radio
    // button will send.
    QVERIFY(server.installFixture(salven ? QStringLiteral("Get_SalvenTable") : QStringLiteral("Get_DeviceTable"),
                                  tableRule({row})));
    std::unique_ptr<QWidget> form(open(1));
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(salven);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // A refresh selects no row, so these four stay disabled until one is chosen. The add button is
    // not in the list because it needs no row.
    for (const char* name : {"toolButton_NavShow", "toolButton_NavEdit", "toolButton_NavDel", "toolButton_NavCmd"})
        QVERIFY2(!button(form.get(), name)->isEnabled(), name);
    table->setCurrentCell(0, 2);
    for (const char* name : {"toolButton_NavShow", "toolButton_NavEdit", "toolButton_NavDel"})
        QCOMPARE(button(form.get(), name)->isEnabled(), enabled);
    // The command menu is for meters only.
    QCOMPARE(button(form.get(), "toolButton_NavCmd")->isEnabled(), enabled && !salven);
    // A current cell of -1, -1 means no row at all, and the buttons must follow the selection back
    // to disabled.
    table->setCurrentCell(-1, -1);
    QVERIFY(!button(form.get(), "toolButton_NavShow")->isEnabled());
}

// An empty command marks the case where the user declines and nothing may be sent. Meters and
// pulse counters are deleted by different commands.
void MetersTest::deleteDevice_data()
{
    QTest::addColumn<bool>("salven");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("command");

    QTest::newRow("meter confirmed") << false << kYes << QStringLiteral("Del_Device");
    QTest::newRow("pulse counter confirmed") << true << kYes << QStringLiteral("Del_Salven");
    QTest::newRow("declined") << false << kCancel << QString();
}

void MetersTest::deleteDevice()
{
    QFETCH(bool, salven);
    QFETCH(QString, answer);
    QFETCH(QString, command);

    std::unique_ptr<QWidget> form(open(1));
    // An organisation other than the default is chosen, so the CompanyId checked below shows the
    // filter's value and not just 0.
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(salven);
    QVERIFY(refresh(form.get()));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    const int rows = table->rowCount();
    table->setCurrentCell(0, 1);
    // Clears the requests of opening and refreshing; without this the check that a declined
    // deletion sends nothing could not pass.
    server.reset();
    UserLog log(host.sessionObject());
    // The answer must be set before the click, as the confirmation box comes up while the click is
    // being handled.
    log.answerBoxesWith(answer);
    button(form.get(), "toolButton_NavDel")->click();
    if (command.isEmpty()) {
        QCOMPARE(log.events(), QStringList{QStringLiteral("Подтверждение: Удалить выбранное устройство из БД?")});
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QCOMPARE(log.events(), (QStringList{QStringLiteral("Подтверждение: Удалить выбранное устройство из БД?"),
                                        QStringLiteral("busy: Удаление устройства..."), QStringLiteral("hide"),
                                        QStringLiteral("Информация: Устройство удалено. Обновите таблицу.")}));
    // The id has to match the selected row's first cell. The whole field set is compared, so an
    // address or a kind sent along would fail the test.
    QCOMPARE(lastFields(), (Fields{{QStringLiteral("CMD"), command},
                                   {QStringLiteral("CompanyId"), QStringLiteral("101")},
                                   {QStringLiteral("Id"), table->item(0, 0)->text()}}));
    // The row stays until the next refresh.
    QCOMPARE(table->rowCount(), rows);
    // The table is now out of date by one device, which is why the count gives way to the hint to
    // refresh.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

void MetersTest::refusedDelete()
{
    std::unique_ptr<QWidget> form(open(1));
    QVERIFY(refresh(form.get()));
    child<QTableWidget>(form.get(), "tableWidget_Result")->setCurrentCell(0, 0);
    // The refusal is installed after the list has loaded and affects the delete command alone.
    QVERIFY(server.installFixture(
        QStringLiteral("Del_Device"),
        StandinServer::envelopeRule(QStringLiteral("OK"), 12,
                                    {{QStringLiteral("errorText"), QStringLiteral("Прибор занят")}})));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(kYes);
    button(form.get(), "toolButton_NavDel")->click();
    // mid(1) skips the confirmation question, which deleteDevice already checks word for word.
    QCOMPARE(log.events().mid(1), (QStringList{QStringLiteral("busy: Удаление устройства..."), QStringLiteral("hide"),
                                               QStringLiteral("Ошибка: Прибор занят")}));
    // Nothing was deleted, so the table is still right and the count stays, unlike after a
    // successful deletion.
    QVERIFY(child<QLabel>(form.get(), "label_ActCount")->text().startsWith(QStringLiteral("Всего записей: ")));
}

// Lists which module each button asks for and with what parameters. Organisation and address come
// from the filters, the device id from the selected row. Adding sends New instead of DeviceId,
// even though openedModules() has a row selected.
void MetersTest::openedModules_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("salven");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QJsonObject>("parameters");

    const QJsonObject where = {{QStringLiteral("CompanyId"), 102}, {QStringLiteral("AddressId"), 1003}};
    // The object is taken by value, so calls can be nested and "where" stays unchanged for the
    // following rows.
    auto with = [](QJsonObject object, const QString& key, const QJsonValue& value) {
        object.insert(key, value);
        return object;
    };
    // QTest stores a plain string literal as a QString, which is why these fit the QString columns
    // without a wrapper.
    QTest::newRow("show") << "toolButton_NavShow" << false << "plug_meterinfo"
                          << with(with(where, QStringLiteral("DeviceId"), 5003), QStringLiteral("IsSalven"), false);
    QTest::newRow("edit") << "toolButton_NavEdit" << false << "plug_meteredit"
                          << with(with(where, QStringLiteral("DeviceId"), 5003), QStringLiteral("IsSalven"), false);
    QTest::newRow("add") << "toolButton_NavAdd" << false << "plug_meteredit"
                         << with(with(where, QStringLiteral("New"), true), QStringLiteral("IsSalven"), false);
    QTest::newRow("edit a pulse counter")
        << "toolButton_NavEdit" << true << "plug_meteredit"
        << with(with(where, QStringLiteral("DeviceId"), 6003), QStringLiteral("IsSalven"), true);
}

void MetersTest::openedModules()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, salven);
    QFETCH(QString, module);
    QFETCH(QJsonObject, parameters);

    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 102);
    chooseData(form.get(), "comboBox_FilterAddress", 1003);
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(salven);
    QVERIFY(refresh(form.get()));
    child<QTableWidget>(form.get(), "tableWidget_Result")->setCurrentCell(0, 1);
    // The signature is text, so a mismatch with the session's signal is not caught when compiling;
    // the spy would stay empty and the count below would fail. The spy sees the request to open a
    // module, and no other module has to be loaded for this test.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    button(form.get(), qPrintable(buttonName))->click();
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).at(0).toString(), module);
    QCOMPARE(calls.at(0).at(1).toJsonObject(), parameters);
}

// The card shows the device's card as the one-meter view does, not the identifiers it
// was opened with.
void MetersTest::cardOpensWithTheDevice()
{
    // The card's fields are given separately, so the expected texts below show how they are put
    // together. None of the identifiers the card is opened with is among them.
    const QJsonObject record = {
        {"resCode", 2},
        {"modelName", QStringLiteral("Водосчетчик ВСХ-15")},
        {"zavNum", QStringLiteral("00012345")},
        {"infoText", QStringLiteral("Водосчетчик ВСХ-15\nЗаводской №: 00012345\nСостояние: В работе")},
        {"poverka", QStringLiteral("01.03.2027")},
        {"address", QStringLiteral("ул. Мира, 12, кв. 7")},
        {"abonent", QStringLiteral("Петров П. П.")}};
    // The card asks for its record while it is being created, so the reply must be ready before
    // then.
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceInfo"), tableRule({record})));
    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    chooseData(form.get(), "comboBox_FilterAddress", 1002);
    QVERIFY(refresh(form.get()));
    child<QTableWidget>(form.get(), "tableWidget_Result")->setCurrentCell(0, 0);
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    // Switching the kind without a refresh changes what the card is told.
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(true);
    button(form.get(), "toolButton_NavShow")->click();
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).at(0).toString(), card->name());
    // The host's part: it opens the named module with the parameters.
    std::unique_ptr<QWidget> opened(card->createWidget(host.window(), calls.at(0).at(1).toJsonObject()));
    QVERIFY(opened);
    QCOMPARE(opened->windowTitle(), QStringLiteral("Карточка прибора"));
    // The last request must now be the card's own, with the id taken from the row selected in the
    // list, 5004.
    QCOMPARE(fieldMap(server.lastRequest()).value("CMD"), QStringLiteral("Get_DeviceInfo"));
    QCOMPARE(fieldMap(server.lastRequest()).value("DeviceId"), QStringLiteral("5004"));
    // The title joins the model name and the factory number with ", №".
    QCOMPARE(child<QLabel>(opened.get(), "label_Title")->text(), QStringLiteral("Водосчетчик ВСХ-15, №00012345"));
    // Line breaks in the information text become <br> inside one table cell, while verification
    // date, address and subscriber each get a row with a label in front.
    QCOMPARE(child<QLabel>(opened.get(), "label_Info")->text(),
             QStringLiteral("<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\">"
                            "<tr><td>Водосчетчик ВСХ-15<br>Заводской №: 00012345<br>Состояние: В работе</td></tr>"
                            "<tr><td>Поверка до: 01.03.2027</td></tr><tr><td>Адрес: ул. Мира, 12, кв. 7</td></tr>"
                            "<tr><td>Абонент: Петров П. П.</td></tr></table>"));
    QVERIFY(opened->findChildren<QLineEdit*>().isEmpty());
}

void MetersTest::commandMenuForTheRow()
{
    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    chooseData(form.get(), "comboBox_FilterAddress", 1002);
    QVERIFY(refresh(form.get()));
    // Any cell of the row will do: here column 3 is current, while other tests use 0, 1 or 2.
    child<QTableWidget>(form.get(), "tableWidget_Result")->setCurrentCell(0, 3);
    // The click has to return with the menu still open, as the checks below look at it while it is
    // showing.
    button(form.get(), "toolButton_NavCmd")->click();
    QObject* devCmd = nullptr;
    // The command object is found by its class name among the form's children, so the test needs
    // no header for it. className() returns a char pointer; comparing it with a QByteArray
    // compares the text rather than the addresses.
    for (QObject* object : form->findChildren<QObject*>()) {
        if (object->metaObject()->className() == QByteArray("talvix::DevCmd"))
            devCmd = object;
    }
    QVERIFY(devCmd);
    QCOMPARE(devCmd->property("companyId").toLongLong(), qint64(101));
    QCOMPARE(devCmd->property("deviceId").toLongLong(), qint64(5004));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The electricity meter's own command is offered.
    QStringList shown;
    // Hidden actions and separators are passed over, so the check is about what the user can
    // really pick for this device.
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    }
    QVERIFY(shown.contains(QStringLiteral("Задание внешней уставки мощности")));
    // An open popup grabs mouse and keyboard, which would disturb the tests that follow.
    menu->close();
}

void MetersTest::exportAndSearch()
{
    std::unique_ptr<QWidget> form(open(1));
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    chooseData(form.get(), "comboBox_FilterAddress", 1001);
    QVERIFY(refresh(form.get()));
    UserLog log(host.sessionObject());
    // The question whether to open the saved file is answered with cancel, so no outside program
    // is started.
    log.answerBoxesWith(kCancel);
    // The file name is given in advance in place of a file dialog, and must be set before the
    // button is clicked.
    host.tableExportObject()->setProperty("answerFile", QStringLiteral("/tmp/meters.xlsx"));
    button(form.get(), "toolButton_ActExcel")->click();
    verifyExportedOnce(QStringLiteral("Приборы учета"),
                       QStringLiteral("Организация: ООО «Водоканал»\nАдрес: г. Тула, ул. Ленина, д. 5"), 3);
    QCOMPARE(log.events(), QStringList{QStringLiteral("Подтверждение: Файл сохранен. Открыть сейчас?")});

    log.clear();
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    auto* search = child<QLineEdit>(form.get(), "lineEdit_ActSearch");
    // Searching in lower case moves the current row to index 2 without any message. The second
    // search finds nothing and must say so, which is the one entry the cleared log may then hold.
    search->setText(QStringLiteral("сидоров"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(log.events().isEmpty());
    search->setText(QStringLiteral("нет такого"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(log.events(), QStringList{QStringLiteral("Информация: Текст не найден.")});
}

void MetersTest::pulseCounterKindFilters_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<int>("resource");      // chosen before the switch; -1: none chosen
    QTest::addColumn<bool>("notInstalled"); // chosen before the switch
    QTest::addColumn<Fields>("fields");     // of the refresh after switching back

    // The request expected once the form is back at the meters with nothing chosen. The "heat" and
    // "own" variants are copies with one value added or replaced: ResCode 6, or organisation 101
    // for an organisation role.
    const Fields installed = {{QStringLiteral("CMD"), QStringLiteral("Get_DeviceTable")},
                              {QStringLiteral("CompanyId"), QStringLiteral("0")},
                              {QStringLiteral("AddressId"), QStringLiteral("1001")}};
    Fields heat = installed;
    heat.insert(QStringLiteral("ResCode"), QStringLiteral("6"));
    // Being not installed survives the round trip, so organisation and address are absent here as
    // they are in the "not installed" row of requestFields_data().
    QTest::newRow("1, not installed, heat") << 1 << 6 << true
                                            << Fields{{QStringLiteral("CMD"), QStringLiteral("Get_DeviceTable")},
                                                      {QStringLiteral("NotInstall"), QStringLiteral("1")},
                                                      {QStringLiteral("ResCode"), QStringLiteral("6")}};
    QTest::newRow("4, nothing chosen") << 4 << -1 << false << installed;
    QTest::newRow("5, heat") << 5 << 6 << false << heat;
    Fields own = installed;
    own.insert(QStringLiteral("CompanyId"), QStringLiteral("101"));
    QTest::newRow("129, nothing chosen") << 129 << -1 << false << own;
}

// The kind switch sets the install and resource filters for pulse counters; none of that
// is saved, and back at the meters the saved choices (or the defaults) return.
void MetersTest::pulseCounterKindFilters()
{
    QFETCH(int, accountType);
    QFETCH(int, resource);
    QFETCH(bool, notInstalled);
    QFETCH(Fields, fields);

    // The same border as in controlsPerAccountType_data(), where types 1 and 4 may choose the
    // filter and type 5 may not.
    const bool mayListNotInstalled = accountType <= 4;
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    auto* notInstalledRadio = child<QRadioButton>(form.get(), "radioButton_FilterNotInstall");
    auto* resourceBox = child<QComboBox>(form.get(), "comboBox_FilterRes");
    if (resource >= 0)
        chooseData(form.get(), "comboBox_FilterRes", resource);
    if (notInstalled)
        notInstalledRadio->setChecked(true);
    // Taken after the choices above, so it is the user's choice, or the default if nothing was
    // chosen, that has to come back.
    const int resourceIndex = resourceBox->currentIndex();
    const QStringList keys = {QStringLiteral("Form_plug_meters_radioButton_FilterInstall"),
                              QStringLiteral("Form_plug_meters_comboBox_FilterRes")};
    // The stored values are read before the switch and compared after switching there and back. A
    // key never stored gives an empty QVariant both times, so the comparison also catches a value
    // saved for the first time.
    QVariantList saved;
    for (const QString& key : keys)
        saved << host.session()->value(key, QVariant());

    // While pulse counters are listed, the install filter is forced to installed and the resource
    // to "Нет", and both are locked. The organisation stays free to choose.
    child<QRadioButton>(form.get(), "radioButton_FilterDevSalven")->setChecked(true);
    QVERIFY(child<QRadioButton>(form.get(), "radioButton_FilterInstall")->isChecked());
    QVERIFY(!notInstalledRadio->isEnabled());
    QCOMPARE(resourceBox->currentText(), QStringLiteral("Нет"));
    QVERIFY(!resourceBox->isEnabled());
    QVERIFY(child<QComboBox>(form.get(), "comboBox_FilterCompany")->isEnabled());

    // Going back unlocks the filters, but the not installed choice just for accounts that may use
    // it; a plain "enable all" would fail for types 5 and 129.
    child<QRadioButton>(form.get(), "radioButton_FilterDevPribor")->setChecked(true);
    QCOMPARE(notInstalledRadio->isEnabled(), mayListNotInstalled);
    QCOMPARE(notInstalledRadio->isChecked(), notInstalled);
    QVERIFY(resourceBox->isEnabled());
    QCOMPARE(resourceBox->currentIndex(), resourceIndex);
    QVariantList after;
    for (const QString& key : keys)
        after << host.session()->value(key, QVariant());
    QCOMPARE(after, saved);
    refresh(form.get());
    QCOMPARE(lastFields(), fields);
}

void MetersTest::companyRefillsAddresses()
{
    std::unique_ptr<QWidget> form(open(2));
    server.reset();
    UserLog log(host.sessionObject());
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Обновление списка адресов..."), QStringLiteral("hide")}));
    // This request writes the organisation as 16 hexadecimal digits: 0x65 is 6 * 16 + 5 = 101. The
    // table request sends the same kind of id in decimal.
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("CompanyId")), QStringLiteral("0x0000000000000065"));
    auto* address = child<QComboBox>(form.get(), "comboBox_FilterAddress");
    // The box is refilled rather than extended, and its first address becomes the current one.
    QCOMPARE(address->count(), 2);
    QCOMPARE(address->currentData().toLongLong(), qint64(1001));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);

    QVERIFY(
        server.installFixture(QStringLiteral("Get_AddressTable"),
                              StandinServer::envelopeRule(QStringLiteral("TABLE"), 5,
                                                          {{QStringLiteral("errorText"), QStringLiteral("Сбой")}})));
    log.clear();
    // When the refill fails, the busy window is closed first and the server's text is shown after
    // it.
    chooseData(form.get(), "comboBox_FilterCompany", 102);
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Обновление списка адресов..."), QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: Сбой")}));
}

// The filters depend on each other in a chain: ticking the manufacturer enables its box and the
// model's tick box, and ticking the model enables the model box. The test walks down the chain and
// back up.
void MetersTest::manufacturerRefillsModels()
{
    std::unique_ptr<QWidget> form(open(1));
    auto* model = child<QComboBox>(form.get(), "comboBox_FilterModel");
    auto* modelBox = child<QCheckBox>(form.get(), "checkBox_FilterModel");
    QVERIFY(!child<QComboBox>(form.get(), "comboBox_FilterManuf")->isEnabled());
    QVERIFY(!modelBox->isEnabled());
    tick(form.get(), "checkBox_FilterManuf");
    QVERIFY(child<QComboBox>(form.get(), "comboBox_FilterManuf")->isEnabled());
    QVERIFY(modelBox->isEnabled());
    QVERIFY(!model->isEnabled());
    server.reset();
    UserLog log(host.sessionObject());
    chooseData(form.get(), "comboBox_FilterManuf", 3);
    QCOMPARE(log.events(), (QStringList{QStringLiteral("busy: Обновление списка моделей..."), QStringLiteral("hide")}));
    QCOMPARE(fieldMap(server.lastRequest()).value(QStringLiteral("ManufId")), QStringLiteral("3"));
    // The old manufacturer's models must be gone: one entry is left, the single model the sample
    // has for manufacturer 3.
    QCOMPARE(model->count(), 1);
    QCOMPARE(model->itemText(0), QStringLiteral("ЭС-1"));
    tick(form.get(), "checkBox_FilterModel");
    QVERIFY(model->isEnabled());
    // A ticked model filter stays usable across a change of manufacturer.
    chooseData(form.get(), "comboBox_FilterManuf", 2);
    QVERIFY(modelBox->isEnabled());
    QVERIFY(model->isEnabled());
    QCOMPARE(model->itemText(1), QStringLiteral("СИ-4"));
    // Unticking the manufacturer takes the model filter with it.
    tick(form.get(), "checkBox_FilterManuf", false);
    QVERIFY(!modelBox->isEnabled());
    QVERIFY(!model->isEnabled());
}

// The first form is closed at the end of the inner block, so what the second form shows can come
// just from the values saved in the session. Both are opened for the same account type.
void MetersTest::savedFiltersRestored()
{
    {
        std::unique_ptr<QWidget> form(open(1));
        chooseData(form.get(), "comboBox_FilterCompany", 102);
        chooseData(form.get(), "comboBox_FilterAddress", 1003);
        chooseData(form.get(), "comboBox_FilterRes", 6);
        chooseData(form.get(), "comboBox_FilterObjType", 8);
        type(form.get(), "lineEdit_FilterObj", QStringLiteral("кв. 7"));
        tick(form.get(), "checkBox_FilterObj");
        type(form.get(), "lineEdit_FilterWMBusNum", QStringLiteral("1234"));
        tick(form.get(), "checkBox_FilterWMBusNum");
        // The factory number is typed but not ticked, to show that the text and the tick are saved
        // separately.
        type(form.get(), "lineEdit_FilterZavNum", QStringLiteral("З-1"));
        tick(form.get(), "checkBox_FilterManuf");
        chooseData(form.get(), "comboBox_FilterManuf", 2);
        tick(form.get(), "checkBox_FilterModel");
        chooseData(form.get(), "comboBox_FilterModel", 22);
        // This comes last because listing devices that are not installed disables the organisation
        // box, as the end of the test checks.
        child<QRadioButton>(form.get(), "radioButton_FilterNotInstall")->setChecked(true);
    }
    // Saved values are named after the form, the module and the widget, so renaming a widget would
    // lose the user's stored choice.
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_meters_checkBox_FilterModel"), false).toBool(), true);
    std::unique_ptr<QWidget> form(open(1));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterCompany")->currentData().toLongLong(), qint64(102));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterAddress")->currentData().toLongLong(), qint64(1003));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterRes")->currentData().toInt(), 6);
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterObjType")->currentData().toInt(), 8);
    QCOMPARE(child<QLineEdit>(form.get(), "lineEdit_FilterObj")->text(), QStringLiteral("кв. 7"));
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterObj")->isChecked());
    QCOMPARE(child<QLineEdit>(form.get(), "lineEdit_FilterWMBusNum")->text(), QStringLiteral("1234"));
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterWMBusNum")->isChecked());
    QVERIFY(child<QLineEdit>(form.get(), "lineEdit_FilterWMBusNum")->isEnabled());
    QCOMPARE(child<QLineEdit>(form.get(), "lineEdit_FilterZavNum")->text(), QStringLiteral("З-1"));
    QVERIFY(!child<QCheckBox>(form.get(), "checkBox_FilterZavNum")->isChecked());
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterManuf")->isChecked());
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterManuf")->currentData().toInt(), 2);
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_FilterModel")->isChecked());
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterModel")->currentData().toInt(), 22);
    QVERIFY(child<QComboBox>(form.get(), "comboBox_FilterModel")->isEnabled());
    QVERIFY(child<QRadioButton>(form.get(), "radioButton_FilterNotInstall")->isChecked());
    // The dependent state is restored with the value: the box still shows 102 but is disabled,
    // because the not installed filter is active again.
    QVERIFY(!child<QComboBox>(form.get(), "comboBox_FilterCompany")->isEnabled());
    // Restoring saved nothing and asked for no refresh.
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
}

void MetersTest::noOrganisationStopsInit()
{
    // An organisation role whose record carries no organisation.
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"), tableRule({})));
    UserLog log(host.sessionObject());
    // The form is still created and returned when its initialisation fails, so the user sees an
    // open view together with the error.
    std::unique_ptr<QWidget> form(open(132));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, QStringLiteral("hide"),
                                        QStringLiteral("Ошибка: Не удалось определить организацию.")}));
    // Initialisation stops at the missing organisation, so the lists that would be loaded after
    // it, addresses and manufacturers, stay empty.
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterAddress")->count(), 0);
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterManuf")->count(), 0);
}

// Supplies main() with the application object the widgets need. The include after it is required
// because the Q_OBJECT class is defined in a source file, so its generated code has to be compiled
// in here.
QTEST_MAIN(MetersTest)
#include "MetersTest.moc"

/*
 * Drives the plug_rawreadings form from the outside: a host loads the module, a test server
 * answers its requests with prepared replies, and the tests read back what the form sent, showed,
 * logged or passed on. A typical test opens a form, sets controls by object name, loads rows and
 * inspects the result table. Loading pairs a refresh with a reply to Get_PeriodValues, and a plain
 * refresh afterwards gets that reply again. The module is loaded once and shared, while each form
 * lives inside the test that opened it.
 */
#include "../AddressReadingsSupport.h"

#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/StandinServer.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;
using namespace devicelists;
using namespace addressreadings;

namespace {

const QString kCommand = QStringLiteral("Get_PeriodValues");
// The constant holds the whole log entry, with the "busy: " that the log puts before the text.
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы показаний приборов учета...");
// Stands in label_ActCount in place of the device count while the table is not up to date.
const QString kHint = QStringLiteral("<--  Обновите таблицу");
// Colours with full alpha, as background() is compared with them. White and grey are the stripes
// of neighbouring objects, and a faulty cell has one shade per stripe.
const QRgb kWhite = 0xFFFFFFFF;
const QRgb kGrey = 0xFFF0F0F0;
const QRgb kFault = 0xFFFFCCCC;
const QRgb kFaultSecondStripe = 0xFFFFBBBB;

} // namespace

// Qt Test runs the private slots in this order, with init before every test function and data row.
// A slot ending in _data fills the table for its namesake, so the two names must change together.
// If initTestCase fails, no test runs, which is why the tests use the module pointer unchecked.
class RawReadingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metadataAndAccess();
    void requestFields_data();
    void requestFields();
    void backwardsPeriodIsSwappedUnsaved();
    void columnsPerKind_data();
    void columnsPerKind();
    void missingAndNegativeCells();
    void stripesAndMergedSubscribers();
    void sumRow();
    void failedRefreshLeavesNothingToExport_data();
    void failedRefreshLeavesNothingToExport();
    void organisationChangeRefillsAddresses();
    void navigation();
    void navigationRefusesRowsWithoutDevice();
    void exportHeader();
    void savedChoices();

private:
    // The caller owns the returned form; the tests hold it in a unique_ptr.
    QWidget* open(ushort accountType = 1);
    // Reads the latest request, so call it before anything else is sent.
    Fields lastFields() const { return sentFields(server.lastRequest()); }
    bool load(QWidget* form, const QJsonArray& rows);

    // The process id keeps simultaneous runs apart. Members are destroyed in reverse order, so the
    // host goes before the server and translator it was started with; keep this order.
    StandinServer server{QStringLiteral("tst_plug_rawreadings-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    module::Interface* module = nullptr;
};

void RawReadingsTest::initTestCase()
{
    const QString why = startHost(&host, server, &translator);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    module = host.loadClientModule(talvix::test::pluginPath(QStringLiteral("plug_rawreadings")));
    QVERIFY2(module, qPrintable(host.error()));
}

void RawReadingsTest::init()
{
    QVERIFY(startTest(&host, server));
}

QWidget* RawReadingsTest::open(ushort accountType)
{
    return host.openForm(module, accountType, 0);
}

bool RawReadingsTest::load(QWidget* form, const QJsonArray& rows)
{
    return refreshWithRows(form, server, kCommand, rows);
}

void RawReadingsTest::metadataAndAccess()
{
    QCOMPARE(module->name(), QStringLiteral("plug_rawreadings"));
    QCOMPARE(module->version(), QStringLiteral("1.0.0"));
    QCOMPARE(module->title(), QStringLiteral("Показания приборов (Администратор)"));
    QCOMPARE(module->group(), QStringLiteral("Администратор"));
    QCOMPARE(module->icon(), QStringLiteral("counter"));
    QCOMPARE(module->order(), 5);
    QVERIFY(module->showInMenu() && !module->showOnToolBar() && !module->showOnHomePage());
    QVERIFY(!module->isModal() && !module->singleInstance() && !module->hasSettings());
    // Each case is account type, logged in, allowed. Types 1 and 2 pass, and only with a login; 0
    // and 3 are their neighbours, and 65535 is the largest ushort.
    const QList<std::tuple<int, bool, bool>> cases = {{1, true, true},    {2, true, true},    {1, false, false},
                                                      {2, false, false},  {0, true, false},   {3, true, false},
                                                      {128, true, false}, {131, true, false}, {65535, true, false}};
    for (const auto& [type, loggedIn, allowed] : cases)
        QVERIFY2(module->isAllowed(ushort(type), loggedIn) == allowed, qPrintable(QString::number(type)));
}

void RawReadingsTest::requestFields_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("fields");

    const QDate date(2024, 2, 10);
    // Period stands at index 3, which the rows below replace. The organisation is written as 16
    // hexadecimal digits, all zero when none is chosen.
    const QStringList month = {"CMD=" + kCommand, "NoCalc=1",        "CompanyId=0x0000000000000000",
                               "Period=month",    "Date=2024-02-10", "AddressId=1001"};
    auto replaced = [](QStringList fields, int index, const QString& field) {
        fields[index] = field;
        return fields;
    };
    // The setups run later, in requestFields, when the locals of this function are gone, so they
    // capture the date by value.
    QTest::newRow("month, no organisation") << Setup([date](QWidget* form) { setDates(form, date); }) << month;
    QTest::newRow("year") << Setup([date](QWidget* form) {
        chooseKind(form, "radioButton_Year");
        setDates(form, date);
    }) << replaced(month, 3, "Period=year");
    QTest::newRow("day") << Setup([date](QWidget* form) {
        chooseKind(form, "radioButton_Day");
        setDates(form, date);
    }) << replaced(month, 3, "Period=day");
    // The longest accepted period: 10.02.2024 plus 365 days is 09.02.2025, or 366 days with both
    // ends counted. StartDate and EndDate take the place of Date.
    QTest::newRow("period of 366 days") << Setup([date](QWidget* form) {
        chooseKind(form, "radioButton_Period");
        setDates(form, date, date.addDays(365));
    }) << QStringList{"CMD=" + kCommand,
                      "NoCalc=1",
                      "CompanyId=0x0000000000000000",
                      "Period=period",
                      "StartDate=2024-02-10",
                      "EndDate=2025-02-09",
                      "AddressId=1001"};
    // Organisation 102 is 0x66 in the request. No address is picked here: 1003 follows from the
    // organisation, whose choice refills the address list.
    QTest::newRow("organisation and filters") << Setup([date](QWidget* form) {
        setDates(form, date);
        chooseData(form, "comboBox_FilterCompany", 102);
        chooseData(form, "comboBox_FilterRes", 2);
        chooseData(form, "comboBox_FilterObjType", 3);
        tick(form, "checkBox_TransKoef");
    }) << QStringList{"CMD=" + kCommand, "NoCalc=1",        "CompanyId=0x0000000000000066",
                      "Period=month",    "Date=2024-02-10", "AddressId=1003",
                      "ResCode=2",       "ObjType=3",       "TransKoef=1"};
}

void RawReadingsTest::requestFields()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, fields);
    std::unique_ptr<QWidget> form(open());
    setup(form.get());
    // The log starts after the setup, because choosing an organisation logs a busy window of its
    // own for the address refill.
    UserLog log(host.sessionObject());
    QVERIFY(load(form.get(), {}));
    QCOMPARE(log.events(), (QStringList{kBusyTable, QStringLiteral("hide")}));
    fields.sort();
    QCOMPARE(talvix::test::sentFields(server.lastRequest()), fields);
}

void RawReadingsTest::backwardsPeriodIsSwappedUnsaved()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 5), QDate(2024, 3, 1));
    QVERIFY(load(form.get(), {}));
    QCOMPARE(lastFields().value("StartDate"), QStringLiteral("2024-03-01"));
    QCOMPARE(lastFields().value("EndDate"), QStringLiteral("2024-03-05"));
    // Setting the dates stored 5 March as the user's choice; the swap made for the request must
    // not overwrite it.
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_rawreadings_dateEdit"), QVariant()).toDate(),
             QDate(2024, 3, 5));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());

    // These dates are 366 days apart, one more than requestFields sends. The error follows only
    // after the busy window has opened and closed.
    setDates(form.get(), QDate(2024, 1, 1), QDate(2025, 1, 1));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, "hide", "Ошибка: Слишком большой период выборки."}));
}

void RawReadingsTest::columnsPerKind_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("firstAndLast");

    // For year, month and day the date only selects the span: 10.02.2024 gives January to
    // December, 1 to 29 February, or hours 00 to 23. The last header is a consumption, as the
    // table ends with the last pair.
    const QDate day(2024, 2, 10);
    QTest::newRow("year") << QByteArray("radioButton_Year") << day << day
                          << QStringList{"Январь\n(показания)", "Декабрь\n(расход)"};
    QTest::newRow("leap february") << QByteArray("radioButton_Month") << day << day
                                   << QStringList{"1 февр.\n(показания)", "29 февр.\n(расход)"};
    QTest::newRow("day") << QByteArray("radioButton_Day") << day << day
                         << QStringList{"00:00\n(показания)", "23:00\n(расход)"};
    QTest::newRow("leap year by day") << QByteArray("radioButton_Period") << QDate(2024, 1, 1) << QDate(2024, 12, 31)
                                      << QStringList{"01.01.2024\n(показания)", "31.12.2024\n(расход)"};
}

void RawReadingsTest::columnsPerKind()
{
    QFETCH(QByteArray, kind);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, firstAndLast);
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), kind.constData());
    setDates(form.get(), start, end);
    QVERIFY(load(form.get(), {}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    const QStringList headers = headerTexts(table);
    // Sub-period pairs start at index 8, after the fixed columns, so the leap year by day has 8 +
    // 2 * 366 = 740 columns. Identifiers fill columns 2 to 7 and stay hidden.
    QCOMPARE(headers.mid(0, 8), (QStringList{"Абонент", "Прибор учета", "ObjectId", "ObjType", "AbonentId", "DeviceId",
                                             "TitleId", "EdId"}));
    // Two columns per sub-period and no whole-period column.
    QCOMPARE((headers.size() - 8) % 2, 0);
    QCOMPARE(headers.at(8), firstAndLast.first());
    QCOMPARE(headers.last(), firstAndLast.last());
    QCOMPARE(hiddenColumns(table), (QList<int>{2, 3, 4, 5, 6, 7}));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 0"));
}

void RawReadingsTest::missingAndNegativeCells()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    // Day n, counted from 1, has its reading in column 6 + 2n and its consumption in 7 + 2n, so
    // day 3 is columns 12 and 13.
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 4));
    // Day 1: reading and consumption; day 2: negative consumption; day 3: a reading
    // without consumption; day 4: a reading sent as a number. The second device's table
    // is one day short.
    const QJsonArray full = values({value("10.0", "1.0"), value("9.5", "-0.5"), value("9.5"), value(12.5, "3.0")});
    // An empty record on day 2 and no entry at all for day 4 must look alike: both cells in the
    // fault colour. This object is the second of its type, so it takes the other stripe and the
    // other fault shade.
    const QJsonArray shortTable = values({value("1.0", "0.1"), QJsonObject(), value("1.2", "0.2")});
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, full)}),
                                        object(3, 2, QJsonArray{device(2, shortTable)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), 8 + 2 * 4);
    QCOMPARE(valuePart(table->item(0, 8)->text()), QStringLiteral("10.0 м³"));
    QCOMPARE(valuePart(table->item(0, 9)->text()), QStringLiteral("1.0 м³"));
    struct Cell
    {
        int row;
        int column;
        QRgb colour;
    };
    const QList<Cell> cells = {
        {0, 8, kWhite},
        {0, 9, kWhite}, // both values
        {0, 10, kWhite},
        {0, 11, kFault}, // negative consumption only
        {0, 12, kWhite},
        {0, 13, kFault}, // reading without consumption
        {0, 14, kFault},
        {0, 15, kWhite}, // a number is no reading
        {1, 10, kFaultSecondStripe},
        {1, 11, kFaultSecondStripe}, // empty sub-period
        {1, 12, kGrey},
        {1, 13, kGrey},
        {1, 14, kFaultSecondStripe},
        {1, 15, kFaultSecondStripe}, // past the short table
    };
    for (const Cell& cell : cells)
        QVERIFY2(background(table, cell.row, cell.column) == cell.colour,
                 qPrintable(QStringLiteral("row %1, column %2").arg(cell.row).arg(cell.column)));
    // The number is not just coloured as a fault, its text is left out as well.
    QCOMPARE(table->item(0, 14)->text(), QString());
}

void RawReadingsTest::stripesAndMergedSubscribers()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    const QJsonArray noValues;
    // Three devices, then none, then one: an object without devices still takes a row, so there
    // are 3 + 1 + 1 = 5 rows but 4 devices in the label.
    QVERIFY(load(form.get(),
                 QJsonArray{object(3, 11, QJsonArray{device(1, noValues), device(2, noValues), device(3, noValues)}),
                            object(3, 12, QJsonArray{}), object(8, 13, QJsonArray{device(4, noValues)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 4"));
    // The stripe changes with the object, not with the row, so the three devices of object 11 are
    // all white and object 12 is grey. Object 13 is of type 8, which has its own colour.
    const QList<QRgb> expected = {kWhite, kWhite, kWhite, kGrey, 0xFFEEE4BC};
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(background(table, row, 0), expected[row]);
    QCOMPARE(table->rowSpan(0, 0), 3);
    QCOMPARE(rowTexts(form.get(), 3).mid(0, 8), (QStringList{"Абонент 12", "", "12", "3", "1012", "", "", ""}));
    QCOMPARE(table->verticalHeaderItem(4)->text(), QStringLiteral("кв. 13"));
}

void RawReadingsTest::sumRow()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
    chooseData(form.get(), "comboBox_FilterRes", 2);
    // Objects 1 and 3 are of type 3 and are summed; object 2 is of type 5 and left out. The first
    // day gives 10.25 + 2.25 = 12.5, where counting object 2 would give 22.75, and the second
    // gives 2.0 + 1.0 = 3.
    const QJsonArray flat = values({value("10.0", "10.25"), value("12.0", "2.0")});
    const QJsonArray other = values({value("10.0", "2.25"), value("13.0", "1.0")});
    QVERIFY(load(form.get(),
                 QJsonArray{object(3, 1, QJsonArray{device(1, flat)}), object(5, 2, QJsonArray{device(2, flat)}),
                            object(3, 3, QJsonArray{device(3, other)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    const int sumRow = table->rowCount() - 1;
    QCOMPARE(sumRow, 3);
    QCOMPARE(table->columnCount(), 12);
    QCOMPARE(table->verticalHeaderItem(sumRow)->text(), QStringLiteral(" Сумма расходов \n   по жилым помещениям   "));
    QCOMPARE(valuePart(table->item(sumRow, 9)->text()), QStringLiteral("12.5000 м³"));
    QCOMPARE(valuePart(table->item(sumRow, 11)->text()), QStringLiteral("3.0000 м³"));
    QCOMPARE(table->item(sumRow, 8)->text(), QString());
    QCOMPARE(background(table, sumRow, 11), 0xFFE9E2FFu);

    // All resources: no sum row.
    chooseData(form.get(), "comboBox_FilterRes", QVariant());
    // The installed reply does not depend on the filter, so the same three objects return and the
    // row that is gone is the sum row.
    QVERIFY(refresh(form.get()));
    QCOMPARE(table->rowCount(), 3);
}

void RawReadingsTest::failedRefreshLeavesNothingToExport_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("keptRows");
    // keptRows is what the table holds when the fault is met: the good record's row in the first
    // three cases, and nothing after a refusal.
    const QJsonObject good = object(3, 1, QJsonArray{device(1, {})});
    QTest::newRow("record that is a number") << QJsonArray{good, 7} << false << "Неверная структура данных" << 1;
    QTest::newRow("devices not an array")
        << QJsonArray{good, QJsonObject{{QStringLiteral("devices"), 1}}} << false << "Неверная структура данных" << 1;
    QTest::newRow("device without valTable")
        << QJsonArray{good, object(3, 2, QJsonArray{QJsonObject{{QStringLiteral("id"), 9}}})} << false
        << "Неверная структура данных" << 1;
    // Two rows here, because the row of device 9 is added before its values are read and the fault
    // at index 1 is met.
    QTest::newRow("sub-period not an array")
        << QJsonArray{good, object(3, 2, QJsonArray{device(9, QJsonArray{QJsonArray{}, QStringLiteral("x")})})} << false
        << "Неверная структура данных" << 2;
    QTest::newRow("refused by the server") << QJsonArray() << true << "Отказано сервером" << 0;
}

void RawReadingsTest::failedRefreshLeavesNothingToExport()
{
    QFETCH(QJsonArray, rows);
    QFETCH(bool, refused);
    QFETCH(QString, error);
    QFETCH(int, keptRows);
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    // Loads a good table first, so the disabled export and the hint at the end come from the
    // failed refresh. The row of device 5 must go too: the refused case expects none.
    QVERIFY(load(form.get(), QJsonArray{object(3, 5, QJsonArray{device(5, {})})}));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    if (refused)
        QVERIFY(server.installFixture(kCommand, refusedRule(QStringLiteral("TABLE"))));
    else
        QVERIFY(server.installFixture(kCommand, tableRule(rows)));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, "hide", "Ошибка: " + error}));
    // The rows built before the fault stay to be seen, but not as an exportable table.
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), keptRows);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
}

void RawReadingsTest::organisationChangeRefillsAddresses()
{
    std::unique_ptr<QWidget> form(open());
    // Starts from a loaded table, so the hint and the disabled export below are the effect of the
    // new organisation.
    QVERIFY(load(form.get(), {}));
    UserLog log(host.sessionObject());
    chooseData(form.get(), "comboBox_FilterCompany", 102);
    QCOMPARE(log.events(), (QStringList{"busy: Обновление списка адресов...", "hide"}));
    QCOMPARE(child<QComboBox>(form.get(), "comboBox_FilterAddress")->currentData().toLongLong(), 1003);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
}

void RawReadingsTest::navigation()
{
    // Both dates are set for every kind, but only the period passes the end date on; the others
    // send the start as Date.
    const QList<std::pair<const char*, QJsonObject>> kinds = {
        {"radioButton_Period", {{"Period", "period"}, {"StartDate", "2024-03-01"}, {"EndDate", "2024-03-02"}}},
        {"radioButton_Day", {{"Period", "day"}, {"Date", "2024-03-01"}}},
        {"radioButton_Month", {{"Period", "month"}, {"Date", "2024-03-01"}}},
        {"radioButton_Year", {{"Period", "year"}, {"Date", "2024-03-01"}}}};
    for (const auto& [kind, period] : kinds) {
        std::unique_ptr<QWidget> form(open());
        chooseKind(form.get(), kind);
        setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
        chooseData(form.get(), "comboBox_FilterCompany", 101);
        // The id needs more than 32 bits. It stays exact in JSON because a double holds whole
        // numbers up to 2 to the power 53.
        QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(9000000000123, {})})}));
        auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
        table->setCurrentCell(0, 0);
        QVERIFY(!button(form.get(), "toolButton_NavShowDev")->isEnabled());
        table->setCurrentCell(0, 9);
        QVERIFY(button(form.get(), "toolButton_NavShowDev")->isEnabled());
        QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
        // The double click on the subscriber column must be ignored, so a single call remains from
        // the two signals.
        emit table->cellDoubleClicked(0, 0);
        emit table->cellDoubleClicked(0, 9);
        QCOMPARE(calls.count(), 1);
        QJsonObject expected = period;
        expected.insert("NoCalc", true);
        expected.insert("DeviceId", 9000000000123.0);
        expected.insert("CompanyId", 101);
        expected.insert("TransKoef", false);
        QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("plug_meterreadings"));
        QCOMPARE(calls.at(0).at(1).toJsonObject(), expected);
    }
}

void RawReadingsTest::navigationRefusesRowsWithoutDevice()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    // Row 0 is an object without devices, row 1 a device with id 0. The first is stopped by the
    // disabled button, the second only on the click, with an error.
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{}), object(3, 2, QJsonArray{device(0, {})})}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    table->setCurrentCell(0, 9);
    QVERIFY(!button(form.get(), "toolButton_NavShowDev")->isEnabled());
    table->setCurrentCell(1, 9);
    QVERIFY(button(form.get(), "toolButton_NavShowDev")->isEnabled());
    UserLog log(host.sessionObject());
    button(form.get(), "toolButton_NavShowDev")->click();
    QCOMPARE(log.events(), (QStringList{"Ошибка: Не найден идентификатор устройства."}));
    QVERIFY(!button(form.get(), "toolButton_NavShowDev")->isEnabled());
    QCOMPARE(calls.count(), 0);
}

void RawReadingsTest::exportHeader()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, {})})}));
    UserLog log(host.sessionObject());
    // Set before the click, so that a box opened during the export finds its answer.
    log.answerBoxesWith(QStringLiteral("Нет"));
    button(form.get(), "toolButton_ActExcel")->click();
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Показания приборов учета"));
    QCOMPARE(call.value(QStringLiteral("header")).toString(),
             QStringLiteral("Организация: ООО «Водоканал»\nАдрес: г. Тула, ул. Ленина, д. 5\n"
                            "Ресурс: Все типы ресурсов\nПериод: 01.03.2024 - 02.03.2024"));
}

void RawReadingsTest::savedChoices()
{
    {
        // The inner scope destroys the first form before the second opens, so the second can take
        // its choices only from what was saved.
        std::unique_ptr<QWidget> form(open());
        QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->displayFormat(), QStringLiteral("MMM yyyy"));
        // isVisibleTo tells whether the end date would show if the form did, so the form need not
        // be on screen.
        QVERIFY(!child<QDateEdit>(form.get(), "dateEdit_End")->isVisibleTo(form.get()));
        makeChoicesToKeep(form.get());
    }
    std::unique_ptr<QWidget> form(open());
    verifyChoicesKept(form.get());
}

// A Q_OBJECT class defined in a .cpp file needs its moc file included after it; without that the
// program does not link.
QTEST_MAIN(RawReadingsTest)
#include "RawReadingsTest.moc"

/*
 * Exercises the plug_readings form end to end: which controls an account type gets, what a refresh
 * sends, how the reply becomes rows, colours and totals, and what goes to other modules or into a
 * spreadsheet. The tests open a form in the shared host, set its controls, install a reply and
 * refresh, then compare the table, the request list and the log of busy windows, messages and
 * dialogs. The table has eight fixed columns, a reading and a consumption per sub-period and one
 * whole-period column, and the expected indexes follow from that layout.
 */
#include "../AddressReadingsSupport.h"
#include "XlsxReader.h"

#include "testkit/AccessRuleChecks.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/StandinServer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

using talvix::test::ListModuleMetadata;
using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;
using talvix::test::verifyListModuleMetadata;
using namespace devicelists;
using namespace addressreadings;

namespace {

const QString kCommand = QStringLiteral("Get_PeriodValues");
// These texts are whole log entries: a busy window is logged as "busy: " and its text, an error
// box as its title, a colon and the message.
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы показаний приборов учета...");
const QString kHint = QStringLiteral("<--  Обновите таблицу");
const QString kStructureError = QStringLiteral("Ошибка: Неверная структура данных");
// Distance of the whole-period column from columnCount(); its index from the left changes with the
// length of the period.
const int kWholePeriodFromEnd = 1;

} // namespace

// Server, translator, host and module are shared by all tests, while the forms belong to the test
// that opens them. Qt Test calls init before every test function and every data row, and takes the
// rows of a test from the slot of the same name ending in _data.
class ReadingsTest : public QObject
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
    void requestFields_data();
    void requestFields();
    void backwardsPeriodIsSwapped();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void failedRequest();
    void cancelStopsTheBuild();
    void columnsPerKind_data();
    void columnsPerKind();
    void rowsColoursAndMerges();
    void structureErrorsKeepEarlierRows_data();
    void structureErrorsKeepEarlierRows();
    void valueAndConsumptionTexts();
    void wholePeriodDecimals_data();
    void wholePeriodDecimals();
    void mainValuesRebuildWithoutRequest();
    void residentialSumRow();
    void lastDayOfALeapYearIsSummed();
    void savedChoicesAndDateFormats();
    void navigationParameters_data();
    void navigationParameters();
    void navigationRefusesRowsWithoutDevice();
    void exportWholeTable();
    void exportStartAndEnd();
    void exportStartAndEndFailures();

private:
    QWidget* open(ushort accountType = 1);
    // Gives the fields of the latest request by name, so a comparison does not depend on their
    // order in the request.
    Fields lastFields() const { return sentFields(server.lastRequest()); }
    bool load(QWidget* form, const QJsonArray& rows);

    // The process id keeps simultaneous runs from sharing a server name. The server and translator
    // stand before the host because members are destroyed in reverse order, and the host was
    // started with both.
    StandinServer server{QStringLiteral("tst_plug_readings-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    module::Interface* readings = nullptr;
};

void ReadingsTest::initTestCase()
{
    // An empty text means the host has started; otherwise it is the reason and becomes the failure
    // message.
    const QString why = startHost(&host, server, &translator);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    readings = host.loadClientModule(talvix::test::pluginPath(QStringLiteral("plug_readings")));
    QVERIFY2(readings, qPrintable(host.error()));
}

void ReadingsTest::init()
{
    QVERIFY(startTest(&host, server));
}

QWidget* ReadingsTest::open(ushort accountType)
{
    // organisationOf supplies the organisation that goes with the account type, so a test names
    // the type alone. Ownership of the form passes to the caller.
    return host.openForm(readings, accountType, organisationOf(accountType));
}

bool ReadingsTest::load(QWidget* form, const QJsonArray& rows)
{
    // Returns false when the refresh fails. The reply stays installed, so tests that change a
    // filter or cancel can call refresh again and get the same rows.
    return refreshWithRows(form, server, kCommand, rows);
}

void ReadingsTest::metadata()
{
    verifyListModuleMetadata(readings, {"plug_readings", "1.1.0", "Показания приборов", "Модуль: Показания приборов.",
                                        "Управление", "counter", 1, 1, ListModuleMetadata::Everywhere});
}

void ReadingsTest::accessRule_data()
{
    talvix::test::addAccessRuleRows({1, 128, 131, 65535});
}

void ReadingsTest::accessRule()
{
    talvix::test::verifyAccessRule(readings);
}

void ReadingsTest::controlsPerAccountType_data()
{
    // The second column tells whether toolButton_NavElOff is offered: types 1 and 130 get it, type
    // 131 does not.
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("commands");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("130") << 130 << true;
    QTest::newRow("131") << 131 << false;
}

void ReadingsTest::controlsPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, commands);
    // Created before the form, unlike in the refresh tests, because opening the form already logs
    // a busy window and its end.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, QStringLiteral("hide")}));
    QCOMPARE(form->windowTitle(), QStringLiteral("Показания приборов"));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QCOMPARE(button(form.get(), "toolButton_NavElOff")->isVisibleTo(form.get()), commands);
    // Neither one-meter view is loaded here, so their buttons stay hidden.
    QVERIFY(!button(form.get(), "toolButton_NavShowDev")->isVisibleTo(form.get()));
    QVERIFY(!button(form.get(), "toolButton_NavTechnical")->isVisibleTo(form.get()));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isVisibleTo(form.get()));
    // No table is loaded yet, so these commands start disabled for each account type, even where
    // the button can be seen.
    for (const char* name :
         {"toolButton_ActExcel", "toolButton_NavShowDev", "toolButton_NavElOff", "toolButton_NavTechnical"})
        QVERIFY2(!button(form.get(), name)->isEnabled(), name);
    QVERIFY(!child<QCheckBox>(form.get(), "checkBox_MainValues")->isEnabled());
    // First opening: the Month kind for today, the end date and the dash hidden.
    QVERIFY(child<QRadioButton>(form.get(), "radioButton_Month")->isChecked());
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->displayFormat(), QStringLiteral("MMM yyyy"));
    // isVisibleTo looks at the widget's own hidden state up to the form, so the result does not
    // depend on the form being on screen.
    QVERIFY(!child<QDateEdit>(form.get(), "dateEdit_End")->isVisibleTo(form.get()));
    QVERIFY(!child<QLabel>(form.get(), "label_Defis")->isVisibleTo(form.get()));
}

void ReadingsTest::requestFields_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Fields>("fields");

    const QDate date(2024, 2, 10);
    // Setups are stored in the data table and run after this function has returned, so they must
    // capture by value. The lambdas called on the spot further down may capture by reference.
    const Setup onDate = [date](QWidget* form) { setDates(form, date); };
    // The fields are compared as a whole, so one field too many fails just like a missing one. The
    // organisation is sent in decimal, 0 here because none was chosen.
    const Fields month = {
        {"CMD", kCommand}, {"CompanyId", "0"}, {"Period", "month"}, {"Date", "2024-02-10"}, {"AddressId", "1001"}};
    // Works on its own copy and overwrites the value under the given name, so with(month,
    // "Period", "year") changes one field and leaves month as it is for the next rows.
    auto with = [](Fields fields, const QString& name, const QString& value) {
        fields.insert(name, value);
        return fields;
    };
    QTest::newRow("month") << 1 << onDate << month;
    QTest::newRow("128 sends its organisation") << 128 << onDate << month;
    QTest::newRow("129 sends no organisation") << 129 << onDate << [&] {
        Fields fields = month;
        fields.remove("CompanyId");
        return fields;
    }();
    QTest::newRow("year") << 1 << Setup([date](QWidget* form) {
        chooseKind(form, "radioButton_Year");
        setDates(form, date);
    }) << with(month, "Period", "year");
    QTest::newRow("day") << 1 << Setup([date](QWidget* form) {
        chooseKind(form, "radioButton_Day");
        setDates(form, date);
    }) << with(month, "Period", "day");
    // 10.02.2024 plus 365 days is 09.02.2025, since the span contains 29 February: 366 days with
    // both ends counted, the longest period that is still sent.
    QTest::newRow("period") << 1 << Setup([date](QWidget* form) {
        chooseKind(form, "radioButton_Period");
        setDates(form, date, date.addDays(365));
    }) << Fields{{"CMD", kCommand},           {"CompanyId", "0"},        {"Period", "period"},
                 {"StartDate", "2024-02-10"}, {"EndDate", "2025-02-09"}, {"AddressId", "1001"}};
    // Qt does not let the checked button of an auto-exclusive group be unchecked, so the
    // exclusivity has to go first. With no kind chosen the request lacks Period but still carries
    // Date.
    QTest::newRow("no kind") << 1 << Setup([date](QWidget* form) {
        auto* month = child<QRadioButton>(form, "radioButton_Month");
        month->setAutoExclusive(false);
        month->setChecked(false);
        setDates(form, date);
    })
                             << [&] {
                                    Fields fields = month;
                                    fields.remove("Period");
                                    return fields;
                                }();
    // The address is not chosen by the setup: 1003 comes from the list that is refilled when
    // organisation 102 is picked. ResCode, ObjType and TransKoef are missing from the rows above
    // because nothing set them there.
    QTest::newRow("filters") << 1 << Setup([date](QWidget* form) {
        setDates(form, date);
        chooseData(form, "comboBox_FilterCompany", 102);
        chooseData(form, "comboBox_FilterRes", 2);
        chooseData(form, "comboBox_FilterObjType", 3);
        tick(form, "checkBox_TransKoef");
    }) << Fields{{"CMD", kCommand},     {"CompanyId", "102"}, {"Period", "month"}, {"Date", "2024-02-10"},
                 {"AddressId", "1003"}, {"ResCode", "2"},     {"ObjType", "3"},    {"TransKoef", "1"}};
}

void ReadingsTest::requestFields()
{
    QFETCH(int, accountType);
    QFETCH(Setup, setup);
    QFETCH(Fields, fields);
    std::unique_ptr<QWidget> form(open(ushort(accountType)));
    setup(form.get());
    // Started after the setup, since a change of organisation logs its own busy window and the
    // expected list covers the refresh alone.
    UserLog log(host.sessionObject());
    QVERIFY(load(form.get(), {}));
    QCOMPARE(log.events(), (QStringList{kBusyTable, QStringLiteral("hide")}));
    if (accountType == 129 || accountType == 130)
        fields.remove("CompanyId");
    QCOMPARE(lastFields(), fields);
}

void ReadingsTest::backwardsPeriodIsSwapped()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 5), QDate(2024, 3, 1));
    const QString saveKey = QStringLiteral("Form_plug_readings_dateEdit");
    // The dates are saved as soon as they are set, before any refresh. This check fixes the
    // starting value that the same key must still have after the swap.
    QCOMPARE(host.session()->value(saveKey, QVariant()).toDate(), QDate(2024, 3, 5));
    QVERIFY(load(form.get(), {}));
    QCOMPARE(lastFields().value("StartDate"), QStringLiteral("2024-03-01"));
    QCOMPARE(lastFields().value("EndDate"), QStringLiteral("2024-03-05"));
    // The swap does reach the form: its start field now shows 1 March, while the session keeps 5
    // March.
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->date(), QDate(2024, 3, 1));
    // The swap is no choice of the user's: nothing saved, the export stays enabled.
    QCOMPARE(host.session()->value(saveKey, QVariant()).toDate(), QDate(2024, 3, 5));
    // 1 to 5 March are five days, so 8 fixed columns, 2 * 5 for the days and 1 for the whole
    // period make 19. The columns are thus built from the swapped dates too.
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->columnCount(), 2 * 5 + 9);
}

void ReadingsTest::refusedBeforeSending_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("noAddresses");
    QTest::addColumn<QString>("error");
    // 2024 is a leap year, so these dates are 366 days apart and cover 367 days, one day over what
    // requestFields still sends.
    QTest::newRow("366 days apart") << Setup([](QWidget* form) {
        chooseKind(form, "radioButton_Period");
        setDates(form, QDate(2024, 1, 1), QDate(2025, 1, 1));
    }) << false << "Слишком большой период выборки.";
    QTest::newRow("address without id") << Setup([](QWidget* form) {
        // An item added without data can be selected by its text but has no address id for the
        // request.
        child<QComboBox>(form, "comboBox_FilterAddress")->addItem(QStringLiteral("без кода"));
        child<QComboBox>(form, "comboBox_FilterAddress")->setCurrentText(QStringLiteral("без кода"));
    }) << false << "Не удалось определить параметры адреса.";
    // The setup does nothing; the case is made by the noAddresses flag, which empties the address
    // list.
    QTest::newRow("no address") << Setup([](QWidget*) {}) << true << "Не указан адрес.";
}

void ReadingsTest::refusedBeforeSending()
{
    QFETCH(Setup, setup);
    QFETCH(bool, noAddresses);
    QFETCH(QString, error);
    // Must be installed before the form is opened, because opening already asks for the addresses.
    if (noAddresses)
        QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"), tableRule({})));
    std::unique_ptr<QWidget> form(open());
    setup(form.get());
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, "hide", "Ошибка: " + error}));
    // The error alone would not prove that the form stopped in time; the request list shows that
    // the command never left. The busy window opens and closes all the same.
    QVERIFY(!talvix::test::commandNames(server.requests()).contains(kCommand));
}

void ReadingsTest::failedRequest()
{
    std::unique_ptr<QWidget> form(open());
    // Puts one row into the table, so that the count of 0 at the end shows the refused refresh has
    // cleared it.
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(5001, values({value("1.0", "0.5")}))})}));
    QVERIFY(server.installFixture(kCommand, talvix::test::refusedRule(QStringLiteral("TABLE"))));
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, "hide", "Ошибка: Отказано сервером"}));
    // No stale rows: the table was cleared and the main-values rebuild has nothing to show.
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
}

void ReadingsTest::cancelStopsTheBuild()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    const QJsonArray rows = {object(3, 1, QJsonArray{device(5001, values({value("1.0", "0.5")}))}),
                             object(3, 2, QJsonArray{device(5002, values({value("2.0", "0.5")}))})};
    QVERIFY(load(form.get(), rows));
    UserLog log(host.sessionObject());
    // The busy window's cancel, clicked while the table is requested: no row is built.
    QTimer::singleShot(0, this, [this] { readings->cancel(); });
    // The zero timer needs a running event loop, which it gets while refresh waits for the reply.
    // The cancel thus falls into the request and not before it, and as a single shot it leaves the
    // next refresh alone.
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, "hide", "Ошибка: Построение таблицы отменено."}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
    // The next refresh builds the whole table again.
    QVERIFY(refresh(form.get()));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 2);
}

void ReadingsTest::columnsPerKind_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("firstHeader");
    QTest::addColumn<QString>("lastReadingHeader");

    // The column count is 2n + 9 for n sub-periods: 12 months give 33, 29 days 67, 24 hours 57,
    // one day 11 and 366 days 741. For year, month and day the date only selects the span it lies
    // in.
    const QDate day(2024, 2, 10);
    QTest::newRow("year") << QByteArray("radioButton_Year") << day << day << 33 << "Январь\n(показания)"
                          << "Декабрь\n(показания)";
    QTest::newRow("leap february") << QByteArray("radioButton_Month") << day << day << 67 << "1 февр.\n(показания)"
                                   << "29 февр.\n(показания)";
    QTest::newRow("day") << QByteArray("radioButton_Day") << day << day << 57 << "00:00\n(показания)"
                         << "23:00\n(показания)";
    QTest::newRow("one day") << QByteArray("radioButton_Period") << day << day << 11 << "10.02.2024\n(показания)"
                             << "10.02.2024\n(показания)";
    QTest::newRow("leap year by day") << QByteArray("radioButton_Period") << QDate(2024, 1, 1) << QDate(2024, 12, 31)
                                      << 741 << "01.01.2024\n(показания)"
                                      << "31.12.2024\n(показания)";
}

void ReadingsTest::columnsPerKind()
{
    QFETCH(QByteArray, kind);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, columns);
    QFETCH(QString, firstHeader);
    QFETCH(QString, lastReadingHeader);
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), kind.constData());
    setDates(form.get(), start, end);
    QVERIFY(load(form.get(), {}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), columns);
    QCOMPARE(table->horizontalHeaderItem(8)->text(), firstHeader);
    // Counted from the end, the whole period is at 1, the last consumption at 2 and the last
    // reading at 3. For a single day that is 11 - 3 = 8, the first reading column again.
    QCOMPARE(table->horizontalHeaderItem(columns - 3)->text(), lastReadingHeader);
    QCOMPARE(table->horizontalHeaderItem(columns - 1)->text(), QStringLiteral("Расход\nза весь период"));
    QCOMPARE(hiddenColumns(table), (QList<int>{2, 3, 4, 5, 6, 7}));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 0"));
}

void ReadingsTest::rowsColoursAndMerges()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    const QJsonArray noValues;
    // The records hold 2, 0, 1, 1 and 1 devices. A record without devices still takes a row, which
    // makes six rows but a count of five.
    QVERIFY(load(form.get(), QJsonArray{object(5, 11, QJsonArray{device(1, noValues), device(2, noValues)}),
                                        object(5, 12, QJsonArray{}), object(4, 13, QJsonArray{device(3, noValues, 0)}),
                                        object(8, 13, QJsonArray{device(4, noValues)}, QStringLiteral("другой")),
                                        object(9, 14, QJsonArray{device(5, noValues)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего приборов учета: 5"));
    // Rows 0 and 1 are both object 11 and share a colour; object 12 has the same type 5 and gets
    // its second shade. Rows 3 and 4 are one object under types 4 and 8, and each takes the colour
    // of its own record's type.
    const QList<QRgb> expected = {0xFFD6FDFF, 0xFFD6FDFF, 0xFFBCEEF1, 0xFFF0D0F5, 0xFFFFF6D1, 0xFFFFFFFF};
    for (int row = 0; row < table->rowCount(); ++row) {
        QCOMPARE(background(table, row, 0), expected[row]);
        // Checking the last column as well as the first shows that the colour runs across the row,
        // whole-period cell included.
        QCOMPARE(background(table, row, table->columnCount() - 1), expected[row]);
    }
    QCOMPARE(rowTexts(form.get(), 0).mid(0, 8),
             (QStringList{"Абонент 11", "ВСХ-15 №1", "11", "5", "1011", "1", "5", "10"}));
    // The object without devices: its subscriber and identifiers, no device cells.
    QCOMPARE(rowTexts(form.get(), 2).mid(0, 8), (QStringList{"Абонент 12", "", "12", "5", "1012", "", "", ""}));
    QCOMPARE(table->verticalHeaderItem(2)->text(), QStringLiteral("кв. 12"));
    // The DeviceId cell also carries a number under Qt::UserRole: 2 for the helper's default, the
    // 0 given for device 3, and an invalid QVariant in a row without device. That keeps "no
    // device" apart from a real 0.
    QCOMPARE(table->item(2, 5)->data(Qt::UserRole), QVariant());
    QCOMPARE(table->item(0, 5)->data(Qt::UserRole).toInt(), 2);
    QCOMPARE(table->item(3, 5)->data(Qt::UserRole).toInt(), 0);
    // Rows of one object share one subscriber cell, even across two records of it.
    QCOMPARE(table->rowSpan(0, 0), 2);
    QCOMPARE(table->rowSpan(2, 0), 1);
    QCOMPARE(table->rowSpan(3, 0), 2);
    // The merged cell keeps the text of the object's first record.
    QCOMPARE(table->item(3, 0)->text(), QStringLiteral("Абонент 13"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(child<QCheckBox>(form.get(), "checkBox_MainValues")->isEnabled());
}

void ReadingsTest::structureErrorsKeepEarlierRows_data()
{
    QTest::addColumn<QJsonValue>("bad");
    // Each row breaks a deeper level of the reply: the record, its device list, the valTable of a
    // device, and one sub-period inside it. The last has a good sub-period at index 0, so the
    // fault is met in the middle of a device.
    QTest::newRow("record that is a number") << QJsonValue(7);
    QTest::newRow("devices not an array") << QJsonValue(QJsonObject{{QStringLiteral("devices"), 1}});
    QTest::newRow("device without valTable")
        << QJsonValue(object(3, 2, QJsonArray{QJsonObject{{QStringLiteral("id"), 9}}}));
    QTest::newRow("sub-period not an array")
        << QJsonValue(object(3, 2, QJsonArray{device(9, QJsonArray{QJsonArray{}, QStringLiteral("x")})}));
}

void ReadingsTest::structureErrorsKeepEarlierRows()
{
    QFETCH(QJsonValue, bad);
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    UserLog log(host.sessionObject());
    // The good record stands first, so its row is already in the table when the bad element stops
    // the build and load returns false.
    QVERIFY(!load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, {})}), bad}));
    QCOMPARE(log.events(), (QStringList{kBusyTable, "hide", kStructureError}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // The finished row stays to be seen, but the hint and the disabled box below show that it does
    // not count as a loaded table.
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    QVERIFY(!child<QCheckBox>(form.get(), "checkBox_MainValues")->isEnabled());
}

void ReadingsTest::valueAndConsumptionTexts()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 3));
    // Three days fill columns 8 to 13, with the total in 14. On day 2 the consumption is negative,
    // on day 3 it is no number at all.
    const QJsonArray first = values({value("10.0", "1.0"), value("9.5", "-0.5"), value("12.0", "н/д")});
    // A copy of a QJsonArray can be changed on its own, so the first two objects keep the plain
    // version.
    QJsonArray twoRecords = first;
    twoRecords[0] = QJsonArray{value("10.0", "1.0"), QJsonObject{{QStringLiteral("titleId"), 5}}};
    QVERIFY(load(form.get(),
                 QJsonArray{object(3, 1, QJsonArray{device(1, first)}), object(3, 2, QJsonArray{device(2, first)}),
                            object(3, 3, QJsonArray{device(3, twoRecords)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(valuePart(table->item(0, 8)->text()), QStringLiteral("10.0 м³"));
    QCOMPARE(valuePart(table->item(0, 9)->text()), QStringLiteral("1.0 м³"));
    // valuePart leaves out the name in front of the value, so that part of the text is checked
    // here.
    QVERIFY(table->item(0, 8)->text().startsWith(QStringLiteral("Объем")));
    // A negative consumption takes the colour of its object's stripe; its reading does not.
    QCOMPARE(background(table, 0, 11), 0xFFFFCCCCu);
    QCOMPARE(background(table, 1, 11), 0xFFFFBBBBu);
    QCOMPARE(background(table, 0, 10), 0xFFFFFFFFu);
    QCOMPARE(background(table, 0, 9), 0xFFFFFFFFu);
    // An unreadable consumption is shown, neither coloured nor counted.
    QCOMPARE(valuePart(table->item(0, 13)->text()), QStringLiteral("н/д м³"));
    QCOMPARE(background(table, 0, 13), 0xFFFFFFFFu);
    // A record without "val" still starts a line of its own.
    QVERIFY(table->item(2, 8)->text().endsWith(QLatin1Char('\n')));
    // The record without "val" adds a line to the reading cell but none to the consumption cell,
    // which keeps its single line.
    QCOMPARE(table->item(2, 9)->text().count(QLatin1Char('\n')), 0);
}

void ReadingsTest::wholePeriodDecimals_data()
{
    QTest::addColumn<QString>("firstConsumption");
    QTest::addColumn<QString>("lastReading");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("negative");
    // The total is last reading minus first reading plus first consumption: 110.2 - 100.5 + 0.5 =
    // 10.2. The difference of the readings alone would leave out what was used in the first
    // sub-period.
    QTest::newRow("one decimal") << "0.5"
                                 << "110.2"
                                 << "10.2 м³" << false;
    // The same readings with "0.500" give 10.200, so the number of decimals is taken from the text
    // of the first consumption and not from the readings.
    QTest::newRow("three decimals") << "0.500"
                                    << "110.2"
                                    << "10.200 м³" << false;
    // Without a decimal point in the first consumption two decimals are used: 110.2 - 100.5 + 15 =
    // 24.70.
    QTest::newRow("no point") << "15"
                              << "110.2"
                              << "24.70 м³" << false;
    // 90.0 - 100.5 + 0.5 = -10.0; a negative total is shown and gets the fault colour.
    QTest::newRow("negative") << "0.5"
                              << "90.0"
                              << "-10.0 м³" << true;
    // If the last reading is no number there is no total: the cell stays empty and keeps the
    // colour of its row.
    QTest::newRow("unreadable reading") << "0.5"
                                        << "сбой"
                                        << "" << false;
}

void ReadingsTest::wholePeriodDecimals()
{
    QFETCH(QString, firstConsumption);
    QFETCH(QString, lastReading);
    QFETCH(QString, total);
    QFETCH(bool, negative);
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 3));
    // The middle sub-period has no bearing on the total; a record only in the first one
    // adds nothing.
    QJsonArray valTable = values({value("100.5", firstConsumption), value("105.0", "4.5"), value(lastReading, "1.0")});
    // This record has a fourth argument of 44 and no counterpart in the last sub-period. A total
    // needs a reading at both ends, so it must not add a line to the whole-period cell.
    QJsonArray firstRecords = valTable[0].toArray();
    firstRecords.append(value("7.0", "1.0", 0, 44));
    valTable[0] = firstRecords;
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, valTable)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    const QTableWidgetItem* last = table->item(0, table->columnCount() - kWholePeriodFromEnd);
    QCOMPARE(last->text().count(QLatin1Char('\n')), 0);
    QCOMPARE(valuePart(last->text()), total);
    QCOMPARE(last->background().color().rgba(), negative ? 0xFFFFCCCCu : 0xFFFFFFFFu);
}

void ReadingsTest::mainValuesRebuildWithoutRequest()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
    // A main volume, the same on a second channel, and a value that is no main reading.
    const QJsonArray records = {value("10.0", "1.0"), value("20.0", "2.0", 1), value("30.0", "3.0", 0, 30)};
    // The second device has a single record, which is not a main one, and its table covers just
    // the first of the two days.
    QVERIFY(load(form.get(), QJsonArray{object(3, 1,
                                               QJsonArray{device(1, QJsonArray{records, records}),
                                                          device(2, values({value("1.0", "0.1", 1)}))})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Three records make three lines, hence two line breaks, in the reading cell and in the total
    // alike.
    QCOMPARE(table->item(0, 8)->text().count(QLatin1Char('\n')), 2);
    QCOMPARE(table->item(0, table->columnCount() - 1)->text().count(QLatin1Char('\n')), 2);
    // Taken before the box is ticked; an equal count afterwards proves that the rebuild uses the
    // reply already received.
    const int requests = server.requests().size();
    UserLog log(host.sessionObject());
    tick(form.get(), "checkBox_MainValues");
    QCOMPARE(log.events(), (QStringList{"busy: Обновление данных", "hide"}));
    QCOMPARE(server.requests().size(), requests);
    QCOMPARE(valuePart(table->item(0, 8)->text()), QStringLiteral("10.0 м³"));
    QCOMPARE(table->item(0, table->columnCount() - 1)->text().count(QLatin1Char('\n')), 0);
    // Both days carry the same records, so the total of the one that is left is 10.0 - 10.0 + 1.0
    // = 1.0.
    QCOMPARE(valuePart(table->item(0, table->columnCount() - 1)->text()), QStringLiteral("1.0 м³"));
    // All records of the second device dropped: empty cells, no whole-period total.
    QCOMPARE(table->item(1, 8)->text(), QString());
    QCOMPARE(table->item(1, table->columnCount() - 1)->text(), QString());
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QCOMPARE(host.session()->value(QStringLiteral("Form_plug_readings_checkBox_MainValues"), false).toBool(), true);
}

void ReadingsTest::residentialSumRow()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
    // The sum row appears only with a resource chosen, and it has to be chosen before the refresh
    // that builds the table.
    chooseData(form.get(), "comboBox_FilterRes", 2);
    const QJsonArray valTable = values({value("10.0", "1.5"), value("12.0", "2.0")});
    const QJsonArray other = values({value("10.0", "2.25"), value("13.0", "1.0")});
    // The first day of the third object gets a second record marked 44. Its consumption must not
    // be mixed with the main one, so the sum cell of that day has two lines.
    QJsonArray twoKeys = other;
    twoKeys[0] = QJsonArray{value("5.0", "2.25"), value("1.0", "0.5", 0, 44)};
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, valTable)}),
                                        object(5, 2, QJsonArray{device(2, valTable)}),
                                        object(3, 3, QJsonArray{device(3, twoKeys)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    const int sumRow = table->rowCount() - 1;
    QCOMPARE(sumRow, 3);
    QCOMPARE(table->verticalHeaderItem(sumRow)->text(), QStringLiteral(" Сумма расходов \n   по жилым помещениям   "));
    const QStringList firstDay = table->item(sumRow, 9)->text().split(QLatin1Char('\n'));
    QCOMPARE(firstDay.size(), 2);
    // Object 2 is of type 5 and is left out, so the first line is 1.5 + 2.25 = 3.75; with it the
    // sum would be 5.25. The second line holds the single 0.5. Sums are shown with four decimals
    // whatever the readings have.
    QCOMPARE(valuePart(firstDay[0]), QStringLiteral("3.7500 м³"));
    QCOMPARE(valuePart(firstDay[1]), QStringLiteral("0.5000 м³"));
    // The second day has no record marked 44, so one line remains: 2.0 + 1.0 = 3.
    QCOMPARE(valuePart(table->item(sumRow, 11)->text()), QStringLiteral("3.0000 м³"));
    // Whole period: 12.0 - 10.0 + 1.5 for the first flat, 13.0 - 5.0 + 2.25 for the third.
    QCOMPARE(valuePart(table->item(sumRow, 12)->text()), QStringLiteral("13.7500 м³"));
    QCOMPARE(background(table, sumRow, 0), 0xFFE9E2FFu);

    // Another object type chosen: no sum row; the empty reply in sum mode still has one.
    chooseData(form.get(), "comboBox_FilterObjType", 5);
    QVERIFY(refresh(form.get()));
    // The installed reply ignores the filter and brings the same three objects, so a count of
    // three means that no sum row was added.
    QCOMPARE(table->rowCount(), 3);
    chooseData(form.get(), "comboBox_FilterObjType", 3);
    QVERIFY(load(form.get(), {}));
    // With no objects the sum row is the only row, at index 0, and its cells stay empty because
    // there was nothing to add.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 9)->text(), QString());
}

void ReadingsTest::lastDayOfALeapYearIsSummed()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 1, 1), QDate(2024, 12, 31));
    chooseData(form.get(), "comboBox_FilterRes", 2);
    QJsonArray valTable;
    // Readings run from 100 to 465. The consumption is 1 on each day but the last, where 2.5 makes
    // sure that a sum which stops a day early cannot pass.
    for (int day = 0; day < 366; ++day)
        valTable.append(QJsonArray{value(QString::number(100 + day), day == 365 ? "2.5" : "1")});
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, valTable), device(2, valTable)})}));
    const auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->columnCount(), 741);
    // Row 2 is the sum row below the two meters. Column 8 + 2 * 365 + 1 = 739 is the consumption
    // of the last day, so the sum is 2.5 + 2.5 = 5.
    QCOMPARE(valuePart(table->item(2, 739)->text()), QStringLiteral("5.0000 м³"));
    // 465 - 100 + 1 for each of the two meters.
    QCOMPARE(valuePart(table->item(2, 740)->text()), QStringLiteral("732.0000 м³"));
}

void ReadingsTest::savedChoicesAndDateFormats()
{
    {
        // The inner scope closes the first form before the second is opened; what the second shows
        // can then come only from the saved values.
        std::unique_ptr<QWidget> form(open());
        makeChoicesToKeep(form.get());
        QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), kHint);
    }
    std::unique_ptr<QWidget> form(open());
    verifyChoicesKept(form.get());
    QVERIFY(!child<QRadioButton>(form.get(), "radioButton_Year")->isChecked());
    // The dash stands between the two dates, so seeing it confirms that the layout was restored
    // along with the values.
    QVERIFY(child<QLabel>(form.get(), "label_Defis")->isVisibleTo(form.get()));
}

void ReadingsTest::navigationParameters_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QJsonObject>("period");
    QTest::newRow("period") << QByteArray("radioButton_Period")
                            << QJsonObject{
                                   {"Period", "period"}, {"StartDate", "2024-03-01"}, {"EndDate", "2024-03-02"}};
    QTest::newRow("day") << QByteArray("radioButton_Day") << QJsonObject{{"Period", "day"}, {"Date", "2024-03-01"}};
    QTest::newRow("month") << QByteArray("radioButton_Month")
                           << QJsonObject{{"Period", "month"}, {"Date", "2024-03-01"}};
    QTest::newRow("year") << QByteArray("radioButton_Year") << QJsonObject{{"Period", "year"}, {"Date", "2024-03-01"}};
}

void ReadingsTest::navigationParameters()
{
    QFETCH(QByteArray, kind);
    QFETCH(QJsonObject, period);
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), kind.constData());
    // The end date is set for each kind, yet only the period row expects it; the other kinds pass
    // the start as Date.
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    tick(form.get(), "checkBox_TransKoef");
    // The id does not fit into 32 bits. JSON carries it as a double, which is exact for whole
    // numbers up to 2 to the power 53.
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(9000000000123, {})})}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // The buttons need a current cell in a device row: click() on a disabled button does nothing,
    // while a hidden one still reacts.
    table->setCurrentCell(0, 9);
    QVERIFY(button(form.get(), "toolButton_NavShowDev")->isEnabled());
    // The spy listens to the session's signal, so the target modules need not be loaded.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    // A double click asks for the readings view even though no such module is loaded.
    emit table->cellDoubleClicked(0, 9);
    button(form.get(), "toolButton_NavTechnical")->click();
    QCOMPARE(calls.count(), 2);
    // The readings view receives the whole selection: period, device, organisation and the state
    // of the coefficient box. The technical view receives the device id alone.
    QJsonObject expected = period;
    expected.insert("DeviceId", 9000000000123.0);
    expected.insert("CompanyId", 101);
    expected.insert("TransKoef", true);
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("plug_meterreadings"));
    QCOMPARE(calls.at(0).at(1).toJsonObject(), expected);
    QCOMPARE(calls.at(1).at(0).toString(), QStringLiteral("plug_techdata"));
    QCOMPARE(calls.at(1).at(1).toJsonObject(), (QJsonObject{{"DeviceId", 9000000000123.0}}));
}

void ReadingsTest::navigationRefusesRowsWithoutDevice()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Day");
    // A chosen resource adds the sum row, which the last case below needs as row 3.
    chooseData(form.get(), "comboBox_FilterRes", 2);
    QVERIFY(load(form.get(),
                 QJsonArray{object(3, 1, QJsonArray{device(0, {}), device(5, {})}), object(3, 2, QJsonArray{})}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QToolButton* show = button(form.get(), "toolButton_NavShowDev");
    // Row 0 is a device with id 0, row 1 a device with id 5, row 2 the object without devices and
    // row 3 the sum row.
    struct Case
    {
        int row, column;
        bool enabled;
    };
    // The subscriber column, the row without device and the sum row never navigate.
    for (const Case& c : {Case{1, 9, true}, Case{1, 0, false}, Case{2, 9, false}, Case{3, 9, false}}) {
        table->setCurrentCell(c.row, c.column);
        QCOMPARE(show->isEnabled(), c.enabled);
        QCOMPARE(button(form.get(), "toolButton_NavElOff")->isEnabled(), c.enabled);
    }
    // A device with id 0 counts as a device for the button. The id itself is looked at only on the
    // click, which then ends in the error and no call.
    table->setCurrentCell(0, 9);
    QVERIFY(show->isEnabled());
    UserLog log(host.sessionObject());
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    show->click();
    QCOMPARE(log.events(), (QStringList{"Ошибка: Не найден идентификатор устройства."}));
    // The failed attempt switches the button off although the same cell is still the current one.
    QVERIFY(!show->isEnabled());
    QCOMPARE(calls.count(), 0);
}

void ReadingsTest::exportWholeTable()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 2));
    chooseData(form.get(), "comboBox_FilterCompany", 101);
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, {})})}));
    // findChild without a name returns the first menu it meets, so the form's export menu has to
    // be that one.
    auto* menu = form->findChild<QMenu*>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Вся таблица"));
    // The order of the entries matters to the tests too: the start-and-end export is triggered
    // elsewhere by index 1.
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Показания на начало и конец периода"));
    UserLog log(host.sessionObject());
    // Answers are prepared before the trigger, so that a box opened during the export has one at
    // hand.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    menu->actions().at(0)->trigger();
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    const QVariantMap call = calls.first().toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Показания приборов учета"));
    QCOMPARE(call.value(QStringLiteral("header")).toString().split(QLatin1Char('\n')),
             (QStringList{"Организация: ООО «Водоканал»", "Адрес: г. Тула, ул. Ленина, д. 5",
                          "Ресурс: Все типы ресурсов", "Период: 01.03.2024 - 02.03.2024"}));
}

void ReadingsTest::exportStartAndEnd()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 3));
    const QJsonArray valTable = values({value("12.5", "0.5"), value("13.0", "0.5"), value("14.0", "1.0")});
    // Device 2 comes without values, which leaves its cells free for the two texts set by hand
    // below.
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, valTable), device(2, {})})}));
    auto* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Columns 8 and 12 are the readings of the first and the third day, 8 + 2 * 2 = 12, the two
    // reading columns that this export keeps.
    table->item(1, 8)->setText(QStringLiteral("12.5"));
    table->item(1, 8)->setTextAlignment(Qt::AlignRight);
    table->item(1, 12)->setText(QStringLiteral("12,5"));
    table->item(1, 12)->setTextAlignment(Qt::AlignCenter);
    // The sizes are set on the table to see them arrive in the sheet, where table column 8 becomes
    // D and table row 0 becomes row 4.
    table->setColumnWidth(8, 200);
    table->setRowHeight(0, 30);
    QTemporaryDir folder;
    UserLog log(host.sessionObject());
    // Declines the offer to open the saved file, so no other program is started by the test.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    log.answerFilesWith(folder.filePath(QStringLiteral("readings.csv")));
    form->findChild<QMenu*>()->actions().at(1)->trigger();
    QCOMPARE(log.events(), (QStringList{"file: Экспорт в файл", "Подтверждение: Файл сохранен. Открыть сейчас?"}));
    QCOMPARE(log.fileDialogs().first().filter, QStringLiteral("Microsoft Excel (*.xlsx);;"));
    // The typed ending is not replaced: .xlsx is appended, giving readings.csv.xlsx, and nothing
    // is written under the typed name.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("readings.csv"))));
    XlsxReader book(folder.filePath(QStringLiteral("readings.csv.xlsx")));
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    const XlsxReader::Sheet& sheet = book.sheets.first();
    QCOMPARE(sheet.name, QStringLiteral("Показания приборов учета"));
    QCOMPARE(sheet.cells.value("A1").text, QStringLiteral("Показания приборов учета"));
    // Line breaks arrive in the cells as CR LF, in this header as well as in the column titles.
    QVERIFY(sheet.cells.value("A2").text.endsWith(QStringLiteral("\r\nПериод: 01.03.2024 - 03.03.2024")));
    // Column A the objects, then subscriber, device, first readings, last readings, total.
    QCOMPARE(sheet.cells.value("A3").text, QString());
    // Rows 1 to 3 hold the title, the header and the column titles, so table row r is found in
    // sheet row r + 4.
    QCOMPARE(sheet.cells.value("A4").text, QStringLiteral("кв. 1"));
    QCOMPARE(sheet.cells.value("B3").text, QStringLiteral("Абонент"));
    QCOMPARE(sheet.cells.value("D3").text, QStringLiteral("01.03.2024\r\n(показания)"));
    QCOMPARE(sheet.cells.value("E3").text, QStringLiteral("03.03.2024\r\n(показания)"));
    QCOMPARE(sheet.cells.value("F3").text, QStringLiteral("Расход\r\nза весь период"));
    QVERIFY(!sheet.cells.contains("G3"));
    // 14.0 - 12.5 + 0.5 = 2.0; the middle day is not exported but does not change the total.
    QCOMPARE(valuePart(sheet.cells.value("F4").text), QStringLiteral("2.0 м³"));
    // A plain decimal is a number, a comma or a unit keeps it a text.
    QCOMPARE(sheet.cells.value("D5").type, QStringLiteral("n"));
    QCOMPARE(sheet.cells.value("D5").text.toDouble(), 12.5);
    QCOMPARE(sheet.cells.value("E5").text, QStringLiteral("12,5"));
    QCOMPARE(book.styles.at(sheet.cells.value("D5").style).horizontal, QStringLiteral("right"));
    QCOMPARE(book.styles.at(sheet.cells.value("E5").style).horizontal, QStringLiteral("center"));
    QCOMPARE(book.styles.at(sheet.cells.value("B4").style).horizontal, QStringLiteral("left"));
    QCOMPARE(sheet.rowHeights.value(4), 26.2);
    // A column entry can cover a range, so the loop looks for one that describes column 4 alone.
    // The flag makes the test fail if there is none, since the width check would then never run.
    bool widthFound = false;
    for (const XlsxReader::Column& column : sheet.columns) {
        if (column.min == 4 && column.max == 4) {
            // Stored widths are rounded to the character grid.
            QVERIFY(qAbs(XlsxReader::shownWidth(column.width) - 28.98) < 1.0 / 7);
            widthFound = true;
        }
    }
    QVERIFY(widthFound);
}

void ReadingsTest::exportStartAndEndFailures()
{
    std::unique_ptr<QWidget> form(open());
    chooseKind(form.get(), "radioButton_Period");
    setDates(form.get(), QDate(2024, 3, 1), QDate(2024, 3, 1));
    QVERIFY(load(form.get(), QJsonArray{object(3, 1, QJsonArray{device(1, values({value("12.5", "0.5")}))})}));
    // The same entry is triggered three times: without a file name, with a folder that does not
    // exist, and with a usable name.
    QAction* special = form->findChild<QMenu*>()->actions().at(1);
    {
        UserLog log(host.sessionObject());
        // No file answer has been prepared, so the dialog ends without a name. That counts as a
        // change of mind: no error and no question follow.
        special->trigger();
        QCOMPARE(log.events(), (QStringList{"file: Экспорт в файл"}));
    }
    QTemporaryDir folder;
    UserLog log(host.sessionObject());
    log.answerFilesWith(folder.filePath(QStringLiteral("missing/readings")));
    special->trigger();
    QCOMPARE(log.events(), (QStringList{"file: Экспорт в файл", "Ошибка: Не удалось сохранить файл."}));
    // A save that fails leaves nothing behind; even the missing folder is not created.
    QVERIFY(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // One sub-period: its readings twice, then the empty whole-period column.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    log.answerFilesWith(folder.filePath(QStringLiteral("one")));
    // The same log serves again with new answers; its entries from the failed save are still in
    // it, so the events are not compared here.
    special->trigger();
    XlsxReader book(folder.filePath(QStringLiteral("one.xlsx")));
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    const XlsxReader::Sheet& sheet = book.sheets.first();
    QCOMPARE(sheet.cells.value("D3").text, sheet.cells.value("E3").text);
    QCOMPARE(valuePart(sheet.cells.value("E4").text), QStringLiteral("12.5 м³"));
    QCOMPARE(sheet.cells.value("F3").text, QStringLiteral("Расход\r\nза весь период"));
}

// The class uses Q_OBJECT inside a .cpp file, so its moc file is included below; without it the
// slots could not be found and linking would fail.
QTEST_MAIN(ReadingsTest)
#include "ReadingsTest.moc"

#include "../DeviceListsSupport.h"

#include "frame/Clock.h"
#include "iface/ModuleInterface.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QTemporaryDir>
#include <QLabel>
#include <QPluginLoader>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <memory>

// In Qt 5 the chart classes live in a namespace of their own; this makes QChartView, QLineSeries
// and the axis classes usable without a prefix.
QT_CHARTS_USE_NAMESPACE

using talvix::test::commandNames;
using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;
using namespace devicelists;

namespace {

// Entries as UserLog records them. Opening the form shows this busy text, a later refresh shows
// kBusyTable, and both end with kHide.
const QString kBusyInit = QStringLiteral("busy: Инициализация интерфейса...");
const QString kBusyTable = QStringLiteral("busy: Запрос таблицы показаний прибора учета...");
const QString kHide = QStringLiteral("hide");
// The moment the clock is fixed at. The expected values count from it: March is the third month,
// the 25th has row index 24 in a month, and 13:40 lies in the hour with index 13.
const QDateTime kNow(QDate(2024, 3, 25), QTime(13, 40));
// Rows alternate between white and grey, starting with white at row 0. A faulty cell takes the
// reddish shade that belongs to its row's colour, so the two faulty shades differ as well.
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0xF0, 0xF0, 0xF0);
const QColor kFaultyWhite(0xFF, 0xCC, 0xCC);
const QColor kFaultyGrey(0xFF, 0xBB, 0xBB);

// Builds the default device card. A key in extra replaces the default of the same name, because
// QJsonObject::insert overwrites: {"resCode", 4} changes the resource code and keeps the model and
// number.
QJsonObject cardRow(const QJsonObject& extra = QJsonObject())
{
    QJsonObject card{{"resCode", 2}, {"modelName", "ВСХ-15"}, {"zavNum", "12345678"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        card.insert(it.key(), it.value());
    return card;
}

// A value of the kind (titleId, postfixNum) in the unit; a null text leaves the field out.
QJsonObject value(int titleId, int postfix, int unit, const QString& reading, const QString& consumption)
{
    // The test is for a null string, not an empty one: QString() leaves the key out, while ""
    // would still be sent as an empty text.
    QJsonObject object{{"titleId", titleId}, {"edId", unit}, {"prefixNum", 0}, {"postfixNum", postfix}};
    if (!reading.isNull())
        object.insert("val", reading);
    if (!consumption.isNull())
        object.insert("ras", consumption);
    return object;
}

// The form shows this kind and unit as "Объем" in м³, which the table tests expect in their cell
// texts.
QJsonObject volume(const QString& reading, const QString& consumption)
{
    return value(5, 0, 10, reading, consumption);
}

// One row of the readings reply. The record date, titleId and edId are fixed, so they say nothing
// about the period; the form works out a row's date from its position in the reply.
QJsonObject slot(const QJsonArray& values, const QString& errors = QString())
{
    return {{"valTable", values}, {"errors", errors}, {"recDate", "2024-03-01 00:10"}, {"titleId", 5}, {"edId", 10}};
}

// Slots without values. Such a row is painted faulty once its time has begun, which makes these
// slots a probe for where the form draws that border.
QJsonArray emptySlots(int count)
{
    QJsonArray timeSlots;
    for (int i = 0; i < count; ++i)
        timeSlots.append(slot({}));
    return timeSlots;
}

// Yields null if the form has no chart view. The helpers below use the result unchecked, so they
// need a form that has opened.
QChartView* chartOf(QWidget* form)
{
    return form->findChild<QChartView*>();
}

QStringList categoriesOf(QWidget* form)
{
    // value(0) gives null when the chart has no horizontal axis, and qobject_cast passes null on,
    // so a missing axis or one of another type ends as an empty list and not as a crash.
    auto* axis = qobject_cast<QBarCategoryAxis*>(chartOf(form)->chart()->axes(Qt::Horizontal).value(0));
    return axis ? axis->categories() : QStringList();
}

QList<QLineSeries*> linesOf(QWidget* form)
{
    QList<QLineSeries*> lines;
    // The chart may hold other series than lines, so these are filtered by type. The chart's order
    // is kept, and tests rely on it when they pick a line by index.
    for (QAbstractSeries* series : chartOf(form)->chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series))
            lines << line;
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. The server, the host and the loaded
// module are shared by all tests, so a test must not count on replies left by an earlier one.
// Members are destroyed in reverse order, which lets the host go while the server still exists.
class MeterReadingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void metadata();
    void refusedParameters_data();
    void refusedParameters();
    void requestFields_data();
    void requestFields();
    void administratorTitle();
    void periodControls_data();
    void periodControls();
    void changesMarkTheTableOutOfDate_data();
    void changesMarkTheTableOutOfDate();
    void periodLimit_data();
    void periodLimit();
    void rowsAndColours();
    void slotsThatHaveBegun_data();
    void slotsThatHaveBegun();
    void captionsAndHiddenColumns_data();
    void captionsAndHiddenColumns();
    void openingFailures_data();
    void openingFailures();
    void malformedSlotKeepsRowsBefore();
    void refusedRefresh();
    void emptyReply();
    void chartCategories_data();
    void chartCategories();
    void chartUnitTitlesAndGaps();
    void chartSwitches();
    void chartPictureAndPrint();
    void copyKeys();
    void cardTexts_data();
    void cardTexts();
    void exportTitleAndHeader();
    void drillDown_data();
    void drillDown();
    void buttonsPerAccountType_data();
    void buttonsPerAccountType();
    void technicalDataOpensForTheDevice();

private:
    // Returns null when the module refuses the parameters. The caller owns the form, and the tests
    // put it straight into a unique_ptr.
    QWidget* open(const QJsonObject& parameters, ushort accountType = 1);
    QWidget* openWith(const QJsonArray& timeSlots, const QJsonObject& parameters);

    // The process id in the name keeps test runs that go on at the same time from sharing one
    // server name.
    StandinServer server{QStringLiteral("meterreadings-%1").arg(QCoreApplication::applicationPid())};
    PluginHost host;
    QTranslator translator;
    // Null until initTestCase has loaded the module; the tests use it without a check, since Qt
    // Test skips them when initTestCase fails.
    module::Interface* readings = nullptr;
};

void MeterReadingsTest::initTestCase()
{
    // startHost reports failure as a text, so an empty string means success. The text becomes the
    // failure message.
    const QString why = startHost(&host, server, &translator);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVector<QPluginLoader*> loaders;
    // The technical data plugin is loaded too because the form has a button that calls it.
    for (const char* name : {"plug_meterreadings", "plug_techdata"}) {
        const QString path = talvix::test::pluginPath(QLatin1String(name));
        module::Interface* module = host.loadModule(path);
        QVERIFY2(module, qPrintable(host.error()));
        // The session takes a list of QPluginLoader objects, so a second loader is made for the
        // same path; Qt lets several loaders share one loaded library. The test object is their
        // parent and deletes them.
        loaders << new QPluginLoader(path, this);
        if (name == QLatin1String("plug_meterreadings"))
            readings = module;
    }
    host.session()->setModuleList(loaders);
    // Set before the first form is opened, since the default date and the count of begun rows
    // depend on the current time.
    talvix::Clock::set(kNow);
}

void MeterReadingsTest::cleanupTestCase()
{
    // A null date-time takes the place of kNow, so that the fixed moment does not outlast these
    // tests.
    talvix::Clock::set(QDateTime());
}

void MeterReadingsTest::init()
{
    // Qt Test calls init before each test and before each data row, so a refusal or a special card
    // installed by one row is replaced before the next.
    QVERIFY(startTest(&host, server));
    // The default replies let a form open without an error: one card, and below it a readings
    // table with no rows.
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceInfo"), tableRule({cardRow()})));
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValues"), tableRule({})));
}

QWidget* MeterReadingsTest::open(const QJsonObject& parameters, ushort accountType)
{
    // The organisation is derived from the account type, so a test that changes the type gets a
    // matching organisation without passing one.
    return host.openForm(readings, accountType, organisationOf(accountType), parameters);
}

QWidget* MeterReadingsTest::openWith(const QJsonArray& timeSlots, const QJsonObject& parameters)
{
    // The reply has to be installed before the form opens, because opening already asks for the
    // readings. If that fails, the null result makes the caller's check of the form fail too.
    if (!server.installFixture(QStringLiteral("Get_DevValues"), tableRule(timeSlots)))
        return nullptr;
    return open(parameters);
}

void MeterReadingsTest::metadata()
{
    QCOMPARE(readings->name(), QStringLiteral("plug_meterreadings"));
    QCOMPARE(readings->version(), QStringLiteral("1.0.0"));
    QCOMPARE(readings->title(), QStringLiteral("Показания прибора"));
    QCOMPARE(readings->icon(), QStringLiteral("stocks"));
    QCOMPARE(readings->order(), 2);
    // The module does not offer itself in the menu, on the toolbar or on the home page. Opened
    // without parameters it would be refused anyway, as refusedParameters shows.
    QVERIFY(!readings->showInMenu());
    QVERIFY(!readings->showOnToolBar());
    QVERIFY(!readings->showOnHomePage());
}

// Each row is an object the form must refuse and the exact message for it. The messages tell apart
// no parameters at all, a missing DeviceId and a value of the wrong format.
void MeterReadingsTest::refusedParameters_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << QJsonObject() << "Не найден список параметров.";
    QTest::newRow("no device") << QJsonObject{{"CompanyId", 5}} << "Не найден параметр DeviceId.";
    QTest::newRow("device letters") << QJsonObject{{"DeviceId", "abc"}} << "Неверный формат параметра DeviceId.";
    QTest::newRow("company fraction") << QJsonObject{{"DeviceId", 1}, {"CompanyId", 2.5}}
                                      << "Неверный формат параметра CompanyId.";
    // Dates are expected as year-month-day text. The rows cover another notation, a day that is
    // not in the calendar (30 February) and a number in place of text.
    QTest::newRow("date") << QJsonObject{{"DeviceId", 1}, {"Date", "25.03.2024"}} << "Неверный формат параметра Date.";
    QTest::newRow("start date") << QJsonObject{{"DeviceId", 1}, {"StartDate", "2024-02-30"}}
                                << "Неверный формат параметра StartDate.";
    QTest::newRow("end date") << QJsonObject{{"DeviceId", 1}, {"EndDate", 20240301}}
                              << "Неверный формат параметра EndDate.";
}

void MeterReadingsTest::refusedParameters()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QString, error);
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open(parameters));
    QVERIFY(!form);
    // The error is the sole event: no busy text comes before it, so the parameters are checked
    // before loading starts, and the empty request list below confirms it.
    QCOMPARE(log.events(), QStringList{"Ошибка: " + error});
    QVERIFY(server.requests().isEmpty());
}

// Each row gives the parameters, the account type and the complete set of fields expected in the
// readings request. The whole set is compared, so a field sent without need fails as well.
void MeterReadingsTest::requestFields_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<int>("accountType");
    QTest::addColumn<Fields>("fields");
    const Fields base{{"CMD", "Get_DevValues"}, {"DeviceId", "5001"}};
    // Returns a copy of base with the further fields added, which leaves base unchanged for the
    // next row.
    auto with = [&base](const Fields& more) {
        Fields fields = base;
        for (auto it = more.begin(); it != more.end(); ++it)
            fields.insert(it.key(), it.value());
        return fields;
    };
    // With DeviceId alone the form asks for a day, takes the date from the fixed clock and sends 0
    // as the company.
    QTest::newRow("defaults") << QJsonObject{{"DeviceId", 5001}} << 1
                              << with({{"CompanyId", "0"}, {"Period", "day"}, {"Date", "2024-03-25"}});
    // Ids may come as text. Outside the free period a single date is sent, and here Date wins
    // although StartDate is given too.
    QTest::newRow("numbers as text, Date over StartDate")
        << QJsonObject{{"DeviceId", "5001"},
                       {"CompanyId", "7"},
                       {"Period", "year"},
                       {"Date", "2023-05-10"},
                       {"StartDate", "2022-01-01"}}
        << 1 << with({{"CompanyId", "7"}, {"Period", "year"}, {"Date", "2023-05-10"}});
    // The free period sends StartDate and EndDate in place of Date. A true TransKoef becomes "1".
    QTest::newRow("free period with ratio") << QJsonObject{{"DeviceId", 5001},
                                                           {"Period", "period"},
                                                           {"StartDate", "2024-01-01"},
                                                           {"EndDate", "2024-02-01"},
                                                           {"TransKoef", true}}
                                            << 1
                                            << with({{"CompanyId", "0"},
                                                     {"TransKoef", "1"},
                                                     {"Period", "period"},
                                                     {"StartDate", "2024-01-01"},
                                                     {"EndDate", "2024-02-01"}});
    // The later date comes first in the parameters, and the form puts the two in order before
    // sending: February to January becomes January to February.
    QTest::newRow("swapped dates")
        << QJsonObject{{"DeviceId", 5001}, {"Period", "period"}, {"StartDate", "2024-02-01"}, {"EndDate", "2024-01-01"}}
        << 1
        << with({{"CompanyId", "0"}, {"Period", "period"}, {"StartDate", "2024-01-01"}, {"EndDate", "2024-02-01"}});
    // An unknown Period ends as month, whereas a missing one ends as day in the first row. The two
    // cases must not be merged.
    QTest::newRow("unknown period keeps the month")
        << QJsonObject{{"DeviceId", 5001}, {"Period", "week"}} << 1
        << with({{"CompanyId", "0"}, {"Period", "month"}, {"Date", "2024-03-25"}});
    // TransKoef counts when it is a JSON boolean. The number 1 is ignored without an error, and
    // the field is left out.
    QTest::newRow("ratio not a boolean") << QJsonObject{{"DeviceId", 5001}, {"TransKoef", 1}} << 1
                                         << with({{"CompanyId", "0"}, {"Period", "day"}, {"Date", "2024-03-25"}});
    // NoCalc works by being present: even false sends "1".
    QTest::newRow("NoCalc false still counts")
        << QJsonObject{{"DeviceId", 5001}, {"NoCalc", false}} << 1
        << with({{"NoCalc", "1"}, {"CompanyId", "0"}, {"Period", "day"}, {"Date", "2024-03-25"}});
    QTest::newRow("account 128 sends the company")
        << QJsonObject{{"DeviceId", 5001}, {"CompanyId", 101}} << 128
        << with({{"CompanyId", "101"}, {"Period", "day"}, {"Date", "2024-03-25"}});
    // Same parameters as the row before, but this account type leaves CompanyId out altogether and
    // does not send it as 0.
    QTest::newRow("account 129 does not") << QJsonObject{{"DeviceId", 5001}, {"CompanyId", 101}} << 129
                                          << with({{"Period", "day"}, {"Date", "2024-03-25"}});
}

void MeterReadingsTest::requestFields()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(int, accountType);
    QFETCH(Fields, fields);
    std::unique_ptr<QWidget> form(open(parameters, ushort(accountType)));
    QVERIFY(form);
    // The order is part of the check: the card is asked for first, and the readings follow once it
    // has arrived.
    QCOMPARE(commandNames(server.requests()), (QStringList{"Get_DeviceInfo", "Get_DevValues"}));
    QCOMPARE(sentFields(server.requests().first()), (Fields{{"CMD", "Get_DeviceInfo"}, {"DeviceId", "5001"}}));
    QCOMPARE(sentFields(server.lastRequest()), fields);
}

void MeterReadingsTest::administratorTitle()
{
    std::unique_ptr<QWidget> plain(open({{"DeviceId", 5001}}));
    // The text "yes" is enough to switch the title, since the presence of NoCalc decides and not
    // its value.
    std::unique_ptr<QWidget> admin(open({{"DeviceId", 5001}, {"NoCalc", "yes"}}));
    QCOMPARE(plain->windowTitle(), QStringLiteral("Показания прибора"));
    QCOMPARE(admin->windowTitle(), QStringLiteral("Показания прибора (Администратор)"));
}

// Names the radio button to choose, the date format that must follow and whether the end date is
// shown. A year needs just the year in the field, a month the month and year, a day the full date.
void MeterReadingsTest::periodControls_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("endShown");
    QTest::newRow("year") << "radioButton_Year"
                          << "yyyy" << false;
    QTest::newRow("month") << "radioButton_Month"
                           << "MMM yyyy" << false;
    QTest::newRow("day") << "radioButton_Day"
                         << "dd.MM.yyyy" << false;
    QTest::newRow("free period") << "radioButton_Period"
                                 << "dd.MM.yyyy" << true;
}

void MeterReadingsTest::periodControls()
{
    QFETCH(QString, button);
    QFETCH(QString, format);
    QFETCH(bool, endShown);
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    // The form opens with the day period, so for the "day" row this changes nothing and the checks
    // cover the state after opening.
    child<QRadioButton>(form.get(), qPrintable(button))->setChecked(true);
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->displayFormat(), format);
    // isHidden reads the widget's own flag. isVisible would also be false while the form is not on
    // the screen, whatever the period is.
    QCOMPARE(!child<QDateEdit>(form.get(), "dateEdit_End")->isHidden(), endShown);
    QCOMPARE(!child<QLabel>(form.get(), "label_Defis")->isHidden(), endShown);
}

// A change that alters the next request must mark the loaded table as old. Each row holds the
// change as a function that the test applies to an open form.
void MeterReadingsTest::changesMarkTheTableOutOfDate_data()
{
    QTest::addColumn<Setup>("change");
    QTest::addColumn<bool>("outOfDate");
    QTest::newRow("period") << Setup([](QWidget* form) {
        child<QRadioButton>(form, "radioButton_Year")->setChecked(true);
    }) << true;
    QTest::newRow("date") << Setup([](QWidget* form) {
        child<QDateEdit>(form, "dateEdit")->setDate(QDate(2024, 1, 5));
    }) << true;
    QTest::newRow("ratio") << Setup([](QWidget* form) { tick(form, "checkBox_TransKoef"); }) << true;
    // The form is in the day period, where the end date is not sent, so the table still fits the
    // settings.
    QTest::newRow("end date alone") << Setup([](QWidget* form) {
        child<QDateEdit>(form, "dateEdit_End")->setDate(QDate(2024, 4, 5));
    }) << false;
}

void MeterReadingsTest::changesMarkTheTableOutOfDate()
{
    QFETCH(Setup, change);
    QFETCH(bool, outOfDate);
    // One slot is loaded so that the form starts with a valid table, a count of 1 and export
    // switched on. Without that the change would have nothing to spoil.
    std::unique_ptr<QWidget> form(openWith({slot({volume("1", "1")})}, {{"DeviceId", 5001}}));
    QVERIFY(form);
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    // Taken after opening, whose own requests must not be counted.
    const int sent = server.requests().size();
    change(form.get());
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(),
             outOfDate ? QStringLiteral("<--  Обновите таблицу") : QStringLiteral("Всего записей: 1"));
    QCOMPARE(button(form.get(), "toolButton_ActExcel")->isEnabled(), !outOfDate);
    // Nothing reloads by itself.
    QCOMPARE(server.requests().size(), sent);
}

void MeterReadingsTest::periodLimit_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("sent");
    // Counted from 2021-01-01. As 2021 has 365 days, the same day a year later is exactly at the
    // limit and still allowed; one day more is refused.
    QTest::newRow("365 days") << "2022-01-01" << true;
    QTest::newRow("366 days") << "2022-01-02" << false;
}

void MeterReadingsTest::periodLimit()
{
    QFETCH(QString, end);
    QFETCH(bool, sent);
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(
        open({{"DeviceId", 5001}, {"Period", "period"}, {"StartDate", "2021-01-01"}, {"EndDate", end}}));
    QVERIFY(form);
    // Looks for the readings command alone, because the request for the card goes out in both
    // cases.
    QCOMPARE(commandNames(server.requests()).contains("Get_DevValues"), sent);
    // The form opens even when the period is too long. The busy text is hidden first and the
    // message follows.
    QCOMPARE(log.events(), sent ? (QStringList{kBusyInit, kHide})
                                : (QStringList{kBusyInit, kHide, "Ошибка: Слишком большой период выборки."}));
}

void MeterReadingsTest::rowsAndColours()
{
    // One kind of fault to a row: an error flag, no values at all, a missing reading with a
    // consumption that is no number, and a negative consumption. The second value of row 0 has no
    // consumption, which alone is no fault.
    const QJsonArray timeSlots{
        slot({volume("10.5", "1.25"), value(5, 1, 10, "3", QString())}, "E1"),
        slot({}),
        slot({volume(QString(), "abc")}),
        slot({volume("9", "-1.5")}),
    };
    // The rows stand for 1 to 4 March, all before the fixed clock, so an empty cell counts as a
    // fault and not as a time still to come.
    std::unique_ptr<QWidget> form(
        openWith(timeSlots, {{"DeviceId", 5001}, {"Period", "month"}, {"Date", "2024-03-01"}}));
    QVERIFY(form);
    QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(headerTexts(table),
             (QStringList{"Показания", "Расход", "Флаги ошибок", "Дата записи\nпоказаний в БД", "TitleId", "EdId"}));
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 4"));
    // Several values share a cell, one to a line. The postfix 1 shows as "(1)", and a value
    // without consumption adds no line to the second column.
    QCOMPARE(rowTexts(form.get(), 0),
             (QStringList{"Объем: 10.5 м³\nОбъем (1): 3 м³", "Объем: 1.25 м³", "E1", "2024-03-01 00:10", "5", "10"}));
    // Each row's colour, or the faulty one: the error flags, a begun slot without texts,
    // a consumption that is no number or below zero.
    const QList<QColor> expected[] = {{kWhite, kWhite, kFaultyWhite, kWhite},
                                      {kFaultyGrey, kFaultyGrey, kGrey, kGrey},
                                      {kFaultyWhite, kFaultyWhite, kWhite, kWhite},
                                      {kGrey, kFaultyGrey, kGrey, kGrey}};
    // The loop stops before TitleId and EdId, the two columns that the form keeps hidden. Row 2 is
    // faulty in both leading cells: no reading text, and "abc" is not a number.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            QCOMPARE(table->item(row, column)->background().color(), expected[row].at(column));
    }
    // The cells are for reading; the user must not be able to type over them.
    QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
    // The chart's series stay on the consumption cells, the reading-only value left out.
    const QJsonArray series = table->item(0, 1)->data(Qt::UserRole).toJsonArray();
    QCOMPARE(
        series,
        (QJsonArray{QJsonObject{
            {"titleId", 5}, {"edId", 10}, {"prefixNum", 0}, {"postfixNum", 0}, {"ras", "1.25"}, {"value", 1.25}}}));
    // The server's text is shown as it came, while the number kept for the chart falls back to 0.
    // A negative consumption, in the next row, keeps its number although the cell is faulty.
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("Объем: abc м³"));
    QCOMPARE(table->item(2, 1)->data(Qt::UserRole).toJsonArray().at(0).toObject().value("value").toDouble(), 0.0);
    QCOMPARE(table->item(3, 1)->data(Qt::UserRole).toJsonArray().at(0).toObject().value("value").toDouble(), -1.5);
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(button(form.get(), "toolButton")->isEnabled());
}

// Each row names a period and the zero-based index of its last row that has begun, with -1 for
// none. For the year 2024 that is March, index 2.
void MeterReadingsTest::slotsThatHaveBegun_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<int>("lastBegun");
    // The clock stands at 25.03.2024 13:40.
    QTest::newRow("year") << QJsonObject{{"Period", "year"}, {"Date", "2024-07-01"}} << 2;
    // The whole year has passed, yet the border is 11: a year has twelve months, so rows 12 to 23
    // of the reply stand for no month and are not faulty.
    QTest::newRow("past year") << QJsonObject{{"Period", "year"}, {"Date", "2023-07-01"}} << 11;
    // Row i is day i + 1, so the 25th has index 24. The reply has 24 rows, index 0 to 23, and all
    // of them are therefore faulty.
    QTest::newRow("month") << QJsonObject{{"Period", "month"}, {"Date", "2024-03-10"}} << 24;
    QTest::newRow("next month") << QJsonObject{{"Period", "month"}, {"Date", "2024-04-01"}} << -1;
    // Row i is hour i. At 13:40 the hour with index 13 has begun and counts, though it is not
    // over.
    QTest::newRow("day") << QJsonObject{{"Period", "day"}, {"Date", "2024-03-25"}} << 13;
    // The first row is 20 March, so the 25th is row 5; the rows after it are still to come.
    QTest::newRow("free period") << QJsonObject{{"Period", "period"},
                                                {"StartDate", "2024-03-20"},
                                                {"EndDate", "2024-03-31"}}
                                 << 5;
}

void MeterReadingsTest::slotsThatHaveBegun()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(int, lastBegun);
    parameters.insert("DeviceId", 5001);
    std::unique_ptr<QWidget> form(openWith(emptySlots(24), parameters));
    QVERIFY(form);
    QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    for (int row = 0; row < 24; ++row) {
        const QColor faulty = row % 2 ? kFaultyGrey : kFaultyWhite;
        // Compares two booleans, so it fails both when a begun row is not marked and when a later
        // row is.
        QCOMPARE(table->item(row, 0)->background().color() == faulty, row <= lastBegun);
    }
}

// Gives the first two row captions and the indexes of the hidden columns. TitleId and EdId, 4 and
// 5, are hidden in these four periods; the year view hides the error flags, 2, as well.
void MeterReadingsTest::captionsAndHiddenColumns_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("year") << QJsonObject{{"Period", "year"}, {"Date", "2023-07-01"}}
                          << QStringList{"Январь\n2023", "Февраль\n2023"} << QList<int>{2, 4, 5};
    // The date is 10 February, but the rows begin on the 1st: the form takes the month from the
    // date and drops the day.
    QTest::newRow("month") << QJsonObject{{"Period", "month"}, {"Date", "2024-02-10"}}
                           << QStringList{"01.02.2024", "02.02.2024"} << QList<int>{4, 5};
    QTest::newRow("day") << QJsonObject{{"Period", "day"}, {"Date", "2024-03-20"}}
                         << QStringList{"20.03.2024\n0 ч.", "20.03.2024\n1 ч."} << QList<int>{4, 5};
    // The free period starts at its own first day. 2024 is a leap year, so 28 February is followed
    // by the 29th.
    QTest::newRow("free period") << QJsonObject{{"Period", "period"},
                                                {"StartDate", "2024-02-28"},
                                                {"EndDate", "2024-03-05"}}
                                 << QStringList{"28.02.2024", "29.02.2024"} << QList<int>{4, 5};
}

void MeterReadingsTest::captionsAndHiddenColumns()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, hidden);
    parameters.insert("DeviceId", 5001);
    // The first slot carries an error flag, which lets the test see whether the year view leaves
    // the text out or merely hides its column.
    std::unique_ptr<QWidget> form(openWith({slot({}, "E1"), slot({})}, parameters));
    QVERIFY(form);
    QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE((QStringList{table->verticalHeaderItem(0)->text(), table->verticalHeaderItem(1)->text()}), captions);
    QCOMPARE(hiddenColumns(table), hidden);
    // The year view reads no error flags.
    QCOMPARE(table->item(0, 2)->text(), hidden.contains(2) ? QString() : QStringLiteral("E1"));
}

// Each row replaces one reply with a failing one and gives the message and the commands expected.
// If the card fails, the readings are not asked for; if the readings fail, both commands have gone
// out.
void MeterReadingsTest::openingFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("commands");
    const QStringList both{"Get_DeviceInfo", "Get_DevValues"};
    QTest::newRow("card refused") << "Get_DeviceInfo" << talvix::test::refusedRule("TABLE")
                                  << "Ошибка: Отказано сервером" << QStringList{"Get_DeviceInfo"};
    QTest::newRow("no card") << "Get_DeviceInfo" << tableRule({})
                             << "Ошибка: Не удалось получить информацию об устройстве."
                             << QStringList{"Get_DeviceInfo"};
    // The reply is a valid table whose single row is a text in place of an object, so the failure
    // comes from the content and not from the server's answer as a whole.
    QTest::newRow("card not an object") << "Get_DeviceInfo" << tableRule({"x"}) << "Ошибка: Неверный формат данных."
                                        << QStringList{"Get_DeviceInfo"};
    QTest::newRow("readings refused") << "Get_DevValues" << talvix::test::refusedRule("TABLE")
                                      << "Ошибка: Отказано сервером" << both;
}

void MeterReadingsTest::openingFailures()
{
    QFETCH(QString, command);
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);
    QFETCH(QStringList, commands);
    // Replaces the default reply from init for this command; the other command keeps its default.
    QVERIFY(server.installFixture(command, rule));
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    // The view opens with what it has, after the message; the card stays empty.
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, kHide, error}));
    QCOMPARE(commandNames(server.requests()), commands);
    if (command == QLatin1String("Get_DeviceInfo"))
        QCOMPARE(child<QLabel>(form.get(), "label_Info")->text(), QString());
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
    // Export stays off after a failed load. A successful load without rows switches it on, as
    // emptyReply shows.
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
}

void MeterReadingsTest::malformedSlotKeepsRowsBefore()
{
    UserLog log(host.sessionObject());
    // The middle slot has a number where an array belongs. Sound slots stand on both sides of it,
    // to show which part of the reply is kept.
    std::unique_ptr<QWidget> form(openWith({slot({volume("1", "1")}), QJsonObject{{"valTable", 3}}, slot({})},
                                           {{"DeviceId", 5001}, {"Period", "month"}, {"Date", "2024-03-01"}}));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kBusyInit, kHide, "Ошибка: Неверный формат данных."}));
    QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Объем: 1 м³"));
    // Reading stops at the bad slot, so row 1 has no items. The count below is 3 all the same,
    // since it follows the length of the reply and not the number of rows filled.
    QVERIFY(!table->item(1, 0));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 3"));
    // A partly filled table may not be exported, and the chart gets no lines from it.
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(linesOf(form.get()).isEmpty());
}

// A refused refresh hides the busy text before its message; the rows of the last load go.
void MeterReadingsTest::refusedRefresh()
{
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}));
    QVERIFY(form);
    // Installed after the form has opened, so the first load succeeds and just the refresh is
    // refused.
    QVERIFY(server.installFixture(QStringLiteral("Get_DevValues"), talvix::test::refusedRule("TABLE")));
    // Created after opening, so the log starts with the events of the refresh.
    UserLog log(host.sessionObject());
    QVERIFY(!refresh(form.get()));
    QCOMPARE(log.events(), (QStringList{kBusyTable, kHide, "Ошибка: Отказано сервером"}));
    QCOMPARE(child<QTableWidget>(form.get(), "tableWidget_Result")->rowCount(), 0);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<--  Обновите таблицу"));
}

// A reply without rows is a success: the count is 0, not the hint to update the table, and export
// is allowed. With no line in the chart, printing stays off.
void MeterReadingsTest::emptyReply()
{
    std::unique_ptr<QWidget> form(openWith({}, {{"DeviceId", 5001}}));
    QVERIFY(form);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 0"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
    QVERIFY(linesOf(form.get()).isEmpty());
    QVERIFY(!button(form.get(), "toolButton_Print")->isEnabled());
}

// Gives the categories and the title of the horizontal axis. The title holds the part of the date
// that the categories leave out, such as the year for month names.
void MeterReadingsTest::chartCategories_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("axisTitle");
    // The clock stands in March, so the axis ends there and does not run to December.
    QTest::newRow("current year, to March") << QJsonObject{{"Period", "year"}, {"Date", "2024-01-01"}}
                                            << QStringList{"Январь", "Февраль", "Март"} << "Дата (месяц, 2024г.)";
    QTest::newRow("current month, to the 25th")
        << QJsonObject{{"Period", "month"}, {"Date", "2024-03-01"}}
        << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13",
                       "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25"}
        << "Дата (число, мар. 2024г.)";
    QTest::newRow("today, to 13:00") << QJsonObject{{"Period", "day"}, {"Date", "2024-03-25"}}
                                     << QStringList{"00:00", "01:00", "02:00", "03:00", "04:00", "05:00", "06:00",
                                                    "07:00", "08:00", "09:00", "10:00", "11:00", "12:00", "13:00"}
                                     << "Дата (час, 25.03.2024г.)";
    // 30 days from 15 February reach 15 March, as February 2024 has 29. That equals the end date
    // and the number of slots, and all these days lie before the clock, so no row is cut off.
    QStringList free;
    for (int day = 1; day <= 30; ++day)
        free << QDate(2024, 2, 15).addDays(day - 1).toString("dd.MM.yy");
    QTest::newRow("free period, every row")
        << QJsonObject{{"Period", "period"}, {"StartDate", "2024-02-15"}, {"EndDate", "2024-03-15"}} << free << "Дата";
}

void MeterReadingsTest::chartCategories()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(QStringList, categories);
    QFETCH(QString, axisTitle);
    parameters.insert("DeviceId", 5001);
    QJsonArray timeSlots;
    // 30 slots are sent whatever the period. The chart has to cut them down itself: to 3 months,
    // 25 days or 14 hours, and to all 30 in the free period.
    for (int i = 0; i < 30; ++i)
        timeSlots.append(slot({volume(QString::number(i), "1")}));
    std::unique_ptr<QWidget> form(openWith(timeSlots, parameters));
    QVERIFY(form);
    QCOMPARE(categoriesOf(form.get()), categories);
    QCOMPARE(chartOf(form.get())->chart()->axes(Qt::Horizontal).value(0)->titleText(), axisTitle);
    // A line has one point for each category, so the rows that were cut from the axis are missing
    // from the line too.
    QCOMPARE(linesOf(form.get()).value(0)->count(), categories.size());
}

void MeterReadingsTest::chartUnitTitlesAndGaps()
{
    // kWh first, so the m³ kind stays out; the second tariff misses from the middle row.
    const QJsonArray timeSlots{
        slot({value(2, 0, 2, "1", "1.5"), value(2, 1, 2, "1", "0.5"), value(5, 0, 10, "1", "9")}),
        slot({value(2, 0, 2, "2", "2.5")}),
        slot({value(2, 1, 2, "3", "0.75"), value(2, 0, 2, "3", "3.5")}),
    };
    // Must come before openWith, which installs the readings alone and leaves this card in place.
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceInfo"), tableRule({cardRow({{"resCode", 4}})})));
    std::unique_ptr<QWidget> form(
        openWith(timeSlots, {{"DeviceId", 5004}, {"Period", "month"}, {"Date", "2024-02-01"}}));
    QVERIFY(form);
    QChart* chart = chartOf(form.get())->chart();
    // The second line is put together from the model name and serial number of the card.
    QCOMPARE(chart->title(), QStringLiteral("График потребления\nВСХ-15, №12345678"));
    QCOMPARE(chart->axes(Qt::Vertical).value(0)->titleText(), QStringLiteral("Расход, кВт⋅час"));
    const QList<QLineSeries*> lines = linesOf(form.get());
    // Three kinds were sent, but one vertical axis has one unit. The first value is in кВт⋅час, so
    // the two kinds with that unit are drawn.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0)->name(), QStringLiteral("Электроэнергия"));
    QCOMPARE(lines.at(1)->name(), QStringLiteral("Электроэнергия (тариф 1)"));
    // x is the index of the category and y the consumption. The last slot lists its two values in
    // the opposite order, so they must be matched to a line by kind and not by position.
    QCOMPARE(lines.at(0)->pointsVector(), (QVector<QPointF>{{0, 1.5}, {1, 2.5}, {2, 3.5}}));
    // The gap stays at its own category; the later value is not moved forward.
    QCOMPARE(lines.at(1)->pointsVector(), (QVector<QPointF>{{0, 0.5}, {2, 0.75}}));
}

void MeterReadingsTest::chartSwitches()
{
    std::unique_ptr<QWidget> form(openWith({slot({volume("1", "1")})}, {{"DeviceId", 5001}}));
    QVERIFY(form);
    // value(0) gives null when there is no line, and the check below then fails instead of the
    // test crashing. The same pointer is read again after the ticks, so the switches must act on
    // this series and not build a new one.
    QLineSeries* line = linesOf(form.get()).value(0);
    QVERIFY(line);
    for (const char* name : {"checkBox_LineChart", "checkBox_BarChart", "checkBox_LabelChart"})
        QVERIFY(child<QCheckBox>(form.get(), name)->isEnabled());
    // With one loaded slot both the line and its point labels are on from the start, which gives
    // the two ticks below something to switch off.
    QVERIFY(line->isVisible());
    QVERIFY(line->pointLabelsVisible());
    tick(form.get(), "checkBox_LineChart", false);
    tick(form.get(), "checkBox_LabelChart", false);
    QVERIFY(!line->isVisible());
    QVERIFY(!line->pointLabelsVisible());
}

void MeterReadingsTest::chartPictureAndPrint()
{
    std::unique_ptr<QWidget> form(openWith({slot({volume("1", "1")})}, {{"DeviceId", 5001}}));
    QVERIFY(form);
    QTemporaryDir dir;
    UserLog log(host.sessionObject());
    // The answer has no extension, so the file found below shows that the form adds ".png" itself.
    log.answerFilesWith(dir.filePath("chart"));
    // Closes the print preview as cancelled, so nothing is printed and the test does not wait for
    // a user.
    log.setDialogAnswer([](QDialog*) { return int(QDialog::Rejected); });
    button(form.get(), "toolButton")->click();
    QVERIFY(QFile::exists(dir.filePath("chart.png")));
    button(form.get(), "toolButton_Print")->click();
    QCOMPARE(log.events(), (QStringList{"file: Сохранить файл", "dialog: Предварительный просмотр"}));
}

void MeterReadingsTest::copyKeys()
{
    std::unique_ptr<QWidget> form(openWith({slot({volume("1", "2")}, "E1")}, {{"DeviceId", 5001}}));
    QVERIFY(form);
    form->show();
    // Qt hands keyboard shortcuts to the active window, so the form is shown and made active
    // before copying.
    QApplication::setActiveWindow(form.get());
    QTableWidget* table = child<QTableWidget>(form.get(), "tableWidget_Result");
    // Selects columns 0 to 2 of row 0. Copied cells are separated by tabs.
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
    // Text left from before could otherwise let the comparison pass without a copy.
    QApplication::clipboard()->clear();
    talvix::test::FormDriver(form.get()).copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Объем: 1 м³\tОбъем: 2 м³\tE1"));
}

// Gives a card, the HTML expected in the information label and the device part of the chart title.
void MeterReadingsTest::cardTexts_data()
{
    QTest::addColumn<QJsonObject>("card");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title");
    const QString open = "<table border=\"0\" cellpadding=\"2\" cellspacing=\"2\">";
    const QString close = "</table>";
    // Without any texts the label still holds the table tags with nothing between them. The title
    // shows the model alone, without a comma or "№", when there is no serial number.
    QTest::newRow("no texts") << QJsonObject{{"modelName", "ВСХ-15"}} << open + close << "ВСХ-15";
    // Each value on a line of its own, after its label.
    QTest::newRow("all four, two lines")
        << QJsonObject{{"modelName", "ВСХ-15"},   {"zavNum", ""},      {"infoText", "Вода\nхолодная"},
                       {"poverka", "01.03.2025"}, {"address", "Тула"}, {"abonent", "Иванов"}}
        << open
               + "<tr><td>Вода<br>холодная</td></tr><tr><td>Поверка до: 01.03.2025</td></tr>"
                 "<tr><td>Адрес: Тула</td></tr><tr><td>Абонент: Иванов</td></tr>"
               + close
        << "ВСХ-15";
    // The form puts a label before a value unless the server's text already starts with it.
    QTest::newRow("the server's label not repeated")
        << QJsonObject{{"modelName", "ВСХ-15"}, {"poverka", "Поверка до: 01.03.2025"}, {"abonent", "Абонент: Иванов"}}
        << open + "<tr><td>Поверка до: 01.03.2025</td></tr><tr><td>Абонент: Иванов</td></tr>" + close << "ВСХ-15";
    // Tags, quotes and ampersands from the server must appear as plain text, since the label shows
    // HTML. The serial number may be a JSON number, and without a model the title begins with the
    // comma.
    QTest::newRow("server text escaped")
        << QJsonObject{{"zavNum", 123}, {"address", "<a href=\"x\">дом</a> & кв"}}
        << open + "<tr><td>Адрес: &lt;a href=&quot;x&quot;&gt;дом&lt;/a&gt; &amp; кв</td></tr>" + close << ", №123";
}

void MeterReadingsTest::cardTexts()
{
    QFETCH(QJsonObject, card);
    QFETCH(QString, html);
    QFETCH(QString, title);
    // The card replaces the default one from init, and both the label and the chart title are
    // built from it.
    QVERIFY(server.installFixture(QStringLiteral("Get_DeviceInfo"), tableRule({card})));
    std::unique_ptr<QWidget> form(openWith({slot({volume("1", "1")})}, {{"DeviceId", 5001}}));
    QVERIFY(form);
    QCOMPARE(child<QLabel>(form.get(), "label_Info")->text(), html);
    QCOMPARE(chartOf(form.get())->chart()->title(), "График потребления\n" + title);
}

void MeterReadingsTest::exportTitleAndHeader()
{
    std::unique_ptr<QWidget> form(
        openWith({slot({volume("1", "1")})},
                 {{"DeviceId", 5001}, {"Period", "period"}, {"StartDate", "2024-03-01"}, {"EndDate", "2024-03-05"}}));
    QVERIFY(form);
    UserLog log(host.sessionObject());
    // Declines the question whether to open the saved file, so no other program is started.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    // Passes the file name to the export object of the host through a property; the calls it
    // received are read back the same way below.
    host.tableExportObject()->setProperty("answerFile", "/tmp/meterreadings.xml");
    button(form.get(), "toolButton_ActExcel")->click();
    const QVariantList calls = host.tableExportObject()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).toMap().value("title").toString(), QStringLiteral("Показания прибора учета"));
    // The first line repeats the device as in the chart title, and the second gives the free
    // period with both of its dates.
    QCOMPARE(calls.at(0).toMap().value("header").toString(),
             QStringLiteral("ВСХ-15, №12345678\nПериод: 01.03.2024 - 05.03.2024"));
    QCOMPARE(log.events(), QStringList{"Подтверждение: Файл сохранен. Открыть сейчас?"});
}

// Each row gives the view, the row that is double-clicked and the period and date of the request
// that must follow. An empty period means that no request may be sent.
void MeterReadingsTest::drillDown_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("date");
    // Row 1 of a year is February. The day 31 does not exist there, so it is reduced to the last
    // day, 28 in 2023.
    QTest::newRow("year to a shorter month") << QJsonObject{{"Period", "year"}, {"Date", "2023-01-31"}} << 1 << "month"
                                             << "2023-02-28";
    // Row 4 is the fifth day of the month.
    QTest::newRow("month to a day") << QJsonObject{{"Period", "month"}, {"Date", "2024-03-01"}} << 4 << "day"
                                    << "2024-03-05";
    // The first day plus the row index: 20 March and 2 give the 22nd.
    QTest::newRow("free period to the row's day")
        << QJsonObject{{"Period", "period"}, {"StartDate", "2024-03-20"}, {"EndDate", "2024-03-24"}} << 2 << "day"
        << "2024-03-22";
    // Index 12 lies past December. The reply may hold such a row, but it has no month to open.
    QTest::newRow("year row 13") << QJsonObject{{"Period", "year"}, {"Date", "2023-01-31"}} << 12 << ""
                                 << "";
    // An hour has no finer view below it.
    QTest::newRow("day view") << QJsonObject{{"Period", "day"}, {"Date", "2024-03-20"}} << 3 << ""
                              << "";
}

void MeterReadingsTest::drillDown()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(int, row);
    QFETCH(QString, period);
    QFETCH(QString, date);
    parameters.insert("DeviceId", 5001);
    // 13 slots give the table a row with index 12, which the case past December needs.
    std::unique_ptr<QWidget> form(openWith(emptySlots(13), parameters));
    QVERIFY(form);
    const int sent = server.requests().size();
    // Calls the table's signal by its name, so no mouse position or visible cell is needed. The
    // second argument is the column.
    QMetaObject::invokeMethod(child<QTableWidget>(form.get(), "tableWidget_Result"), "cellDoubleClicked",
                              Q_ARG(int, row), Q_ARG(int, 0));
    // Without a new request the last one is still that of the opening, so its fields say nothing
    // and the test ends after comparing the counts.
    if (period.isEmpty()) {
        QCOMPARE(server.requests().size(), sent);
        return;
    }
    const Fields fields = sentFields(server.lastRequest());
    QCOMPARE(fields.value("Period"), period);
    QCOMPARE(fields.value("Date"), date);
}

// Type 129 gets both buttons, 130 loses the technical data and 131 loses the commands as well.
void MeterReadingsTest::buttonsPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("commands");
    QTest::addColumn<bool>("technical");
    QTest::newRow("129") << 129 << true << true;
    QTest::newRow("130") << 130 << true << false;
    QTest::newRow("131") << 131 << false << false;
}

void MeterReadingsTest::buttonsPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(bool, commands);
    QFETCH(bool, technical);
    std::unique_ptr<QWidget> form(open({{"DeviceId", 5001}}, ushort(accountType)));
    QVERIFY(form);
    QCOMPARE(!button(form.get(), "toolButton_NavElOff")->isHidden(), commands);
    QCOMPARE(!button(form.get(), "toolButton_NavTechnical")->isHidden(), technical);
    // This button stays hidden for all three account types of the table.
    QVERIFY(button(form.get(), "toolButton_NavShowDev")->isHidden());
}

void MeterReadingsTest::technicalDataOpensForTheDevice()
{
    std::unique_ptr<QWidget> form(open({{"DeviceId", "5003"}}));
    QVERIFY(form);
    // The string form of the signal works with a plain QObject, so the test does not need the
    // session's own type.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    button(form.get(), "toolButton_NavTechnical")->click();
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).at(0).toString(), QStringLiteral("plug_techdata"));
    // The id was given to the form as the text "5003" and goes on to the other module as a number.
    // Nothing but the id is passed.
    QCOMPARE(calls.at(0).at(1).toJsonObject(), (QJsonObject{{"DeviceId", 5003}}));
}

// Supplies main with the application object that widgets need. The .moc include after it is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(MeterReadingsTest)
#include "MeterReadingsTest.moc"

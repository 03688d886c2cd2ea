#include "../AddressReadingsSupport.h"
#include "XlsxReader.h"

#include "testkit/FormDriver.h"
#include "testkit/PluginHost.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include "util/DateLocale.h"

#include <QApplication>
#include <QDateEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTranslator>

#include <memory>

using namespace talvix::test;
using namespace devicelists;
using namespace addressreadings;

namespace {

// December has 31 days, which is why the header test below expects a last day column of 31 дек.
const QDate kDecember(2026, 12, 1);
const qint64 kCompany = 101;
const qint64 kAddress = 1001;

// One connection in each hour from 0 to 23, so the session map has a full day to draw.
QJsonArray quietDay()
{
    QJsonArray day;
    for (int hour = 0; hour < 24; ++hour)
        day.append(QJsonObject{{QStringLiteral("hour"), hour}, {QStringLiteral("connectCount"), 1}});
    return day;
}

} // namespace

// The machine's locale here is C (LANG and LC_ALL are C.UTF-8); the programs' start-up
// choice of date locale still gives Russian month and weekday names.
class RussianDatesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void machineLocaleIsNotRussian();
    void readingsHeaderAndPeriodPicker();
    void workbookMonth();
    void sessionMapTitleAndDays();

private:
    QWidget* openReadings();

    // The process id in the name keeps two runs at the same time from using one scope.
    StandinServer server{QStringLiteral("tst_russian_dates-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    // Both module pointers come from the host in initTestCase; this class never deletes them.
    module::Interface* readings = nullptr;
    module::Interface* sessionmap = nullptr;
};

// The order matters: the core modules get the server's address before the modules under test load.
// A failed check here makes Qt Test skip the test functions.
void RussianDatesTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(installProgramTranslation(&translator));
    QVERIFY2(host.loadCoreModules(server.url(QString())), qPrintable(host.error()));
    host.session()->setServerTimeout(10);
    readings = host.loadClientModule(pluginPath(QStringLiteral("plug_readings")));
    QVERIFY2(readings, qPrintable(host.error()));
    sessionmap = host.loadModule(pluginPath(QStringLiteral("plug_sessionmap")));
    QVERIFY2(sessionmap, qPrintable(host.error()));
}

void RussianDatesTest::init()
{
    // Two tests install different replies for Get_PeriodValues, so each starts from a reset
    // server.
    QVERIFY(server.reset());
}

// The caller owns the returned form; the tests put it in a unique_ptr.
QWidget* RussianDatesTest::openReadings()
{
    QWidget* form = host.openForm(readings, 1, organisationOf(1));
    chooseKind(form, "radioButton_Month");
    setDates(form, kDecember);
    return form;
}

void RussianDatesTest::machineLocaleIsNotRussian()
{
    // Guards the premise of the other tests: on a Russian system locale they could pass without
    // the programs' own choice of date locale.
    QCOMPARE(QLocale::system().language(), QLocale::C);
    // Numbers the C locale converts stay C.
    QCOMPARE(QLocale::c().toString(1.5), QStringLiteral("1.5"));
}

void RussianDatesTest::readingsHeaderAndPeriodPicker()
{
    std::unique_ptr<QWidget> form(openReadings());
    // Read before any refresh, so this text depends on the date field alone and not on a reply.
    QCOMPARE(child<QDateEdit>(form.get(), "dateEdit")->text(), QStringLiteral("дек. 2026"));
    // The device has an empty value list, so the day columns expected below must come from the
    // period and not from readings.
    QVERIFY(server.installFixture(QStringLiteral("Get_PeriodValues"),
                                  tableRule(QJsonArray{object(3, 1, QJsonArray{device(1, {})})})));
    QVERIFY(refresh(form.get()));
    const QStringList header = headerTexts(child<QTableWidget>(form.get(), "tableWidget_Result"));
    // The list's contains needs a whole header equal to this text, line break included. Checking
    // days 1 and 31 covers both ends of the month.
    QVERIFY2(header.contains(QStringLiteral("1 дек.\n(показания)")), qPrintable(header.join(QLatin1Char('|'))));
    QVERIFY(header.contains(QStringLiteral("31 дек.\n(показания)")));
}

void RussianDatesTest::workbookMonth()
{
    std::unique_ptr<QWidget> form(openReadings());
    const QJsonArray valTable = values({value("12.5", "0.5"), value("13.0", "0.5")});
    QVERIFY(server.installFixture(QStringLiteral("Get_PeriodValues"),
                                  tableRule(QJsonArray{object(3, 1, QJsonArray{device(1, valTable)})})));
    QVERIFY(refresh(form.get()));
    QTemporaryDir folder;
    UserLog log(host.sessionObject());
    // The answers for boxes and for the file dialog must be set before the export is triggered,
    // since nobody is there to give them.
    log.answerBoxesWith(QStringLiteral("Отмена"));
    log.answerFilesWith(folder.filePath(QStringLiteral("readings.xlsx")));
    // The export is picked by position, the second action of the form's menu, so a reordered menu
    // breaks this test.
    form->findChild<QMenu*>()->actions().at(1)->trigger();
    XlsxReader book(folder.filePath(QStringLiteral("readings.xlsx")));
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    const QString header = book.sheets.first().cells.value("A2").text;
    // The header cell holds several lines, and the month must be the last of them.
    QVERIFY2(header.endsWith(QStringLiteral("\r\nМесяц: дек. 2026")), qPrintable(header));
}

void RussianDatesTest::sessionMapTitleAndDays()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_CompanyList"),
                                  tableRule({idNameRow(kCompany, QStringLiteral("Водоканал"))})));
    QVERIFY(server.installFixture(QStringLiteral("Get_AddressTable"),
                                  tableRule({idNameRow(kAddress, QStringLiteral("ул. Мира, 12"))})));
    QVERIFY(server.installFixture(QStringLiteral("SeanseCard"), QJsonArray{tableRule(quietDay())}));
    // The form takes its month from this stored value, so it must be set before openForm; nothing
    // sets a date on the form afterwards.
    host.session()->setValue(QStringLiteral("Form_plug_sessionmap_dateEdit"), kDecember);
    std::unique_ptr<QWidget> form(host.openForm(sessionmap, 1));
    FormDriver driver(form.get());
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_Company"), kCompany));
    QVERIFY(driver.chooseData(QStringLiteral("comboBox_Address"), kAddress));
    driver.update();
    const QString text = form->findChild<QTextEdit*>(QStringLiteral("textEdit"))->document()->toPlainText();
    // Only the first line is the title. It uses the full month name, where the readings form uses
    // the short one.
    QCOMPARE(text.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Сеансы связи Водоканал, ул. Мира, 12, Декабрь 2026"));
    // 1 December 2026 is a Tuesday.
    QVERIFY2(text.contains(QStringLiteral("01 вт")), qPrintable(text.left(300)));
}

// The programs choose the date locale before any window exists; so does this test, before
// the plug-in host makes its main window.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    vexa::useDateLocale();
    // Building the test object also builds its host member, so this line must stay below
    // useDateLocale.
    RussianDatesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "RussianDatesTest.moc"

#include "testkit/FormDriver.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTranslator>

#include <functional>
#include <memory>

// A user's action on the open tab.
using Act = std::function<void(QWidget*)>;
// Lets a QVariant hold an Act, which the "act" data column of checkButtons_data() needs. It has to
// stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(Act)

using talvix::test::PluginHost;
using talvix::test::StandinServer;
using talvix::test::UserLog;

namespace {

const QString kName = QStringLiteral("plug_alerts");
// Both commands are checked as the server records them, in the CMD field of a request, and also
// name the reply rule that a test installs.
const QString kGetCommand = QStringLiteral("Get_ErrorFlags");
const QString kClearCommand = QStringLiteral("Clear_ErrorFlags");
// Texts as UserLog writes them: a "busy: " prefix for the waiting message, or a box's title before
// its text. The end of a waiting message is the separate event "hide".
const QString kInitBusy = QStringLiteral("busy: Инициализация интерфейса...");
const QString kClearBusy = QStringLiteral("busy: Очистка очереди оповещений...");
const QString kCleared = QStringLiteral("Информация: Очистка выполнена успешно.");
// The text of the question box alone, without the title, because it is compared with the box's
// text field and not with a log event.
const QString kQuestion = QStringLiteral("После очистки очереди сотрудники организаций не получат уведомления об этих "
                                         "нештатных ситуациях.\nПродолжить очистку очереди оповещений?");
// Given to the module as the second argument of setPollTiming, so that polling tests finish in
// seconds. It has to stay an int, as the method is found by its argument types.
const int kMinuteMs = 100;

// The rows of the tests' fixture: a cold-water meter with two errors, an electricity
// meter, a heat meter without a subscriber and a gas meter whose error has no UTC time.
QJsonArray fixtureRows()
{
    // The path is built at compile time from the source directory, so the test finds its fixture
    // from whatever folder it is started in.
    QFile file(QStringLiteral(TALVIX_SOURCE_DIR "/tests/server/fixtures/Get_ErrorFlags.json"));
    // A function that returns a value can't use QVERIFY, which returns without one, so a missing
    // fixture ends the whole run here.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no Get_ErrorFlags fixture");
    // Each step down the JSON gives an empty object or array when a key is absent, so a fixture of
    // another shape shows up as zero rows and not as an error at this point.
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QLatin1String("envelope"))
        .toObject()
        .value(QLatin1String("data"))
        .toArray();
}

// Finds a widget by type and name and stops the run when there is none. Callers can therefore use
// the result at once, without a null check of their own.
template <typename Widget> Widget* child(QObject* root, const char* name)
{
    auto* widget = talvix::test::findWidget<Widget>(root, QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QToolButton* button(QWidget* form, const char* name)
{
    return child<QToolButton>(form, name);
}

QTableWidget* table(QWidget* form)
{
    return child<QTableWidget>(form, "tableWidget_Result");
}

// Ticks the box in column 0 through the item, which makes the table emit itemChanged just as a
// click would. The row must exist, since item() gives null beyond the last one.
void check(QWidget* form, int row)
{
    table(form)->item(row, 0)->setCheckState(Qt::Checked);
}

// One "x" or "-" for each row from the top, so a whole column of boxes compares in one step: only
// the second of four rows ticked reads "-", "x", "-", "-".
QStringList checkStates(QWidget* form)
{
    QStringList states;
    for (int row = 0; row < table(form)->rowCount(); ++row)
        states << (table(form)->item(row, 0)->checkState() == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"));
    return states;
}

// Which of the four buttons are enabled: send, check all, uncheck all, invert.
QString navigation(QWidget* form)
{
    // With four rows, "0101" means nothing is ticked: there is nothing to send or untick. "1011"
    // means all are ticked, so only "check all" is off, and "1111" means some are.
    QString state;
    for (const char* name :
         {"toolButton_ActSendFix", "toolButton_NavCheckAll", "toolButton_NavUncheckAll", "toolButton_NavInvert"})
        state += button(form, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return state;
}

// The notification is a window of its own and not a child of the tab, so it is searched for among
// the application's top-level widgets. The result is null until the module has created it.
QWidget* popUp()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("PopUp"))
            return widget;
    }
    return nullptr;
}

} // namespace

// QTest runs the slots in the order they are declared here, with init() and cleanup() around each
// test and around each data row. The members are destroyed in reverse order, so the host goes
// before the translator and the server.
class AlertsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void metadataAndAccess();
    void settingsKeysAndDefaults();
    void disabledSendsNothing();
    void settingsDialogRestartsThePoller();
    void reportsWithTabOpenAndClosed();
    void reportWithoutUserIsIgnored();
    void labelClickOpensTheCachedReport();
    void newLoginPollsWithNewToken();

    void tableFromReport();
    void checkButtons_data();
    void checkButtons();
    void clearingVisibleToOperatorsAndAbove_data();
    void clearingVisibleToOperatorsAndAbove();
    void clearingQuestionPerAccountType_data();
    void clearingQuestionPerAccountType();
    void clearedRowsLeaveTableAndCache();
    void rowsWithoutClearingRecordSendNothing();
    void failedClearingKeepsRows();
    void clearingTheLastRowClosesTheTab();
    void malformedReport_data();
    void malformedReport();
    void exportAndSearch();

    void popUpFadesAfterDisplayTime();

private:
    // Some methods the tests need are not part of module::Interface and are invoked by name, which
    // takes a QObject. The result is null as long as no module is loaded.
    QObject* moduleObject() const { return dynamic_cast<QObject*>(alerts); }
    void writeSettings(const QVariantMap& values);
    bool setUser(qint64 id, quint16 accountType, const QString& token = QStringLiteral("token-17"));
    void report(const QJsonArray& rows);
    // The module's tab opened over the host window for a user of the account type.
    QWidget* openWith(const QJsonArray& rows, quint16 accountType);
    QList<QThread*> pollerThreads() const;
    QVariantMap dialogValues(QDialog* dialog) const;

    // The process id in the name keeps two runs of this test at the same time from sharing one
    // server name.
    StandinServer server{QStringLiteral("tst_plug_alerts-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    PluginHost host;
    // Set once by initTestCase() and used by every test after it; nothing here deletes it.
    module::Interface* alerts = nullptr;
};

// Runs once before all tests. If it fails, QTest skips them all, so none of them has to check that
// the module was loaded.
void AlertsTest::initTestCase()
{
    QString why;
    alerts = talvix::test::loadModuleUnderTest(&host, server, &translator, talvix::test::pluginPath(kName), &why);
    QVERIFY2(alerts, qPrintable(why));
    host.session()->setServerTimeout(2);
    // The call goes by name and exact argument types and returns false when the module has no such
    // method, which the check catches. It comes before the first init(), so no test polls with the
    // normal timing.
    QVERIFY(QMetaObject::invokeMethod(moduleObject(), "setPollTiming", Q_ARG(int, 10), Q_ARG(int, kMinuteMs),
                                      Q_ARG(int, 5000)));
}

// The settings file goes before the module is initialised, so no test starts with values that an
// earlier one saved. Tests that need other values write them later with writeSettings().
void AlertsTest::init()
{
    QVERIFY(server.reset());
    QFile::remove(host.session()->settingsFileName());
    QVERIFY(alerts->init(host.window(), host.coreModules()));
}

// Checked straight after stop(), with no turn of the event loop in between: the poller's thread
// object must be gone by the time stop() returns, not merely asked to finish.
void AlertsTest::cleanup()
{
    alerts->stop();
    QVERIFY(pollerThreads().isEmpty());
}

// Stores values as if saved in an earlier session and initialises the module again so that it
// works with them. Tests that need a logged-in user call setUser() after this.
void AlertsTest::writeSettings(const QVariantMap& values)
{
    // Keys are written below the module's name: "period" becomes "plug_alerts/period".
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        settings.setValue(kName + QLatin1Char('/') + value.key(), value.value());
    // Puts the values into the file now, as the module opens the settings on its own and must not
    // find the old ones.
    settings.sync();
    alerts->init(host.window(), host.coreModules());
}

// Logs a user in. Only id, account type and token vary between tests; the status is fixed at 1 and
// the company is left at its defaults. The result is the module's own answer.
bool AlertsTest::setUser(qint64 id, quint16 accountType, const QString& token)
{
    UserInfo user;
    user.id = id;
    user.userType = accountType;
    user.status = 1;
    user.authToken = token;
    return alerts->setUser(user, CompanyInfo());
}

// Hands the module a report without the server or the poller. The module lives in the test's
// thread, so Qt calls the method directly and its effects can be checked as soon as this returns.
void AlertsTest::report(const QJsonArray& rows)
{
    QMetaObject::invokeMethod(moduleObject(), "errorsDetected", Q_ARG(QJsonArray, rows));
}

// The user comes first because a report without one is ignored, and the report comes before the
// tab because the tab is filled from the cached report. The caller has to delete the returned
// widget.
QWidget* AlertsTest::openWith(const QJsonArray& rows, quint16 accountType)
{
    setUser(17, accountType);
    report(rows);
    return alerts->createWidget(host.window(), QJsonObject());
}

// Poller threads are recognised only by being QThread children of the module. A thread that has
// finished but is not yet deleted still counts, which makes an empty list a strict check.
QList<QThread*> AlertsTest::pollerThreads() const
{
    return moduleObject()->findChildren<QThread*>();
}

// The keys are the names under which the values are stored, so the map reads like the settings
// group itself.
QVariantMap AlertsTest::dialogValues(QDialog* dialog) const
{
    return {{QStringLiteral("enable"), child<QCheckBox>(dialog, "checkBox_Enable")->isChecked()},
            {QStringLiteral("period"), child<QSpinBox>(dialog, "spinBox_Period")->value()},
            {QStringLiteral("showtime"), child<QSpinBox>(dialog, "spinBox_ShowTime")->value()},
            {QStringLiteral("devcount"), child<QSpinBox>(dialog, "spinBox_DevCount")->value()}};
}

void AlertsTest::metadataAndAccess()
{
    QCOMPARE(alerts->name(), kName);
    QCOMPARE(alerts->version(), QStringLiteral("1.0.0"));
    QCOMPARE(alerts->title(), QStringLiteral("Оповещение об ошибках и нештатных ситуациях"));
    QCOMPARE(alerts->icon(), QStringLiteral("alert"));
    QCOMPARE(alerts->type(), 1);
    QCOMPARE(alerts->order(), 8);
    QVERIFY(!alerts->showInMenu() && !alerts->showOnToolBar() && !alerts->showOnHomePage() && !alerts->isModal());
    QVERIFY(alerts->singleInstance());
    QVERIFY(alerts->hasSettings());
    // Of the listed types only 0 is refused when the second argument is true; with false all eight
    // are. The cast is there because the loop runs over int while the method takes ushort.
    for (int type : {0, 1, 2, 128, 129, 130, 131, 132}) {
        QCOMPARE(alerts->isAllowed(ushort(type), true), type != 0);
        QVERIFY(!alerts->isAllowed(ushort(type), false));
    }
}

// Opens the dialog twice: once without a settings file, rejected, to see the defaults, and once
// with stored values out of range, accepted, to see what is shown and what is written.
void AlertsTest::settingsKeysAndDefaults()
{
    UserLog log(host.sessionObject());
    QVariantMap shown;
    // The function runs while the module's dialog is open, so its widgets can still be read; the
    // returned number becomes the dialog's result.
    log.setDialogAnswer([&](QDialog* dialog) {
        shown = dialogValues(dialog);
        return int(QDialog::Rejected);
    });
    QVERIFY(!alerts->showSettings());
    QCOMPARE(shown, (QVariantMap{{QStringLiteral("enable"), false},
                                 {QStringLiteral("period"), 10},
                                 {QStringLiteral("showtime"), 60},
                                 {QStringLiteral("devcount"), 1000}}));
    QCOMPARE(log.events(), QStringList{QStringLiteral("dialog: Настройки модуля")});
    // init() removed the file before this test, so rejecting the dialog must not have written the
    // defaults out either.
    QVERIFY(!QFile::exists(host.session()->settingsFileName()));

    // Values out of range are shown clamped and saved clamped.
    writeSettings(
        {{QStringLiteral("period"), 99}, {QStringLiteral("showtime"), 1}, {QStringLiteral("devcount"), 9000}});
    log.setDialogAnswer([&](QDialog* dialog) {
        shown = dialogValues(dialog);
        return int(QDialog::Accepted);
    });
    QVERIFY(alerts->showSettings());
    // The stored 99 becomes 60, 1 becomes 5 and 9000 becomes 5000, while "enable", which was not
    // written, shows its default.
    QCOMPARE(shown, (QVariantMap{{QStringLiteral("enable"), false},
                                 {QStringLiteral("period"), 60},
                                 {QStringLiteral("showtime"), 5},
                                 {QStringLiteral("devcount"), 5000}}));
    QSettings saved(host.session()->settingsFileName(), QSettings::IniFormat);
    // Compared as a whole list, so an extra or a missing key fails the test. "enable" is in the
    // file although only the other three had been written before: accepting saves all four values.
    QCOMPARE(saved.allKeys(),
             (QStringList{QStringLiteral("plug_alerts/devcount"), QStringLiteral("plug_alerts/enable"),
                          QStringLiteral("plug_alerts/period"), QStringLiteral("plug_alerts/showtime")}));
    QCOMPARE(saved.value(QStringLiteral("plug_alerts/period")).toInt(), 60);
    QCOMPARE(saved.value(QStringLiteral("plug_alerts/showtime")).toInt(), 5);
    QCOMPARE(saved.value(QStringLiteral("plug_alerts/devcount")).toInt(), 5000);
    QCOMPARE(saved.value(QStringLiteral("plug_alerts/enable")).toBool(), false);
}

// Without a settings file polling is off. The login still succeeds, but no thread may be started
// and nothing may reach the server during the wait.
void AlertsTest::disabledSendsNothing()
{
    QVERIFY(setUser(17, 1));
    QVERIFY(pollerThreads().isEmpty());
    QTest::qWait(300);
    QVERIFY(server.requests().isEmpty());
}

void AlertsTest::settingsDialogRestartsThePoller()
{
    // Polls get a good reply without rows, which gives the module nothing to notify about; the
    // last check of this test relies on that.
    QVERIFY(server.installFixture(kGetCommand, talvix::test::tableRule(QJsonArray())));
    QVERIFY(setUser(17, 1));
    UserLog log(host.sessionObject());
    // Changes the widgets as a user would and accepts. The user is already logged in, so the new
    // settings have to take effect at once and not at the next login.
    log.setDialogAnswer([](QDialog* dialog) {
        child<QCheckBox>(dialog, "checkBox_Enable")->setChecked(true);
        child<QSpinBox>(dialog, "spinBox_DevCount")->setValue(42);
        return int(QDialog::Accepted);
    });
    QVERIFY(alerts->showSettings());
    // The thread has to exist when showSettings() returns; only its first request is waited for.
    QCOMPARE(pollerThreads().size(), 1);
    QTRY_VERIFY(!server.requests().isEmpty());
    // The number typed into the dialog must travel with the request, so the poller has to be
    // started with the new values and not with those read at initialisation.
    QCOMPARE(talvix::test::fieldMap(server.lastRequest()).value(QStringLiteral("DevCount")), QStringLiteral("42"));

    // Switched off: the poller stops and nothing more is asked.
    log.setDialogAnswer([](QDialog* dialog) {
        child<QCheckBox>(dialog, "checkBox_Enable")->setChecked(false);
        return int(QDialog::Accepted);
    });
    QVERIFY(alerts->showSettings());
    QVERIFY(pollerThreads().isEmpty());
    // Counted after the thread is gone, so no late request can slip in between this count and the
    // comparison below.
    const int sent = server.requests().size();
    // 5 * 100 * 5 gives 2500 ms, during which a poller still alive would have had time to ask
    // again.
    QTest::qWait(5 * kMinuteMs * 5);
    QCOMPARE(server.requests().size(), sent);
    QVERIFY(!popUp()->isVisible());
}

// Follows the cache through real polls: filled with four rows, left alone while the tab is open
// although the server now sends one row, and replaced once the tab is closed.
void AlertsTest::reportsWithTabOpenAndClosed()
{
    const QJsonArray rows = fixtureRows();
    QVERIFY(server.installFixture(kGetCommand, talvix::test::tableRule(rows)));
    writeSettings({{QStringLiteral("enable"), true}, {QStringLiteral("period"), 1}});
    QVERIFY(setUser(17, 1));
    // No report is injected here, so the window appears only after a poll has been answered. The
    // null check comes first because the window may not have been created yet.
    QTRY_VERIFY(popUp() && popUp()->isVisible());
    std::unique_ptr<QWidget> form(alerts->createWidget(host.window(), QJsonObject()));
    QCOMPARE(table(form.get())->rowCount(), rows.size());

    // With the tab open a report shows nothing and leaves the cache as it was.
    form->setProperty("module", kName);
    // Hidden by hand, so that if it is seen again, a new report must have shown it.
    popUp()->hide();
    // From here on polls bring one row instead of four, so the row count tells which report a tab
    // was built from.
    QVERIFY(server.installFixture(kGetCommand, talvix::test::tableRule(QJsonArray{rows.first()})));
    const int sent = server.requests().size();
    // A request is recorded when it reaches the server, before the module has its reply. Waiting
    // for two more gives the first changed reply time to arrive.
    QTRY_VERIFY(server.requests().size() >= sent + 2);
    QVERIFY(!popUp()->isVisible());
    form.reset();
    {
        std::unique_ptr<QWidget> reopened(alerts->createWidget(host.window(), QJsonObject()));
        // Still all the rows of the first report: those that came while the tab was open did not
        // replace the cache.
        QCOMPARE(table(reopened.get())->rowCount(), rows.size());
        // The next report once the tab is closed shows the notification again.
        reopened.reset();
    }
    QTRY_VERIFY(popUp()->isVisible());
    std::unique_ptr<QWidget> latest(alerts->createWidget(host.window(), QJsonObject()));
    // One row, so the report that brought the notification back has also replaced the cache.
    QCOMPARE(table(latest.get())->rowCount(), 1);
}

void AlertsTest::reportWithoutUserIsIgnored()
{
    // The id 0 means that nobody is logged in. The module accepts it, and the account type 1
    // beside it doesn't make the following report count.
    QVERIFY(setUser(0, 1));
    report(fixtureRows());
    QVERIFY(!popUp()->isVisible());
    // Now with user 17 and an empty report: the tab still opens, with an empty table and not as a
    // null widget.
    std::unique_ptr<QWidget> form(openWith(QJsonArray(), 1));
    QCOMPARE(table(form.get())->rowCount(), 0);
}

void AlertsTest::labelClickOpensTheCachedReport()
{
    // The session is known here only as a QObject, so the signal is named by its text. The spy has
    // to exist before the click to catch the call.
    QSignalSpy calls(host.sessionObject(), SIGNAL(callModule(QString, QJsonObject)));
    QVERIFY(setUser(17, 1));
    report(fixtureRows());
    QVERIFY(popUp()->isVisible());
    // Emitting the label's signal does what a click on its link would do, without having to find
    // the link's place on the screen.
    emit child<QLabel>(popUp(), "")->linkActivated(QStringLiteral("#"));
    QVERIFY(!popUp()->isVisible());
    // The module doesn't open its tab itself: it asks the host once, by the module's name and with
    // empty parameters.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().at(0).toString(), kName);
    QCOMPARE(calls.first().at(1).toJsonObject(), QJsonObject());
    // Whatever the host passes, the tab shows the cached report.
    std::unique_ptr<QWidget> form(alerts->createWidget(
        host.window(), QJsonObject{{QStringLiteral("errors"), QJsonArray{fixtureRows().first()}}}));
    QCOMPARE(table(form.get())->rowCount(), fixtureRows().size());
}

void AlertsTest::newLoginPollsWithNewToken()
{
    QVERIFY(server.installFixture(kGetCommand, talvix::test::tableRule(QJsonArray())));
    writeSettings({{QStringLiteral("enable"), true}});
    QVERIFY(setUser(17, 1, QStringLiteral("token-first")));
    QTRY_VERIFY(!server.requests().isEmpty());
    // The guarded pointer turns null when the thread object is deleted, which a plain pointer
    // could not show.
    QPointer<QThread> first(pollerThreads().value(0));
    QVERIFY(setUser(18, 2, QStringLiteral("token-second")));
    // Checked without a turn of the event loop: setUser() must have ended and deleted the old
    // poller before it returns, or two pollers could run side by side with different tokens.
    QVERIFY(first.isNull());
    QCOMPARE(pollerThreads().size(), 1);
    // Drops the requests sent with the first token, so the loop below sees only those that follow
    // the second login.
    QVERIFY(server.reset());
    QTRY_VERIFY(!server.requests().isEmpty());
    for (const QJsonObject& request : server.requests())
        QCOMPARE(talvix::test::fieldMap(request).value(QStringLiteral("Auth")), QStringLiteral("token-second"));
}

void AlertsTest::tableFromReport()
{
    // Created before the tab so that it catches the waiting message shown while the table is
    // filled.
    UserLog log(host.sessionObject());
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), 1));
    QCOMPARE(log.events(), (QStringList{kInitBusy, QStringLiteral("hide")}));
    QTableWidget* result = table(form.get());
    QStringList headers;
    for (int column = 0; column < result->columnCount(); ++column)
        headers << result->horizontalHeaderItem(column)->text();
    QCOMPARE(headers,
             (QStringList{QString(), QStringLiteral("Адрес"), QStringLiteral("Объект"), QStringLiteral("Прибор учета"),
                          QStringLiteral("Абонент"), QStringLiteral("Флаги ошибок")}));
    QCOMPARE(result->rowCount(), 4);
    talvix::test::FormDriver driver(form.get());
    // The first meter has two errors, listed one below the other in its last cell, the later one
    // first. The first column holds only the box, so its text is empty.
    QCOMPARE(driver.rowTexts(0),
             (QStringList{
                 QString(), QStringLiteral("г. Тула, ул. Ленина, д. 5"), QStringLiteral("кв. 1\n(Жилое помещение)"),
                 QStringLiteral(
                     "ВСХ-15\nРесурс: Водоснабжение (холодная вода)\nЗаводской №: 12345678\nWMBus: BMT 12345678 16 01"),
                 QStringLiteral("Иванов Иван Иванович"),
                 QStringLiteral("[2026-12-17 11:20:05]\nВоздействие внешнего магнитного поля\nПризнак утечки\n"
                                "\n[2026-12-16 23:05:40]\nВоздействие внешнего магнитного поля\n")}));
    // No subscriber id: an empty subscriber cell; ver 10 and type 4 as two hex digits.
    QCOMPARE(
        driver.rowTexts(2).mid(3, 2),
        (QStringList{QStringLiteral("ТС-20\nРесурс: Теплоснабжение\nЗаводской №: 20012001\nWMBus: ZRI 20012001 04 0A"),
                     QString()}));
    // The box's item carries the record that is sent when the row is cleared. Its date is the
    // later error's UTC time, 08:20:05, whereas the cell shows 11:20:05.
    QCOMPARE(result->item(0, 0)->data(Qt::UserRole).toJsonObject(),
             (QJsonObject{{QStringLiteral("deviceId"), 5001},
                          {QStringLiteral("date"), QStringLiteral("2026-12-17 08:20:05")}}));
    // This row's error has no UTC time, so its box holds no record. That missing record is what
    // keeps the row from being sent.
    QVERIFY(!result->item(3, 0)->data(Qt::UserRole).isValid());
    // The device id is kept in the meter's cell; clearedRowsLeaveTableAndCache() uses it to tell
    // which rows are left.
    QCOMPARE(result->item(0, 3)->data(Qt::UserRole).toLongLong(), 5001);
    QCOMPARE(result->item(0, 1)->data(Qt::UserRole).toLongLong(), 1001);
    QCOMPARE(result->item(0, 5)->data(Qt::UserRole).toList().size(), 2);
    for (int row = 0; row < result->rowCount(); ++row) {
        // Rows count from 0, so the first is white and the second grey.
        const QColor stripe = row % 2 == 0 ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xF0, 0xF0, 0xF0);
        for (int column = 0; column < result->columnCount(); ++column)
            QCOMPARE(result->item(row, column)->background().color(), stripe);
        // Flags are compared whole: a box can be ticked but its cell not selected, and for the
        // other cells it is the other way round, with no editing in either.
        QCOMPARE(result->item(row, 0)->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        QCOMPARE(result->item(row, 1)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    QCOMPARE(checkStates(form.get()), (QStringList{"-", "-", "-", "-"}));
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("Всего записей: 4"));
    QCOMPARE(navigation(form.get()), QStringLiteral("0101"));
    QVERIFY(button(form.get(), "toolButton_ActExcel")->isEnabled());
}

// Each row gives an action, the boxes it should leave and the buttons then enabled. The action is
// stored as a function and runs later, on the form that checkButtons() opens.
void AlertsTest::checkButtons_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("enabled");

    QTest::newRow("one row") << Act([](QWidget* form) { check(form, 1); }) << QStringList{"-", "x", "-", "-"}
                             << QStringLiteral("1111");
    QTest::newRow("check all") << Act([](QWidget* form) { button(form, "toolButton_NavCheckAll")->click(); })
                               << QStringList{"x", "x", "x", "x"} << QStringLiteral("1011");
    // Ticking the rows one by one must end in the same state as "check all": the buttons follow
    // the boxes and not the last button pressed.
    QTest::newRow("every row by hand") << Act([](QWidget* form) {
        for (int row = 0; row < 4; ++row)
            check(form, row);
    }) << QStringList{"x", "x", "x", "x"}
                                       << QStringLiteral("1011");
    // Row 0 is ticked first, so inverting leaves it as the only unticked one and all four buttons
    // are enabled.
    QTest::newRow("invert") << Act([](QWidget* form) {
        check(form, 0);
        button(form, "toolButton_NavInvert")->click();
    }) << QStringList{"-", "x", "x", "x"}
                            << QStringLiteral("1111");
    // Ends in the state of a newly opened tab, "0101".
    QTest::newRow("uncheck all") << Act([](QWidget* form) {
        button(form, "toolButton_NavCheckAll")->click();
        button(form, "toolButton_NavUncheckAll")->click();
    }) << QStringList{"-", "-", "-", "-"}
                                 << QStringLiteral("0101");
}

void AlertsTest::checkButtons()
{
    QFETCH(Act, act);
    QFETCH(QStringList, states);
    QFETCH(QString, enabled);
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), 2));
    act(form.get());
    QCOMPARE(checkStates(form.get()), states);
    QCOMPARE(navigation(form.get()), enabled);
}

void AlertsTest::clearingVisibleToOperatorsAndAbove_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<bool>("visible");
    // The limit lies between 130, which may still clear, and 131, which may not.
    QTest::newRow("system administrator") << 1 << true;
    QTest::newRow("organisation operator") << 130 << true;
    QTest::newRow("organisation user") << 131 << false;
}

void AlertsTest::clearingVisibleToOperatorsAndAbove()
{
    QFETCH(int, accountType);
    QFETCH(bool, visible);
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), quint16(accountType)));
    // The form is never shown, so isVisible() would be false in all cases. isVisibleTo() tells
    // whether the button would appear if the form did.
    QCOMPARE(button(form.get(), "toolButton_ActSendFix")->isVisibleTo(form.get()), visible);
    QCOMPARE(child<QWidget>(form.get(), "frame_Navigator")->isVisibleTo(form.get()), visible);
}

// Types 1 and 4 are asked before clearing, 129 and 130 are not. The answer is the caption of the
// button to press and stays empty where no box is expected.
void AlertsTest::clearingQuestionPerAccountType_data()
{
    QTest::addColumn<int>("accountType");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("sent");
    QTest::newRow("system role, yes") << 1 << QStringLiteral("Да") << true << true;
    QTest::newRow("system role, no") << 4 << QStringLiteral("Отмена") << true << false;
    QTest::newRow("organisation administrator") << 129 << QString() << false << true;
    QTest::newRow("organisation operator") << 130 << QString() << false << true;
}

void AlertsTest::clearingQuestionPerAccountType()
{
    QFETCH(int, accountType);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, sent);
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), quint16(accountType)));
    UserLog log(host.sessionObject());
    log.answerBoxesWith(answer);
    check(form.get(), 1);
    button(form.get(), "toolButton_ActSendFix")->click();
    QCOMPARE(log.eventsOf(QStringLiteral("Подтверждение")).size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(log.boxes().first().text, kQuestion);
    // The test installs no reply rule for the clear command; the server's own reply after a reset
    // already counts as success.
    QCOMPARE(talvix::test::commandNames(server.requests()).contains(kClearCommand), sent);
    // One row was ticked, so a clearing that was sent leaves 3 of the 4 rows.
    QCOMPARE(table(form.get())->rowCount(), sent ? 3 : 4);
}

void AlertsTest::clearedRowsLeaveTableAndCache()
{
    // Type 129 clears without a question, so the log holds only the waiting message and the
    // result.
    QPointer<QWidget> form(openWith(fixtureRows(), 129));
    UserLog log(host.sessionObject());
    for (int row : {0, 1, 3})
        check(form, row);
    button(form, "toolButton_ActSendFix")->click();
    QCOMPARE(log.events(), (QStringList{kClearBusy, QStringLiteral("hide"), kCleared}));

    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QLatin1String("script")).toString(), QStringLiteral("client.cgi"));
    QCOMPARE(talvix::test::fieldMap(request).value(QStringLiteral("CMD")), kClearCommand);
    // The records travel in the part named DATA of the multipart request, so the parts are
    // searched by name and not by position.
    QString body;
    for (const QJsonValue part : request.value(QLatin1String("parts")).toArray()) {
        if (part.toObject().value(QLatin1String("name")).toString() == QLatin1String("DATA"))
            body = part.toObject().value(QLatin1String("text")).toString();
    }
    // QJsonObject writes its keys in alphabetical order, hence "date" before "deviceId". The first
    // meter has two errors but sends one record, with the date of the later one.
    QCOMPARE(body,
             QStringLiteral(
                 R"([{"date":"2026-12-17 08:20:05","deviceId":5001},{"date":"2026-12-17 04:45:00","deviceId":5004}])"));

    // The row whose error has no UTC time was neither sent nor removed.
    QCOMPARE(table(form)->rowCount(), 2);
    // Rows 0 and 1 are gone, so the old rows 2 and 3 are now 0 and 1. The unsent row keeps its
    // tick, which makes the states "-", "x".
    QCOMPARE(table(form)->item(0, 3)->data(Qt::UserRole).toLongLong(), 5003);
    QCOMPARE(table(form)->item(1, 3)->data(Qt::UserRole).toLongLong(), 5006);
    QCOMPARE(checkStates(form), (QStringList{"-", "x"}));
    QCOMPARE(child<QLabel>(form, "label_ActCount")->text(), QStringLiteral("Всего записей: 2"));
    // The tab is closed before it is opened again, so the count below comes from the cache and not
    // from the old table.
    delete form;
    std::unique_ptr<QWidget> reopened(alerts->createWidget(host.window(), QJsonObject()));
    QCOMPARE(table(reopened.get())->rowCount(), 2);
}

// Type 1 is normally asked before clearing. Here even the question must not appear, so the module
// has to find that there is nothing to send before it asks.
void AlertsTest::rowsWithoutClearingRecordSendNothing()
{
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), 1));
    UserLog log(host.sessionObject());
    check(form.get(), 3);
    button(form.get(), "toolButton_ActSendFix")->click();
    QVERIFY(log.events().isEmpty());
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(table(form.get())->rowCount(), 4);
}

void AlertsTest::failedClearingKeepsRows()
{
    // The server refuses the clearing with its own text, which has to reach the user in the error
    // box.
    QVERIFY(server.installFixture(
        kClearCommand, talvix::test::refusedRule(QStringLiteral("OK"), 7, QStringLiteral("Очередь занята"))));
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), 130));
    UserLog log(host.sessionObject());
    check(form.get(), 0);
    button(form.get(), "toolButton_ActSendFix")->click();
    // The waiting message must be gone before the error appears, or it would lie over the box.
    QCOMPARE(log.events().mid(0, 2), (QStringList{kClearBusy, QStringLiteral("hide")}));
    QCOMPARE(log.eventsOf(QStringLiteral("Ошибка")).size(), 1);
    QVERIFY(log.events().last().contains(QStringLiteral("Очередь занята")));
    QCOMPARE(table(form.get())->rowCount(), 4);
    // The tick stays too, so the user can try again without choosing the row a second time.
    QCOMPARE(checkStates(form.get()), (QStringList{"x", "-", "-", "-"}));
}

void AlertsTest::clearingTheLastRowClosesTheTab()
{
    // A report of one row, so that clearing it empties the table. The guarded pointer shows when
    // the tab has been deleted.
    QPointer<QWidget> form(openWith(QJsonArray{fixtureRows().at(1)}, 129));
    UserLog log(host.sessionObject());
    check(form, 0);
    button(form, "toolButton_ActSendFix")->click();
    QCOMPARE(log.events(), (QStringList{kClearBusy, QStringLiteral("hide"), kCleared}));
    // The tab may be deleted only once the event loop runs, as it can't safely vanish inside its
    // own button's click, so the test waits.
    QTRY_VERIFY(form.isNull());
}

void AlertsTest::malformedReport_data()
{
    QTest::addColumn<QJsonValue>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("not an object") << QJsonValue(QStringLiteral("meter")) << QStringLiteral("Неверный формат данных.");
    // A good row with one field changed, so the error can only come from deviceId: 12.5 is a
    // number but not a whole one.
    QJsonObject badId = fixtureRows().at(1).toObject();
    badId.insert(QStringLiteral("deviceId"), 12.5);
    // The row number counts the report's rows: the bad meter is the second.
    QTest::newRow("fractional device id")
        << QJsonValue(badId) << QStringLiteral("Неверный формат данных: строка 2, поле deviceId.");
}

void AlertsTest::malformedReport()
{
    QFETCH(QJsonValue, bad);
    QFETCH(QString, message);
    UserLog log(host.sessionObject());
    // The bad entry stands between two good ones, which shows that filling stops there and doesn't
    // skip it.
    std::unique_ptr<QWidget> form(openWith(QJsonArray{fixtureRows().at(0), bad, fixtureRows().at(2)}, 1));
    QVERIFY(form);
    QCOMPARE(log.events(), (QStringList{kInitBusy, QStringLiteral("hide"), QStringLiteral("Ошибка: ") + message}));
    // Only the row before the bad entry is left. The label then asks for a refresh instead of
    // giving a count, and all buttons are off although a row is there.
    QCOMPARE(table(form.get())->rowCount(), 1);
    QCOMPARE(child<QLabel>(form.get(), "label_ActCount")->text(), QStringLiteral("<-  Обновите таблицу"));
    QCOMPARE(navigation(form.get()), QStringLiteral("0000"));
    QVERIFY(!button(form.get(), "toolButton_ActExcel")->isEnabled());
}

void AlertsTest::exportAndSearch()
{
    std::unique_ptr<QWidget> form(openWith(fixtureRows(), 1));
    host.tableExportObject()->setProperty("calls", QVariant());
    host.tableExportObject()->setProperty("answerFile", QString());
    UserLog log(host.sessionObject());
    button(form.get(), "toolButton_ActExcel")->click();
    // value(0) gives an empty map when nothing was exported, so in that case the title comparison
    // fails without reading past the list.
    const QVariantMap call = host.tableExportObject()->property("calls").toList().value(0).toMap();
    QCOMPARE(call.value(QStringLiteral("title")).toString(), QStringLiteral("Ошибки и нештатные ситуации"));
    QCOMPARE(call.value(QStringLiteral("header")).toString(), QString());

    talvix::test::FormDriver driver(form.get());
    // The text is only one line inside the meter cell of the third row, so the search has to match
    // parts of a cell. The row found becomes the current one.
    QVERIFY(driver.search(QStringLiteral("Теплоснабжение")));
    QCOMPARE(table(form.get())->currentRow(), 2);
    driver.search(QStringLiteral("нет такого текста"));
    QCOMPARE(log.eventsOf(QStringLiteral("Информация")), QStringList{QStringLiteral("Информация: Текст не найден.")});
}

void AlertsTest::popUpFadesAfterDisplayTime()
{
    writeSettings({{QStringLiteral("showtime"), 1}});
    QVERIFY(setUser(17, 1));
    report(fixtureRows());
    QWidget* window = popUp();
    QVERIFY(window->isVisible());
    // The notification must not take the keyboard from the window the user is working in.
    QVERIFY(!window->isActiveWindow());
    const QRect area = window->screen()->availableGeometry();
    // QRect::right() is the last pixel inside the rectangle. For an area 1920 wide starting at 0
    // it is 1919, so the window has to end at 1883; the bottom edge follows the same rule.
    QCOMPARE(window->geometry().right(), area.right() - 36);
    QCOMPARE(window->geometry().bottom(), area.bottom() - 36);
    // Masked first, so the window may carry further flags without failing the test.
    QCOMPARE(window->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Once faded in it stays; a second report restarts the display time.
    QTRY_COMPARE(window->property("popupOpacity").toFloat(), 1.0F);
    QVERIFY(window->isVisible());
    QTest::qWait(600);
    report(fixtureRows());
    // 600 + 700 puts this 1300 ms after the window was first seen at full opacity but only 700 ms
    // after the second report.
    QTest::qWait(700);
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 3000);
    // The window is hidden at the end of the fade and not halfway through it, so nothing is left
    // of the opacity.
    QCOMPARE(window->property("popupOpacity").toFloat(), 0.0F);
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it; without that include the test doesn't link.
QTEST_MAIN(AlertsTest)
#include "AlertsTest.moc"

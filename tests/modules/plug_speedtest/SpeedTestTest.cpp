/*
 * Checks the plug_speedtest page: the block it sends, the stamped lines it prints and the two
 * settings it keeps. Each test that needs a page opens one into form, sets the size or the
 * time-out, and calls press(), which clicks the button and returns the output as lines. stamped()
 * then splits a line into time and text, so that texts can be compared exactly while times are
 * only checked for validity or against each other. The host and its session outlive the single
 * test, so init() clears the saved settings as well as the server.
 */
#include "testkit/AccessRuleChecks.h"
#include "testkit/ModuleUnderTest.h"
#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include "iface/BaseSessionInterface.h"

#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTime>
#include <QTranslator>

#include <memory>

using namespace talvix::test;

namespace {

const QString kCommand = QStringLiteral("SpeedAnalyse");
const QString kBusy = QStringLiteral("busy: Отправка пакета данных...");
const QString kStateKey = QStringLiteral("Form_plug_speedtest_");
// "[ UTC 10:20:30.123] text"
const QRegularExpression kStamped(QStringLiteral("^\\[ UTC (\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)\\] (.*)$"));

// A default-constructed value has an invalid time and stands for a line without a proper stamp;
// the tests check time.isValid() before they trust the text.
struct StampedLine
{
    QTime time;
    QString text;
};

// "[ UTC 10:20:30.123] text" gives 10:20:30.123 and "text". The pattern checks only for digits, so
// an impossible hour such as 25 passes it, but fromString() then returns an invalid time.
StampedLine stamped(const QString& line)
{
    const QRegularExpressionMatch match = kStamped.match(line);
    if (!match.hasMatch())
        return {};
    return {QTime::fromString(match.captured(1), QStringLiteral("HH:mm:ss.zzz")), match.captured(2)};
}

} // namespace

// Unlike a helper that fills form itself, open() hands the page over and the test takes ownership
// with form.reset(), then reports host.error() if the page is null.
class SpeedTestTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void moduleAnswers();
    void setUpAndSavedValues();
    void sendsBlockAndPrintsReply_data();
    void sendsBlockAndPrintsReply();
    void failureLine_data();
    void failureLine();
    void timeOutReachesTransport();
    void refusedSize();

private:
    QWidget* open();
    QStringList press();
    QSpinBox* spin(const char* name) const { return findWidget<QSpinBox>(form.get(), QLatin1String(name)); }
    QStringList outputLines() const;

    StandinServer server{QStringLiteral("tst_plug_speedtest")};
    QTranslator translator;
    PluginHost host;
    module::Interface* speedtest = nullptr;
    std::unique_ptr<UserLog> log;
    std::unique_ptr<QWidget> form;
};

void SpeedTestTest::initTestCase()
{
    QString why;
    // Asks for the transport together with the session; timeOutReachesTransport() reads the error
    // text from it.
    speedtest = loadModuleUnderTest(&host, server, &translator, pluginPath(QStringLiteral("plug_speedtest")), &why,
                                    CoreModules::SessionAndTransport);
    QVERIFY2(speedtest, qPrintable(why));
}

void SpeedTestTest::init()
{
    QVERIFY(server.reset());
    // An invalid QVariant removes what an earlier test saved. Without this, the 512 and 30 set in
    // setUpAndSavedValues() would be the starting values of later pages, and that test could not
    // check the defaults.
    for (const char* name : {"spinBox_Data", "spinBox_TimeOut"})
        host.session()->setValue(kStateKey + QLatin1String(name), QVariant());
    log.reset(new UserLog(host.sessionObject()));
}

void SpeedTestTest::cleanup()
{
    form.reset();
    log.reset();
}

QWidget* SpeedTestTest::open()
{
    return host.openForm(speedtest, 1);
}

// The output is read as soon as click() returns, so the whole exchange has to be over by then.
// Clearing the log first limits it to the events of this press.
QStringList SpeedTestTest::press()
{
    log->clear();
    findWidget<QPushButton>(form.get(), QStringLiteral("pushButton"))->click();
    return outputLines();
}

QStringList SpeedTestTest::outputLines() const
{
    // Splitting an empty text gives one empty string, so an output with nothing in it counts as
    // one line and not as zero.
    return findWidget<QTextEdit>(form.get(), QStringLiteral("textEdit"))->toPlainText().split(QLatin1Char('\n'));
}

void SpeedTestTest::moduleAnswers()
{
    QCOMPARE(speedtest->name(), QStringLiteral("plug_speedtest"));
    QCOMPARE(speedtest->title(), QStringLiteral("Тестирование скорости передачи"));
    QCOMPARE(speedtest->group(), QStringLiteral("Администратор"));
    QCOMPARE(speedtest->icon(), QStringLiteral("speed"));
    QCOMPARE(speedtest->order(), 4);
    QCOMPARE(speedtest->version(), QStringLiteral("1.0.0"));
    QVERIFY(speedtest->showInMenu() && !speedtest->showOnToolBar() && !speedtest->showOnHomePage());
    QVERIFY(!speedtest->singleInstance());
    talvix::test::verifyAllowedTo(speedtest, {1, 2}, {0, 3, 128});
    // Access 1 is among the allowed values above, but the second argument alone is enough to
    // refuse it.
    QVERIFY(!speedtest->isAllowed(1, false));
}

// Nothing saved: 1 KB and 120 s replace the designer's values, and setting them saves
// nothing; later changes are saved and come back in a new page.
void SpeedTestTest::setUpAndSavedValues()
{
    form.reset(open());
    QVERIFY2(form, qPrintable(host.error()));
    QCOMPARE(spin("spinBox_Data")->value(), 1);
    QCOMPARE(spin("spinBox_TimeOut")->value(), 120);
    // Checked before any change is made, as the spin boxes' own change signals could otherwise
    // have written the defaults into the session.
    QVERIFY(!host.session()->value(kStateKey + "spinBox_Data", QVariant()).isValid());
    QVERIFY(!host.session()->value(kStateKey + "spinBox_TimeOut", QVariant()).isValid());
    QCOMPARE(log->events(), (QStringList{"busy: Инициализация интерфейса...", "hide"}));
    QVERIFY(findWidget<QTextEdit>(form.get(), QStringLiteral("textEdit"))->isReadOnly());
    // Opening the page must not start a test by itself.
    QVERIFY(server.requests().isEmpty());

    spin("spinBox_Data")->setValue(512);
    spin("spinBox_TimeOut")->setValue(30);
    QCOMPARE(host.session()->value(kStateKey + "spinBox_Data", QVariant()).toInt(), 512);
    QCOMPARE(host.session()->value(kStateKey + "spinBox_TimeOut", QVariant()).toInt(), 30);

    // The new page is created before reset() deletes the old one, so for a moment both exist; the
    // values must already be in the session and not be written only when a page closes.
    form.reset(open());
    QVERIFY2(form, qPrintable(host.error()));
    QCOMPARE(spin("spinBox_Data")->value(), 512);
    QCOMPARE(spin("spinBox_TimeOut")->value(), 30);
}

void SpeedTestTest::sendsBlockAndPrintsReply_data()
{
    QTest::addColumn<int>("sizeKb");
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("server lines") << 1 << QJsonArray{"Принято байт: 1024", "Время: 2 мсек."}
                                  << QStringList{"Принято байт: 1024", "Время: 2 мсек."};
    // No rows leave just the send line and the answer line.
    QTest::newRow("empty reply") << 3 << QJsonArray() << QStringList();
    // A number and an object are printed as empty lines and not skipped, so "ok" keeps its third
    // place.
    QTest::newRow("rows that are not texts")
        << 2 << QJsonArray{5, QJsonObject{{"a", 1}}, "ok"} << QStringList{"", "", "ok"};
    // The tags must stay visible and "&lt;" must not turn into "<", which would happen if the rows
    // were added to the text edit as HTML.
    QTest::newRow("markup shown as sent") << 1 << QJsonArray{"<b>Принято</b> байт: 1024", "a &lt; b"}
                                          << QStringList{"<b>Принято</b> байт: 1024", "a &lt; b"};
}

// The block is N KB of 0xFF in the DATA part of "admin.cgi"'s SpeedAnalyse; the output is
// the send line, the answer line with the time between the two stamps, then the rows.
void SpeedTestTest::sendsBlockAndPrintsReply()
{
    QFETCH(int, sizeKb);
    QFETCH(QJsonArray, rows);
    QFETCH(QStringList, printed);
    QVERIFY(server.installFixture(kCommand, tableRule(rows)));
    form.reset(open());
    QVERIFY2(form, qPrintable(host.error()));
    spin("spinBox_Data")->setValue(sizeKb);

    const QStringList lines = press();
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    // Two stamped lines come before the rows, so the "server lines" case makes four lines.
    QCOMPARE(lines.size(), 2 + printed.size());
    const StampedLine sent = stamped(lines.at(0));
    const StampedLine answered = stamped(lines.at(1));
    QVERIFY2(sent.time.isValid() && answered.time.isValid(), qPrintable(lines.join('\n')));
    QCOMPARE(sent.text, QStringLiteral("Отправка команды SpeedAnalyse с параметром DATA %1 КБ...").arg(sizeKb));
    const QRegularExpressionMatch total =
        QRegularExpression(QStringLiteral("^Получен ответ\\. Общее время: (\\d+) мсек\\.$")).match(answered.text);
    QVERIFY2(total.hasMatch(), qPrintable(answered.text));
    // The printed total has to equal the difference of the two stamps to the millisecond, so the
    // page must use the same two readings for both; a separate timer could differ by one.
    QCOMPARE(total.captured(1).toInt(), sent.time.msecsTo(answered.time));
    QCOMPARE(lines.mid(2), printed);

    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
    QCOMPARE(sentFields(request), QStringList{"CMD=SpeedAnalyse"});
    QJsonObject data;
    // The parts are searched by name, so their order in the request does not matter. If DATA is
    // absent, the object stays empty and the size check fails with 0.
    for (const QJsonValue& part : request.value(QStringLiteral("parts")).toArray())
        if (part.toObject().value(QStringLiteral("name")).toString() == QLatin1String("DATA"))
            data = part.toObject();
    // A size of 3 KB means 3072 bytes; the content is compared in full below, not just its length.
    QCOMPARE(data.value(QStringLiteral("size")).toInt(), sizeKb * 1024);
    QCOMPARE(QByteArray::fromBase64(data.value(QStringLiteral("base64")).toString().toLatin1()),
             QByteArray(sizeKb * 1024, '\xFF'));

    // A second press starts from an empty output.
    QCOMPARE(press().size(), 2 + printed.size());
}

void SpeedTestTest::failureLine_data()
{
    QTest::addColumn<QString>("error");
    QTest::newRow("text") << QStringLiteral("Команда запрещена");
    QTest::newRow("markup shown as sent") << QStringLiteral("<i>Команда</i> запрещена");
}

// A refusal is one stamped line with the server's text after the send line; no box.
void SpeedTestTest::failureLine()
{
    QFETCH(QString, error);
    QVERIFY(server.installFixture(kCommand, refusedRule("TABLE", 7, error)));
    form.reset(open());
    QVERIFY2(form, qPrintable(host.error()));
    const QStringList lines = press();
    // Exactly two lines: a refusal must not be followed by an answer line with a total time.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(stamped(lines.at(0)).text, QStringLiteral("Отправка команды SpeedAnalyse с параметром DATA 1 КБ..."));
    const StampedLine failed = stamped(lines.at(1));
    QVERIFY2(failed.time.isValid(), qPrintable(lines.at(1)));
    QCOMPARE(failed.text, error);
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
    QVERIFY(log->boxes().isEmpty());
}

// The chosen time-out is the transport's: a server slower than 10 s fails the 10 s test,
// while the request itself reached the server.
void SpeedTestTest::timeOutReachesTransport()
{
    QJsonObject slow = tableRule({"late"});
    // Half a second more than the 10 s set below, so the reply is late for the page but the test
    // does not wait much longer.
    slow.insert(QStringLiteral("delay"), 10500);
    QVERIFY(server.installFixture(kCommand, slow));
    form.reset(open());
    QVERIFY2(form, qPrintable(host.error()));
    spin("spinBox_TimeOut")->setValue(10);
    const QStringList lines = press();
    QCOMPARE(lines.size(), 2);
    const StampedLine failed = stamped(lines.at(1));
    QVERIFY2(failed.time.isValid() && !failed.text.isEmpty(), qPrintable(lines.at(1)));
    QCOMPARE(failed.text, host.transport()->errorString());
    // One entry shows both that the request arrived and that it was not sent again after the
    // time-out.
    QCOMPARE(commandNames(server.requests()), QStringList{kCommand});
    QCOMPARE(log->events(), (QStringList{kBusy, "hide"}));
}

// A block above 256 MB is neither built nor sent; the output says why.
void SpeedTestTest::refusedSize()
{
    form.reset(open());
    QVERIFY2(form, qPrintable(host.error()));
    // One above the limit, as 256 * 1024 = 262144. QSpinBox cuts a value to its maximum, so the
    // box has to allow at least this much for the page's own check to be reached.
    spin("spinBox_Data")->setValue(262145);
    const QStringList lines = press();
    // The refusal replaces the send line, and the empty log below shows that not even the busy
    // window appears.
    QCOMPARE(lines.size(), 1);
    const StampedLine refused = stamped(lines.at(0));
    QVERIFY2(refused.time.isValid(), qPrintable(lines.at(0)));
    QCOMPARE(refused.text, QStringLiteral("Размер данных больше допустимого: 262144 КБ"));
    QVERIFY(server.requests().isEmpty());
    QVERIFY(log->events().isEmpty());
    QVERIFY(log->boxes().isEmpty());
}

QTEST_MAIN(SpeedTestTest)
#include "SpeedTestTest.moc"

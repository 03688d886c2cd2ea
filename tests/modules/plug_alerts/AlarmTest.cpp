#include "Alarm.h"

#include "testkit/PluginHost.h"
#include "testkit/RecordedRequests.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"
#include "testkit/Translation.h"

#include "iface/ModuleInterface.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <memory>

using plug_alerts::Alarm;
using talvix::test::StandinServer;

namespace {

const QString kToken = QStringLiteral("token-of-alarm");
const QString kVersion = QStringLiteral("2.0.21.0715");
// Long enough that a test never sees a second poll it did not ask for.
const int kLongMinuteMs = 600000;
// Limit for the thread to end after a stop. It is far below the 20000 ms reply delay of the
// stalled tests, so waiting for the reply cannot pass as stopping.
const int kThreadEndMs = 3000;

// One-row table used both as the server's answer and as the payload expected from errorsDetected.
// replyLogIsOwnerOnly looks for its id 5001 in the log.
QJsonArray meters()
{
    return {QJsonObject{{QStringLiteral("deviceId"), 5001},
                        {QStringLiteral("addressName"), QStringLiteral("г. Тула, ул. Ленина, д. 5")}}};
}

// When the stand-in server received the request.
QDateTime requestTime(const QJsonObject& request)
{
    // The milliseconds matter because the tests compare gaps of a few hundred. A time that does
    // not parse is invalid, and msecsTo then returns 0, so a gap check fails instead of passing by
    // chance.
    return QDateTime::fromString(request.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
}

// A poller running in a thread of its own, wired as the module wires it.
struct RunningAlarm
{
    QThread* thread = nullptr;
    // Turns null when the poller deletes itself after finished, which is how ended() sees that it
    // is gone.
    QPointer<Alarm> alarm;
    // The spies belong to this struct, not to the poller, so their counts can still be read after
    // the poller is deleted.
    std::unique_ptr<QSignalSpy> detected;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> threadFinished;

    // Queued, so stop runs in the poller's own thread when its event loop gets to it. The call
    // returns at once; ended() does the waiting.
    void stop() { QMetaObject::invokeMethod(alarm, "stop", Qt::QueuedConnection); }
    // True only if the thread finished in time and the poller was deleted as well. A plain
    // QThread::wait() here would block the event loop that has to deliver quit.
    bool ended()
    {
        // The poller's finished quits the thread through this thread's event loop.
        if (!QTest::qWaitFor([this] { return thread->isFinished(); }, kThreadEndMs))
            return false;
        // Delivers deletions still pending in the calling thread. Those of objects living in the
        // poller's thread are carried out by Qt as that thread finishes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alarm.isNull();
    }
    ~RunningAlarm()
    {
        // Reached with a live thread when a failed check leaves the test early. Destroying a
        // running QThread aborts the program, so the poller is stopped first.
        if (thread && thread->isRunning()) {
            stop();
            ended();
        }
        delete thread;
    }
};

} // namespace

class AlarmTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void pollsWithExactlyTheFourFields();
    void firstPollThenOnePeriodAfterTheReply();
    void emptyAndFailedRepliesEmitNothing_data();
    void emptyAndFailedRepliesEmitNothing();
    void slowReplyDelaysTheNextPoll();
    void stopWhenIdle();
    void stopDuringRequest();
    void goesThroughTheProxy_data();
    void goesThroughTheProxy();
    void replyLogIsOwnerOnly();
    void initialisationErrors();
    void unloadRightAfterStop();

private:
    // Returns null if the poller refuses its initialisation. A period lasts periodMinutes times
    // minuteMs, so 1 and 400 give a poll pause of 400 ms.
    std::unique_ptr<RunningAlarm> start(int firstPollMs, int minuteMs, int periodMinutes = 1, int devCount = 1000,
                                        const QString& token = kToken);
    QString scopeUrl() const { return server.url(QString()); }

    // The process id in the name keeps test programs running side by side apart.
    StandinServer server{QStringLiteral("tst_plug_alerts_alarm-%1").arg(QCoreApplication::applicationPid())};
    QTranslator translator;
    QTemporaryDir dir;
    // Lies in the temporary directory and is passed to each poller started here; it is not cleared
    // between tests.
    QString logFile;
};

void AlarmTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(talvix::test::installProgramTranslation(&translator));
    // Set before any poller runs, because the ClientVer field is expected to carry this value.
    QCoreApplication::setApplicationVersion(kVersion);
    logFile = dir.filePath(QStringLiteral("alarm_query.sav"));
}

void AlarmTest::init()
{
    // Runs before each test and each data row, so request counts start from zero.
    QVERIFY(server.reset());
}

std::unique_ptr<RunningAlarm> AlarmTest::start(int firstPollMs, int minuteMs, int periodMinutes, int devCount,
                                               const QString& token)
{
    auto running = std::make_unique<RunningAlarm>();
    auto* alarm = new Alarm(token);
    if (!alarm->init(scopeUrl(), false, false, QString(), 0, false, QString(), QString(), logFile)) {
        // Nothing owns the poller yet at this point, so it is deleted by hand.
        delete alarm;
        return nullptr;
    }
    alarm->setParams(periodMinutes, devCount);
    alarm->setTiming({firstPollMs, minuteMs, 5000});
    running->alarm = alarm;
    running->thread = new QThread;
    // The spies are attached before the thread starts, so no early signal is missed.
    running->detected = std::make_unique<QSignalSpy>(alarm, &Alarm::errorsDetected);
    running->finished = std::make_unique<QSignalSpy>(alarm, &Alarm::finished);
    running->threadFinished = std::make_unique<QSignalSpy>(running->thread, &QThread::finished);
    // From here on the poller belongs to the new thread, so its settings are made above and later
    // calls have to be queued.
    alarm->moveToThread(running->thread);
    connect(running->thread, &QThread::started, alarm, &Alarm::run);
    connect(alarm, &Alarm::finished, running->thread, &QThread::quit);
    // The poller is deleted in its own thread, once its finished signal has been handled.
    connect(alarm, &Alarm::finished, alarm, &QObject::deleteLater);
    running->thread->start();
    return running;
}

void AlarmTest::pollsWithExactlyTheFourFields()
{
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), talvix::test::tableRule(meters())));
    // 42 differs from the default of 1000, which shows that the given count is what gets sent. The
    // long minute leaves room for the first poll only.
    auto running = start(10, kLongMinuteMs, 1, 42);
    QVERIFY(running);
    QTRY_COMPARE(running->detected->size(), 1);
    QCOMPARE(running->detected->first().first().toJsonArray(), meters());

    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QLatin1String("script")).toString(), QStringLiteral("bin/client.cgi"));
    QCOMPARE(request.value(QLatin1String("contentType")).toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    // Comparing the whole map makes an extra field fail just as a missing one does.
    QCOMPARE(talvix::test::fieldMap(request),
             (QMap<QString, QString>{{QStringLiteral("CMD"), QStringLiteral("Get_ErrorFlags")},
                                     {QStringLiteral("Auth"), kToken},
                                     {QStringLiteral("ClientVer"), kVersion},
                                     {QStringLiteral("DevCount"), QStringLiteral("42")}}));
    running->stop();
    QVERIFY(running->ended());
    QCOMPARE(server.requests().size(), 1);
}

void AlarmTest::firstPollThenOnePeriodAfterTheReply()
{
    const int firstPollMs = 300;
    const int minuteMs = 400;
    const int replyDelayMs = 200;
    QJsonObject slow = talvix::test::tableRule(meters());
    slow.insert(QStringLiteral("delay"), replyDelayMs);
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), slow));
    QElapsedTimer clock;
    clock.start();
    auto running = start(firstPollMs, minuteMs, 1);
    QTRY_COMPARE(server.requests().size(), 1);
    QVERIFY(clock.elapsed() >= firstPollMs);
    QTRY_COMPARE(running->detected->size(), 2);
    running->stop();
    QVERIFY(running->ended());
    // The period counts from the end of the poll, the reply's delay included (less the
    // 5% that Qt's coarse timers may fire early).
    const QList<QJsonObject> requests = server.requests();
    // A third poll may have begun before the stop was handled, so the count is only a lower bound.
    QVERIFY(requests.size() >= 2);
    const qint64 gap = requestTime(requests.at(0)).msecsTo(requestTime(requests.at(1)));
    // With these numbers the gap must be at least 200 + 400 * 95 / 100 = 580 ms. A period counted
    // from the start of the poll would give about 400 and fail.
    QVERIFY2(gap >= replyDelayMs + minuteMs * 95 / 100, qPrintable(QString::number(gap)));
}

void AlarmTest::emptyAndFailedRepliesEmitNothing_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::newRow("empty data") << talvix::test::tableRule(QJsonArray());
    QTest::newRow("error code") << talvix::test::refusedRule(QStringLiteral("TABLE"));
    // Carries the same rows as a good answer, but under the result type OK instead of TABLE, so
    // the type alone must make the poller reject it.
    QTest::newRow("wrong result type") << StandinServer::envelopeRule(QStringLiteral("OK"), 0,
                                                                      {{QStringLiteral("data"), meters()}});
    QTest::newRow("not JSON") << QJsonObject{{QStringLiteral("raw"), QStringLiteral("<html>oops</html>")}};
    QTest::newRow("server error") << QJsonObject{{QStringLiteral("status"), 500},
                                                 {QStringLiteral("raw"), QStringLiteral("down")}};
    QTest::newRow("dropped") << QJsonObject{{QStringLiteral("fault"), QStringLiteral("drop")}};
}

void AlarmTest::emptyAndFailedRepliesEmitNothing()
{
    QFETCH(QJsonObject, rule);
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), rule));
    // A period of 1 "minute" of 50 ms: the timer keeps running after each failure.
    auto running = start(10, 50, 1);
    // A third request shows that polling went on after two bad replies, so the zero below is not
    // just a reply that had yet to be handled.
    QTRY_VERIFY(server.requests().size() >= 3);
    running->stop();
    QVERIFY(running->ended());
    QCOMPARE(running->detected->size(), 0);
}

void AlarmTest::slowReplyDelaysTheNextPoll()
{
    QJsonObject slow = talvix::test::tableRule(meters());
    slow.insert(QStringLiteral("delay"), 500);
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), slow));
    // The 10 ms period is much shorter than the 500 ms reply, so a timer that ignored the pending
    // request would send several polls at once.
    auto running = start(10, 10, 1);
    QTRY_COMPARE_WITH_TIMEOUT(running->detected->size(), 3, 5000);
    running->stop();
    QVERIFY(running->ended());
    // Polls never overlap: each one starts after the previous reply came.
    const QList<QJsonObject> requests = server.requests();
    // Covers a possible fourth request cut off by the stop too, since it also had to wait for the
    // reply before it.
    for (int index = 1; index < requests.size(); ++index) {
        const qint64 gap = requestTime(requests.at(index - 1)).msecsTo(requestTime(requests.at(index)));
        QVERIFY2(gap >= 500, qPrintable(QString::number(gap)));
    }
}

void AlarmTest::stopWhenIdle()
{
    // The first poll is due only after 600000 ms, so the stop finds no request under way.
    auto running = start(kLongMinuteMs, kLongMinuteMs);
    QTRY_VERIFY(running->thread->isRunning());
    running->stop();
    QVERIFY(running->ended());
    QCOMPARE(running->finished->size(), 1);
    QCOMPARE(running->threadFinished->size(), 1);
    QVERIFY(server.requests().isEmpty());
}

void AlarmTest::stopDuringRequest()
{
    QJsonObject stalled = talvix::test::tableRule(meters());
    stalled.insert(QStringLiteral("delay"), 20000);
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), stalled));
    auto running = start(10, 10, 1);
    // Waits until the server has the request, so that the stop hits a poll that is really waiting
    // for its reply.
    QTRY_COMPARE(server.requests().size(), 1);
    QElapsedTimer clock;
    clock.start();
    running->stop();
    // Aborted at once, long before the server would answer.
    QVERIFY(running->ended());
    QVERIFY(clock.elapsed() < kThreadEndMs);
    QCOMPARE(running->detected->size(), 0);
    QCOMPARE(running->finished->size(), 1);
    // The aborted request must not be sent again.
    QCOMPARE(server.requests().size(), 1);
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(!log.readAll().trimmed().isEmpty());
}

void AlarmTest::goesThroughTheProxy_data()
{
    QTest::addColumn<QString>("portVariable");
    QTest::addColumn<bool>("viaSocks");
    QTest::addColumn<bool>("withAuth");
    QTest::addColumn<bool>("answered");
    QTest::newRow("HTTP proxy") << QStringLiteral("TALVIX_HTTP_PROXY_PORT") << false << false << true;
    QTest::newRow("SOCKS5 proxy") << QStringLiteral("TALVIX_SOCKS_PROXY_PORT") << true << false << true;
    QTest::newRow("proxy with a password") << QStringLiteral("TALVIX_AUTH_PROXY_PORT") << false << true << true;
    // The profile's user and password go only with proxy authentication switched on.
    QTest::newRow("password proxy, authentication off")
        << QStringLiteral("TALVIX_AUTH_PROXY_PORT") << false << false << false;
}

// Calls the poller directly in the test's thread, so both the result and the signal can be checked
// as soon as the call returns.
void AlarmTest::goesThroughTheProxy()
{
    QFETCH(QString, portVariable);
    QFETCH(bool, viaSocks);
    QFETCH(bool, withAuth);
    QFETCH(bool, answered);
    // Gives 0 for a variable that is unset or not a number, which the next check reports by name.
    const quint16 port = quint16(qEnvironmentVariableIntValue(qPrintable(portVariable)));
    QVERIFY2(port != 0, qPrintable(portVariable + QStringLiteral(" is not set")));
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), talvix::test::tableRule(meters())));
    QFile socksLog(qEnvironmentVariable("TALVIX_SOCKS_PROXY_LOG"));
    // The log's size is taken beforehand, so that growth can be put down to this request.
    const qint64 socksLogSize = socksLog.size();

    auto* alarm = new Alarm(kToken);
    // User and password are passed in every row; only withAuth differs between the two rows that
    // use the password proxy.
    QVERIFY(alarm->init(scopeUrl(), true, viaSocks, QStringLiteral("127.0.0.1"), port, withAuth,
                        qEnvironmentVariable("TALVIX_AUTH_PROXY_USER"),
                        qEnvironmentVariable("TALVIX_AUTH_PROXY_PASSWORD"), logFile));
    QSignalSpy detected(alarm, &Alarm::errorsDetected);
    QCOMPARE(alarm->requestErrorFlags(), answered);
    QCOMPARE(detected.size(), answered ? 1 : 0);
    delete alarm;
    if (!answered)
        return;
    // Each recorded header is an array starting with its name, compared without regard to case
    // because HTTP header names ignore it.
    bool via = false;
    for (const QJsonValue header : server.lastRequest().value(QLatin1String("headers")).toArray())
        via = via || header.toArray().first().toString().compare(QLatin1String("Via"), Qt::CaseInsensitive) == 0;
    // tinyproxy marks what it passes on; dante logs the connection instead.
    QCOMPARE(via, !viaSocks);
    if (viaSocks)
        QVERIFY(socksLog.size() > socksLogSize);
}

void AlarmTest::replyLogIsOwnerOnly()
{
    // Removed so that this poller has to create the file itself, and the permissions checked are
    // those it gives a new log.
    QFile::remove(logFile);
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), talvix::test::tableRule(meters())));
    auto running = start(10, kLongMinuteMs);
    QTRY_COMPARE(running->detected->size(), 1);
    running->stop();
    QVERIFY(running->ended());
    QFile log(logFile);
    // Masks out the owner's bits and expects nothing to remain: mode 0600 passes, while 0640
    // leaves ReadGroup and fails.
    QCOMPARE(
        log.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("5001"));
}

// The order is the point: a request before init is refused, the first init succeeds, and a second
// one is refused even with the same arguments.
void AlarmTest::initialisationErrors()
{
    Alarm alarm(kToken);
    QVERIFY(!alarm.requestErrorFlags());
    QCOMPARE(alarm.lastError(), QStringLiteral("Инициализация не выполнена"));
    QVERIFY(alarm.init(scopeUrl(), false, false, QString(), 0, false, QString(), QString(), logFile));
    QVERIFY(!alarm.init(scopeUrl(), false, false, QString(), 0, false, QString(), QString(), logFile));
    QCOMPARE(alarm.lastError(), QStringLiteral("Инициализация была выполнена ранее"));
}

// The plug-in is unloaded right after the module stopped a poller that waited for the
// server: its thread has ended by then, so no code of the unloaded library runs on.
void AlarmTest::unloadRightAfterStop()
{
    talvix::test::PluginHost host;
    QVERIFY2(host.loadSession(), qPrintable(host.error()));
    QVERIFY2(host.loadTransport(scopeUrl()), qPrintable(host.error()));
    // Written and synced to the session's settings file before the module is initialised, so the
    // enabled state is on disk by then.
    QSettings settings(host.session()->settingsFileName(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("plug_alerts/enable"), true);
    settings.sync();
    QJsonObject stalled = talvix::test::tableRule(meters());
    stalled.insert(QStringLiteral("delay"), 20000);
    QVERIFY(server.installFixture(QStringLiteral("Get_ErrorFlags"), stalled));

    QPluginLoader loader(talvix::test::pluginPath(QStringLiteral("plug_alerts")));
    auto* module = qobject_cast<module::Interface*>(loader.instance());
    QVERIFY2(module, qPrintable(loader.errorString()));
    // Called by name through the meta-object, since the test knows the plug-in only by its
    // interface. It comes before init and setUser so that the short first delay of 10 ms applies
    // to the first poll.
    QVERIFY(QMetaObject::invokeMethod(loader.instance(), "setPollTiming", Q_ARG(int, 10), Q_ARG(int, kLongMinuteMs),
                                      Q_ARG(int, 30000)));
    QVERIFY(module->init(host.window(), host.coreModules()));
    UserInfo user;
    user.id = 5;
    user.userType = 1;
    user.authToken = kToken;
    QVERIFY(module->setUser(user, CompanyInfo()));
    // The request has arrived and its reply is 20 seconds away, so the module is stopped while its
    // poller waits.
    QTRY_COMPARE(server.requests().size(), 1);
    auto* thread = loader.instance()->findChild<QThread*>();
    QVERIFY(thread && thread->isRunning());
    // Stopping may delete the thread object, so a null pointer counts as ended just like a
    // finished thread.
    QPointer<QThread> watched(thread);
    module->stop();
    // Checked with no event loop turn after stop(), so the module has to wait for the thread
    // itself before it returns.
    QVERIFY(watched.isNull() || watched->isFinished());
    // Deletes the plug-in's root object too, so module must not be used after this.
    QVERIFY(loader.unload());
}

// Creates the application object that the queued calls and timers depend on. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(AlarmTest)
#include "AlarmTest.moc"

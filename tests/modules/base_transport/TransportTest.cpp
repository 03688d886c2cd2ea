#include "iface/BaseSessionInterface.h"
#include "iface/BaseTransportInterface.h"
#include "iface/PluginFile.h"
#include "testkit/ReplyRules.h"
#include "testkit/StandinServer.h"

#include <QFile>
#include <QPluginLoader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using talvix::test::StandinServer;

// The transport core module, loaded from its built file with the real session profile
// module behind it, against the stand-in server: what goes on the wire, how replies
// count, the profile's address, time-out and proxy, and the end of a failed session.
class TransportTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase() once and init() before every test function and every data row.
    // The other slots run in the order declared here, and a slot ending in _data supplies the rows
    // for the slot of the same name.
    void initTestCase();
    void init();
    void formCommand();
    void replies_data();
    void replies();
    void jsonAndData();
    void droppedRequestIsNotSentAgain_data();
    void droppedRequestIsNotSentAgain();
    void sessionFailure_data();
    void sessionFailure();
    void timeouts();
    void cancelAbandonsTheRequest();
    void proxies();
    void withoutProfile();

private:
    QString field(const QString& name) const;
    bool installTable(const QString& command, const QJsonArray& rows = {});

    // Declared first and therefore destroyed last, so the directory outlives the loaders and the
    // server below.
    QTemporaryDir home;
    // The path is joined from adjacent literals at compile time, so TALVIX_BINARY_DIR has to be
    // defined as a string literal.
    QPluginLoader sessionLoader{QStringLiteral(TALVIX_BINARY_DIR "/bin/modules/")
                                + talvix::pluginFileName(QStringLiteral("base_session"))};
    QPluginLoader transportLoader{QStringLiteral(TALVIX_BINARY_DIR "/bin/modules/")
                                  + talvix::pluginFileName(QStringLiteral("base_transport"))};
    // Both pointers refer to the root objects of the plugins, which belong to the loaders; the
    // test must not delete them.
    base_session::Interface* session = nullptr;
    base_transport::Interface* transport = nullptr;
    StandinServer server{QStringLiteral("transport")};
};

void TransportTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(StandinServer::trustTestCa());
    // Set before either plugin is loaded, so that anything looking up the XDG data directory from
    // then on lands in the temporary directory and not in the user's own data.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // The ClientVer checks in formCommand() and jsonAndData() expect exactly this string, so the
    // three places have to change together.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.0.21.0715"));
    // instance() loads the library on first use. The cast gives null both when loading failed and
    // when the root object does not implement the interface, which is why the loader's error text
    // is attached to the check.
    session = qobject_cast<base_session::Interface*>(sessionLoader.instance());
    QVERIFY2(session, qPrintable(sessionLoader.errorString()));
    QVERIFY(session->init(nullptr, home.path() + QStringLiteral("/app/"), QStringLiteral("default")));
    transport = qobject_cast<base_transport::Interface*>(transportLoader.instance());
    QVERIFY2(transport, qPrintable(transportLoader.errorString()));
    QCOMPARE(transport->name(), QStringLiteral("base_transport"));
    QVERIFY(transport->init(session));
}

void TransportTest::init()
{
    QVERIFY(server.reset());
    // The server hands out the address of a script, while the profile wants the part before it, so
    // the ten characters of the script name are cut off and the trailing slash stays. The script
    // is then named with each request.
    QString base = server.url(QStringLiteral("client.cgi"));
    base.chop(int(qstrlen("client.cgi")));
    session->setServerUrl(base);
    // The profile's time-out is in seconds, unlike the per-request one, which is in milliseconds.
    // 360 is long enough that it does not end any request in these tests.
    session->setServerTimeout(360);
    session->setUseProxy(false);
    // Drops a token left by the previous test, which would otherwise show up as an Auth field in
    // requests that expect none.
    QVERIFY(transport->setAuthToken(QString()));
}

// Looks through the fields of the last recorded request and returns the first match. A missing
// field gives a marker instead of an empty string, so a check can tell a field that was left out
// from one sent empty.
QString TransportTest::field(const QString& name) const
{
    for (const auto& pair : StandinServer::fields(server.lastRequest())) {
        if (pair.first == name)
            return pair.second;
    }
    return QStringLiteral("<absent>");
}

bool TransportTest::installTable(const QString& command, const QJsonArray& rows)
{
    return server.installFixture(command, talvix::test::tableRule(rows));
}

// A form command goes to the script under the profile's address with the session's
// token, the program's version and the parameters; a new command drops the old ones.
void TransportTest::formCommand()
{
    const QJsonArray rows{QJsonObject{{QStringLiteral("deviceId"), 1}}, QJsonObject{{QStringLiteral("deviceId"), 2}}};
    QVERIFY(installTable(QStringLiteral("Get_DeviceTable"), rows));
    QVERIFY(transport->setAuthToken(QStringLiteral("tok-1")));
    QCOMPARE(transport->authToken(), QStringLiteral("tok-1"));
    // This command is never sent. It leaves a parameter behind, and the exact list of field names
    // below would contain Stale if the next setCommand() kept it.
    transport->setCommand(QStringLiteral("Get_Old"), false);
    transport->addParamInt(QStringLiteral("Stale"), 1);
    transport->setCommand(QStringLiteral("Get_DeviceTable"), true);
    // The value is far above 2147483647, the largest 32-bit integer, so a narrowing anywhere on
    // the way would change the digits the server sees.
    transport->addParamInt64(QStringLiteral("CompanyId"), 9000000000123);
    transport->addParamInt(QStringLiteral("ResCode"), 0);
    // Cyrillic letters, spaces and an ampersand all need escaping in a form body; a bare ampersand
    // would cut the value short and start another field.
    transport->addParamString(QStringLiteral("Name"), QStringLiteral("Дом 5 & корпус"));
    QVERIFY2(transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi")),
             qPrintable(transport->errorString()));
    QCOMPARE(transport->replyData(), rows);
    QCOMPARE(transport->errorCode(), 0);

    const QJsonObject request = server.lastRequest();
    QCOMPARE(request.value(QStringLiteral("script")).toString(), QStringLiteral("client.cgi"));
    QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QStringList names;
    for (const auto& pair : StandinServer::fields(request))
        names.append(pair.first);
    // The expected order is alphabetical, not the order of the calls: Name was added after ResCode
    // but comes before it. Comparing the whole list also catches extra fields.
    QCOMPARE(names, (QStringList{QStringLiteral("Auth"), QStringLiteral("CMD"), QStringLiteral("ClientVer"),
                                 QStringLiteral("CompanyId"), QStringLiteral("Name"), QStringLiteral("ResCode")}));
    QCOMPARE(field(QStringLiteral("Auth")), QStringLiteral("tok-1"));
    QCOMPARE(field(QStringLiteral("CMD")), QStringLiteral("Get_DeviceTable"));
    QCOMPARE(field(QStringLiteral("ClientVer")), QStringLiteral("2.0.21.0715"));
    QCOMPARE(field(QStringLiteral("CompanyId")), QStringLiteral("9000000000123"));
    QCOMPARE(field(QStringLiteral("Name")), QStringLiteral("Дом 5 & корпус"));

    // The session ends with an empty token; the other script is reached the same way.
    QVERIFY(transport->setAuthToken(QString()));
    QVERIFY(server.installFixture(QStringLiteral("Del_Task"), StandinServer::envelopeRule(QStringLiteral("OK"))));
    transport->setCommand(QStringLiteral("Del_Task"), false);
    QVERIFY(transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("admin.cgi")));
    QCOMPARE(server.lastRequest().value(QStringLiteral("script")).toString(), QStringLiteral("admin.cgi"));
    QCOMPARE(field(QStringLiteral("Auth")), QStringLiteral("<absent>"));
}

void TransportTest::replies_data()
{
    // QFETCH in replies() must name the same columns with the same types. An empty error on a
    // failing row means that some text is required but its wording is not checked.
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    // The expected type is given as a plain number: 2 is met by a TABLE envelope and 0 by an OK
    // envelope.
    QTest::newRow("table") << StandinServer::envelopeRule(QStringLiteral("TABLE")) << 2 << true << QString() << 0;
    QTest::newRow("plain OK") << StandinServer::envelopeRule(
        QStringLiteral("OK"), 0, {{QStringLiteral("text"), QStringLiteral("Сохранено")}, {QStringLiteral("id"), 4711}})
                              << 0 << true << QString() << 0;
    // The envelope itself reports no error, so the failure comes from the type alone and the error
    // code stays 0. The code is non-zero only in rows where the envelope carries one.
    QTest::newRow("other result type") << StandinServer::envelopeRule(QStringLiteral("OK")) << 2 << false
                                       << QStringLiteral("Ошибка Json: несоответствие типа ответа.") << 0;
    QTest::newRow("server error") << StandinServer::envelopeRule(
        QStringLiteral("TABLE"), 246, {{QStringLiteral("errorText"), QStringLiteral("Устройство не найдено.")}})
                                  << 2 << false << QStringLiteral("Устройство не найдено.") << 246;
    // With no errorText in the envelope the module has to supply its own wording for the code,
    // here 1. The row before shows that a text from the server is passed on unchanged.
    QTest::newRow("error without text") << StandinServer::envelopeRule(QStringLiteral("TABLE"), 1) << 2 << false
                                        << QStringLiteral("Неизвестная команда (параметр CMD).") << 1;
    QTest::newRow("not JSON") << QJsonObject{{QStringLiteral("raw"), QStringLiteral("<html>")}} << 2 << false
                              << QString() << 0;
    // HTTP errors in the user's words, without the server's internal address.
    QTest::newRow("status 500") << QJsonObject{{QStringLiteral("status"), 500},
                                               {QStringLiteral("raw"), QStringLiteral("x")}}
                                << 2 << false
                                << QStringLiteral("Сервер ответил ошибкой HTTP 500: внутренняя ошибка сервера.") << 0;
    QTest::newRow("status 404") << QJsonObject{{QStringLiteral("status"), 404},
                                               {QStringLiteral("raw"), QStringLiteral("x")}}
                                << 2 << false << QStringLiteral("Сервер ответил ошибкой HTTP 404: адрес не найден.")
                                << 0;
}

// Only a reply without error and of the expected type counts; every other gives a text.
void TransportTest::replies()
{
    QFETCH(QJsonObject, rule);
    QFETCH(int, expected);
    QFETCH(bool, passes);
    QFETCH(QString, error);
    QFETCH(int, code);
    QVERIFY(server.installFixture(QStringLiteral("Get_Reply"), rule));
    transport->setCommand(QStringLiteral("Get_Reply"), false);
    QCOMPARE(transport->sendRequest(expected, 0, QStringLiteral("client.cgi")), passes);
    QCOMPARE(transport->errorCode(), code);
    if (passes) {
        QVERIFY(transport->errorString().isEmpty());
        // Only this row's envelope carries a text and an id. The id is the number 4711 in the JSON
        // and is read back as a string.
        if (QTest::currentDataTag() == QByteArray("plain OK")) {
            QCOMPARE(transport->replyText(), QStringLiteral("Сохранено"));
            QCOMPARE(transport->replyId(), QStringLiteral("4711"));
        }
        return;
    }
    // Checked apart from the comparison below, because a row with an empty expected text skips
    // that comparison and would otherwise accept a failure without any explanation.
    QVERIFY(!transport->errorString().isEmpty());
    if (!error.isEmpty())
        QCOMPARE(transport->errorString(), error);
}

// A JSON document carries the session's token and the version beside the caller's keys;
// a data block goes as multipart with its fields, the token and the version.
void TransportTest::jsonAndData()
{
    QVERIFY(server.installFixture(QStringLiteral("Add_Object"), StandinServer::envelopeRule(QStringLiteral("OK"))));
    QVERIFY(server.installFixture(QStringLiteral("Upload"), StandinServer::envelopeRule(QStringLiteral("TABLE"))));
    QVERIFY(transport->setAuthToken(QStringLiteral("tok-2")));
    // The document holds neither Auth nor ClientVer, so finding both in the recorded request shows
    // that the module added them.
    const QJsonDocument document(QJsonObject{{QStringLiteral("CMD"), QStringLiteral("Add_Object")},
                                             {QStringLiteral("Name"), QStringLiteral("Кв. 1")}});
    QVERIFY2(transport->sendJson(base_transport::Interface::ResultOk, document, 0, QStringLiteral("client.cgi")),
             qPrintable(transport->errorString()));
    const QJsonObject json = server.lastRequest().value(QStringLiteral("json")).toObject();
    QCOMPARE(json.value(QStringLiteral("CMD")).toString(), QStringLiteral("Add_Object"));
    QCOMPARE(json.value(QStringLiteral("Name")).toString(), QStringLiteral("Кв. 1"));
    QCOMPARE(json.value(QStringLiteral("Auth")).toString(), QStringLiteral("tok-2"));
    QCOMPARE(json.value(QStringLiteral("ClientVer")).toString(), QStringLiteral("2.0.21.0715"));

    // sendData() takes no result type, unlike sendRequest() and sendJson(), so it has to be set
    // beforehand. The sendJson() call above asked for an OK reply, while the Upload fixture
    // answers with TABLE.
    transport->setResultType(base_transport::Interface::ResultTable);
    // The length is given explicitly because the block contains a zero byte; built from the bare
    // literal, the array would end after two bytes instead of four.
    QVERIFY2(transport->sendData(QStringLiteral("client.cgi"), {QStringLiteral("CMD=Upload"), QStringLiteral("Num=5")},
                                 QByteArray("\x01\x02\x00\x03", 4), 0),
             qPrintable(transport->errorString()));
    QStringList parts;
    for (const QJsonValue& part : server.lastRequest().value(QStringLiteral("parts")).toArray())
        parts.append(part.toObject().value(QStringLiteral("name")).toString());
    // The caller's fields come first in the order given, then the version and the token, and the
    // data block last.
    QCOMPARE(parts, (QStringList{QStringLiteral("CMD"), QStringLiteral("Num"), QStringLiteral("ClientVer"),
                                 QStringLiteral("Auth"), QStringLiteral("DATA")}));
    QCOMPARE(field(QStringLiteral("Auth")), QStringLiteral("tok-2"));

    // The fixture still answers TABLE, so the same upload now fails on the type alone, which shows
    // that sendData() honours setResultType().
    transport->setResultType(base_transport::Interface::ResultOk);
    QVERIFY(!transport->sendData(QStringLiteral("client.cgi"), {QStringLiteral("CMD=Upload")}, QByteArray("x"), 0));
}

void TransportTest::droppedRequestIsNotSentAgain_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("https");
    QTest::newRow("form") << QStringLiteral("form") << false;
    QTest::newRow("form over HTTPS") << QStringLiteral("form") << true;
    QTest::newRow("JSON") << QStringLiteral("json") << false;
    QTest::newRow("multipart") << QStringLiteral("multipart") << false;
}

// A connection that drops after the request went out is an error for the caller: the
// command reached the server once and is not sent again behind the user's back.
void TransportTest::droppedRequestIsNotSentAgain()
{
    QFETCH(QString, form);
    QFETCH(bool, https);
    // Replaces the address set by init() for this row only; init() sets the first address again
    // before the next row.
    if (https) {
        QString base = server.httpsUrl(QStringLiteral("client.cgi"));
        base.chop(int(qstrlen("client.cgi")));
        session->setServerUrl(base);
    }
    QVERIFY(server.installFixture(QStringLiteral("Add_Company"), QJsonObject{{QStringLiteral("fault"), "drop"}}));
    // Starts as true so that the check below can pass only if a send call really returned false.
    bool sent = true;
    if (form == QLatin1String("form")) {
        transport->setCommand(QStringLiteral("Add_Company"), true);
        transport->addParamString(QStringLiteral("Name"), QStringLiteral("Водоканал"));
        sent = transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi"));
    } else if (form == QLatin1String("json")) {
        const QJsonDocument document(QJsonObject{{QStringLiteral("CMD"), QStringLiteral("Add_Company")}});
        sent = transport->sendJson(base_transport::Interface::ResultOk, document, 0, QStringLiteral("client.cgi"));
    } else {
        transport->setResultType(base_transport::Interface::ResultOk);
        sent = transport->sendData(QStringLiteral("client.cgi"), {QStringLiteral("CMD=Add_Company")},
                                   QByteArray(4096, 'x'), 0);
    }
    QVERIFY(!sent);
    // Only one word of the message is required, in any case, so the rest of the wording may differ
    // between the rows.
    QVERIFY2(transport->errorString().contains(QLatin1String("closed"), Qt::CaseInsensitive),
             qPrintable(transport->errorString()));
    // The count starts from the reset in init(). One request means the command did arrive before
    // the connection dropped; a repeat would make it two.
    QCOMPARE(server.requests().size(), 1);
}

void TransportTest::sessionFailure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("ends");
    // Code 140 appears here and in the last row. With a token it ends the session, without one
    // there is nothing to end, so the outcome depends on the token as well as on the code.
    QTest::newRow("user switched off") << 140 << true << true;
    QTest::newRow("account expired") << 213 << true << true;
    QTest::newRow("malformed token") << 147 << true << true;
    QTest::newRow("command not allowed") << 143 << true << false;
    QTest::newRow("no session open") << 140 << false << false;
}

// A reply saying the session's authorisation no longer holds ends the session and is
// reported once; other refusals and requests without a session are only failures.
void TransportTest::sessionFailure()
{
    QFETCH(int, code);
    QFETCH(bool, withToken);
    QFETCH(bool, ends);
    QVERIFY(
        server.installFixture(QStringLiteral("Get_Devices"),
                              StandinServer::envelopeRule(QStringLiteral("TABLE"), code,
                                                          {{QStringLiteral("errorText"), QStringLiteral("Отказ")}})));
    // The spy watches the plugin's root object and names the signal as text, so the test needs no
    // header of the implementing class. The count is read right after sendRequest() returns,
    // without waiting, so the signal has to be emitted before that.
    QSignalSpy spy(transportLoader.instance(), SIGNAL(sessionUpdError(QString)));
    QVERIFY(transport->setAuthToken(withToken ? QStringLiteral("tok-3") : QString()));
    transport->setCommand(QStringLiteral("Get_Devices"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi")));
    QCOMPARE(transport->errorString(), QStringLiteral("Отказ"));
    QCOMPARE(spy.count(), ends ? 1 : 0);
    if (ends)
        QCOMPARE(spy.first().first().toString(), QStringLiteral("Отказ"));
    // The token must be gone if the session ended or was never opened. In the row with code 143
    // both are false, so the token has to survive the refusal.
    QCOMPARE(transport->authToken().isEmpty(), ends || !withToken);
}

// A time-out of 0 is the profile's; a given one overrides it.
void TransportTest::timeouts()
{
    // The delay of 2500 ms lies between the limits tried below: longer than 1 s and 1500 ms,
    // shorter than 10000 ms.
    QVERIFY(server.installFixture(
        QStringLiteral("Get_Slow"),
        QJsonObject{{QStringLiteral("delay"), 2500},
                    {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"), QStringLiteral("OK")}}}}));
    session->setServerTimeout(1);
    transport->setCommand(QStringLiteral("Get_Slow"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi")));
    QCOMPARE(transport->errorString(), QStringLiteral("Сервер не ответил за 1 с."));
    transport->setCommand(QStringLiteral("Get_Slow"), false);
    // The profile still says 1 s here, so success after 2.5 s is possible only if the 10000 ms
    // given with the request replace it.
    QVERIFY2(transport->sendRequest(base_transport::Interface::ResultOk, 10000, QStringLiteral("client.cgi")),
             qPrintable(transport->errorString()));
    // With the profile back at 360 s, only the 1500 ms argument can cause the next failure. The
    // message counts whole seconds, so 1500 ms reads as 2.
    session->setServerTimeout(360);
    transport->setCommand(QStringLiteral("Get_Slow"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultOk, 1500, QStringLiteral("client.cgi")));
    QCOMPARE(transport->errorString(), QStringLiteral("Сервер не ответил за 2 с."));
}

// cancel() abandons a request that is waiting for its reply.
void TransportTest::cancelAbandonsTheRequest()
{
    QVERIFY(server.installFixture(
        QStringLiteral("Get_Slow"),
        QJsonObject{{QStringLiteral("delay"), 5000},
                    {QStringLiteral("envelope"), QJsonObject{{QStringLiteral("resultType"), QStringLiteral("OK")}}}}));
    // sendRequest() blocks the test until it has a result, so the timer can fire only because
    // events are handled during that wait. At 200 ms it comes well before the 5000 ms reply and
    // the 360 s time-out, leaving the cancel as the cause of the failure.
    QTimer::singleShot(200, transportLoader.instance(), [this]() { transport->cancel(); });
    transport->setCommand(QStringLiteral("Get_Slow"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultOk, 0, QStringLiteral("client.cgi")));
    // The user's own cancel is no time-out.
    QVERIFY(!transport->errorString().isEmpty());
    // These words are part of the time-out message that timeouts() expects, so a change to that
    // message has to be carried over here, or this check stops telling the two apart.
    QVERIFY(!transport->errorString().contains(QStringLiteral("не ответил")));
}

// The profile's proxy carries the commands: HTTP and SOCKS5.
void TransportTest::proxies()
{
    // An unset or non-numeric variable reads as 0, which the check below treats as missing. The
    // test then fails rather than being skipped.
    const quint16 httpPort = qEnvironmentVariableIntValue("TALVIX_HTTP_PROXY_PORT");
    const quint16 socksPort = qEnvironmentVariableIntValue("TALVIX_SOCKS_PROXY_PORT");
    const QString socksLog = qEnvironmentVariable("TALVIX_SOCKS_PROXY_LOG");
    if (httpPort == 0 || socksPort == 0 || socksLog.isEmpty())
        QFAIL("TALVIX_HTTP_PROXY_PORT, TALVIX_SOCKS_PROXY_PORT or TALVIX_SOCKS_PROXY_LOG is not set");
    QVERIFY(installTable(QStringLiteral("Get_Devices")));
    // init() only switches the proxy off again; address, port and type keep their last values. A
    // test that switches it on should therefore set all three.
    session->setUseProxy(true);
    session->setProxyAddress(QStringLiteral("127.0.0.1"));
    session->setProxyPort(httpPort);
    session->setProxyType(QStringLiteral("http"));
    transport->setCommand(QStringLiteral("Get_Devices"), false);
    QVERIFY2(transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi")),
             qPrintable(transport->errorString()));
    // Each recorded header is an array whose second element is searched. The proxy's name in one
    // of them shows that the request passed through it, which a successful reply alone would not.
    bool via = false;
    for (const QJsonValue& header : server.lastRequest().value(QStringLiteral("headers")).toArray())
        via = via || header.toArray().at(1).toString().contains(QLatin1String("tinyproxy"));
    QVERIFY(via);

    QFile log(socksLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log may already hold entries from earlier runs. Its size is noted before the SOCKS5
    // request and reading starts from there, so only newly written lines can satisfy the check.
    const qint64 before = log.size();
    session->setProxyPort(socksPort);
    session->setProxyType(QStringLiteral("socks5"));
    transport->setCommand(QStringLiteral("Get_Devices"), false);
    QVERIFY2(transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi")),
             qPrintable(transport->errorString()));
    log.seek(before);
    const QByteArray passed = log.readAll();
    // The log is expected to write the target as address, dot, port, so a server on port 8080
    // would appear as 127.0.0.1.8080. The port is taken from the server's own address.
    QVERIFY2(passed.contains("127.0.0.1." + QByteArray::number(QUrl(server.url(QString())).port())),
             passed.constData());

    // A proxy that is not there fails the command instead of being bypassed.
    session->setProxyPort(1);
    transport->setCommand(QStringLiteral("Get_Devices"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi")));
}

// Without a session profile the module is not bound and opens no session.
void TransportTest::withoutProfile()
{
    // The module was bound in initTestCase(), so a failed init() also has to undo the earlier
    // binding; otherwise the calls below would still succeed.
    QVERIFY(!transport->init(nullptr));
    QVERIFY(!transport->setAuthToken(QStringLiteral("tok")));
    QVERIFY(!transport->errorString().isEmpty());
    transport->setCommand(QStringLiteral("Get_Devices"), false);
    QVERIFY(!transport->sendRequest(base_transport::Interface::ResultTable, 0, QStringLiteral("client.cgi")));
    // Binds the shared module again, since init() requires setAuthToken() to succeed before any
    // test that might be added after this one.
    QVERIFY(transport->init(session));
}

// Runs the tests with a QCoreApplication, so no display is needed while timers and network events
// still work. The moc output is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TransportTest)
#include "TransportTest.moc"

#include "http/HttpClient.h"
#include "http/HttpFunctions.h"
#include "http/ReplyDump.h"
#include "testkit/StandinServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using talvix::test::StandinServer;

namespace {

// The network module's own text for an aborted reply, in whatever language is loaded.
QString canceledText()
{
    // Without a translator installed, translate() hands back the source text, so the expected
    // value is then "Operation canceled" itself.
    return QCoreApplication::translate("QNetworkReply", "Operation canceled");
}

} // namespace

// Qt Test runs the slots in the order they are declared, with init() before each function and each
// data row; a slot ending in _data fills the table of its namesake. verifiesTlsAgainstTheCa()
// expects a CA that is not trusted yet, so it must stay ahead of fetchesTextAndPublicAddress(),
// which trusts it and does not undo that.
class HttpClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void encodesParamsInKeyOrder();
    void sendsEachBodyAsTheServerReceivesIt_data();
    void sendsEachBodyAsTheServerReceivesIt();
    void keepsOnlyTwoPieceItems();
    void checksTheErrorReply_data();
    void checksTheErrorReply();
    void failsOnTransferErrors_data();
    void failsOnTransferErrors();
    void takesARedirectAsTheReply();
    void timesOutAndDumpsTheError();
    void abortsFromTheSameAndAnotherThread();
    void verifiesTlsAgainstTheCa();
    void goesThroughHttpAndSocksProxies();
    void masksSecretsInTheDump_data();
    void masksSecretsInTheDump();
    void dumpsTheReplyOwnerOnly();

    void fetchesTextAndPublicAddress();
    void requestsWithHeadersAndForm();
    void requestWithoutTimeoutStopsAfterTwoSeconds();
    void downloadsToFile();
    void postsJson();

private:
    // Returned by value and cheap to repeat: the state lives on the server under the scope, so a
    // fixture installed through one handle answers requests addressed through another.
    StandinServer server() const;
    // Set by init(), so it has no useful value before that. downloadsToFile() also builds a file
    // name from it.
    QString m_scope;
    // Shared by all tests and deleted with its content when the test object goes, so the tests use
    // different file names in it.
    QTemporaryDir m_dir;
};

// A failure here makes Qt Test run none of the test functions, which would otherwise fail one by
// one for want of a server or a folder.
void HttpClientTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    QVERIFY(m_dir.isValid());
}

void HttpClientTest::init()
{
    // currentTestFunction() leaves out the data tag, so the rows of one function share a scope
    // such as httpclient-postsJson-4711 for process 4711. The reset below is what keeps the
    // requests of one row out of the next; the process id keeps parallel runs apart.
    m_scope = QStringLiteral("httpclient-%1-%2")
                  .arg(QLatin1String(QTest::currentTestFunction()))
                  .arg(QCoreApplication::applicationPid());
    QVERIFY(server().reset());
}

StandinServer HttpClientTest::server() const
{
    return StandinServer(m_scope);
}

// Keys are sorted by character code, not by insertion or alphabet: CMD precedes ClientVer because
// 'M' (0x4D) is below 'l' (0x6C), and cmd comes last as a key of its own.
void HttpClientTest::encodesParamsInKeyOrder()
{
    vexa::HttpClient client;
    client.params = {{QStringLiteral("cmd"), QStringLiteral("low")},
                     {QStringLiteral("ClientVer"), QStringLiteral("1.0")},
                     {QStringLiteral("CMD"), QStringLiteral("x")},
                     {QStringLiteral("Auth"), QStringLiteral("a b")},
                     {QStringLiteral("Addr"), QStringLiteral("ул. Мира, 5/1 & +~")}};
    // Values are percent-encoded from UTF-8, so the first letter, U+0443, becomes %D1%83. A space
    // is %20 and never '+', a real plus is %2B, while '.' and '~' stay as they are.
    QCOMPARE(client.paramsToUrlEncoded(),
             QByteArray("Addr=%D1%83%D0%BB.%20%D0%9C%D0%B8%D1%80%D0%B0%2C%205%2F1%20%26%20%2B~"
                        "&Auth=a%20b&CMD=x&ClientVer=1.0&cmd=low"));
    client.params.clear();
    QCOMPARE(client.paramsToUrlEncoded(), QByteArray());
}

// The operation column names the client call to make; the other columns hold what the server must
// have recorded. An operation the test does not recognise falls into its last branch, postForm()
// with a body.
void HttpClientTest::sendsEachBodyAsTheServerReceivesIt_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("query");

    // The letter я is U+044F, so it arrives as %D1%8F. The server records a body as it was sent,
    // still encoded.
    QTest::newRow("post of params") << "getOrPost-post"
                                    << "POST"
                                    << "application/x-www-form-urlencoded" << QByteArray("Auth=a%20b&CMD=Echo&Z=%D1%8F")
                                    << "";
    // On GET the same params move to the query and the body stays empty. The server records query
    // pairs decoded, which is why "a b" and я stand here in plain form.
    QTest::newRow("get of params") << "getOrPost-get"
                                   << "GET"
                                   << "" << QByteArray() << "Auth=a b&CMD=Echo&Z=я";
    QTest::newRow("raw with its content type") << "postRaw"
                                               << "POST"
                                               << "text/csv" << QByteArray("raw;body\n1;2") << "";
    QTest::newRow("form of params") << "postForm-params"
                                    << "POST"
                                    << "application/x-www-form-urlencoded" << QByteArray("Auth=a%20b&CMD=Echo&Z=%D1%8F")
                                    << "";
    // A body handed to postForm() goes out as application/json and takes the place of both the
    // params and client.body, although the test sets those too.
    QTest::newRow("form without params is JSON") << "postForm-body"
                                                 << "POST"
                                                 << "application/json" << QByteArray("{\"CMD\":\"Echo\"}") << "";
}

// Fills params, body and contentType together, so a row also shows which of them the called method
// ignores: the form calls must not send text/csv, and postRaw() must not send the params.
void HttpClientTest::sendsEachBodyAsTheServerReceivesIt()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, query);

    // An object with both "server" and "error" and the code 0 is what postForm() accepts as
    // success; checksTheErrorReply() covers the other shapes.
    QVERIFY(server().installFixture(
        QStringLiteral("Echo"),
        QJsonObject{{"reply", QJsonObject{{"server", QJsonObject()}, {"error", QJsonObject{{"code", 0}}}}}}));
    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi"));
    client.contentType = QStringLiteral("text/csv");
    client.body = "raw;body\n1;2";
    client.params = {{QStringLiteral("CMD"), QStringLiteral("Echo")},
                     {QStringLiteral("Auth"), QStringLiteral("a b")},
                     {QStringLiteral("Z"), QStringLiteral("я")}};
    client.headers.insert("X-Talvix-Test", "header value");
    bool ok = false;
    if (operation == QLatin1String("getOrPost-post"))
        ok = client.getOrPost(false);
    else if (operation == QLatin1String("getOrPost-get"))
        ok = client.getOrPost(true);
    else if (operation == QLatin1String("postRaw"))
        ok = client.postRaw();
    else if (operation == QLatin1String("postForm-params"))
        ok = client.postForm();
    else
        ok = client.postForm(QByteArray("{\"CMD\":\"Echo\"}"));
    QVERIFY2(ok, qPrintable(client.errorString));
    QVERIFY(client.errorString.isEmpty());

    const QJsonObject request = server().lastRequest();
    QCOMPARE(request.value("method").toString(), method);
    QCOMPARE(request.value("script").toString(), QStringLiteral("bin/client.cgi"));
    QCOMPARE(request.value("contentType").toString(), contentType);
    QCOMPARE(request.value("body").toObject().value("text").toString().toUtf8(), body);
    QStringList queryPairs;
    // The query is recorded as a list of [name, value] arrays, which keeps the order and any
    // repeated name. Joining them gives "Auth=a b&CMD=Echo&Z=я" for the GET row.
    for (const QJsonValue &pair : request.value("query").toArray())
        queryPairs << pair.toArray().at(0).toString() + '=' + pair.toArray().at(1).toString();
    QCOMPARE(queryPairs.join('&'), query);
    // The extra headers go with every kind of request.
    QStringList extra;
    // Gathers all values under the name rather than stopping at the first, so a header sent twice
    // would fail the comparison with a list of one.
    for (const QJsonValue &pair : request.value("headers").toArray()) {
        if (pair.toArray().at(0).toString() == QLatin1String("X-Talvix-Test"))
            extra << pair.toArray().at(1).toString();
    }
    QCOMPARE(extra, QStringList{"header value"});
    // getOrPost(false) sends the encoded params as its body, yet the caller's own bytes in
    // client.body must still be there afterwards.
    if (operation == QLatin1String("getOrPost-post"))
        QCOMPARE(client.body, QByteArray("raw;body\n1;2"));
}

void HttpClientTest::keepsOnlyTwoPieceItems()
{
    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("client.cgi"));
    // An item counts when it has a name, a single '=' and a value, so "b=", "c=2=3", "=d" and
    // "plain" are dropped, and "a=4" replaces "a=1" under the same key. No send stands between
    // this call and lastRequest(), so the check counts on the call sending the params itself.
    client.setParamsFromList({"a=1", "b=", "c=2=3", "=d", "plain", "a=4"});
    QCOMPARE(StandinServer::fields(server().lastRequest()), (QList<QPair<QString, QString>>{{"a", "4"}}));

    // The command replaces the params instead of joining them: "a" from the call above is gone
    // from the request.
    client.sendCommand(QStringLiteral("ping"));
    QCOMPARE(StandinServer::fields(server().lastRequest()), (QList<QPair<QString, QString>>{{"cmd", "ping"}}));
}

// The rows pin down one rule. The reply must be an object whose "server" and "error" are objects
// too, and it then fails only if the code is a whole number above zero.
void HttpClientTest::checksTheErrorReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("code 0") << R"({"server": {}, "error": {"code": 0}})" << true << "";
    QTest::newRow("negative code") << R"({"server": {}, "error": {"code": -3}})" << true << "";
    QTest::newRow("code missing") << R"({"server": {}, "error": {}})" << true << "";
    // 2.5 is no whole number and counts as no code at all, like the missing code and the "5" given
    // as text.
    QTest::newRow("fractional code") << R"({"server": {}, "error": {"code": 2.5}})" << true << "";
    QTest::newRow("code as text") << R"({"server": {}, "error": {"code": "5"}})" << true << "";
    // 1e20 is past the largest 64-bit integer, about 9.2e18, but its sign still decides: this one
    // fails, and -1e20 below passes like -3.
    QTest::newRow("code beyond 64 bits") << R"({"server": {}, "error": {"code": 1e20}})" << false
                                         << "Неизвестная ошибка.";
    QTest::newRow("negative code beyond 64 bits") << R"({"server": {}, "error": {"code": -1e20}})" << true << "";
    QTest::newRow("code 5 without text") << R"({"server": {}, "error": {"code": 5}})" << false << "Неизвестная ошибка.";
    QTest::newRow("code 5 with text") << R"({"server": {}, "error": {"code": 5, "text": "Нет доступа"}})" << false
                                      << "Нет доступа";
    QTest::newRow("no server") << R"({"error": {"code": 0}})" << false << "Некорректный ответ JSON.";
    QTest::newRow("no error") << R"({"server": {}})" << false << "Некорректный ответ JSON.";
    QTest::newRow("error not object") << R"({"server": {}, "error": 0})" << false << "Некорректный ответ JSON.";
    QTest::newRow("server not object") << R"({"server": [], "error": {}})" << false << "Некорректный ответ JSON.";
    // The two messages separate two stages. Text that does not parse, or parses to something other
    // than an object, is a parsing error; an object without the required members is an incorrect
    // reply, as "{}" shows.
    QTest::newRow("array") << "[1]" << false << "Ошибка при разборе ответа JSON.";
    QTest::newRow("empty object") << "{}" << false << "Некорректный ответ JSON.";
    QTest::newRow("empty body") << "" << false << "Ошибка при разборе ответа JSON.";
    QTest::newRow("not JSON") << "<html>" << false << "Ошибка при разборе ответа JSON.";
}

// The "raw" member of a fixture is sent as the body just as it is, so a row can hold text that is
// not JSON. The CMD in the posted body picks the fixture.
void HttpClientTest::checksTheErrorReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    QVERIFY(server().installFixture(QStringLiteral("Check"), QJsonObject{{"raw", reply}}));
    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("admin.cgi"));
    client.replyLogFile = m_dir.filePath(QStringLiteral("check.dump"));
    QCOMPARE(client.postForm(QByteArray("{\"CMD\":\"Check\"}")), ok);
    QCOMPARE(client.errorString, error);
    // replyData is filled whether the content passes or not, so a caller can still look at a reply
    // that was rejected.
    QCOMPARE(client.replyData, reply.toUtf8());
    // The dump holds the raw reply even when the test of its content fails.
    QFile dump(client.replyLogFile);
    // The same file serves all rows, so an exact match also shows that a dump replaces the last
    // one instead of being appended. No row has a member name that gets masked, which is why the
    // raw text can be compared.
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.readAll(), reply.toUtf8());
}

void HttpClientTest::failsOnTransferErrors_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("status 500") << "bin/client.cgi?_fault=500"
                                << "Internal Server Error";
    QTest::newRow("status 404") << "bin/client.cgi?_fault=404"
                                << "Not Found";
    QTest::newRow("dropped connection") << "bin/client.cgi?_fault=drop"
                                        << "";
    QTest::newRow("unknown script") << "bin/other.cgi"
                                    << "Not Found";
    // Relies on nothing listening on port 1 of the loopback address, which makes the connection
    // fail at once without leaving the machine.
    QTest::newRow("refused connection") << "http://127.0.0.1:1/x"
                                        << "";
}

void HttpClientTest::failsOnTransferErrors()
{
    QFETCH(QString, url);
    QFETCH(QString, errorPart);

    vexa::HttpClient client;
    // Just the refused-connection row carries a full address; the others are paths under the
    // scoped server.
    client.url = url.startsWith(QLatin1String("http:")) ? url : server().url(url);
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("test"));
    // Stale content, to show that a failed transfer clears replyData and cannot pass off the last
    // reply as the new one.
    client.replyData = "old";
    QVERIFY(!client.getOrPost(false));
    QVERIFY2(client.errorString.contains(errorPart, Qt::CaseInsensitive), qPrintable(client.errorString));
    QVERIFY(client.replyData.isEmpty());
    // The form call meets the same broken address and must fail with a reason as well.
    QVERIFY(!client.postForm());
    QVERIFY(!client.errorString.isEmpty());
}

void HttpClientTest::takesARedirectAsTheReply()
{
    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi?_fault=redirect"));
    client.replyData = "old";
    // The redirect counts as a success with its own empty body, which has to replace the stale
    // "old".
    QVERIFY2(client.postRaw(QByteArray("{}")), qPrintable(client.errorString));
    QVERIFY(client.replyData.isEmpty());
    // A second recorded request would mean that the client had followed the redirect.
    QCOMPARE(server().requests().size(), 1);
}

void HttpClientTest::timesOutAndDumpsTheError()
{
    vexa::HttpClient client;
    // The server holds the reply back for 3000 ms, ten times the 300 ms the call below allows.
    client.url = server().url(QStringLiteral("bin/client.cgi?_delay=3000"));
    client.replyLogFile = m_dir.filePath(QStringLiteral("timeout.dump"));
    QElapsedTimer elapsed;
    elapsed.start();
    // The number is a timeout in milliseconds; elsewhere postRaw() is given a body instead. The
    // bound of 2500 ms leaves slow machines plenty of room but is still too short for a client
    // that waits for the reply.
    QVERIFY(!client.postRaw(qint64(300)));
    QVERIFY(elapsed.elapsed() < 2500);
    // Running out of time ends in an aborted reply, so it is reported with the same text as a call
    // to abortRequest() and cannot be told from it by the message.
    QCOMPARE(client.errorString, canceledText());
    QFile dump(client.replyLogFile);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    // With no reply to write, the dump gets the error text and a line break instead.
    QCOMPARE(dump.readAll(), (canceledText() + QLatin1Char('\n')).toUtf8());
}

void HttpClientTest::abortsFromTheSameAndAnotherThread()
{
    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi?_delay=3000"));
    // Long enough to play no part: before the 3000 ms delay is over, only an abort can end these
    // requests.
    client.timeout = 20000;

    // The timer lives in this thread, so it can fire only because postRaw() keeps events running
    // while it blocks. With the client as context object it cannot fire after the client is gone.
    QTimer::singleShot(200, &client, [&client] { emit client.abortRequest(); });
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(!client.postRaw());
    QCOMPARE(client.errorString, canceledText());

    // Here the signal is emitted in the aborter's thread while the client belongs to this one, so
    // the abort has to cross threads to reach the running request.
    QThread *aborter = QThread::create([&client] {
        QThread::msleep(200);
        emit client.abortRequest();
    });
    aborter->start();
    QVERIFY(!client.postRaw());
    QCOMPARE(client.errorString, canceledText());
    // The clock has run since the first request, so both together must stay under 5500 ms. Two
    // requests that waited out their delay would need 6000.
    QVERIFY(elapsed.elapsed() < 5500);
    // The thread must have finished before it is deleted, as destroying a running QThread brings
    // the program down.
    aborter->wait();
    delete aborter;

    // Outside a request the signal changes nothing.
    emit client.abortRequest();
    // The signal just emitted must not be remembered, or it would end this request.
    client.url = server().url(QStringLiteral("client.cgi"));
    QVERIFY2(client.postRaw(), qPrintable(client.errorString));
}

void HttpClientTest::verifiesTlsAgainstTheCa()
{
    // The CA is trusted only from the middle of this test on: the first request must fail.
    vexa::HttpClient client;
    client.url = server().httpsUrl(QStringLiteral("bin/talvix.cgi"));
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("test"));
    QVERIFY(!client.getOrPost(false));
    QVERIFY2(client.errorString.contains(QLatin1String("SSL"), Qt::CaseInsensitive), qPrintable(client.errorString));
    // The TLS handshake fails before any HTTP is sent, so the server must have nothing on record.
    QVERIFY(server().requests().isEmpty());

    QVERIFY(StandinServer::trustTestCa());
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    QCOMPARE(server().lastRequest().value("scheme").toString(), QStringLiteral("https"));
    QVERIFY(client.replyData.contains("Connection established"));

    // A name the certificate does not carry fails even with the CA trusted.
    client.url.replace(QLatin1String("127.0.0.1"), QLatin1String("127.0.0.2"));
    QVERIFY(!client.getOrPost(false));
}

void HttpClientTest::goesThroughHttpAndSocksProxies()
{
    // An unset variable or one that is no number reads as 0, which the check below turns into a
    // failure, not a skip.
    const quint16 httpPort = qEnvironmentVariableIntValue("TALVIX_HTTP_PROXY_PORT");
    const quint16 socksPort = qEnvironmentVariableIntValue("TALVIX_SOCKS_PROXY_PORT");
    const QString socksLog = qEnvironmentVariable("TALVIX_SOCKS_PROXY_LOG");
    if (httpPort == 0 || socksPort == 0 || socksLog.isEmpty())
        QFAIL("TALVIX_HTTP_PROXY_PORT, TALVIX_SOCKS_PROXY_PORT or TALVIX_SOCKS_PROXY_LOG is not set");

    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi"));
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("test"));
    // The first argument switches the proxy on, and the fourth picks its kind: 0 gives an HTTP
    // proxy, 1 a SOCKS5 one.
    client.setProxy(true, QStringLiteral("127.0.0.1"), httpPort, 0, QString(), QString());
    QCOMPARE(client.proxy.type(), QNetworkProxy::HttpProxy);
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    bool via = false;
    // The HTTP proxy leaves its name in a header value, which proves at the server that the
    // request did not arrive directly.
    for (const QJsonValue &header : server().lastRequest().value("headers").toArray())
        via = via || header.toArray().at(1).toString().contains(QLatin1String("tinyproxy"));
    QVERIFY(via);

    QFile log(socksLog);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Remembers the length of the log so that only what the next request adds is read, not traces
    // of earlier runs.
    const qint64 before = log.size();
    client.setProxy(true, QStringLiteral("127.0.0.1"), socksPort, 1, QString(), QString());
    QCOMPARE(client.proxy.type(), QNetworkProxy::Socks5Proxy);
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    log.seek(before);
    const QByteArray passed = log.readAll();
    // A SOCKS proxy adds nothing to the request, so its own log has to be the proof. It writes the
    // port after a dot, as in 127.0.0.1.8080 for port 8080.
    QVERIFY2(passed.contains("127.0.0.1." + QByteArray::number(QUrl(client.url).port())), passed.constData());

    // A proxy that asks for a user and password gets them.
    const quint16 authPort = qEnvironmentVariableIntValue("TALVIX_AUTH_PROXY_PORT");
    if (authPort == 0)
        QFAIL("TALVIX_AUTH_PROXY_PORT is not set");
    // The wrong password comes first: its failure shows that the proxy really checks, which gives
    // the success below its meaning.
    client.setProxy(true, QStringLiteral("127.0.0.1"), authPort, 0, qEnvironmentVariable("TALVIX_AUTH_PROXY_USER"),
                    QStringLiteral("wrong"));
    QVERIFY(!client.getOrPost(false));
    client.setProxy(true, QStringLiteral("127.0.0.1"), authPort, 0, qEnvironmentVariable("TALVIX_AUTH_PROXY_USER"),
                    qEnvironmentVariable("TALVIX_AUTH_PROXY_PASSWORD"));
    QCOMPARE(client.proxy.user(), qEnvironmentVariable("TALVIX_AUTH_PROXY_USER"));
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));

    // A proxy that is not there fails the request instead of being bypassed.
    client.setProxy(true, QStringLiteral("127.0.0.1"), 1, 1, QString(), QString());
    QVERIFY(!client.getOrPost(false));
    // Switched off, the same dead address is ignored and the request goes straight to the server.
    client.setProxy(false, QStringLiteral("127.0.0.1"), 1, 1, QString(), QString());
    QCOMPARE(client.proxy.type(), QNetworkProxy::NoProxy);
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
}

// Names are matched in any letter case and anywhere inside the name: MyPassWord and tokenId are
// caught, while user, id and CMD are left alone.
void HttpClientTest::masksSecretsInTheDump_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    // A masked value is written as text even if it was a number, so 12 becomes "***". The escaped
    // quote in p\"q must not end the value early, or the rest of the password would stay readable.
    QTest::newRow("json members")
        << R"({"Auth": "abc", "authToken":"t1", "Pas": 12, "Password": "p\"q", "user": "ivan"})"
        << R"({"Auth": "***", "authToken":"***", "Pas": "***", "Password": "***", "user": "ivan"})";
    QTest::newRow("nested and partial names")
        << R"({"data": [{"MyPassWord": "x", "apiSecretKey": "y", "tokenId": 5, "id": 5}]})"
        << R"({"data": [{"MyPassWord": "***", "apiSecretKey": "***", "tokenId": "***", "id": 5}]})";
    QTest::newRow("form pairs") << "Auth=abc&CMD=x&pass=1"
                                << "Auth=***&CMD=x&pass=***";
    // A value inside an address ends at '&', so CMD and the message after it survive.
    QTest::newRow("url in an error text")
        << "Error transferring http://h/bin/client.cgi?Auth=abc&CMD=x - server replied: Not Found"
        << "Error transferring http://h/bin/client.cgi?Auth=***&CMD=x - server replied: Not Found";
    QTest::newRow("plain text") << "Нет данных"
                                << "Нет данных";
}

void HttpClientTest::masksSecretsInTheDump()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(vexa::maskSecrets(text), masked);
}

void HttpClientTest::dumpsTheReplyOwnerOnly()
{
    const QString reply = QStringLiteral(R"({"info": {"authToken": "s3cr3t"}, "text": "ок"})");
    QString withZero = reply;
    // The reply goes on after a zero character, but the dump expected below stops in front of it.
    withZero.append(QChar(0)).append(QStringLiteral("tail"));
    QVERIFY(server().installFixture(QStringLiteral("Dump"), QJsonObject{{"raw", withZero}}));
    const QString path = m_dir.filePath(QStringLiteral("owner.dump"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the new dump, so a file that was overwritten without being truncated would show
    // the rest of this text.
    old.write("previous content that is longer than the new one ..........................");
    old.close();
    // The file exists already and others may read it, so setting tight permissions on newly
    // created files alone would not pass the check below.
    QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("client.cgi"));
    client.replyLogFile = path;
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("Dump"));
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    // Masking is for the dump; the caller still receives the real token.
    QVERIFY(client.replyData.contains("s3cr3t"));

    QFile dump(path);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(dump.readAll()), QStringLiteral(R"({"info": {"authToken": "***"}, "text": "ок"})"));
    // permissions() may also report flags for the current user, so the group and other bits are
    // picked out and compared with none.
    QCOMPARE(
        dump.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());

    // A dump file that cannot be opened does not fail the request.
    client.replyLogFile = m_dir.filePath(QStringLiteral("missing/folder/x.dump"));
    QVERIFY(client.getOrPost(false));
}

void HttpClientTest::fetchesTextAndPublicAddress()
{
    QString text = QStringLiteral("untouched");
    // The blanks and the line break around the address are trimmed off before the text is stored.
    QVERIFY(vexa::httpGetText(StandinServer::echoTextUrl(QStringLiteral("  5.6.7.8 \n")), text));
    QCOMPARE(text, QStringLiteral("5.6.7.8"));
    QVERIFY(!vexa::httpGetText(server().url(QStringLiteral("client.cgi?_fault=500")), text));
    // After a failure the output still holds the earlier text.
    QCOMPARE(text, QStringLiteral("5.6.7.8"));

    // The list is shared by the process and put back at the end of this test.
    const QStringList saved = vexa::publicIpEndpoints();
    QCOMPARE(saved.size(), 7);
    QVERIFY(saved.at(0).startsWith(QLatin1String("https:")) && saved.at(1).startsWith(QLatin1String("https:")));

    // The endpoints are asked in order until one gives an acceptable address. The first refuses,
    // 300 is above 255, "1.2.3" has three numbers and -2 is negative. In "1..2.3.4" the empty
    // piece does not count, so it is taken, spelling unchanged, and the last endpoint's answer is
    // not used.
    vexa::setPublicIpEndpoints(
        {QStringLiteral("http://127.0.0.1:1/"), StandinServer::echoTextUrl(QStringLiteral("300.1.1.1")),
         StandinServer::echoTextUrl(QStringLiteral("1.2.3")), StandinServer::echoTextUrl(QStringLiteral("1.-2.3.4")),
         StandinServer::echoTextUrl(QStringLiteral("1..2.3.4")), StandinServer::echoIpUrl()});
    QString address;
    QVERIFY(vexa::publicIpAddress(address));
    QCOMPARE(address, QStringLiteral("1..2.3.4"));

    QVERIFY(StandinServer::trustTestCa());
    vexa::setPublicIpEndpoints({StandinServer::echoIpUrl(true)});
    QVERIFY(vexa::publicIpAddress(address));
    QCOMPARE(address, QStringLiteral("127.0.0.1"));

    // The rejected text stays in the output: a.b.c.d is stored, fails the check, and the refused
    // endpoint after it brings nothing to replace it. The address may be used only if the result
    // is true.
    vexa::setPublicIpEndpoints(
        {StandinServer::echoTextUrl(QStringLiteral("a.b.c.d")), QStringLiteral("http://127.0.0.1:1/")});
    QVERIFY(!vexa::publicIpAddress(address));
    QCOMPARE(address, QStringLiteral("a.b.c.d"));
    vexa::setPublicIpEndpoints(saved);
}

void HttpClientTest::requestsWithHeadersAndForm()
{
    QByteArray reply = "old";
    // The two lists are the headers and then the form params. Params make it a POST with the keys
    // sorted, so Auth comes before CMD although it was given second.
    QVERIFY(vexa::httpRequest(
        server().url(QStringLiteral("client.cgi")), reply, 5000, {{QStringLiteral("X-Talvix"), QStringLiteral("один")}},
        {{QStringLiteral("CMD"), QStringLiteral("test")}, {QStringLiteral("Auth"), QStringLiteral("a b")}}));
    QVERIFY(reply.contains("Connection established"));
    QJsonObject request = server().lastRequest();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("body").toObject().value("text").toString(), QStringLiteral("Auth=a%20b&CMD=test"));
    // The name alone is looked for, since the value is not ASCII and the test makes no claim about
    // how it travels.
    bool header = false;
    for (const QJsonValue &pair : request.value("headers").toArray())
        header = header || pair.toArray().at(0).toString() == QLatin1String("X-Talvix");
    QVERIFY(header);

    // Without params the same function sends a GET.
    QVERIFY(vexa::httpRequest(server().url(QStringLiteral("client.cgi?CMD=test")), reply, 5000, {}, {}));
    QCOMPARE(server().lastRequest().value("method").toString(), QStringLiteral("GET"));

    // A failed httpRequest() clears the reply, whereas httpGetText() keeps the old text.
    QVERIFY(!vexa::httpRequest(server().url(QStringLiteral("client.cgi?_fault=500")), reply, 5000, {}, {}));
    QVERIFY(reply.isEmpty());
}

void HttpClientTest::requestWithoutTimeoutStopsAfterTwoSeconds()
{
    QByteArray reply;
    QElapsedTimer elapsed;
    elapsed.start();
    // A timeout of 0 does not mean waiting forever but about 2000 ms. The lower bound of 1900
    // allows for Qt's coarse timers, which may be 5 percent off, and the upper one stays below the
    // 6000 ms delay.
    QVERIFY(!vexa::httpRequest(server().url(QStringLiteral("client.cgi?_delay=6000")), reply, 0, {}, {}));
    QVERIFY(elapsed.elapsed() >= 1900);
    QVERIFY(elapsed.elapsed() < 5000);
}

void HttpClientTest::downloadsToFile()
{
    QByteArray content;
    // Cutting i * 7 to one byte runs through all 256 values, zero and line breaks included, so a
    // conversion to text would show. For example, i = 37 gives 259, stored as 3.
    for (int i = 0; i < 70000; ++i)
        content += char(i * 7);
    // The process id in the scope keeps parallel runs from overwriting each other's file in the
    // server's download folder.
    const QString name = m_scope + QStringLiteral(".bin");
    QFile source(QDir(StandinServer::downloadDir()).filePath(name));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(content);
    source.close();

    const QString path = m_dir.filePath(QStringLiteral("download.bin"));
    QVERIFY(vexa::httpDownloadToFile(StandinServer::downloadUrl(name), path, 5000));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Reopening a QFile that is still open fails, and the object is used again below.
    file.close();

    // A failed transfer leaves the file as it was.
    QVERIFY(!vexa::httpDownloadToFile(StandinServer::downloadUrl(QStringLiteral("missing.bin")), path, 5000));
    // A missing source and a connection dropped on the way must both leave the earlier download
    // whole, so the target must not be emptied before the transfer has succeeded.
    QVERIFY(!vexa::httpDownloadToFile(server().url(QStringLiteral("client.cgi?_fault=drop")), path, 5000));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);

    // The source is fine here, but the target's folder does not exist; the function fails instead
    // of creating it.
    QVERIFY(!vexa::httpDownloadToFile(StandinServer::downloadUrl(name),
                                      m_dir.filePath(QStringLiteral("no/such/folder/f.bin")), 5000));
    QVERIFY(!vexa::httpDownloadToFile(StandinServer::downloadUrl(QStringLiteral("../standin.pid")), path, 5000));
    // The source lies in the server's folder, outside m_dir, so nothing else here removes it.
    source.remove();
}

void HttpClientTest::postsJson()
{
    // The rules are tried in order: the first answers if the query is "Мира", and the second has
    // no condition and catches the rest with an array.
    QVERIFY(server().installFixture(QStringLiteral("Suggest"),
                                    QJsonArray{QJsonObject{{"match", QJsonObject{{"query", "Мира"}}},
                                                           {"reply", QJsonObject{{"suggestions", QJsonArray{1, 2}}}}},
                                               QJsonObject{{"raw", "[1, 2]"}}}));
    // This member must be gone afterwards, which shows that the reply object is replaced and not
    // merged into.
    QJsonObject reply{{"kept", true}};
    QVERIFY(vexa::httpPostJson(server().url(QStringLiteral("client.cgi")), {{"CMD", "Suggest"}, {"query", "Мира"}},
                               reply, 5000, {{QStringLiteral("Authorization"), QStringLiteral("Token abc")}}));
    QCOMPARE(reply, (QJsonObject{{"suggestions", QJsonArray{1, 2}}}));
    const QJsonObject request = server().lastRequest();
    QCOMPARE(request.value("contentType").toString(), QStringLiteral("application/json"));
    QCOMPARE(request.value("body").toObject().value("text").toString(),
             QStringLiteral(R"({"CMD":"Suggest","query":"Мира"})"));

    // "[1, 2]" is valid JSON but no object, so the call fails and the reply keeps what it held.
    QVERIFY(!vexa::httpPostJson(server().url(QStringLiteral("client.cgi")), {{"CMD", "Suggest"}, {"query", "other"}},
                                reply, 5000, {}));
    QCOMPARE(reply, (QJsonObject{{"suggestions", QJsonArray{1, 2}}}));
    QVERIFY(!vexa::httpPostJson(server().url(QStringLiteral("client.cgi?_fault=nonjson")), {{"CMD", "Suggest"}}, reply,
                                5000, {}));

    // An outside web service answers from the fixtures of its name.
    QVERIFY(
        server().installFixture(QStringLiteral("service_suggest"), QJsonObject{{"reply", QJsonObject{{"found", 3}}}}));
    // The name "suggest" leads to the fixture "service_suggest" without a CMD in the body, and the
    // server records the script as service/suggest.
    QVERIFY(vexa::httpPostJson(server().serviceUrl(QStringLiteral("suggest")), {{"query", "x"}}, reply, 5000, {}));
    QCOMPARE(reply, (QJsonObject{{"found", 3}}));
    QCOMPARE(server().lastRequest().value("script").toString(), QStringLiteral("service/suggest"));
}

// Creates a QCoreApplication, which network access and timers need, and does without a display.
QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"

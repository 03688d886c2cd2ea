/*
 * Tests request reading and response writing of a CGI server class on three levels: calls inside
 * the test process, a probe program started as a child with a made-up environment and standard
 * input, and the same kind of requests sent through a running lighttpd. In the child runs the
 * probe's JSON answer from standard output and its log from standard error are gathered into one
 * result, which the checks then query. The lighttpd tests see no standard error, so they take the
 * log from inside the JSON answer. Table-driven tests pair a data function, which fills the rows,
 * with a function that Qt Test runs once a row.
 */
#include "cgi/HttpServer.h"
#include "cgi/SecretMask.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace vexa;

namespace {

// The path of the probe is a macro that the build has to define as a string literal.
const char ProbePath[] = CGI_PROBE;

// One run of the probe program: the response as written and the log lines it reported.
struct CgiRun
{
    // Stays false both when the probe could not be started and when it ran into the time limit, so
    // check it before trusting the other fields.
    bool finished = false;
    int exitCode = -1;
    // Without their line ends. Output that has no blank line leaves one empty entry here, not an
    // empty list.
    QList<QByteArray> headerLines;
    QByteArray body;
    // The body parsed as a JSON object; empty if the body is not one.
    QJsonObject reply;
    // Pairs of type and text in the order written. The type is the LogType as a number: in the
    // checks below 0 goes with start and success lines, 1 with a length mismatch, 2 with errors
    // and 6 with the debug listings.
    QList<QPair<int, QString>> log;

    // Both the type and the whole text must match; for a part of a line the tests walk the log
    // themselves.
    bool logged(int type, const QString &text) const { return log.contains({type, text}); }
    // Finds the text that follows a fixed title line, for listings whose own text varies from run
    // to run.
    QString lineAfter(const QString &text) const
    {
        // Stopping one short of the end keeps the access to the next entry in range: a title that
        // is the last line counts as not found.
        for (int i = 0; i + 1 < log.size(); ++i) {
            if (log.at(i).second == text)
                return log.at(i + 1).second;
        }
        // An empty string makes the caller's comparison fail with a readable message instead of a
        // crash.
        return QString();
    }
};

// Serves both sources of log lines, standard error and the "log" array of the reply, as the probe
// writes the same objects to both.
QList<QPair<int, QString>> logOf(const QJsonArray &lines)
{
    QList<QPair<int, QString>> log;
    for (const QJsonValue &line : lines)
        log.append({line["type"].toInt(), line["text"].toString()});
    return log;
}

// The probe copies its log into the reply before it sends the response, so lines of the response
// writer are missing here. Tests that need those must use the log of a CgiRun.
QList<QPair<int, QString>> replyLog(const QJsonObject &reply)
{
    return logOf(reply["log"].toArray());
}

// Splits the output at the first blank line into headers and body, and turns the lines of standard
// error into the log.
void parseOutput(CgiRun &run, const QByteArray &output, const QByteArray &errors)
{
    // If the separator is missing this is -1, which gives an empty header block and an empty body
    // below.
    const int end = output.indexOf("\r\n\r\n");
    run.headerLines = output.left(qMax(end, 0)).split('\n');
    // Splitting at "\n" leaves the "\r" of the line end on the header lines; trimming removes it.
    for (QByteArray &line : run.headerLines)
        line = line.trimmed();
    // The 4 skips the two line ends of the separator itself.
    run.body = end < 0 ? QByteArray() : output.mid(end + 4);
    run.reply = QJsonDocument::fromJson(run.body).object();
    QJsonArray lines;
    // The last log line ends in "\n", so the split yields an empty piece after it, which must not
    // become a log entry. A line that is not JSON becomes an entry of type 0 with empty text.
    for (const QByteArray &line : errors.split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    run.log = logOf(lines);
}

using Environment = QMap<QString, QString>;

// Builds the environment from nothing instead of copying that of the test, so the headers the
// probe reports come from the test case and not from the machine.
QProcessEnvironment processEnvironment(const Environment &variables, bool direct)
{
    QProcessEnvironment env;
    // A fixed UTF-8 locale keeps the decoding of variables independent of the machine's settings.
    env.insert("LC_ALL", "C.UTF-8");
    // The probe looks only at whether this variable is set, so its value does not matter and "0"
    // would switch the direct form on too.
    if (direct)
        env.insert("PROBE_DIRECT", "1");
    // Inserted last, so a test case can replace the locale or the direct flag.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Runs the probe as a web server would: the environment, the body on standard input.
CgiRun runProbe(const Environment &variables, const QByteArray &input, bool direct = false)
{
    // Local to the call, so the child does not outlive the function.
    QProcess process;
    process.setProcessEnvironment(processEnvironment(variables, direct));
    process.start(ProbePath, QStringList());
    CgiRun run;
    // The defaults tell the caller: finished is false and the exit code -1.
    if (!process.waitForStarted())
        return run;
    // The write only queues the data; closing the channel takes effect once the queue is sent. The
    // child then sees the end of input, which is what ends the read when less arrives than was
    // announced.
    process.write(input);
    process.closeWriteChannel();
    // Generous: the 20 MiB body takes seconds on a machine busy with the rest of the suite.
    run.finished = process.waitForFinished(120000);
    // What a killed run has written so far is still parsed below, so its fields may look partly
    // filled.
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    parseOutput(run, process.readAllStandardOutput(), process.readAllStandardError());
    return run;
}

// Announces the real size of the body. Tests for a wrong length replace CONTENT_LENGTH afterwards
// or send fewer bytes than they pass here.
Environment postOf(const QString &contentType, const QByteArray &body)
{
    return {
        {"REQUEST_METHOD", "POST"}, {"CONTENT_TYPE", contentType}, {"CONTENT_LENGTH", QString::number(body.size())}};
}

// One part of a multipart body: header lines separated by "\n" (written with the body's
// line end), then the blank line and the content, unless the part has no blank line.
struct Part
{
    QByteArray headers;
    QByteArray content;
    // When false, the headers are followed directly by the next marker and the content is left
    // out.
    bool blankLine = true;
};

Part part(const QByteArray &headers, const QByteArray &content)
{
    return {headers, content, true};
}

// For line end "\r\n", boundary "b" and one part with headers "H" and content "c" the result is
// "--b\r\nH\r\n\r\nc\r\n--b--\r\n".
QByteArray multipart(const QByteArray &lineEnd, const QByteArray &boundary, const QList<Part> &parts,
                     bool closing = true)
{
    QByteArray body;
    for (const Part &part : parts) {
        // Works on a copy of the headers, as replace() changes the array it is called on. Contents
        // are not touched, so line breaks inside them stay as the test wrote them.
        body += "--" + boundary + lineEnd + QByteArray(part.headers).replace("\n", lineEnd);
        if (part.blankLine)
            body += lineEnd + lineEnd + part.content;
        // This line end belongs to the marker that comes next, not to the content. Without a
        // closing marker nothing claims it, and the reader counts it to the last part.
        body += lineEnd;
    }
    // Leaving this out imitates a body that was cut off after its last part.
    if (closing)
        body += "--" + boundary + "--" + lineEnd;
    return body;
}

// Undoes the base 64 of the probe, so that files are compared byte by byte. The result has the
// type of the table columns.
QVariantMap filesOf(const QJsonObject &reply)
{
    QVariantMap files;
    const QJsonObject object = reply["files"].toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        files.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    return files;
}

// An unset variable gives the same empty string as an empty one; it is the callers that turn this
// into a failure.
QString requiredEnv(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. Those down to
// refusesLineBreaksInResponse work inside this process, the following ones start the probe, and
// the last three need lighttpd and the variable TALVIX_CGI_URL.
class HttpServerTest : public QObject
{
    Q_OBJECT

private slots:
    void parseParams_data();
    void parseParams();
    void paramsToString();
    void paramsSurviveRoundTrip();
    void secretNames_data();
    void secretNames();
    void maskJsonAtAnyDepth();
    void pointerAndDeferredRead();
    void refusesLineBreaksInResponse_data();
    void refusesLineBreaksInResponse();

    void nonPostLeavesInputAlone();
    void urlEncodedBody_data();
    void urlEncodedBody();
    void invalidPostHeaders_data();
    void invalidPostHeaders();
    void jsonBody_data();
    void jsonBody();
    void multipartBody_data();
    void multipartBody();
    void largeMultipartBody();
    void paramLookupOrder();
    void shortBodyIsAccepted();
    void bodyInBlocks();
    void responseHeaders_data();
    void responseHeaders();
    void responseJsonListing();
    void debugListingMasksSecrets();
    void stalledSenderTimesOut();

    void lighttpdGet();
    void lighttpdPost_data();
    void lighttpdPost();
    void lighttpdResponse();

private:
    // The caller owns the returned reply. With a multipart given, the request is a POST of it, and
    // the method and body arguments are ignored.
    QNetworkReply *sendToLighttpd(const QString &query, const QByteArray &method, QNetworkRequest request,
                                  const QByteArray &body = QByteArray(), QHttpMultiPart *multiPart = nullptr);
    // Shared by the lighttpd tests, so cookies that a response sets remain in its jar for later
    // requests to the same host.
    QNetworkAccessManager m_network;
};

void HttpServerTest::parseParams_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("empty pairs skipped") << "a=1&&b=2&"
                                         << "&" << QVariantMap{{"a", "1"}, {"b", "2"}};
    // A repeated name does not build a list; the later value replaces the earlier one.
    QTest::newRow("last value wins") << "a=1&a=2"
                                     << "&" << QVariantMap{{"a", "2"}};
    // Plus signs have to become blanks before the percent codes are decoded. In the other order
    // "%2B" would first turn into "+" and then into a blank, and "a+b" could not be sent.
    QTest::newRow("plus and encoded plus") << "q=a+b&r=a%2Bb"
                                           << "&" << QVariantMap{{"q", "a b"}, {"r", "a+b"}};
    // "%C3%A4" is one letter in two bytes of UTF-8. "%26" is decoded after the text was split, so
    // the resulting "&" stays in the value and does not start a new pair.
    QTest::newRow("encoded name") << "n%C3%A4me=v%C3%A4l%26"
                                  << "&" << QVariantMap{{"näme", "väl&"}};
    // A name without an equals sign and a name with nothing after it give the same result:
    // present, with an empty value.
    QTest::newRow("no equals sign") << "flag&x="
                                    << "&" << QVariantMap{{"flag", ""}, {"x", ""}};
    // The value is the piece after the name, with empty pieces skipped: "a=b=c" yields "b" and
    // loses "c", while "d==e" yields "e". A sender has to encode an equals sign inside a value.
    QTest::newRow("two equals signs") << "a=b=c&d==e"
                                      << "&" << QVariantMap{{"a", "b"}, {"d", "e"}};
    // The empty piece before the sign is skipped here as well, so "v" moves up and becomes the
    // name.
    QTest::newRow("leading equals sign") << "=v"
                                         << "&" << QVariantMap{{"v", ""}};
    QTest::newRow("only separators") << "&&&"
                                     << "&" << QVariantMap{};
    // With ";" as separator the blank after it stays in the name " b"; this function does not
    // trim.
    QTest::newRow("blanks kept") << "a=1; b=2"
                                 << ";" << QVariantMap{{"a", "1"}, {" b", "2"}};
    // Letters outside Latin-1 that arrive without percent codes come out as one question mark a
    // letter: three letters, three marks. Encoded ones are kept, as the round trip below shows.
    QTest::newRow("raw non-latin") << "имя=x"
                                   << "&" << QVariantMap{{"???", "x"}};
}

void HttpServerTest::parseParams()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QVariantMap, expected);
    // Copied into a QVariantMap to match the type of the expected column. Both maps are sorted, so
    // the order of pairs in the text has no part in the comparison.
    QVariantMap actual;
    const QMap<QString, QString> params = HttpServer::parseParams(text, separator);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        actual.insert(it.key(), it.value());
    QCOMPARE(actual, expected);
}

void HttpServerTest::paramsToString()
{
    // The map sorts by character code, which puts "B" before "a" and "a" before "b", and the
    // expected text follows that order.
    const QMap<QString, QString> texts{{"b", "x y"}, {"a", "ä/~-._"}, {"B", "+&="}};
    // Letters, digits and "~-._" stay as they are; the slash is encoded too. A blank is written as
    // "%20", not as a plus sign.
    QCOMPARE(HttpServer::paramsToString(texts, "&"), QString("B=%2B%26%3D&a=%C3%A4%2F~-._&b=x%20y"));
    QCOMPARE(HttpServer::paramsToString(QMap<QString, QString>(), "&"), QString());
    // The overload for QVariant values writes them in their text form, so a number and a boolean
    // become "5" and "true". The separator goes between the pairs unencoded.
    const QMap<QString, QVariant> values{{"n", 5}, {"t", true}, {"s", "a b"}};
    QCOMPARE(HttpServer::paramsToString(values, "; "), QString("n=5; s=a%20b; t=true"));
}

void HttpServerTest::paramsSurviveRoundTrip()
{
    // The value "a&b;c" contains both separators tried below. It survives only if the writer
    // encodes them, as otherwise the reader would split the value.
    const QMap<QString, QString> params{
        {"plain", "value"}, {"plus", "1+1=2"}, {"амп", "a&b;c"}, {"percent", "100%"}, {"blank", " x "}};
    QCOMPARE(HttpServer::parseParams(HttpServer::paramsToString(params, "&"), "&"), params);
    QCOMPARE(HttpServer::parseParams(HttpServer::paramsToString(params, ";"), ";"), params);
}

void HttpServerTest::secretNames_data()
{
    // The rows show that case is ignored and that a telling piece anywhere in the name is enough,
    // as in "user_pass" or "PHPSESSID".
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("secret");
    QTest::newRow("password") << "password" << true;
    QTest::newRow("upper case") << "PASSWORD" << true;
    QTest::newRow("part of a name") << "user_pass" << true;
    QTest::newRow("auth") << "Auth" << true;
    QTest::newRow("authorization header") << "HTTP_AUTHORIZATION" << true;
    QTest::newRow("token") << "apiToken" << true;
    QTest::newRow("secret") << "client_SECRET" << true;
    QTest::newRow("session id") << "PHPSESSID" << true;
    QTest::newRow("session") << "Session" << true;
    QTest::newRow("key") << "api_key" << true;
    QTest::newRow("pwd") << "userPwd" << true;
    // The last two rows guard against masking too much: names of ordinary parameters must stay
    // readable in the log.
    QTest::newRow("login") << "login" << false;
    QTest::newRow("cmd") << "CMD" << false;
}

void HttpServerTest::secretNames()
{
    QFETCH(QString, name);
    QFETCH(bool, secret);
    QCOMPARE(secretmask::isSecretName(name), secret);
    // The value has to come back unchanged for exactly the names that are not secret, which ties
    // the masking of headers to the same rule.
    QCOMPARE(secretmask::headerValue(name, "v") == "v", !secret);
}

void HttpServerTest::maskJsonAtAnyDepth()
{
    const QJsonObject value = QJsonDocument::fromJson(R"({"login":"u","Password":"p",
        "data":[{"token":"t","n":1},{"inner":{"auth":{"x":"y"}}}]})")
                                  .object();
    // maskJson takes and returns a QJsonValue, hence the conversion back to an object.
    const QJsonObject masked = secretmask::maskJson(value).toObject();
    QCOMPARE(masked["login"].toString(), QString("u"));
    QCOMPARE(masked["Password"].toString(), QString("********"));
    const QJsonArray data = masked["data"].toArray();
    // The name is found inside an object that is itself an element of an array, while its
    // neighbour "n" keeps its value and its type.
    QCOMPARE(data[0]["token"].toString(), QString("********"));
    QCOMPARE(data[0]["n"].toInt(), 1);
    // A secret name that holds an object is replaced as a whole by the mask text, so nothing of
    // its inner structure is shown.
    QCOMPARE(data[1]["inner"]["auth"].toString(), QString("********"));
    // The query string and the cookie header are masked whole, even though "a=1" contains no
    // secret name.
    QCOMPARE(secretmask::headerValue("QUERY_STRING", "a=1"), QString("********"));
    QCOMPARE(secretmask::headerValue("HTTP_COOKIE", "a=1"), QString("********"));
    // Of an address only the part after the question mark is hidden, so the path can still be
    // read; without a question mark nothing changes.
    QCOMPARE(secretmask::headerValue("REQUEST_URI", "/x.cgi?password=1"), QString("/x.cgi?********"));
    QCOMPARE(secretmask::headerValue("REQUEST_URI", "/x.cgi"), QString("/x.cgi"));
}

void HttpServerTest::pointerAndDeferredRead()
{
    // The server object reads the environment of the test process itself. The GET method matters:
    // a POST would make it read the standard input of the test program.
    qputenv("REQUEST_METHOD", "GET");
    qputenv("QUERY_STRING", "x=1");
    HttpServer server;
    QSignalSpy finished(&server, &HttpServer::readRequestFinished);
    bool ok = false;
    server.readRequest(&ok);
    QVERIFY(ok);
    QVERIFY(server.readOk());
    QCOMPARE(server.getParam("x"), QString("1"));
    QCOMPARE(server.header("REQUEST_METHOD"), QString("GET"));

    // Changed after the first read and picked up by the second, which shows that the environment
    // is read anew for a request and not kept from construction.
    qputenv("QUERY_STRING", "x=2");
    server.readRequest();
    // The form without a pointer has returned but not read anything yet, so the value of the first
    // request is still there until the event loop runs.
    QCOMPARE(server.getParam("x"), QString("1"));
    // Waiting runs the event loop, and with it the deferred read.
    QVERIFY(finished.wait(2000));
    // One signal for two reads: the pointer form above emitted none.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(server.getParam("x"), QString("2"));
    QCOMPARE(server.param("x"), QVariant(QString("2")));
    // A missing parameter is told from an empty one by an invalid QVariant, or by a null value in
    // the JSON lookup.
    QVERIFY(!server.param("absent").isValid());
    QVERIFY(server.jsonParam("absent").isNull());
    // The slots share one process, so these variables would otherwise still be set for the ones
    // that follow.
    qunsetenv("REQUEST_METHOD");
    qunsetenv("QUERY_STRING");
}

void HttpServerTest::refusesLineBreaksInResponse_data()
{
    QTest::addColumn<bool>("cookie");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Blanks and colons are fine in a value, as a header line is divided at its first colon.
    QTest::newRow("header") << false << "X-Id"
                            << "a b: c" << true;
    // Written out unchecked, this value would end its line and start a second header that sets a
    // cookie.
    QTest::newRow("header value CR LF") << false << "X-Id"
                                        << "a\r\nSet-Cookie: x=1" << false;
    QTest::newRow("header value LF") << false << "X-Id"
                                     << "a\nb" << false;
    // The colon would end the name early, and the rest would become part of the value.
    QTest::newRow("header name colon") << false << "X-Id: 1"
                                       << "a" << false;
    QTest::newRow("header name empty") << false << ""
                                       << "a" << false;
    // Accepted here because a cookie value is percent-encoded when it is written; the response
    // tests below check the encoded form.
    QTest::newRow("cookie") << true << "sid"
                            << "a b;c" << true;
    // A line break is refused in a cookie value too, although a semicolon passes.
    QTest::newRow("cookie value CR") << true << "sid"
                                     << "a\rb" << false;
    // In a cookie line the name ends at the equals sign and the pair at the semicolon, so neither
    // can be part of a name.
    QTest::newRow("cookie name semicolon") << true << "a;b"
                                           << "v" << false;
    QTest::newRow("cookie name equals") << true << "a=b"
                                        << "v" << false;
}

void HttpServerTest::refusesLineBreaksInResponse()
{
    QFETCH(bool, cookie);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    HttpServer server;
    QSignalSpy log(&server, &HttpServer::toLog);
    QCOMPARE(cookie ? server.setResponseCookie(name, value) : server.setResponseHeader(name, value), accepted);
    // A refused call must leave nothing behind: the getter still gives an empty string.
    QCOMPARE(cookie ? server.responseCookie(name) : server.responseHeader(name), accepted ? value : QString());
    QCOMPARE(server.lastError().isEmpty(), accepted);
    // A refusal is reported twice with the same text, as the last error and as one log line, while
    // an accepted call stays silent.
    QCOMPARE(log.count(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(log.first().at(0).value<LogType>(), LogError);
        QCOMPARE(log.first().at(1).toString(), server.lastError());
    }
}

void HttpServerTest::nonPostLeavesInputAlone()
{
    // Standard input stays open: reading it would block until the run's time limit.
    QProcess process;
    // The lower-case method and the content headers together check that only the method decides
    // whether a body is read.
    process.setProcessEnvironment(processEnvironment({{"REQUEST_METHOD", "get"},
                                                      {"QUERY_STRING", "a=1"},
                                                      {"CONTENT_LENGTH", "5"},
                                                      {"CONTENT_TYPE", "application/json"},
                                                      {"HTTP_COOKIE", "sid=42; lang=ru"},
                                                      {"EMPTY", "  "}},
                                                     false));
    process.start(ProbePath, QStringList());
    QVERIFY(process.waitForStarted());
    // Five bytes, just as many as CONTENT_LENGTH announces, but the channel is left open, so the
    // probe gets no end of input.
    process.write("{\"a\":");
    QVERIFY(process.waitForFinished(10000));
    CgiRun run;
    parseOutput(run, process.readAllStandardOutput(), process.readAllStandardError());
    QVERIFY(run.reply["readOk"].toBool());
    QCOMPARE(run.reply["finishedSignals"].toInt(), 1);
    QCOMPARE(run.reply["get"].toObject(), (QJsonObject{{"a", "1"}}));
    QCOMPARE(run.reply["cookies"].toObject(), (QJsonObject{{"sid", "42"}, {"lang", "ru"}}));
    QVERIFY(run.reply["post"].toObject().isEmpty());
    QVERIFY(run.reply["files"].toObject().isEmpty());
    QVERIFY(run.reply["json"].toObject().isEmpty());
    // The content type was sent but is not taken over, since it is evaluated for POST requests
    // only.
    QCOMPARE(run.reply["contentType"].toString(), QString());
    // A variable that holds nothing but blanks is left out of the headers.
    QVERIFY(!run.reply["headers"].toObject().contains("EMPTY"));
    QCOMPARE(run.log.first(), qMakePair(0, QString("Чтение HTTP запроса.")));
    QVERIFY(run.logged(0, "Чтение HTTP запроса завершено успешно."));
}

void HttpServerTest::urlEncodedBody_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<QString>("mediaType");
    QTest::addColumn<QString>("charset");

    const QString form = "application/x-www-form-urlencoded";
    // With no charset in the header, "utf-8" is reported. The value decodes to two Cyrillic
    // letters, a blank from the plus sign and a real plus sign from "%2B".
    QTest::newRow("one line") << form << QByteArray("CMD=test&ClientVer=2.0&note=%D0%B4%D0%B0+%2B")
                              << QVariantMap{{"CMD", "test"}, {"ClientVer", "2.0"}, {"note", "да +"}} << form
                              << "utf-8";
    // Reading stops at the first line break, so "c=3" is dropped. The charset spelling "UTF8" is
    // reported in its usual form "utf-8".
    QTest::newRow("second line ignored") << form + "; charset=UTF8" << QByteArray("a=1&b=2\r\nc=3\n")
                                         << QVariantMap{{"a", "1"}, {"b", "2"}} << form << "utf-8";
    QTest::newRow("type and charset case") << "Application/X-WWW-Form-URLencoded; Charset=Windows-1251"
                                           << QByteArray("a=1") << QVariantMap{{"a", "1"}} << form << "windows-1251";
    // One question mark a letter, three for the name and four for the value, and not one a byte:
    // the body is turned into text before the pairs are parsed.
    QTest::newRow("raw utf-8") << form + ";charset=utf-8" << QByteArray("имя=знач") << QVariantMap{{"???", "????"}}
                               << form << "utf-8";
}

void HttpServerTest::urlEncodedBody()
{
    QFETCH(QString, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QVariantMap, expected);
    QFETCH(QString, mediaType);
    QFETCH(QString, charset);
    const CgiRun run = runProbe(postOf(contentType, body), body);
    QVERIFY(run.finished);
    QVERIFY2(run.reply["readOk"].toBool(), qPrintable(run.reply["lastError"].toString()));
    QCOMPARE(run.reply["post"].toObject().toVariantMap(), expected);
    QCOMPARE(run.reply["contentType"].toString(), mediaType);
    QCOMPARE(run.reply["charset"].toString(), charset);
    // For a form body the raw content stays empty; the data are found in the parsed parameters
    // alone.
    QCOMPARE(run.reply["content"].toString(), QString());
}

void HttpServerTest::invalidPostHeaders_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("error");
    const QString badLength = "Неверный формат заголовка запроса 'Content-Length'.";
    QTest::newRow("no length") << QString() << "application/json" << badLength;
    // The length must be a whole positive decimal number. "12a" is not read as 12, and "0x10" in
    // the next row is not read as 16.
    QTest::newRow("length not a number") << "12a"
                                         << "application/json" << badLength;
    QTest::newRow("hexadecimal length") << "0x10"
                                        << "application/json" << badLength;
    QTest::newRow("zero length") << "0"
                                 << "application/json" << badLength;
    QTest::newRow("negative length") << "-2"
                                     << "application/json" << badLength;
    // Over the limit of 64 MiB: refused before the body is read.
    QTest::newRow("length over the limit") << "67108865"
                                           << "application/json"
                                           << "Размер содержимого запроса 67108865 Б больше допустимого 67108864 Б.";
    QTest::newRow("no type") << "2" << QString() << "Не найден заголовок запроса 'Content-Type'.";
}

void HttpServerTest::invalidPostHeaders()
{
    QFETCH(QString, length);
    QFETCH(QString, type);
    QFETCH(QString, error);
    Environment env{{"REQUEST_METHOD", "POST"}, {"QUERY_STRING", "q=1"}};
    // An empty cell of the table means that the variable is missing altogether, not that it is set
    // to an empty text.
    if (!length.isEmpty())
        env.insert("CONTENT_LENGTH", length);
    if (!type.isEmpty())
        env.insert("CONTENT_TYPE", type);
    // The body is valid JSON of two bytes, so the expected error can come only from the headers.
    const CgiRun run = runProbe(env, "{}");
    QVERIFY(run.finished);
    QVERIFY(!run.reply["readOk"].toBool());
    QVERIFY(!run.reply["readOkMember"].toBool());
    QCOMPARE(run.reply["lastError"].toString(), error);
    // The query string is parsed before the POST headers are checked, and its parameters remain
    // available after the failure.
    QCOMPARE(run.reply["get"].toObject(), (QJsonObject{{"q", "1"}}));
    QVERIFY(run.logged(2, error));
    QVERIFY(!run.logged(0, "Чтение HTTP запроса завершено успешно."));
}

void HttpServerTest::jsonBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("object") << QByteArray(R"({"CMD":"getMeters","filter":{"id":[1,2]},"n":5})")
                            << QJsonObject{{"CMD", "getMeters"},
                                           {"filter", QJsonObject{{"id", QJsonArray{1, 2}}}},
                                           {"n", 5}}
                            << QString();
    // Valid JSON, yet refused: a request has to be an object with at least one member.
    QTest::newRow("empty object") << QByteArray("{}") << QJsonObject() << "Неверный формат запроса JSON.";
    QTest::newRow("array") << QByteArray("[1,2]") << QJsonObject() << "Неверный формат запроса JSON.";
    QTest::newRow("not json") << QByteArray("{\"a\":") << QJsonObject() << "Неверный формат запроса JSON.";
}

void HttpServerTest::jsonBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, error);
    const CgiRun run = runProbe(postOf("application/json; charset=utf-8", body), body);
    QVERIFY(run.finished);
    QCOMPARE(run.reply["readOk"].toBool(), error.isEmpty());
    QCOMPARE(run.reply["lastError"].toString(), error);
    QCOMPARE(run.reply["json"].toObject(), expected);
    // Unlike a form, a JSON body is also kept as raw content, but only if it could be parsed.
    QCOMPARE(QByteArray::fromBase64(run.reply["content"].toString().toLatin1()), error.isEmpty() ? body : QByteArray());
    QCOMPARE(run.reply["contentType"].toString(), QString("application/json"));
    const QString listing = "JSON содержимое запроса:\n";
    bool listed = false;
    // Title and JSON text form a single log entry with line breaks in it, so only its beginning is
    // compared.
    for (const auto &line : run.log)
        listed = listed || line.second.startsWith(listing);
    QCOMPARE(listed, error.isEmpty());
}

void HttpServerTest::multipartBody_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantMap>("post");
    QTest::addColumn<QVariantMap>("files");
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("error");

    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. The line break in the middle must not be taken for the end of the part.
    const QByteArray binary("\x00\x01\xff\r\nx", 6);
    // The text value loses its outer blanks, the file keeps all of its bytes. The second part
    // counts as a file because of its file name, although its type is text.
    const QList<Part> common = {
        part("Content-Disposition: form-data; name=\"Auth\"", "  user:md5  "),
        part("Content-Disposition: form-data; name=\"DATA\"; filename=\"data.bin\"\nContent-Type: text/plain", binary),
    };
    const QVariantMap commonPost{{"Auth", "user:md5"}};
    const QVariantMap commonFiles{{"DATA", binary}};
    // The reader has to find out the line end from the body. The file content holds "\r\n" in all
    // three cases, so it also has to survive when the markers use another line end.
    for (const char *lineEnd : {"\r\n", "\n", "\r"}) {
        const QByteArray name = QByteArray("line end ")
                                + (qstrlen(lineEnd) == 2 ? "CRLF"
                                   : lineEnd[0] == '\n'  ? "LF"
                                                         : "CR");
        QTest::newRow(name.constData()) << "multipart/form-data; boundary=XyZ" << multipart(lineEnd, "XyZ", common)
                                        << commonPost << commonFiles << QJsonObject() << QString();
    }
    // The attribute name is in capitals and a blank stands before the opening quote; the boundary
    // is still the bare "a b".
    QTest::newRow("quoted boundary") << "multipart/form-data; charset=utf-8; BOUNDARY= \"a b\" "
                                     << multipart("\r\n", "a b", common) << commonPost << commonFiles << QJsonObject()
                                     << QString();
    // Here the boundary is the two quotes themselves. Taking them off would leave an empty
    // boundary, so a value this short is used as it is.
    QTest::newRow("two-character boundary keeps quotes")
        << "multipart/form-data; boundary=\"\"" << multipart("\r\n", "\"\"", common) << commonPost << commonFiles
        << QJsonObject() << QString();
    // Without a file name, the type "application/octet-stream" or the transfer encoding "binary"
    // makes a part a file, in any letter case. "7bit" leaves it a text.
    QTest::newRow("binary markers")
        << "multipart/form-data; boundary=b"
        << multipart(
               "\r\n", "b",
               {part("Content-Disposition: form-data; name=\"oct\"\nContent-Type: Application/Octet-Stream", "text"),
                part("content-disposition: form-data; name=\"enc\"\ncontent-transfer-encoding:  binary ", "t2"),
                part("Content-Disposition: form-data; name=\"seven\"\nContent-Transfer-Encoding: 7bit", "t3")})
        << QVariantMap{{"seven", "t3"}} << QVariantMap{{"oct", QByteArray("text")}, {"enc", QByteArray("t2")}}
        << QJsonObject() << QString();
    // Edge cases of text parts. Content of blanks alone is given as "1", and "ab\0cd" ends at its
    // zero byte as "ab". Parts with empty content, no name, no blank line or an unclosed quote are
    // dropped without an error.
    QTest::newRow("text parts") << "multipart/form-data; boundary=b"
                                << multipart(
                                       "\r\n", "b",
                                       {part("Content-Disposition: form-data; name=\"blank\"", "   "),
                                        part("Content-Disposition: form-data; name=\"empty\"", ""),
                                        part("Content-Disposition: form-data; filename=\"nameless.txt\"", "lost"),
                                        part("Content-Disposition: form-data; name=\"zero\"", QByteArray("ab\0cd", 5)),
                                        part("CONTENT-DISPOSITION: FORM-DATA;NAME=\"Tight\"", "t"),
                                        {"Content-Disposition: form-data; name=\"noblank\"", QByteArray(), false},
                                        part("Content-Disposition: form-data; name=\"open", "unclosed quote")})
                                << QVariantMap{{"blank", "1"}, {"zero", "ab"}, {"Tight", "t"}} << QVariantMap()
                                << QJsonObject() << QString();
    // The last part runs to the end of the body, so its four bytes are followed by the line end
    // that would have belonged to the next marker.
    QTest::newRow("no closing marker") << "multipart/form-data; boundary=b"
                                       << multipart("\r\n", "b",
                                                    {part("Content-Disposition: form-data; name=\"a\"", "1"),
                                                     part("Content-Disposition: form-data; name=\"f\"; filename=\"f\"",
                                                          "tail")},
                                                    false)
                                       << QVariantMap{{"a", "1"}} << QVariantMap{{"f", QByteArray("tail\r\n")}}
                                       << QJsonObject() << QString();
    QTest::newRow("json part")
        << "multipart/form-data; boundary=b"
        << multipart("\r\n", "b",
                     {part("Content-Disposition: form-data; name=\"meta\"\nContent-Type: application/json",
                           R"({"k":1,"s":"x"})")})
        << QVariantMap() << QVariantMap() << QJsonObject{{"meta", QJsonObject{{"k", 1}, {"s", "x"}}}} << QString();
    // Reading stops at the faulty part. What came before it is kept, what follows is not read, and
    // the request as a whole fails.
    QTest::newRow("bad json part")
        << "multipart/form-data; boundary=b"
        << multipart("\r\n", "b",
                     {part("Content-Disposition: form-data; name=\"first\"", "kept"),
                      part("Content-Disposition: form-data; name=\"meta\"\nContent-Type: application/json", "[1]"),
                      part("Content-Disposition: form-data; name=\"after\"", "lost")})
        << QVariantMap{{"first", "kept"}} << QVariantMap() << QJsonObject()
        << "Неверный формат параметра запроса JSON.";
    QTest::newRow("no boundary") << "multipart/form-data; charset=utf-8" << multipart("\r\n", "b", common)
                                 << QVariantMap() << QVariantMap() << QJsonObject()
                                 << "Не найдено значение разделителя 'Boundary'.";
    // A boundary that does not occur in the body is not an error: the read succeeds with nothing
    // found, in contrast to a header without any boundary.
    QTest::newRow("no delimiter") << "multipart/form-data; boundary=other" << multipart("\r\n", "b", common)
                                  << QVariantMap() << QVariantMap() << QJsonObject() << QString();
}

void HttpServerTest::multipartBody()
{
    QFETCH(QString, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QVariantMap, post);
    QFETCH(QVariantMap, files);
    QFETCH(QJsonObject, json);
    QFETCH(QString, error);
    const CgiRun run = runProbe(postOf(contentType, body), body);
    QVERIFY(run.finished);
    QCOMPARE(run.reply["lastError"].toString(), error);
    QCOMPARE(run.reply["readOk"].toBool(), error.isEmpty());
    QCOMPARE(run.reply["post"].toObject().toVariantMap(), post);
    QCOMPARE(filesOf(run.reply), files);
    QCOMPARE(run.reply["json"].toObject(), json);
    QCOMPARE(run.reply["content"].toString(), QString());
    QCOMPARE(run.reply["contentType"].toString(), QString("multipart/form-data"));
}

// 20 MiB in 210 file parts and a text part after them, parsed whole.
void HttpServerTest::largeMultipartBody()
{
    QList<Part> parts;
    QVariantMap files;
    // 210 parts of 100 KiB are 21000 KiB, just over the 20 MiB (20480 KiB) checked below and well
    // under the limit of 64 MiB.
    for (int i = 0; i < 210; ++i) {
        const QByteArray name = "f" + QByteArray::number(i);
        // Neighbouring files are filled with different letters, so contents that are swapped or
        // shifted by a part show up in the comparison.
        const QByteArray content(100 * 1024, char('a' + i % 26));
        parts.append(
            part("Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name + ".bin\"", content));
        files.insert(QString::fromLatin1(name), content);
    }
    // A short text at the very end shows that the parser got through all the files before it.
    parts.append(part("Content-Disposition: form-data; name=\"last\"", "end"));
    const QByteArray body = multipart("\r\n", "b0undary", parts);
    QVERIFY(body.size() > 20 * 1024 * 1024);
    const CgiRun run = runProbe(postOf("multipart/form-data; boundary=b0undary", body), body);
    QVERIFY(run.finished);
    QVERIFY2(run.reply["readOk"].toBool(), qPrintable(run.reply["lastError"].toString()));
    QCOMPARE(filesOf(run.reply), files);
    QCOMPARE(run.reply["post"].toObject().toVariantMap(), (QVariantMap{{"last", "end"}}));
}

void HttpServerTest::paramLookupOrder()
{
    const QByteArray body = multipart(
        "\r\n", "b",
        {part("Content-Disposition: form-data; name=\"both\"", "post"),
         part("Content-Disposition: form-data; name=\"file\"; filename=\"x\"", "bytes"),
         part("Content-Disposition: form-data; name=\"meta\"\nContent-Type: application/json", R"({"a":1})")});
    Environment env = postOf("multipart/form-data; boundary=b", body);
    // The query repeats the name of a form text and of a file, so that the sources compete for the
    // same name.
    env.insert("QUERY_STRING", "both=get&only=get&file=get2");
    // The direct form is used here, which is why no finished signal is counted below.
    const CgiRun run = runProbe(env, body, true);
    QVERIFY(run.reply["readOk"].toBool());
    QCOMPARE(run.reply["finishedSignals"].toInt(), 0);
    const QJsonObject param = run.reply["param"].toObject();
    // A form text goes before a query parameter of the same name.
    QCOMPARE(param["both"].toObject(), (QJsonObject{{"type", "QString"}, {"value", "post"}}));
    QCOMPARE(param["only"].toObject(), (QJsonObject{{"type", "QString"}, {"value", "get"}}));
    // A query parameter in turn goes before a file, so the lookup gives "get2" and not the bytes.
    QCOMPARE(param["file"].toObject(), (QJsonObject{{"type", "QString"}, {"value", "get2"}}));
    QCOMPARE(param["meta"].toObject(), (QJsonObject{{"type", "QJsonValue"}, {"value", QJsonObject{{"a", 1}}}}));
}

void HttpServerTest::shortBodyIsAccepted()
{
    const QByteArray body = "0123456789";
    Environment env = postOf("application/octet-stream", body);
    // Replaces the true length: 100 bytes are announced, 10 are sent, and the 90 missing ones
    // appear in the log.
    env.insert("CONTENT_LENGTH", "100");
    const CgiRun run = runProbe(env, body);
    QVERIFY(run.finished);
    // The end of input before the announced length is a warning and not an error: the ten bytes
    // are kept and the read succeeds.
    QVERIFY2(run.reply["readOk"].toBool(), qPrintable(run.reply["lastError"].toString()));
    QCOMPARE(QByteArray::fromBase64(run.reply["content"].toString().toLatin1()), body);
    QVERIFY(run.logged(1, "Значение 'Content-Length' не соответствует фактической длине 10"));
    QVERIFY(run.logged(6, "Всего прочитано байт: 10; Не прочитано (разница с 'Content-Length'): 90"));
    QVERIFY(run.logged(6, "БЛОК 00 [10 Б]"));
    QVERIFY(run.logged(0, "Чтение HTTP запроса завершено успешно."));
}

void HttpServerTest::bodyInBlocks()
{
    // More than two blocks of 1024 bytes, and the repeating alphabet makes a lost or doubled piece
    // visible.
    QByteArray body(2600, 'x');
    for (int i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    QProcess process;
    process.setProcessEnvironment(processEnvironment(postOf("text/csv", body), false));
    process.start(ProbePath, QStringList());
    QVERIFY(process.waitForStarted());
    // The sender pauses between two halves; the reader waits for the rest.
    process.write(body.left(1500));
    QVERIFY(process.waitForBytesWritten());
    // Long enough for the reader to use up the first half and find nothing more to read, so that
    // it has to wait.
    QTest::qWait(300);
    process.write(body.mid(1500));
    // The channel is not closed here, so the reader must stop by itself when the announced 2600
    // bytes have arrived.
    QVERIFY(process.waitForFinished(10000));
    CgiRun run;
    parseOutput(run, process.readAllStandardOutput(), process.readAllStandardError());
    QVERIFY(run.reply["readOk"].toBool());
    QCOMPARE(QByteArray::fromBase64(run.reply["content"].toString().toLatin1()), body);
    QCOMPARE(run.reply["contentType"].toString(), QString("text/csv"));
    QVERIFY(run.logged(6, "Начало получения содержимого запроса."));
    QVERIFY(run.logged(6, "БЛОК 00 [1024 Б]"));
    QVERIFY(run.logged(6, "Всего прочитано байт: 2600; Не прочитано (разница с 'Content-Length'): 0"));
    const QString timings = run.lineAfter("Окончание получения содержимого запроса.");
    QVERIFY2(timings.startsWith("Кол-во считанных байт и время передачи последовательно: 1024="), qPrintable(timings));
    // An entry of 0 bytes records a read that brought nothing, which is the trace of the pause.
    QVERIFY(timings.contains(" мсек, 0="));
    // Type 1 would be the warning about a wrong length, which must not appear when all bytes came
    // in.
    for (const auto &line : run.log)
        QVERIFY(line.first != 1);
}

void HttpServerTest::responseHeaders_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("refused");

    // The length depends on the body, so the table gives only the name of that header; the test
    // works out the value itself.
    QTest::newRow("defaults") << "a=1" << QStringList{"Content-Length", "Content-Type: application/json"}
                              << QStringList();
    // The value is decoded from the query to "a b;c%" and encoded again for the cookie line, now
    // with "%20" for the blank. A cookie or header with an empty value is not sent.
    QTest::newRow("cookies encoded")
        << "set-cookie.note=a+b%3Bc%25&set-cookie.sid=42&set-cookie.empty=&set-header.X-Empty="
        << QStringList{"Content-Length", "Content-Type: application/json", "Set-Cookie: note=a%20b%3Bc%25",
                       "Set-Cookie: sid=42"}
        << QStringList();
    // Both line breaks arrive percent-encoded and are real by the time the setters see them. The
    // accepted header shows that a refusal does not spoil the others.
    QTest::newRow("header injection")
        << "set-header.X-Test=a%0D%0ASet-Cookie:+evil=1&set-cookie.c=x%0AX-Evil:+1&set-header.X-Ok=fine"
        << QStringList{"Content-Length", "Content-Type: application/json", "X-Ok: fine"}
        << QStringList{"set-cookie.c", "set-header.X-Test"};
    // Setting the type to an empty value takes away the default one as well.
    QTest::newRow("type suppressed") << "set-header.Content-Type=" << QStringList{"Content-Length"} << QStringList();
    // The second equals sign must be encoded, since the parameter parser would cut the value off
    // there.
    QTest::newRow("own type") << "set-header.Content-Type=text/plain;+charset%3Dutf-8"
                              << QStringList{"Content-Length", "Content-Type: text/plain; charset=utf-8"}
                              << QStringList();
}

void HttpServerTest::responseHeaders()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, refused);
    const CgiRun run = runProbe({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}}, QByteArray());
    QVERIFY(run.finished);
    // The probe exits with 0 only if writing the response was reported as successful.
    QCOMPARE(run.exitCode, 0);
    QStringList actualRefused;
    for (const QJsonValue &name : run.reply["refused"].toArray())
        actualRefused.append(name.toString());
    // The probe goes through its parameters in sorted order, so the expected names must be listed
    // sorted, not in query order.
    QCOMPARE(actualRefused, refused);
    QStringList lines;
    for (const QByteArray &line : run.headerLines)
        lines.append(QString::fromUtf8(line));
    QCOMPARE(lines.size(), expected.size());
    // The announced length must be the number of bytes that followed the headers, and this header
    // comes first.
    QCOMPARE(lines.first(), "Content-Length: " + QString::number(run.body.size()));
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    // These lines are written after the reply was put together, so they are found on standard
    // error and not in the reply.
    QVERIFY(run.logged(0, "Отправка HTTP ответа."));
    QVERIFY(run.logged(6, "Заголовки ответа:"));
    QVERIFY(run.logged(0, "Отправка HTTP ответа завершена успешно."));
}

void HttpServerTest::responseJsonListing()
{
    // Pushes the JSON answer over the length at which the log cuts a listing.
    const QString longValue(6000, QLatin1Char('v'));
    const CgiRun run = runProbe(
        {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "password=Sekr3t&set-cookie.auth=c00kie&pad=" + longValue}},
        QByteArray());
    QVERIFY(run.finished);
    QVERIFY(run.logged(6, "Set-Cookie: auth=********"));
    // Masking concerns the log alone; the client receives the real cookie value.
    QVERIFY(run.headerLines.contains("Set-Cookie: auth=c00kie"));
    const QString listing = run.lineAfter("JSON содержимое ответа:");
    // 5000 characters of JSON plus the line break and three dots that mark the cut.
    QCOMPARE(listing.size(), 5004);
    QVERIFY(listing.endsWith("\n..."));

    // A second run with a short query, because a listing that was cut off is no longer valid JSON
    // and could not be parsed.
    const CgiRun small =
        runProbe({{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", "password=Sekr3t&login=u"}}, QByteArray());
    const QJsonObject listed = QJsonDocument::fromJson(small.lineAfter("JSON содержимое ответа:").toUtf8()).object();
    QCOMPARE(listed["get"]["password"].toString(), QString("********"));
    QCOMPARE(listed["get"]["login"].toString(), QString("u"));
}

void HttpServerTest::debugListingMasksSecrets()
{
    const QByteArray body = R"({"login":"u","Password":"Sekr3t2","data":{"apiToken":"T0ken2"}})";
    // The secrets are spread over all the places a request can carry them: body, query, address,
    // cookies and the authorization header.
    Environment env = postOf("application/json", body);
    env.insert("QUERY_STRING", "password=Sekr3t1&user=x&apiKey=K3y1&pwd=Pw0rd");
    env.insert("REQUEST_URI", "/probe.cgi?password=Sekr3t1&user=x");
    env.insert("HTTP_COOKIE", "sid=S1d0; auth_token=C00kie; session=S3ss");
    env.insert("HTTP_AUTHORIZATION", "Basic QWxhZGRpbjpvcGVu");
    const CgiRun run = runProbe(env, body);
    QVERIFY(run.reply["readOk"].toBool());
    const QList<QPair<int, QString>> log = replyLog(run.reply);
    // Goes through the whole log and not just the lines expected to be masked, so a value that
    // slips into any message is caught.
    for (const auto &line : log) {
        for (const char *secret :
             {"Sekr3t1", "Sekr3t2", "T0ken2", "C00kie", "QWxhZGRpbjpvcGVu", "K3y1", "Pw0rd", "S1d0", "S3ss"})
            QVERIFY2(!line.second.contains(secret), qPrintable(line.second));
    }
    // The counterpart of the loop above: the lines must be there in masked form, and a harmless
    // value such as "user = x" must stay readable.
    for (const char *text :
         {"QUERY_STRING: ********", "HTTP_COOKIE: ********", "HTTP_AUTHORIZATION: ********",
          "REQUEST_URI: /probe.cgi?********", "password = ********", "user = x", "auth_token: ********",
          "sid: ********", "session: ********", "apiKey = ********", "pwd = ********", "Cookies:", "GET параметры:"})
        QVERIFY2(log.contains({6, text}), text);
    // Takes the entry apart after its title line; what remains is the JSON text, which must still
    // parse after masking.
    QString listing;
    for (const auto &line : log) {
        if (line.second.startsWith("JSON содержимое запроса:\n"))
            listing = line.second.section(QLatin1Char('\n'), 1);
    }
    const QJsonObject listed = QJsonDocument::fromJson(listing.toUtf8()).object();
    QCOMPARE(listed["Password"].toString(), QString("********"));
    QCOMPARE(listed["data"]["apiToken"].toString(), QString("********"));
    QCOMPARE(listed["login"].toString(), QString("u"));
    // The reader keeps the values themselves for its owner.
    QCOMPARE(run.reply["json"]["Password"].toString(), QString("Sekr3t2"));
}

void HttpServerTest::stalledSenderTimesOut()
{
    QProcess process;
    // The body passed here serves only to announce a length of 100; it is not sent.
    process.setProcessEnvironment(processEnvironment(postOf("application/octet-stream", QByteArray(100, 'x')), false));
    process.start(ProbePath, QStringList());
    QVERIFY(process.waitForStarted());
    process.write("0123456789");
    QVERIFY(process.waitForBytesWritten());
    // Standard input stays open without more data: the reader gives up after a minute.
    QVERIFY(process.waitForFinished(90000));
    CgiRun run;
    parseOutput(run, process.readAllStandardOutput(), process.readAllStandardError());
    QVERIFY(!run.reply["readOk"].toBool());
    QCOMPARE(run.reply["lastError"].toString(), QString("Тайм-аут ожидания данных содержимого запроса."));
    // What arrived before the timeout is kept, though the read has failed.
    QCOMPARE(QByteArray::fromBase64(run.reply["content"].toString().toLatin1()), QByteArray("0123456789"));
    QVERIFY(run.logged(2, "Тайм-аут ожидания данных содержимого запроса."));
}

QNetworkReply *HttpServerTest::sendToLighttpd(const QString &query, const QByteArray &method, QNetworkRequest request,
                                              const QByteArray &body, QHttpMultiPart *multiPart)
{
    QUrl url(requiredEnv("TALVIX_CGI_URL"));
    // Strict mode takes the query as it is written, percent codes included, so the encoding chosen
    // by the test reaches the server.
    url.setQuery(query, QUrl::StrictMode);
    request.setUrl(url);
    QNetworkReply *reply =
        multiPart ? m_network.post(request, multiPart) : m_network.sendCustomRequest(request, method, body);
    // Waits in a local event loop, which makes the request look synchronous to the tests, for 20
    // seconds at most.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(20000);
    return reply;
}

void HttpServerTest::lighttpdGet()
{
    // A missing server is a failure and not a skip, so a run without lighttpd cannot pass
    // unnoticed.
    if (requiredEnv("TALVIX_CGI_URL").isEmpty())
        QFAIL("TALVIX_CGI_URL is not set: build, then start lighttpd with scripts/test-services.sh");
    QNetworkRequest request;
    request.setRawHeader("Cookie", "sid=abc; auth_token=T0ken");
    request.setRawHeader("X-Meter-Id", "7");
    request.setRawHeader("Authorization", "Basic QWxhZGRpbjpvcGVu");
    // Owns the reply that sendToLighttpd returns and deletes it on the early returns of the check
    // macros as well.
    QScopedPointer<QNetworkReply> reply(
        sendToLighttpd("meter=42&name=%D0%B8%D0%BC%D1%8F+1&password=Sekr3t", "GET", request));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("application/json"));
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    QVERIFY(answer["readOk"].toBool());
    QCOMPARE(answer["get"].toObject(), (QJsonObject{{"meter", "42"}, {"name", "имя 1"}, {"password", "Sekr3t"}}));
    QCOMPARE(answer["cookies"].toObject(), (QJsonObject{{"sid", "abc"}, {"auth_token", "T0ken"}}));
    const QJsonObject headers = answer["headers"].toObject();
    // The web server passes a request header to the program in capitals, with underscores for
    // dashes and "HTTP_" in front.
    QCOMPARE(headers["HTTP_X_METER_ID"].toString(), QString("7"));
    QCOMPARE(headers["REQUEST_METHOD"].toString(), QString("GET"));
    QCOMPARE(headers["REMOTE_ADDR"].toString(), QString("127.0.0.1"));

    // The standard error of the program goes to lighttpd, so the log is taken from the reply.
    const QList<QPair<int, QString>> log = replyLog(answer);
    for (const auto &line : log) {
        for (const char *secret : {"Sekr3t", "T0ken", "QWxhZGRpbjpvcGVu"})
            QVERIFY2(!line.second.contains(secret), qPrintable(line.second));
    }
    for (const char *text : {"password = ********", "auth_token: ********", "HTTP_AUTHORIZATION: ********",
                             "REQUEST_URI: /probe.cgi?********", "name = имя 1"})
        QVERIFY2(log.contains({6, text}), text);
}

void HttpServerTest::lighttpdPost_data()
{
    QTest::addColumn<QString>("form");
    // The texts are not just titles: the test chooses the body to build by them.
    QTest::newRow("url-encoded") << "url-encoded";
    QTest::newRow("multipart") << "multipart";
    QTest::newRow("json") << "json";
}

void HttpServerTest::lighttpdPost()
{
    QFETCH(QString, form);
    if (requiredEnv("TALVIX_CGI_URL").isEmpty())
        QFAIL("TALVIX_CGI_URL is not set: build, then start lighttpd with scripts/test-services.sh");
    QNetworkRequest request;
    QHttpMultiPart *multiPart = nullptr;
    QByteArray body;
    QByteArray file(3000, '\0');
    // Steps of 7 modulo 256 pass through all byte values, since 7 and 256 have no common factor.
    // The file thus holds zero bytes, line breaks and bytes above 127.
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 7);
    if (form == "url-encoded") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        body = "CMD=getMeters&Auth=user%3Ahash&note=%D0%B4%D0%B0";
    } else if (form == "json") {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json; charset=UTF-8");
        body = R"({"CMD":"getMeters","Auth":"user:hash","note":"да"})";
    } else {
        // No content type is set on the request in this branch, as Qt adds it together with the
        // boundary it generates.
        multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const QList<QPair<QByteArray, QByteArray>> texts = {
            {"CMD", "getMeters"}, {"Auth", "user:hash"}, {"note", "да"}};
        for (const auto &text : texts) {
            QHttpPart textPart;
            textPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QByteArray("form-data; name=\"" + text.first + "\""));
            textPart.setBody(text.second);
            multiPart->append(textPart);
        }
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"DATA\"; filename=\"d.bin\"");
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        filePart.setBody(file);
        multiPart->append(filePart);
    }
    QScopedPointer<QNetworkReply> reply(sendToLighttpd("from=get", "POST", request, body, multiPart));
    // The network manager reads from the object while sending, so it may be deleted only after the
    // wait in sendToLighttpd. For the other two forms the pointer is null and the delete does
    // nothing.
    delete multiPart;
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    QVERIFY2(answer["readOk"].toBool(), qPrintable(answer["lastError"].toString()));
    QCOMPARE(answer["get"].toObject(), (QJsonObject{{"from", "get"}}));
    const QJsonObject expected{{"CMD", "getMeters"}, {"Auth", "user:hash"}, {"note", "да"}};
    if (form == "json") {
        QCOMPARE(answer["json"].toObject(), expected);
        // Sent in capitals, reported in lower case.
        QCOMPARE(answer["charset"].toString(), QString("utf-8"));
    } else {
        QCOMPARE(answer["post"].toObject(), expected);
    }
    if (form == "multipart")
        QCOMPARE(filesOf(answer), (QVariantMap{{"DATA", file}}));
    // Form parameters are logged one a line as "name = value". A JSON body is logged as one JSON
    // text instead, so this line does not exist for it.
    QVERIFY(replyLog(answer).contains({6, "Auth = ********"}) || form == "json");
}

void HttpServerTest::lighttpdResponse()
{
    if (requiredEnv("TALVIX_CGI_URL").isEmpty())
        QFAIL("TALVIX_CGI_URL is not set: build, then start lighttpd with scripts/test-services.sh");
    // lighttpd itself turns away control characters in the address, so the attempt comes
    // in a form body, where only the program can stop it.
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // The harmless settings travel in the query and the ones with line breaks in the body; the
    // probe merges both sets of parameters before it applies them.
    QScopedPointer<QNetworkReply> reply(
        sendToLighttpd("set-cookie.note=a+b%3Bc&set-header.X-Meter=42", "POST", request,
                       "set-header.X-Test=a%0D%0AX-Injected:+1&set-cookie.evil=x%0D%0ASet-Cookie:+admin%3D1"));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->rawHeader("X-Meter"), QByteArray("42"));
    // Checks from the client's side that neither the smuggled header nor the refused one that
    // carried it was sent.
    QVERIFY(!reply->hasRawHeader("X-Injected"));
    QVERIFY(!reply->hasRawHeader("X-Test"));
    // Exactly one cookie line: had the second one been sent, Qt would give both values joined
    // here.
    QCOMPARE(reply->rawHeader("Set-Cookie"), QByteArray("note=a%20b%3Bc"));
    const QByteArray body = reply->readAll();
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), body.size());
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    QCOMPARE(answer["refused"].toArray(), (QJsonArray{"set-cookie.evil", "set-header.X-Test"}));
}

// Provides a main function with a QCoreApplication, which the signal waits and the network access
// need, but without any window system.
QTEST_GUILESS_MAIN(HttpServerTest)
#include "HttpServerTest.moc"

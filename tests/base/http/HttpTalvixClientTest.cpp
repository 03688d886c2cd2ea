#include "http/HttpTalvixClient.h"
#include "reply/ServerErrors.h"
#include "testkit/StandinServer.h"

#include <QJsonObject>
#include <QtTest>

using talvix::HttpTalvixClient;
using talvix::test::StandinServer;

namespace {

// The network module's own text for an aborted reply, in whatever language is loaded.
QString canceledText()
{
    // Looked up at each use and not kept in a constant, because the result depends on the
    // translators installed at that moment.
    return QCoreApplication::translate("QNetworkReply", "Operation canceled");
}

// A fragment and not JSON by itself: the rows paste it into an "info" object, so that a missing
// date is not what makes them fail.
const QString Info = QStringLiteral(R"("serverDateTime": "2024-03-05 10:20:30")");

// "[1, 2]" gives an array document here, so it is left to parseReply() to insist on an object.
QJsonDocument documentOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8());
}

} // namespace

// The slots up to parsesTheServerVersion() work on the client alone; those from
// sendsAFormInKeyOrder() on exchange requests with the server.
class HttpTalvixClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void parsesTheEnvelope_data();
    void parsesTheEnvelope();
    void keepsTheReplyFields();
    void parsesTheServerVersion_data();
    void parsesTheServerVersion();

    void sendsAFormInKeyOrder();
    void sendsMultipartParts_data();
    void sendsMultipartParts();
    void sendsCompactJson();
    void getsAndPostsRawBytes();
    void failsOnBadReplies_data();
    void failsOnBadReplies();
    void keepsOldRowsAfterATransferFailure();
    void appliesTheDefaultTimeout();
    void talksOverHttps();

private:
    StandinServer server() const;
    QString m_scope;
};

void HttpTalvixClientTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    // Trusted for the whole run, since no test in this class needs the certificate to be refused.
    QVERIFY(StandinServer::trustTestCa());
}

void HttpTalvixClientTest::init()
{
    // The prefix differs from the one in HttpClientTest, so the two programs never share a scope
    // on the server.
    m_scope = QStringLiteral("talvixclient-%1-%2")
                  .arg(QLatin1String(QTest::currentTestFunction()))
                  .arg(QCoreApplication::applicationPid());
    QVERIFY(server().reset());
}

StandinServer HttpTalvixClientTest::server() const
{
    return StandinServer(m_scope);
}

// The expected column is the result type the client waits for: 0 is OK, 1 is INFO, 2 is TABLE and
// 3 stands for a name that is none of these. The rows column is the number of elements left in
// client.data.
void HttpTalvixClientTest::parsesTheEnvelope_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rows");

    // The type name is matched in any letter case, so "table" satisfies 2.
    const QString table = "{\"info\": {" + Info + R"(, "resultType": "table", "errorCode": 0}, "data": [{"a": 1}]})";
    QTest::newRow("table in lower case") << table << 2 << true << "OK." << 1;
    // The same good reply fails when another type was asked for, and its one row is not handed
    // over.
    QTest::newRow("table when OK expected") << table << 0 << false << "Ошибка Json: несоответствие типа ответа." << 0;
    QTest::newRow("not an object") << "[1, 2]" << 2 << false << "Ошибка при разборе JSON формата." << 0;
    QTest::newRow("no info") << R"({"data": []})" << 2 << false << "Ошибка при разборе JSON: объект 'info' не найден."
                             << 0;
    // An "info" that is no object is read as one without members, so the complaint is about the
    // first member looked for.
    QTest::newRow("info not an object") << R"({"info": 5})" << 2 << false
                                        << "Ошибка при разборе JSON: объект 'serverDateTime' не найден." << 0;
    QTest::newRow("no serverDateTime") << R"({"info": {"resultType": "OK", "errorCode": 0}})" << 0 << false
                                       << "Ошибка при разборе JSON: объект 'serverDateTime' не найден." << 0;
    QTest::newRow("no resultType") << "{\"info\": {" + Info + R"(, "errorCode": 0}})" << 0 << false
                                   << "Ошибка при разборе JSON: объект 'resultType' не найден." << 0;
    QTest::newRow("no errorCode") << "{\"info\": {" + Info + R"(, "resultType": "OK"}})" << 0 << false
                                  << "Ошибка при разборе JSON: объект 'errorCode' не найден." << 0;
    QTest::newRow("errorCode as text") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": "0"}})" << 0
                                       << false << "Ошибка при разборе JSON: Неверное значение 'errorCode'." << 0;
    // The code has to be a whole number within range; 0.5 is refused and not rounded down to the
    // success code 0.
    QTest::newRow("errorCode fraction") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": 0.5}})" << 0
                                        << false << "Ошибка при разборе JSON: Неверное значение 'errorCode'." << 0;
    QTest::newRow("errorCode too large") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": 3000000000}})"
                                         << 0 << false << "Ошибка при разборе JSON: Неверное значение 'errorCode'."
                                         << 0;
    // The largest int is refused like the numbers beyond it, so it cannot serve as an error code.
    QTest::newRow("errorCode max int") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": 2147483647}})"
                                       << 0 << false << "Ошибка при разборе JSON: Неверное значение 'errorCode'." << 0;
    // The server's own text takes precedence over the built-in one for code 5, and the row sent
    // along with an error is dropped.
    QTest::newRow("error with text, rows dropped")
        << "{\"info\": {" + Info
               + R"(, "resultType": "TABLE", "errorCode": 5, "errorText": "Доступ запрещён"}, "data": [{}]})"
        << 2 << false << "Доступ запрещён" << 0;
    QTest::newRow("error without text") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": 5}})" << 0
                                        << false << talvix::serverErrorText(5) << 0;
    // INFO was expected and INFO came, so this text is not the result of comparing types: it is
    // the built-in text of code 129.
    QTest::newRow("code 129 without text") << "{\"info\": {" + Info + R"(, "resultType": "INFO", "errorCode": 129}})"
                                           << 1 << false << "Ошибка Json: несоответствие типа ответа." << 0;
    // 70000 has no built-in text, and neither has -1 below; both fail with the general message.
    QTest::newRow("unknown code") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": 70000}})" << 0
                                  << false << "Неизвестная ошибка." << 0;
    QTest::newRow("negative code") << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": -1}})" << 0 << false
                                   << "Неизвестная ошибка." << 0;
    QTest::newRow("other result type") << "{\"info\": {" + Info + R"(, "resultType": "ERROR", "errorCode": 0}})" << 3
                                       << true << "OK." << 0;
    // The number 1 is not taken for type 1, although that is the type expected: the member must be
    // text.
    QTest::newRow("result type not text") << "{\"info\": {" + Info + R"(, "resultType": 1, "errorCode": 0}})" << 1
                                          << false << "Ошибка Json: несоответствие типа ответа." << 0;
    QTest::newRow("data as object") << "{\"info\": {" + Info
                                           + R"(, "resultType": "INFO", "errorCode": 0}, "data": {"a": 1}})"
                                    << 1 << true << "OK." << 0;
    // Only a TABLE needs "data" to be an array. The INFO reply above passes with an object there
    // and yields no rows. For a TABLE a missing "data" means zero rows, while null counts as
    // present and wrong.
    const QString notAList = "Ошибка при разборе JSON: объект 'data' не является массивом.";
    QTest::newRow("table data as object")
        << "{\"info\": {" + Info + R"(, "resultType": "TABLE", "errorCode": 0}, "data": {"a": 1}})" << 2 << false
        << notAList << 0;
    QTest::newRow("table data null") << "{\"info\": {" + Info
                                            + R"(, "resultType": "TABLE", "errorCode": 0}, "data": null})"
                                     << 2 << false << notAList << 0;
    QTest::newRow("table without data") << "{\"info\": {" + Info + R"(, "resultType": "TABLE", "errorCode": 0}})" << 2
                                        << true << "OK." << 0;
    // A text from the server replaces "OK." on success too, so errorString is not proof of an
    // error.
    QTest::newRow("success with server text")
        << "{\"info\": {" + Info + R"(, "resultType": "OK", "errorCode": 0, "errorText": "Готово"}})" << 0 << true
        << "Готово" << 0;
}

void HttpTalvixClientTest::parsesTheEnvelope()
{
    QFETCH(QString, json);
    QFETCH(int, expected);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, rows);

    HttpTalvixClient client;
    // Leftovers as if from an earlier reply. The rows that end with no data show that parseReply()
    // resets the fields even when it fails at its first check.
    client.data = QJsonArray{1, 2, 3};
    client.text = QStringLiteral("old");
    // Must be set before parsing, as parseReply() compares the reply's type with it.
    client.resultType = expected;
    QCOMPARE(client.parseReply(documentOf(json)), ok);
    QCOMPARE(client.errorString, error);
    QCOMPARE(client.data.size(), rows);
    QCOMPARE(client.text, QString());
    QCOMPARE(client.id, QString());
}

void HttpTalvixClientTest::keepsTheReplyFields()
{
    HttpTalvixClient client;
    QCOMPARE(client.metaObject()->className(), "talvix::HttpTalvixClient");
    // The only entry of the meta-objects beyond QObject's is the base class's abort signal.
    QCOMPARE(client.metaObject()->methodCount(), QObject::staticMetaObject.methodCount() + 1);
    // methodCount() includes inherited methods, so the last index belongs to the one method that
    // is added to QObject's.
    QCOMPARE(client.metaObject()->method(client.metaObject()->methodCount() - 1).name(), QByteArray("abortRequest"));
    // The defaults a fresh client starts with: a TABLE is expected, and the fallback timeout is
    // 10000 ms.
    QCOMPARE(client.resultType, 2);
    QCOMPARE(client.defaultTimeout, qint64(10000));
    client.resultType = 1;
    QVERIFY(client.parseReply(documentOf("{\"info\": {" + Info + R"(, "resultType": "Info", "errorCode": 0,
        "serverSoftVer": "2.0.21.715 beta"}, "text": "Готово", "id": 42, "data": [1, {"b": 2}]})")));
    // The date comes without a time zone and is read as local time.
    QCOMPARE(client.serverDateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::LocalTime));
    QCOMPARE(client.serverSoftVer, QStringLiteral("2.0.21.715 beta"));
    QCOMPARE(client.text, QStringLiteral("Готово"));
    // The id arrives as the number 42 and is kept as text.
    QCOMPARE(client.id, QStringLiteral("42"));
    // An INFO reply may carry an array as well; its elements are kept whatever their kind, here a
    // number and an object.
    QCOMPARE(client.data.size(), 2);

    // A reply that fails inside the envelope leaves the reset values, not the previous reply's.
    QVERIFY(!client.parseReply(documentOf(R"({"data": [1]})")));
    // The reset date is one millisecond before the epoch. That is a valid QDateTime, so isValid()
    // does not tell a missing date from a received one.
    QCOMPARE(client.serverDateTime, QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC));
    QCOMPARE(client.serverSoftVer, QStringLiteral("0.0.0.0"));
    QVERIFY(client.data.isEmpty());
    QVERIFY(client.text.isEmpty());
    QVERIFY(client.id.isEmpty());

    // Each pair holds the id as written in the JSON and the text expected from it: numbers,
    // strings and booleans are all turned into text.
    const QList<QPair<QString, QString>> ids = {{"2.5", "2.5"},     {"\"A-7\"", "A-7"}, {"true", "true"},
                                                {"false", "false"}, {"null", ""},       {"[1]", ""},
                                                {"{}", ""}};
    for (const auto &id : ids) {
        QVERIFY(
            client.parseReply(documentOf("{\"info\": {" + Info + R"(, "resultType": "INFO", "errorCode": 0}, "id": )"
                                         + id.first + ", \"text\": 5}")));
        QCOMPARE(client.id, id.second);
        // Unlike the id, "text" is not converted: the number 5 sent there leaves it empty.
        QCOMPARE(client.text, QString());
    }

    // A reply without the optional parts resets them; a bad date gives an invalid time.
    QVERIFY(client.parseReply(
        documentOf(R"({"info": {"serverDateTime": "5.3.2024", "resultType": "INFO", "errorCode": 0}})")));
    QCOMPARE(client.serverSoftVer, QStringLiteral("0.0.0.0"));
    // A date in the wrong format is let through as an invalid time, whereas a reply without the
    // member fails altogether.
    QVERIFY(!client.serverDateTime.isValid());
    QVERIFY(client.data.isEmpty());
}

// The result is always four numbers, with 0 for those the text lacks.
void HttpTalvixClientTest::parsesTheServerVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<int>>("numbers");

    // Anything after the blank that follows the numbers is left out.
    QTest::newRow("with text") << "1.2.3.4 beta" << QList<int>{1, 2, 3, 4};
    QTest::newRow("two numbers") << "2.0" << QList<int>{2, 0, 0, 0};
    // An empty piece counts as 0 and keeps its place, so the 5 stays third.
    QTest::newRow("empty piece") << "1..5" << QList<int>{1, 0, 5, 0};
    // The blank in front must not be mistaken for the end of the numbers.
    QTest::newRow("blank first") << " 7.8" << QList<int>{7, 8, 0, 0};
    // The 0x prefix is understood, so 0x10 gives 16, and a fifth number is ignored.
    QTest::newRow("hex and more") << "0x10.2.3.4.5" << QList<int>{16, 2, 3, 4};
    QTest::newRow("none") << "" << QList<int>{0, 0, 0, 0};
}

void HttpTalvixClientTest::parsesTheServerVersion()
{
    QFETCH(QString, version);
    QFETCH(QList<int>, numbers);
    HttpTalvixClient client;
    client.serverSoftVer = version;
    // Starting at -1 makes an output that was never written stand out, since the expected numbers
    // are 0 or more.
    int a = -1, b = -1, c = -1, d = -1;
    // The return value is the full version text, with " beta" still in it; only the numbers are
    // cut out.
    QCOMPARE(client.parseServerVersion(&a, &b, &c, &d), version);
    QCOMPARE((QList<int>{a, b, c, d}), numbers);
    int only = -1;
    // A caller may pass nullptr for the numbers it does not want; the second one must still be the
    // right one.
    client.parseServerVersion(nullptr, &only, nullptr, nullptr);
    QCOMPARE(only, numbers.at(1));
}

void HttpTalvixClientTest::sendsAFormInKeyOrder()
{
    QVERIFY(server().installFixture(
        QStringLiteral("Get_DeviceTable"),
        StandinServer::envelopeRule(QStringLiteral("TABLE"), 0,
                                    {{"data", QJsonArray{QJsonObject{{"DeviceId", 7}}, QJsonObject{{"DeviceId", 8}}}},
                                     {"text", "две строки"},
                                     {"id", 99}})));
    HttpTalvixClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi"));
    // Given out of order on purpose. They go out sorted by character code, so capitals come first,
    // CMD stands before ClientVer and companyId is last.
    client.params = {{"ResCode", "2"},   {"CMD", "Get_DeviceTable"},  {"ClientVer", "2.0.21.0715"},
                     {"Auth", "tok en"}, {"StartDate", "2024-03-05"}, {"companyId", "ООО \"Вода\""}};
    QVERIFY2(client.sendFormRequest(HttpTalvixClient::ResultTable, 5000), qPrintable(client.errorString));
    QCOMPARE(client.contentType, QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(client.data.size(), 2);
    QCOMPARE(client.data.at(1).toObject().value("DeviceId").toInt(), 8);
    QCOMPARE(client.text, QStringLiteral("две строки"));
    QCOMPARE(client.id, QStringLiteral("99"));
    // Success leaves "OK." here, whereas HttpClient leaves the text empty. Callers must go by the
    // return value and not by whether there is a text.
    QCOMPARE(client.errorString, QStringLiteral("OK."));
    QCOMPARE(client.serverSoftVer, QStringLiteral("2.0.21.0715"));
    QVERIFY(client.serverDateTime.isValid());

    const QJsonObject request = server().lastRequest();
    QCOMPARE(request.value("contentType").toString(), QStringLiteral("application/x-www-form-urlencoded"));
    // fields() returns the pairs decoded, with the quotes and Cyrillic letters restored; the body
    // text compared below is still encoded, with %20 for the blank.
    QCOMPARE(StandinServer::fields(request), (QList<QPair<QString, QString>>{{"Auth", "tok en"},
                                                                             {"CMD", "Get_DeviceTable"},
                                                                             {"ClientVer", "2.0.21.0715"},
                                                                             {"ResCode", "2"},
                                                                             {"StartDate", "2024-03-05"},
                                                                             {"companyId", "ООО \"Вода\""}}));
    QVERIFY(request.value("body").toObject().value("text").toString().startsWith(
        QLatin1String("Auth=tok%20en&CMD=Get_DeviceTable&ClientVer=2.0.21.0715&ResCode=2")));
}

// The names column lists the parts in the order they must be sent: the fields as given, then Auth,
// then DATA.
void HttpTalvixClientTest::sendsMultipartParts_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");

    // The length is passed because the zero byte at the front would end a plain C string at once.
    // The line break followed by two dashes looks like the start of a boundary and must still
    // arrive as data.
    const QByteArray bytes("\x00\x01\xff\xfe\r\n--x\x80\x10", 10);
    QTest::newRow("field, broken item and data")
        << QStringList{"CMD=DevVal", "broken"} << "" << bytes << QStringList{"CMD", "DATA"};
    // "a=b=c" has one '=' too many and "=x" has no name, so neither becomes a part.
    QTest::newRow("auth between fields and data") << QStringList{"CMD=Upload", "a=b=c", "Name=журнал", "=x"} << "tok"
                                                  << bytes << QStringList{"CMD", "Name", "Auth", "DATA"};
    // Empty bytes leave out the DATA part altogether; no empty part is sent.
    QTest::newRow("no data") << QStringList{"CMD=Upload"} << "tok" << QByteArray() << QStringList{"CMD", "Auth"};
}

void HttpTalvixClientTest::sendsMultipartParts()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, auth);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);

    QVERIFY(server().installFixture(QStringLiteral("DevVal"), StandinServer::envelopeRule(QStringLiteral("OK"))));
    QVERIFY(server().installFixture(QStringLiteral("Upload"), StandinServer::envelopeRule(QStringLiteral("OK"))));
    HttpTalvixClient client;
    client.url = server().url(QStringLiteral("bin/talvix.cgi"));
    // Must be neither sent nor kept: a multipart request takes its fields from the list and clears
    // params.
    client.params.insert(QStringLiteral("stale"), QStringLiteral("1"));
    // sendMultipartRequest() has no argument for the expected type, unlike the form and JSON
    // calls, so the field is set by hand.
    client.resultType = HttpTalvixClient::ResultOk;
    QVERIFY2(client.sendMultipartRequest(fields, bytes, 5000, auth), qPrintable(client.errorString));
    QVERIFY(client.params.isEmpty());

    const QJsonObject request = server().lastRequest();
    // The boundary follows this prefix and is not fixed, so the comparison ends there.
    QVERIFY(request.value("contentType").toString().startsWith(QLatin1String("multipart/form-data; boundary=")));
    const QJsonArray parts = request.value("parts").toArray();
    QStringList got;
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        got << part.value("name").toString();
        QStringList headerNames;
        for (const QJsonValue &header : part.value("headers").toArray())
            headerNames << header.toArray().at(0).toString() + ": " + header.toArray().at(1).toString();
        const QString name = part.value("name").toString();
        if (name == QLatin1String("DATA")) {
            // The binary part has an extra transfer encoding header, and its content travels
            // through the record as base64, because these bytes are not valid UTF-8 and would not
            // survive as JSON text.
            QCOMPARE(headerNames,
                     (QStringList{"Content-Disposition: form-data; name=\"DATA\"",
                                  "Content-Type: application/octet-stream", "Content-Transfer-Encoding: binary"}));
            QCOMPARE(QByteArray::fromBase64(part.value("base64").toString().toLatin1()), bytes);
        } else {
            QCOMPARE(headerNames, (QStringList{"Content-Disposition: form-data; name=\"" + name + "\"",
                                               "Content-Type: text/plain"}));
        }
    }
    QCOMPARE(got, names);
    // Cutting four characters removes "CMD=" and leaves the command, DevVal or Upload.
    QCOMPARE(StandinServer::fields(request).value(0), (QPair<QString, QString>("CMD", fields.first().mid(4))));
    if (names.contains(QStringLiteral("Name")))
        QCOMPARE(StandinServer::fields(request).value(1), (QPair<QString, QString>("Name", "журнал")));
}

void HttpTalvixClientTest::sendsCompactJson()
{
    QVERIFY(server().installFixture(QStringLiteral("Upd_Device"), StandinServer::envelopeRule(QStringLiteral("INFO"))));
    HttpTalvixClient client;
    client.url = server().url(QStringLiteral("admin.cgi"));
    // A JSON request clears the params too, so none of them can slip into a later form.
    client.params.insert(QStringLiteral("stale"), QStringLiteral("1"));
    const QJsonDocument document(
        QJsonObject{{"CMD", "Upd_Device"}, {"rows", QJsonArray{QJsonObject{{"DeviceId", 1}, {"Name", "Счётчик 1"}}}}});
    QVERIFY2(client.sendJsonRequest(HttpTalvixClient::ResultInfo, document, 0), qPrintable(client.errorString));
    // The type passed to the call is stored in the field and stays there for later calls.
    QCOMPARE(client.resultType, 1);
    QVERIFY(client.params.isEmpty());
    const QJsonObject request = server().lastRequest();
    QCOMPARE(request.value("contentType").toString(), QStringLiteral("application/json"));
    // The document is sent without blanks or line breaks, and Cyrillic letters are not escaped.
    QCOMPARE(request.value("body").toObject().value("text").toString(),
             QStringLiteral(R"({"CMD":"Upd_Device","rows":[{"DeviceId":1,"Name":"Счётчик 1"}]})"));
}

void HttpTalvixClientTest::getsAndPostsRawBytes()
{
    HttpTalvixClient client;
    client.defaultTimeout = 4000;
    // One millisecond would be too short for a request; getBytes() has to overwrite it with
    // defaultTimeout, as the check after the call shows.
    client.timeout = 1;
    QByteArray bytes;
    QVERIFY(client.getBytes(server().url(QStringLiteral("client.cgi")), {"CMD=test", "x=", "k=v w"}, bytes));
    QCOMPARE(client.timeout, qint64(4000));
    QVERIFY(bytes.contains("Connection established"));
    QJsonObject request = server().lastRequest();
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    // "x=" has no value and is dropped, so two of the three items reach the query.
    QCOMPARE(request.value("query").toArray().size(), 2);

    QVERIFY(client.postBytes(server().url(QStringLiteral("client.cgi")), {"CMD=test"}, bytes));
    QCOMPARE(StandinServer::fields(server().lastRequest()), (QList<QPair<QString, QString>>{{"CMD", "test"}}));

    // These calls hand over the body as it came, without reading an envelope. On failure the
    // caller's bytes are left alone.
    bytes = "kept";
    QVERIFY(!client.postBytes(server().url(QStringLiteral("client.cgi?_fault=500")), {"CMD=test"}, bytes));
    QCOMPARE(bytes, QByteArray("kept"));
}

// An error between two stars needs to occur somewhere in the message, a single star accepts any
// message that is not empty, and anything else must match exactly.
void HttpTalvixClientTest::failsOnBadReplies_data()
{
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<QString>("error");

    QTest::newRow("status 500") << QJsonObject{{"status", 500}, {"raw", "oops"}} << "*Internal Server Error*";
    QTest::newRow("dropped") << QJsonObject{{"fault", "drop"}} << "*closed*";
    QTest::newRow("redirect without body")
        << QJsonObject{{"status", 302}, {"headers", QJsonObject{{"Location", "/x"}}}, {"raw", ""}} << "*";
    // The start of the body is quoted in the message, with the line break and control character at
    // its end removed.
    QTest::newRow("not JSON") << QJsonObject{{"raw", "<html>oops</html>\n\x01"}}
                              << "Ответ сервера не в формате JSON: <html>oops</html>";
    // Of 150 characters the first 100 are quoted, followed by an ellipsis.
    QTest::newRow("long body not JSON") << QJsonObject{{"raw", QString(150, 'x')}}
                                        << "Ответ сервера не в формате JSON: " + QString(100, 'x') + "…";
    QTest::newRow("empty body") << QJsonObject{{"raw", ""}} << "*";
    QTest::newRow("empty object") << QJsonObject{{"raw", "{}"}} << "Ошибка при разборе JSON: объект 'info' не найден.";
    // A bare null is reported as not JSON, while "{}" gets as far as the envelope check and fails
    // for lack of "info".
    QTest::newRow("null") << QJsonObject{{"raw", "null"}} << "Ответ сервера не в формате JSON: null";
    QTest::newRow("wrong result type") << StandinServer::envelopeRule("INFO", 0, {{"data", QJsonArray{1}}})
                                       << "Ошибка Json: несоответствие типа ответа.";
    QTest::newRow("error with text") << StandinServer::envelopeRule("TABLE", 7, {{"errorText", "Сервер занят"}})
                                     << "Сервер занят";
    QTest::newRow("error without text") << StandinServer::envelopeRule("TABLE", 3) << talvix::serverErrorText(3);
    QTest::newRow("error with an empty text")
        << StandinServer::envelopeRule("TABLE", 3, {{"errorText", ""}}) << "Ошибка сервера (код 3).";
    // The member is there but gives no usable text, so the message names code 3. Leaving the
    // member out, as two rows above, brings the built-in text for the same code.
    QTest::newRow("error with a text that is no text")
        << StandinServer::envelopeRule("TABLE", 3, {{"errorText", 12}}) << "Ошибка сервера (код 3).";
    // If errorText gives no reason, the envelope's "text" is used before falling back on the code
    // number.
    QTest::newRow("error explained by the table text")
        << StandinServer::envelopeRule("TABLE", 3, {{"errorText", ""}, {"text", "Нет доступа к адресу"}})
        << "Нет доступа к адресу";
    QTest::newRow("code without a known text")
        << StandinServer::envelopeRule("TABLE", 50) << "Ошибка сервера (код 50).";
    QTest::newRow("errorCode as text")
        << QJsonObject{{"reply", QJsonObject{{"info", QJsonObject{{"serverDateTime", "2024-01-01 00:00:00"},
                                                                  {"resultType", "TABLE"},
                                                                  {"errorCode", "0"}}}}}}
        << "Ошибка при разборе JSON: Неверное значение 'errorCode'.";
    QTest::newRow("no info") << QJsonObject{{"reply", QJsonObject{{"data", QJsonArray()}}}}
                             << "Ошибка при разборе JSON: объект 'info' не найден.";
}

void HttpTalvixClientTest::failsOnBadReplies()
{
    QFETCH(QJsonObject, rule);
    QFETCH(QString, error);

    // The rule is installed under the command that the form below sends, so it decides the whole
    // reply: status, fault or body.
    QVERIFY(server().installFixture(QStringLiteral("Get_Rows"), rule));
    HttpTalvixClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi"));
    client.params = {{"CMD", "Get_Rows"}, {"Auth", "t"}};
    QVERIFY(!client.sendFormRequest(HttpTalvixClient::ResultTable, 5000));
    // Never a failure without a reason.
    QVERIFY(!client.errorString.isEmpty());
    if (error != QLatin1String("*")) {
        // Taking off the first and last character turns "*closed*" into "closed".
        if (error.startsWith('*'))
            QVERIFY2(client.errorString.contains(error.mid(1).chopped(1)), qPrintable(client.errorString));
        else
            QCOMPARE(client.errorString, error);
    }
    // The client is new, so this shows that a bad reply adds no rows.
    // keepsOldRowsAfterATransferFailure() covers rows that were there before.
    QVERIFY(client.data.isEmpty());
}

// One client runs through a good reply, a status 500 and a body that is not JSON; the Step param
// picks the rule. Neither failure gets as far as the reset done by parseReply(), so the first
// reply's row stays. Old data after a failed call is therefore no sign of a new reply.
void HttpTalvixClientTest::keepsOldRowsAfterATransferFailure()
{
    QVERIFY(server().installFixture(
        QStringLiteral("Get_Rows"),
        QJsonArray{QJsonObject{{"match", QJsonObject{{"Step", "1"}}},
                               {"envelope", QJsonObject{{"resultType", "TABLE"},
                                                        {"errorCode", 0},
                                                        {"data", QJsonArray{QJsonObject{{"n", 1}}}}}}},
                   QJsonObject{{"match", QJsonObject{{"Step", "2"}}}, {"status", 500}, {"raw", "down"}},
                   QJsonObject{{"match", QJsonObject{{"Step", "3"}}}, {"raw", "not json"}}}));
    HttpTalvixClient client;
    client.url = server().url(QStringLiteral("bin/client.cgi"));
    client.params = {{"CMD", "Get_Rows"}, {"Step", "1"}};
    QVERIFY2(client.sendFormRequest(HttpTalvixClient::ResultTable, 5000), qPrintable(client.errorString));
    QCOMPARE(client.data.size(), 1);
    // Replaces the value under the existing key; CMD stays as it was.
    client.params.insert(QStringLiteral("Step"), QStringLiteral("2"));
    QVERIFY(!client.sendFormRequest(HttpTalvixClient::ResultTable, 5000));
    QCOMPARE(client.data.size(), 1);
    client.params.insert(QStringLiteral("Step"), QStringLiteral("3"));
    QVERIFY(!client.sendFormRequest(HttpTalvixClient::ResultTable, 5000));
    QCOMPARE(client.data.size(), 1);
}

void HttpTalvixClientTest::appliesTheDefaultTimeout()
{
    HttpTalvixClient client;
    client.defaultTimeout = 400;
    client.url = server().url(QStringLiteral("bin/client.cgi?_delay=3000"));
    client.params = {{"CMD", "test"}};
    // A timeout of -1 is replaced by defaultTimeout, and the value in force is written to
    // client.timeout. With a delay of 3000 ms, only the 400 ms limit can give this error.
    QVERIFY(!client.sendFormRequest(HttpTalvixClient::ResultInfo, -1));
    QCOMPARE(client.timeout, qint64(400));
    QCOMPARE(client.errorString, canceledText());

    client.url = server().url(QStringLiteral("bin/client.cgi"));
    // 0 is treated like -1 and does not mean waiting without end.
    QVERIFY2(client.sendFormRequest(HttpTalvixClient::ResultInfo, 0), qPrintable(client.errorString));
    QCOMPARE(client.timeout, qint64(400));
    // A positive value is used as given and does not change defaultTimeout.
    QVERIFY2(client.sendFormRequest(HttpTalvixClient::ResultInfo, 3000), qPrintable(client.errorString));
    QCOMPARE(client.timeout, qint64(3000));
    QCOMPARE(client.text, QStringLiteral("Connection established"));
}

void HttpTalvixClientTest::talksOverHttps()
{
    HttpTalvixClient client;
    client.url = server().httpsUrl(QStringLiteral("bin/talvix.cgi"));
    client.params = {{"CMD", "test"}};
    QVERIFY2(client.sendFormRequest(HttpTalvixClient::ResultInfo, 5000), qPrintable(client.errorString));
    QCOMPARE(server().lastRequest().value("scheme").toString(), QStringLiteral("https"));
    // The expected type is still ResultInfo, left in the field by the form request above, and the
    // multipart reply is checked against it.
    QVERIFY2(client.sendMultipartRequest({"CMD=test"}, QByteArray("x"), 5000, QStringLiteral("a")),
             qPrintable(client.errorString));
}

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included
// below, after the definition.
QTEST_GUILESS_MAIN(HttpTalvixClientTest)
#include "HttpTalvixClientTest.moc"

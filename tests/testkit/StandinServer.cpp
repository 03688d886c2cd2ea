/*
 * Builds the addresses that tests use and drives the server through its control endpoint. Scoped
 * addresses carry the scope in their path, while control calls carry it as a field of the JSON
 * body. Installing fixtures, resetting and reading back requests all go through control(), which
 * reports whether the POST succeeded. The environment is read anew on each call and an unset
 * variable reads as an empty string, so available() has to be asked before an address is used.
 */
#include "testkit/StandinServer.h"

#include "http/HttpFunctions.h"

#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace talvix {
namespace test {

namespace {

// Passed to httpPostJson for each control call: 5 seconds.
const int ControlTimeoutMs = 5000;
// Every variable read in this file is listed here, so none is empty once available() returns true.
// A new one has to be added here to keep that so.
const char *const RequiredVariables[] = {"TALVIX_STANDIN_URL",  "TALVIX_STANDIN_HTTPS_URL",
                                         "TALVIX_STANDIN_ROOT", "TALVIX_STANDIN_HTTPS_ROOT",
                                         "TALVIX_TEST_CA",      "TALVIX_STANDIN_DOWNLOAD_DIR"};

QString variable(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

StandinServer::StandinServer(const QString &scope)
    : m_scope(scope)
{
}

bool StandinServer::available(QString *why)
{
    for (const char *name : RequiredVariables) {
        // A variable that is set but empty counts as missing. The first such name is reported, and
        // *why is left alone on success.
        if (variable(name).isEmpty()) {
            *why = QStringLiteral("%1 is not set: start the test services "
                                  "(scripts/test-services.sh start) and source their env.sh")
                       .arg(QLatin1String(name));
            return false;
        }
    }
    return true;
}

bool StandinServer::trustTestCa()
{
    // fromPath gives an empty list when the file is missing or holds no certificate.
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(variable("TALVIX_TEST_CA"));
    if (ca.isEmpty())
        return false;
    // The configuration is a copy, so the added CA counts only once it is set back as the default,
    // and then for new connections. Adding keeps the CAs already there.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

QString StandinServer::url(const QString &script) const
{
    // No slash is put before "~", so the variable has to end in one. Scope "a" and script
    // "client.cgi" give the base followed by "~a/client.cgi"; an empty script leaves "~a/".
    return variable("TALVIX_STANDIN_URL") + QLatin1Char('~') + m_scope + QLatin1Char('/') + script;
}

QString StandinServer::httpsUrl(const QString &script) const
{
    return variable("TALVIX_STANDIN_HTTPS_URL") + QLatin1Char('~') + m_scope + QLatin1Char('/') + script;
}

QString StandinServer::serviceUrl(const QString &name) const
{
    return url(QStringLiteral("service/") + name);
}

QString StandinServer::downloadUrl(const QString &relativePath, bool https)
{
    // Built on the root variable and without a scope, so the download folder is shared by all
    // tests.
    return variable(https ? "TALVIX_STANDIN_HTTPS_ROOT" : "TALVIX_STANDIN_ROOT") + QStringLiteral("download/")
           + relativePath;
}

QString StandinServer::downloadDir()
{
    return variable("TALVIX_STANDIN_DOWNLOAD_DIR");
}

QString StandinServer::echoIpUrl(bool https)
{
    return variable(https ? "TALVIX_STANDIN_HTTPS_ROOT" : "TALVIX_STANDIN_ROOT") + QStringLiteral("echo/ip");
}

QString StandinServer::echoTextUrl(const QString &text)
{
    // Encoding keeps the text a single query value: "a b&c" becomes "a%20b%26c". The encoded bytes
    // are plain ASCII, so fromLatin1 loses nothing.
    return variable("TALVIX_STANDIN_ROOT") + QStringLiteral("echo/text?value=")
           + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool StandinServer::control(const QString &action, const QJsonObject &request, QJsonObject *reply) const
{
    QJsonObject body = request;
    // Inserted after the copy, so it replaces a "scope" the request may already have.
    body.insert(QStringLiteral("scope"), m_scope);
    QJsonObject answer;
    const bool ok = vexa::httpPostJson(variable("TALVIX_STANDIN_ROOT") + QStringLiteral("_control/") + action, body,
                                       answer, ControlTimeoutMs, {});
    // Written on failure too, so the return value tells whether the reply counts.
    if (reply)
        *reply = answer;
    return ok;
}

bool StandinServer::installFixture(const QString &command, const QJsonArray &rules) const
{
    return control(QStringLiteral("fixture"), {{QStringLiteral("cmd"), command}, {QStringLiteral("rules"), rules}},
                   nullptr);
}

bool StandinServer::installFixture(const QString &command, const QJsonObject &rule) const
{
    return installFixture(command, QJsonArray{rule});
}

bool StandinServer::reset() const
{
    return control(QStringLiteral("reset"), {}, nullptr);
}

QList<QJsonObject> StandinServer::requests() const
{
    QJsonObject reply;
    QList<QJsonObject> result;
    // An empty list also stands for a failed control call, and lastRequest() then gives an empty
    // object.
    if (!control(QStringLiteral("requests"), {}, &reply))
        return result;
    const QJsonArray list = reply.value(QLatin1String("requests")).toArray();
    for (const QJsonValue &value : list)
        result.append(value.toObject());
    return result;
}

QJsonObject StandinServer::lastRequest() const
{
    const QList<QJsonObject> list = requests();
    return list.isEmpty() ? QJsonObject() : list.last();
}

QJsonObject StandinServer::envelopeRule(const QString &resultType, int errorCode, const QJsonObject &extra)
{
    QJsonObject envelope = extra;
    // These two go in after extra and replace entries of the same name in it.
    envelope.insert(QStringLiteral("resultType"), resultType);
    envelope.insert(QStringLiteral("errorCode"), errorCode);
    return {{QStringLiteral("envelope"), envelope}};
}

QList<QPair<QString, QString>> StandinServer::fields(const QJsonObject &request)
{
    QList<QPair<QString, QString>> result;
    const QJsonArray list = request.value(QLatin1String("fields")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonArray pair = value.toArray();
        // A value that is not a string is returned as its JSON text. QJsonDocument takes only an
        // array or an object, so the value is wrapped and the brackets cut off again: 5 becomes
        // "[5]", mid(1) leaves "5]" and chopped(1) leaves "5".
        const QJsonValue fieldValue = pair.at(1);
        result.append(
            {pair.at(0).toString(),
             fieldValue.isString()
                 ? fieldValue.toString()
                 : QString::fromUtf8(
                     QJsonDocument(QJsonArray{fieldValue}).toJson(QJsonDocument::Compact).mid(1).chopped(1))});
    }
    return result;
}

} // namespace test
} // namespace talvix

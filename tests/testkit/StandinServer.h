#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace talvix {
namespace test {

// The test side of the stand-in central server started by scripts/services/standin.sh.
// Each test works in a scope of its own (a path segment "~<scope>/" after the base path),
// so fixtures it installs and requests it reads back never mix with those of tests that
// run at the same time.
class StandinServer
{
public:
    explicit StandinServer(const QString &scope);

    // False, with the reason, when the service's variables are missing from the environment.
    static bool available(QString *why);

    // Adds the test CA to the application's default TLS configuration.
    static bool trustTestCa();

    // The URL of a script ("bin/client.cgi", "client.cgi", ...) in this scope.
    QString url(const QString &script) const;
    QString httpsUrl(const QString &script) const;

    // The URL of an outside web service stood in by this scope's fixtures of the command
    // "service_<name>".
    QString serviceUrl(const QString &name) const;

    // The URL of a file below the download folder (over HTTPS when asked), and that folder
    // itself.
    static QString downloadUrl(const QString &relativePath, bool https = false);
    static QString downloadDir();

    // The URL of an address-echo endpoint ("ip", or "text" answering with the given text).
    static QString echoIpUrl(bool https = false);
    static QString echoTextUrl(const QString &text);

    // Replaces this scope's answers to a command by the given rules (see
    // tests/server/README.md); a single rule may be given as an object.
    bool installFixture(const QString &command, const QJsonArray &rules) const;
    bool installFixture(const QString &command, const QJsonObject &rule) const;

    // Forgets this scope's installed fixtures and recorded requests.
    bool reset() const;

    // The requests recorded in this scope, oldest first.
    QList<QJsonObject> requests() const;
    QJsonObject lastRequest() const;

    // An envelope rule: the server builds {"info": ..., "text", "id", "data"} around these.
    static QJsonObject envelopeRule(const QString &resultType, int errorCode = 0,
                                    const QJsonObject &extra = QJsonObject());

    // Ordered [name, value] pairs of a recorded request's fields.
    static QList<QPair<QString, QString>> fields(const QJsonObject &request);

private:
    bool control(const QString &action, const QJsonObject &request, QJsonObject *reply) const;

    QString m_scope;
};

} // namespace test
} // namespace talvix

// Fails the current test with a clear message when the stand-in server is not running.
#define TALVIX_REQUIRE_STANDIN()                                                                                       \
    do {                                                                                                               \
        QString why_;                                                                                                  \
        if (!talvix::test::StandinServer::available(&why_))                                                            \
            QFAIL(qPrintable(why_));                                                                                   \
    } while (false)

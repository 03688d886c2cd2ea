#include "http/HttpClient.h"
#include "http/HttpFunctions.h"
#include "http/TlsTrust.h"
#include "testkit/StandinServer.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtTest>

using talvix::test::StandinServer;

// The CA file that SSL_CERT_FILE names is read at the first TLS connection, not before:
// the stand-in's HTTPS side is signed by the test CA, which nothing else trusts here.
class TlsTrustTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plainHttpLeavesTheFileUnread();
    void firstTlsConnectionTrustsTheFile();

private:
    static int trustedCopiesOfTheCa();
    StandinServer server() const { return StandinServer(QStringLiteral("tlstrust")); }
};

void TlsTrustTest::initTestCase()
{
    TALVIX_REQUIRE_STANDIN();
    // Qt Test runs initTestCase first, so the variable is in place before either test connects.
    qputenv(vexa::certificateFileVariable, qgetenv("TALVIX_TEST_CA"));
    QVERIFY(server().reset());
}

// Yields -1 unless the path holds exactly one certificate, so a missing or unreadable CA matches
// neither the expected 0 nor the expected 1.
int TlsTrustTest::trustedCopiesOfTheCa()
{
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(qEnvironmentVariable("TALVIX_TEST_CA"));
    if (ca.size() != 1)
        return -1;
    return QSslConfiguration::defaultConfiguration().caCertificates().count(ca.first());
}

void TlsTrustTest::plainHttpLeavesTheFileUnread()
{
    vexa::HttpClient client;
    client.url = server().url(QStringLiteral("bin/talvix.cgi"));
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("test"));
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    QString text;
    QVERIFY(vexa::httpGetText(server().url(QStringLiteral("bin/talvix.cgi")), text));
    // HttpClient and httpGetText have each made a plain request by now, so the 0 covers both
    // entries.
    QCOMPARE(trustedCopiesOfTheCa(), 0);
}

void TlsTrustTest::firstTlsConnectionTrustsTheFile()
{
    vexa::HttpClient client;
    client.url = server().httpsUrl(QStringLiteral("bin/talvix.cgi"));
    client.params.insert(QStringLiteral("CMD"), QStringLiteral("test"));
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    QCOMPARE(server().lastRequest().value("scheme").toString(), QStringLiteral("https"));
    QVERIFY(client.replyData.contains("Connection established"));
    QCOMPARE(trustedCopiesOfTheCa(), 1);

    // Later connections, through either entry, find it trusted once.
    QString text;
    QVERIFY(vexa::httpGetText(server().httpsUrl(QStringLiteral("bin/talvix.cgi")), text));
    QVERIFY2(client.getOrPost(false), qPrintable(client.errorString));
    // A direct call for an HTTPS URL must leave the count at 1 too; a second append would give 2.
    vexa::trustCertificateFileFor(QUrl(server().httpsUrl(QString())));
    QCOMPARE(trustedCopiesOfTheCa(), 1);
}

QTEST_GUILESS_MAIN(TlsTrustTest)
#include "TlsTrustTest.moc"

/*
 * Tests a MariaDB test server over plain and TLS connections and runs a script with a stored
 * procedure on it. One server is started for the whole class, and each test opens its own
 * connection to it under one shared name. That name is released after each test, so the tests do
 * not depend on one another's connection. TLS is judged from the session's own cipher status, not
 * from the options asked for.
 */
#include "testkit/MariaDbServer.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using talvix::test::MariaDbServer;

namespace {

const char Connection[] = "service_test";

// The options are a semicolon-separated list for Qt's MySQL driver. Naming the CA file gives the
// client something to check the server's certificate against.
QString sslOptions(const QString &caFile)
{
    return QStringLiteral("CLIENT_SSL=1;SSL_CA=") + caFile;
}

// The session's TLS cipher, empty on a plain connection.
QString sslCipher(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // A failed query returns a text that is not empty, so it cannot pass for a plain connection,
    // and the comparison then prints the reason.
    if (!query.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'")) || !query.next())
        return QStringLiteral("<no answer: %1>").arg(query.lastError().text());
    // The answer has the variable's name in column 0 and its value in column 1.
    return query.value(1).toString();
}

} // namespace

class MariaDbServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void plainConnection();
    void tlsWithTheTestCa();
    void anotherCaIsRefused();
    void scriptWithProcedure();

private:
    std::unique_ptr<MariaDbServer> m_server;
};

void MariaDbServiceTest::initTestCase()
{
    // Stands before the server is created, so that the requirement is checked first.
    TALVIX_REQUIRE_MARIADB();
    m_server = std::make_unique<MariaDbServer>(QStringLiteral("service"));
    QVERIFY2(!m_server->database().isEmpty(), qPrintable(m_server->lastError()));
}

// Qt Test calls this after each test, failed ones included. The QSqlDatabase and QSqlQuery objects
// local to the test are gone by then, as removeDatabase needs; copies still in use would leave it
// with a warning and broken queries.
void MariaDbServiceTest::cleanup()
{
    QSqlDatabase::removeDatabase(QLatin1String(Connection));
}

void MariaDbServiceTest::plainConnection()
{
    QSqlDatabase db = m_server->open(QLatin1String(Connection));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    // An empty cipher shows that the server also accepts clients without TLS.
    QCOMPARE(sslCipher(db), QString());
    db.close();
}

void MariaDbServiceTest::tlsWithTheTestCa()
{
    QSqlDatabase db = m_server->open(QLatin1String(Connection), sslOptions(MariaDbServer::caFile()));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QVERIFY(!sslCipher(db).isEmpty());
    db.close();
}

// Makes an unrelated self-signed CA on the spot and expects the client to reject the server's
// certificate because of it.
void MariaDbServiceTest::anotherCaIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString other = dir.filePath(QStringLiteral("other-ca.pem"));
    QProcess openssl;
    // The -nodes option leaves the key without a passphrase, so openssl does not stop to ask for
    // one. Both files go away with the temporary directory.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=Another CA"), QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("other.key")), QStringLiteral("-out"), other});
    // This also fails when openssl cannot be started; the exit code means something only after the
    // process has finished.
    QVERIFY(openssl.waitForFinished(60000));
    QCOMPARE(openssl.exitCode(), 0);

    QSqlDatabase db = m_server->open(QLatin1String(Connection), sslOptions(other));
    QVERIFY(!db.isOpen());
    // The error must mention SSL, so a refusal for another reason, such as a server that is down,
    // does not pass.
    QVERIFY2(db.lastError().text().contains(QLatin1String("SSL"), Qt::CaseInsensitive),
             qPrintable(db.lastError().text()));
}

void MariaDbServiceTest::scriptWithProcedure()
{
    QVERIFY2(m_server->runScript(QStringLiteral(TEST_DATA_DIR "/procedure.sql")), qPrintable(m_server->lastError()));
    QSqlDatabase db = m_server->open(QLatin1String(Connection));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QSqlQuery query(db);
    // User variables belong to the session, so setting @p_text, the call and reading @p_len must
    // all use this one connection.
    QVERIFY(query.prepare(QStringLiteral("SET @p_text = ?")));
    // The quote and the SQL after it must arrive as plain data, which the bound value ensures.
    query.addBindValue(QStringLiteral("вода'; DROP TABLE echo_log; --"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY2(query.exec(QStringLiteral("CALL echo_text(@p_text, @p_len)")), qPrintable(query.lastError().text()));
    // The inner SELECT serves as a single value, so it fails if echo_log holds more than one row.
    QVERIFY(query.exec(QStringLiteral("SELECT @p_len, (SELECT txt FROM echo_log)")));
    QVERIFY(query.next());
    // The text has 30 characters but 34 bytes in UTF-8, as each of its four Cyrillic letters takes
    // two, so the procedure must count characters.
    QCOMPARE(query.value(0).toInt(), 30);
    QCOMPARE(query.value(1).toString(), QStringLiteral("вода'; DROP TABLE echo_log; --"));
    db.close();
}

QTEST_GUILESS_MAIN(MariaDbServiceTest)
#include "MariaDbServiceTest.moc"

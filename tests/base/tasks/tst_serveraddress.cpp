// The server address of the settings file as the session profile and the scheduler
// normalise it.

#include "tasks/ServerAddress.h"

#include <QtTest>

class ServerAddressTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first, then runs normalised once for each row
    // it added.
    void normalised_data();
    void normalised();
};

void ServerAddressTest::normalised_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // An empty address gains neither scheme nor slash, so it can still be recognised as not set.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("seven characters: no scheme") << QStringLiteral("a.b.cde") << QStringLiteral("a.b.cde/");
    QTest::newRow("eight characters: https") << QStringLiteral("a.b.cdef") << QStringLiteral("https://a.b.cdef/");
    QTest::newRow("http kept") << QStringLiteral("http://host/x") << QStringLiteral("http://host/x/");
    // A closing slash that is already there is not doubled.
    QTest::newRow("https with slash") << QStringLiteral("https://host/x/") << QStringLiteral("https://host/x/");
    QTest::newRow("scheme is case-sensitive")
        << QStringLiteral("HTTP://host/x") << QStringLiteral("https://HTTP://host/x/");
}

void ServerAddressTest::normalised()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(talvix::normalisedServerUrl(url), expected);
}

QTEST_GUILESS_MAIN(ServerAddressTest)
#include "tst_serveraddress.moc"

/*
 * Checks the account form rules of talvix for login, e-mail and password against tables of
 * accepted and refused texts. Qt Test runs each data function before the slot whose name it
 * extends with _data, then runs that slot once per row. The slots fetch a text and the expected
 * verdict and compare it with the validator's answer, so a new case needs just a new row.
 */
#include "metering/AccountChecks.h"

#include <QtTest>

class TestAccountChecks : public QObject
{
    Q_OBJECT

private slots:
    void login_data();
    void login();
    void email_data();
    void email();
    void password_data();
    void password();
};

void TestAccountChecks::login_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("valid");

    QTest::newRow("null") << QString() << false;
    QTest::newRow("empty") << QStringLiteral("") << false;
    QTest::newRow("two chars") << QStringLiteral("ab") << false;
    // Three characters is the shortest accepted length, and the first must be a Latin letter.
    QTest::newRow("three chars") << QStringLiteral("abc") << true;
    QTest::newRow("upper first") << QStringLiteral("Zed") << true;
    QTest::newRow("all allowed") << QStringLiteral("a0_-.Z9") << true;
    QTest::newRow("digit first") << QStringLiteral("1abc") << false;
    QTest::newRow("underscore first") << QStringLiteral("_abc") << false;
    QTest::newRow("dash first") << QStringLiteral("-abc") << false;
    QTest::newRow("dot first") << QStringLiteral(".abc") << false;
    QTest::newRow("space") << QStringLiteral("ab c") << false;
    // Bracket, caret and backtick sit between Z and a in ASCII, so a careless A-to-z range would
    // let them in.
    QTest::newRow("bracket") << QStringLiteral("ab[c") << false;
    QTest::newRow("caret") << QStringLiteral("ab^c") << false;
    QTest::newRow("backtick") << QStringLiteral("ab`c") << false;
    QTest::newRow("cyrillic inside") << QStringLiteral("abж") << false;
    QTest::newRow("cyrillic first") << QStringLiteral("жabc") << false;
    QTest::newRow("at sign") << QStringLiteral("ab@c") << false;
}

void TestAccountChecks::login()
{
    QFETCH(QString, login);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isValidLogin(login), valid);
}

void TestAccountChecks::email_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("valid");

    QTest::newRow("null") << QString() << false;
    QTest::newRow("empty") << QStringLiteral("") << false;
    // Five characters is the minimum: one before the at sign, one after it, a dot and one more.
    QTest::newRow("shortest") << QStringLiteral("a@b.c") << true;
    QTest::newRow("four chars") << QStringLiteral("@b.c") << false;
    QTest::newRow("ordinary") << QStringLiteral("user.name@mail.example.ru") << true;
    QTest::newRow("at first") << QStringLiteral("@abc.de") << false;
    QTest::newRow("at last") << QStringLiteral("abc.de@") << false;
    QTest::newRow("two at signs") << QStringLiteral("a@b@c.de") << false;
    QTest::newRow("no at sign") << QStringLiteral("abc.de") << false;
    QTest::newRow("dot right after at") << QStringLiteral("abc@.de") << false;
    QTest::newRow("dot only before at") << QStringLiteral("a.b@cde") << false;
    // A closing dot is accepted; what counts is a dot after the at sign but not directly behind
    // it.
    QTest::newRow("dot last") << QStringLiteral("ab@cd.") << true;
}

void TestAccountChecks::email()
{
    QFETCH(QString, email);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isValidEmail(email), valid);
}

void TestAccountChecks::password_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("seven") << QStringLiteral("abcdefg") << false;
    QTest::newRow("eight") << QStringLiteral("abcdefgh") << true;
    // Blanks at the ends do not count: nine characters shrink to seven, one short of the required
    // eight.
    QTest::newRow("seven and blanks") << QStringLiteral(" abcdefg ") << false;
    QTest::newRow("blanks only") << QStringLiteral("          ") << false;
    // The inner blank does count, which makes this text eight characters long.
    QTest::newRow("inner blank counts") << QStringLiteral("abc defg") << true;
}

void TestAccountChecks::password()
{
    QFETCH(QString, password);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isValidPassword(password), valid);
}

QTEST_APPLESS_MAIN(TestAccountChecks)
#include "TestAccountChecks.moc"

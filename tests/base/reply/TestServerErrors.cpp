/*
 * Checks the lookup that turns a server's numeric reply code into a Russian text. One test
 * compares chosen codes, mostly at the edges of the filled ranges, with their exact texts; the
 * other walks the codes from 0 to 329 and counts those that have one. Together they pin down three
 * outcomes: a text, an empty string for a gap, and one fixed text for codes past the last.
 */
#include "reply/ServerErrors.h"

#include <QtTest>

class TestServerErrors : public QObject
{
    Q_OBJECT

private slots:
    void knownAndUnknownCodes_data();
    void knownAndUnknownCodes();
    void everyCodeUpToTheLastHasTextOrNothing();
};

void TestServerErrors::knownAndUnknownCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("ok") << 0 << QStringLiteral("OK.");
    QTest::newRow("first range end") << 40 << QStringLiteral("Параметр CompanyId не найден.");
    // A gap is given as a null QString. QString equality treats null and empty as the same, so an
    // empty result passes too.
    QTest::newRow("gap after 40") << 41 << QString();
    QTest::newRow("gap before 57") << 56 << QString();
    QTest::newRow("57") << 57 << QStringLiteral("Неправильный формат параметра IndexId.");
    QTest::newRow("gap 58") << 58 << QString();
    QTest::newRow("61") << 61 << QStringLiteral("Не удалось создать временный файл.");
    QTest::newRow("gap 62") << 62 << QString();
    QTest::newRow("127") << 127 << QStringLiteral("Неправильный формат параметра TimeShift.");
    QTest::newRow("128") << 128 << QStringLiteral("Неправильный формат параметра ObjectId.");
    QTest::newRow("129 result type") << 129 << QStringLiteral("Ошибка Json: несоответствие типа ответа.");
    QTest::newRow("146 same as 128") << 146 << QStringLiteral("Неправильный формат параметра ObjectId.");
    QTest::newRow("165 decoder end") << 165 << QStringLiteral("Неожиданный конец данных - несоответствие формата.");
    QTest::newRow("192") << 192 << QStringLiteral("Неверная дата или время.");
    QTest::newRow("gap 193") << 193 << QString();
    QTest::newRow("203") << 203 << QStringLiteral("В БД уже имеется такая запись.");
    QTest::newRow("gap 223") << 223 << QString();
    QTest::newRow("229") << 229 << QStringLiteral("Слишком большое значение параметра ObjCount.");
    QTest::newRow("260") << 260 << QStringLiteral("Ошибка при выполнении запроса к таблице компаний.");
    QTest::newRow("gap 267") << 267 << QString();
    QTest::newRow("268") << 268 << QStringLiteral("Неправильный формат параметра UserId.");
    QTest::newRow("last") << 329 << QStringLiteral("Неизвестный формат данных.");
    QTest::newRow("first unknown") << 330 << QStringLiteral("Неизвестная ошибка.");
    // 65535 is the largest quint16. A row above it would wrap in the test's cast: 65536 would look
    // up code 0.
    QTest::newRow("max") << 65535 << QStringLiteral("Неизвестная ошибка.");
}

void TestServerErrors::knownAndUnknownCodes()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(talvix::serverErrorText(quint16(code)), text);
}

// The known ranges hold 278 texts; anything else below the last code is empty.
void TestServerErrors::everyCodeUpToTheLastHasTextOrNothing()
{
    int filled = 0;
    for (int code = 0; code <= 329; ++code) {
        const QString text = talvix::serverErrorText(quint16(code));
        if (!text.isEmpty()) {
            ++filled;
            QVERIFY2(text.endsWith(QLatin1Char('.')), qPrintable(QString::number(code)));
        }
    }
    // The first term covers codes 0 to 40. The sum is 278, so 52 of the 330 codes walked are gaps.
    QCOMPARE(filled, 41 + 4 + 54 + 65 + 20 + 32 + 62);
}

// The lookups need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestServerErrors)
#include "TestServerErrors.moc"

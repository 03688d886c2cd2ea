/*
 * Checks a reader that takes typed values out of a JSON object of parameters. Reading an id or a
 * date returns a bool, changes the caller's variable only on success and leaves an error text that
 * names the key. An absent optional key counts as success and keeps the caller's default, while a
 * key with a value of the wrong form is a failure. Flags and texts have no failure result and fall
 * back to false or to the given text.
 */
#include "frame/OpeningParameters.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using talvix::OpeningParameters;

class OpeningParametersTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyObjectIsNoList();
    void ids_data();
    void ids();
    void dates_data();
    void dates();
    void flagsAndTexts_data();
    void flagsAndTexts();
};

void OpeningParametersTest::emptyObjectIsNoList()
{
    // The braces matter: with round ones this line would declare a function instead of an object.
    OpeningParameters empty{QJsonObject()};
    QVERIFY(!empty.checkNotEmpty());
    QCOMPARE(empty.lastError(), QStringLiteral("Не найден список параметров."));

    // One key is enough, whatever it is, for the list to count as present.
    OpeningParameters one{QJsonObject{{"New", true}}};
    QVERIFY(one.checkNotEmpty());
    QVERIFY(one.lastError().isEmpty());
}

void OpeningParametersTest::ids_data()
{
    QTest::addColumn<QJsonObject>("parameters");
    QTest::addColumn<bool>("required");
    QTest::addColumn<qint64>("id"); // what the caller's variable holds afterwards (it starts at -1)
    QTest::addColumn<QString>("error");

    const QString bad = QStringLiteral("Неверный формат параметра DeviceId.");
    QTest::newRow("number") << QJsonObject{{"DeviceId", 15}} << true << qint64(15) << QString();
    // 0x100000002 is 4294967298. Cut to 32 bits it would become 2, so this row fails if the id
    // passes through an int.
    QTest::newRow("beyond 32 bits") << QJsonObject{{"DeviceId", double(0x100000002)}} << true << qint64(0x100000002)
                                    << QString();
    QTest::newRow("decimal text") << QJsonObject{{"DeviceId", "12"}} << false << qint64(12) << QString();
    QTest::newRow("absent, optional") << QJsonObject{{"New", true}} << false << qint64(-1) << QString();
    QTest::newRow("absent, required") << QJsonObject{{"New", true}} << true << qint64(-1)
                                      << QStringLiteral("Не найден параметр DeviceId.");
    // A null is a value of the wrong form, not an absent key, so even the optional read fails.
    QTest::newRow("null") << QJsonObject{{"DeviceId", QJsonValue::Null}} << false << qint64(-1) << bad;
    QTest::newRow("object") << QJsonObject{{"DeviceId", QJsonObject{{"id", 1}}}} << true << qint64(-1) << bad;
    QTest::newRow("text with letters") << QJsonObject{{"DeviceId", "12a"}} << false << qint64(-1) << bad;
    // A fraction is refused rather than cut to 2.
    QTest::newRow("fraction") << QJsonObject{{"DeviceId", 2.5}} << false << qint64(-1) << bad;
    // A boolean is not converted to the id 1.
    QTest::newRow("boolean") << QJsonObject{{"DeviceId", true}} << true << qint64(-1) << bad;
}

void OpeningParametersTest::ids()
{
    QFETCH(QJsonObject, parameters);
    QFETCH(bool, required);
    QFETCH(qint64, id);
    QFETCH(QString, error);

    OpeningParameters reader(parameters);
    qint64 value = -1;
    const bool read = required ? reader.readRequiredId(QStringLiteral("DeviceId"), &value)
                               : reader.readId(QStringLiteral("DeviceId"), &value);
    // An empty expected error stands for a successful read, so the table needs no separate column
    // for the result.
    QCOMPARE(read, error.isEmpty());
    QCOMPARE(value, id);
    QCOMPARE(reader.lastError(), error);
}

void OpeningParametersTest::dates_data()
{
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is absent
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("read");

    // Must be the date that dates() puts into its variable beforehand, because the absent and the
    // failing rows expect it unchanged.
    const QDate start(2026, 1, 31);
    QTest::newRow("iso date") << QJsonValue("2026-12-17") << QDate(2026, 12, 17) << true;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << start << true;
    QTest::newRow("no such month") << QJsonValue("2026-13-01") << start << false;
    // Only the year-month-day order is accepted, even where another order would be clear.
    QTest::newRow("day first") << QJsonValue("17.12.2026") << start << false;
    QTest::newRow("number") << QJsonValue(20261217) << start << false;
    // Empty text differs from an absent key: it is present but holds no date, so the read fails.
    QTest::newRow("empty text") << QJsonValue("") << start << false;
}

void OpeningParametersTest::dates()
{
    QFETCH(QJsonValue, value);
    QFETCH(QDate, date);
    QFETCH(bool, read);

    // The other key keeps the object from being empty in the row where the date is absent.
    QJsonObject parameters{{"DeviceId", 1}};
    if (!value.isUndefined())
        parameters.insert(QStringLiteral("StartDate"), value);
    OpeningParameters reader(parameters);
    QDate result(2026, 1, 31);
    QCOMPARE(reader.readDate(QStringLiteral("StartDate"), &result), read);
    QCOMPARE(result, date);
    QCOMPARE(reader.lastError(), read ? QString() : QStringLiteral("Неверный формат параметра StartDate."));
}

void OpeningParametersTest::flagsAndTexts_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("text"); // with the fallback "day"

    QTest::newRow("true") << QJsonValue(true) << true << QStringLiteral("day");
    QTest::newRow("false") << QJsonValue(false) << false << QStringLiteral("day");
    // Only a JSON true sets the flag. The number 1 is not converted, and since it is not text
    // either, the fallback "day" is returned.
    QTest::newRow("number one") << QJsonValue(1) << false << QStringLiteral("day");
    // The word is an ordinary text here: text() returns it, and flag() stays false.
    QTest::newRow("text true") << QJsonValue("true") << false << QStringLiteral("true");
    QTest::newRow("array") << QJsonValue(QJsonArray{true}) << false << QStringLiteral("day");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << QStringLiteral("day");
}

void OpeningParametersTest::flagsAndTexts()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, flag);
    QFETCH(QString, text);

    QJsonObject parameters{{"CompanyId", 3}};
    if (!value.isUndefined())
        parameters.insert(QStringLiteral("New"), value);
    const OpeningParameters reader(parameters);
    QCOMPARE(reader.flag(QStringLiteral("New")), flag);
    QCOMPARE(reader.text(QStringLiteral("New"), QStringLiteral("day")), text);
    // This tells an absent key from an unusable value: for the number 1 the flag is false, yet the
    // key is reported as present.
    QCOMPARE(reader.contains(QStringLiteral("New")), !value.isUndefined());
}

QTEST_GUILESS_MAIN(OpeningParametersTest)
#include "OpeningParametersTest.moc"

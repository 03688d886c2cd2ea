/*
 * Checks number handling that works on decimal text, and the unit conversion and multiplication
 * that change a ValueRecord in place. The text helpers take strings and return new ones, so their
 * tests compare results only. convertEnergyUnit and multiplyValueText also return a flag, and
 * their tests look at the record after a refusal as well, because it must then still hold the old
 * value. No test leaves state behind for another.
 */
#include "metering/NumberText.h"
#include "metering/UnitConversion.h"

#include <QtTest>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void trimTrailingZeros_data();
    void trimTrailingZeros();
    void scale_data();
    void scale();
    void fixedDecimals_data();
    void fixedDecimals();
    void decimalsCount();
    void bcdDigits_data();
    void bcdDigits();
    void deviceAddress();
    void convert_data();
    void convert();
    void convertFailsOnNonNumber_data();
    void convertFailsOnNonNumber();
    void multiply_data();
    void multiply();
};

void TestNumberText::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // Only the whole part is tidied: surplus zeros in front go, while the closing zero of 7.50
    // stays because trailing zeros are the business of trimTrailingZeros.
    QTest::newRow("leading zeros") << "007.50"
                                   << "7.50";
    QTest::newRow("leading point") << ".5"
                                   << "0.5";
    QTest::newRow("negative zeros") << "-0005"
                                    << "-5";
    // A text without any digit becomes 0, so callers get a number back even for an empty field.
    QTest::newRow("lone minus") << "-"
                                << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("blanks") << "  12 "
                            << "12";
    QTest::newRow("zeros") << "000"
                           << "0";
    // The last zero before the point has to stay, otherwise 00.0 would turn into .0.
    QTest::newRow("zero point") << "00.0"
                                << "0.0";
    QTest::newRow("negative point") << "-.25"
                                    << "-0.25";
}

void TestNumberText::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(talvix::normalizeNumberText(text), result);
}

void TestNumberText::trimTrailingZeros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("result");

    QTest::newRow("zeros dropped") << "1.2500" << 0 << "1.25";
    // Even with a minimum of 0 one decimal survives behind an existing point: 3.000 becomes 3.0,
    // not 3 or a bare "3.".
    QTest::newRow("point kept with 0") << "3.000" << 0 << "3.0";
    QTest::newRow("no point") << "1200" << 0 << "1200";
    // The minimum also pads: 1.5 with 3 gains two zeros. It applies only when there is a point, so
    // 15 in the next row stays an integer.
    QTest::newRow("minimum 3") << "1.5" << 3 << "1.500";
    QTest::newRow("minimum ignores integers") << "15" << 3 << "15";
    QTest::newRow("minimum 1") << "2.00" << 1 << "2.0";
    QTest::newRow("negative") << " -4.10 " << 0 << "-4.1";
    QTest::newRow("empty") << "" << 2 << "0";
    QTest::newRow("lone minus") << "-" << 2 << "0";
}

void TestNumberText::trimTrailingZeros()
{
    QFETCH(QString, text);
    QFETCH(int, minimum);
    QFETCH(QString, result);
    QCOMPARE(talvix::trimTrailingZeros(text, minimum), result);
}

void TestNumberText::scale_data()
{
    // Here the power comes before the text, in the order of the arguments of scaleNumberText; the
    // values streamed into a row must follow the order and types of the columns.
    QTest::addColumn<int>("power");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // Scaling moves the point within the text. Power 3 on 1.5 uses up the one decimal and pads two
    // zeros, giving 1500; power -3 on 12 pads in front, giving 0.012.
    QTest::newRow("up with padding") << 3 << "1.5"
                                     << "1500";
    QTest::newRow("down with padding") << -3 << "12"
                                       << "0.012";
    QTest::newRow("up inside fraction") << 1 << "1.25"
                                        << "12.5";
    QTest::newRow("down inside whole") << -2 << "12345"
                                       << "123.45";
    QTest::newRow("negative") << -1 << "-5"
                              << "-0.5";
    // Power 0 leaves the text as it is, including the trailing zero.
    QTest::newRow("zero power") << 0 << "7.10"
                                << "7.10";
    QTest::newRow("leading point") << 2 << ".5"
                                   << "0";
    QTest::newRow("empty") << 1 << ""
                           << "0";
    QTest::newRow("lone minus") << 1 << "-"
                                << "0";
}

void TestNumberText::scale()
{
    QFETCH(int, power);
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(talvix::scaleNumberText(power, text), result);
}

void TestNumberText::fixedDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("result");

    // Surplus digits are cut, never rounded: 2.999 with one decimal gives 2.9, where rounding
    // would give 3.0.
    QTest::newRow("cut without rounding") << "3.14159" << 2 << "3.14";
    QTest::newRow("9s are cut") << "2.999" << 1 << "2.9";
    QTest::newRow("integer padded") << "3" << 2 << "3.00";
    QTest::newRow("leading point") << ".5" << 2 << "0.50";
    // With 0 decimals the point goes together with the digits.
    QTest::newRow("no decimals") << "3.99" << 0 << "3";
    // A negative count means no formatting at all, so even the blanks around the number remain.
    // Blank text is handed back unchanged in the same way.
    QTest::newRow("negative count") << " 3.9 " << -1 << " 3.9 ";
    QTest::newRow("empty") << "  " << 2 << "  ";
}

void TestNumberText::fixedDecimals()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, result);
    QCOMPARE(talvix::fixedDecimalsText(text, decimals), result);
}

void TestNumberText::decimalsCount()
{
    // The result is the larger count of the two texts. An integer, an empty text and a point with
    // nothing behind it count as 0.
    QCOMPARE(talvix::decimalsCount("1.25", "3.1"), 2);
    QCOMPARE(talvix::decimalsCount("7", "0.125"), 3);
    QCOMPARE(talvix::decimalsCount("7", ""), 0);
    QCOMPARE(talvix::decimalsCount("1.", "2"), 0);
}

void TestNumberText::bcdDigits_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("ok");

    QTest::newRow("leading zero kept") << "0123"
                                       << "0123" << true;
    // An F in the first place, in either case, is the minus sign of a BCD value and not a digit.
    QTest::newRow("sign") << "F123"
                          << "-123" << true;
    QTest::newRow("lower f") << "f234"
                             << "-234" << true;
    // A letter in any later place makes the text invalid; it comes back unchanged with the flag
    // false.
    QTest::newRow("bad digit") << "12A4"
                               << "12A4" << false;
    QTest::newRow("sign only") << "F"
                               << "-" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    // Thirty digits are more than a 64-bit integer can hold, so the digits have to be handled as
    // text.
    QTest::newRow("thirty digits") << QString(30, '9') << QString(30, '9') << true;
}

void TestNumberText::bcdDigits()
{
    QFETCH(QString, hex);
    QFETCH(QString, result);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected flag, so a call that forgets to write it fails the
    // test.
    bool flag = !ok;
    QCOMPARE(talvix::bcdDigitsText(hex, &flag), result);
    QCOMPARE(flag, ok);
    // The flag is optional: a null pointer must give the same text.
    QCOMPARE(talvix::bcdDigitsText(hex, nullptr), result);
}

void TestNumberText::deviceAddress()
{
    // From the top: manufacturer id in bits 48 to 63, BCD serial in 16 to 47, then two single
    // bytes. The casts to quint64 come before the shifts because a 32-bit value cannot be shifted
    // that far without losing bits.
    const quint64 address = (quint64(0x46D2) << 48) | (quint64(0x12345678) << 16) | (0x02 << 8) | 0x07;
    QCOMPARE(talvix::deviceAddressText(address), QStringLiteral("QVR 12345678 02 07"));
    // Zero is formatted like any other address: each empty letter group becomes code 64, the @
    // sign.
    QCOMPARE(talvix::deviceAddressText(0), QStringLiteral("@@@ 00000000 00 00"));
}

void TestNumberText::convert_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("result");

    // The columns are source unit, value, requested unit, unit expected afterwards and value
    // expected afterwards. 12.5 kWh is 0.0125 MWh, which two decimals reduce to 0.01.
    QTest::newRow("kWh to MWh") << 2 << "12.5" << 34 << 34 << "0.01";
    // Equal units leave the text alone; a conversion would have written 12.50.
    QTest::newRow("same unit") << 2 << "12.5" << 2 << 2 << "12.5";
    QTest::newRow("kcal to Wh") << 8 << "1" << 1 << 1 << "1.16";
    QTest::newRow("Gcal to kWh") << 9 << "1" << 2 << 2 << "1163.00";
    QTest::newRow("kWh to Gcal") << 2 << "1" << 9 << 9 << "0.00";
    QTest::newRow("kWh to kcal") << 2 << "1" << 8 << 8 << "859.50";
    QTest::newRow("GJ to Wh") << 36 << "1" << 1 << 1 << "277777.78";
    // 100 kJ is 100000 / 3600 = 27.777... Wh, so the result is rounded to 27.78, unlike
    // fixedDecimalsText, which cuts.
    QTest::newRow("kJ to Wh") << 6 << "100" << 1 << 1 << "27.78";
    QTest::newRow("kWh to MJ") << 2 << "1" << 35 << 35 << "3.60";
    QTest::newRow("kcal to kJ") << 8 << "10" << 6 << 6 << "41.87";
    QTest::newRow("MJ to Mcal") << 35 << "10" << 23 << 23 << "2.39";
    QTest::newRow("Gcal to GJ") << 9 << "2" << 36 << 36 << "8.37";
    QTest::newRow("m3 to l") << 10 << "1.5" << 11 << 11 << "1500.00";
    QTest::newRow("l to m3") << 11 << "250" << 10 << 10 << "0.25";
    QTest::newRow("bar to kg/cm2") << 32 << "2" << 33 << 33 << "2.04";
    QTest::newRow("kg/cm2 to bar") << 33 << "10" << 32 << 32 << "9.81";
    QTest::newRow("negative") << 2 << "-1500" << 34 << 34 << "-1.50";
    // Units that cannot be converted into each other are no error: the call still returns true,
    // but unit and value stay. A caller has to look at edId to learn which unit it got.
    QTest::newRow("across families") << 10 << "5" << 2 << 10 << "5";
    QTest::newRow("unknown target") << 2 << "5" << 99 << 2 << "5";
    QTest::newRow("source above 42") << 43 << "5" << 7 << 43 << "5";
}

void TestNumberText::convert()
{
    QFETCH(int, from);
    QFETCH(QString, value);
    QFETCH(int, to);
    QFETCH(int, unit);
    QFETCH(QString, result);
    talvix::ValueRecord record;
    record.edId = quint16(from);
    record.titleId = 2;
    record.val = value;
    QVERIFY(talvix::convertEnergyUnit(quint16(to), record));
    QCOMPARE(int(record.edId), unit);
    QCOMPARE(record.val, result);
    QCOMPARE(int(record.titleId), 2);
}

void TestNumberText::convertFailsOnNonNumber_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("text") << "abc";
    QTest::newRow("decimal comma") << "1,5";
}

void TestNumberText::convertFailsOnNonNumber()
{
    QFETCH(QString, value);
    talvix::ValueRecord record;
    record.edId = 2;
    record.val = value;
    // Unit 2 to 34 is a pair that does convert in the table above, so the refusal here comes from
    // the value alone.
    QVERIFY(!talvix::convertEnergyUnit(34, record));
    QCOMPARE(int(record.edId), 2);
    QCOMPARE(record.val, value);
}

void TestNumberText::multiply_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");

    // The number of decimals of the input is kept: 1.25 times 10 is written as 12.50.
    QTest::newRow("real keeps decimals") << 10 << "1.25" << true << "12.50";
    QTest::newRow("integer") << 10 << "7" << true << "70";
    QTest::newRow("negative integer") << 10 << "-7" << false << "-7";
    QTest::newRow("negative real") << 2 << "-1.5" << true << "-3.0";
    // Factor 1 succeeds without parsing, so even text that is no number passes.
    QTest::newRow("factor one") << 1 << "abc" << true << "abc";
    QTest::newRow("not a number") << 3 << "abc" << false << "abc";
    // The point marks the text as a real number, and the x behind it then makes the parse fail.
    QTest::newRow("bad real") << 3 << "1.x" << false << "1.x";
    QTest::newRow("large product") << 1000 << "2147483" << true << "2147483000";
}

void TestNumberText::multiply()
{
    QFETCH(int, factor);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, result);
    talvix::ValueRecord record;
    record.val = value;
    QCOMPARE(talvix::multiplyValueText(factor, record), ok);
    QCOMPARE(record.val, result);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "TestNumberText.moc"

/*
 * Checks the helpers that turn device identifiers into text or numbers and judge whether they are
 * well formed: three-letter manufacturer codes, serial numbers, ident numbers and packed BCD
 * words. A table-driven test has a partner slot ending in _data; Qt Test runs that first and then
 * calls the test once per row, which fetches its columns by name. The tests share no state, so
 * none depends on another having run. manufacturerRoundTrip has no table; it ties encoder, decoder
 * and id check together in a loop.
 */
#include "metering/Identifiers.h"

#include <QtTest>

class TestIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void manufacturerIdFromText_data();
    void manufacturerIdFromText();
    void manufacturerRoundTrip();
    void validManufacturerText_data();
    void validManufacturerText();
    void validManufacturerId_data();
    void validManufacturerId();
    void serialNumberText_data();
    void serialNumberText();
    void validIdentText_data();
    void validIdentText();
    void bcd8_data();
    void bcd8();
};

void TestIdentifiers::manufacturerIdFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");

    // Each letter gives its character code minus 64 as a 5-bit group, the first letter highest: A,
    // B, C are 1, 2, 3, so 0x0400 | 0x0040 | 0x0003 = 0x0443.
    QTest::newRow("ABC") << "ABC" << 0x0443;
    QTest::newRow("ZZZ") << "ZZZ" << 0x6B5A;
    QTest::newRow("QVR") << "QVR" << 0x46D2;
    // The encoder leaves the case check to isValidManufacturerText. Here a, b, c give 33, 34, 35,
    // which no longer fit 5 bits: ORing 0x8400, 0x0440 and 0x0023 gives 0x8463, while adding them
    // would give 0x8863.
    QTest::newRow("lower case is not rejected") << "abc" << 0x8463;
    QTest::newRow("two letters") << "AB" << 0;
    QTest::newRow("four letters") << "ABCD" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestIdentifiers::manufacturerIdFromText()
{
    QFETCH(QString, text);
    QFETCH(int, id);
    QCOMPARE(int(talvix::manufacturerIdFromText(text)), id);
}

void TestIdentifiers::manufacturerRoundTrip()
{
    // Stops below 0x8000 because bit 15 belongs to no letter: 0x8443 is a valid id, but the text
    // ABC encodes to 0x0443, so such an id could not come back unchanged.
    for (int id = 0; id < 0x8000; ++id) {
        if (!talvix::isValidManufacturerId(quint16(id)))
            continue;
        const QString text = talvix::manufacturerCodeText(quint16(id));
        QCOMPARE(int(talvix::manufacturerIdFromText(text)), id);
    }
}

void TestIdentifiers::validManufacturerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("ABC") << "ABC" << true;
    QTest::newRow("ZZZ") << "ZZZ" << true;
    QTest::newRow("lower") << "abc" << false;
    QTest::newRow("digit") << "A1C" << false;
    // In ASCII, @ stands directly before A and [ directly after Z, so this row and the next catch
    // a range check that is off by one.
    QTest::newRow("at sign") << "@BC" << false;
    QTest::newRow("bracket") << "AB[" << false;
    QTest::newRow("short") << "AB" << false;
    QTest::newRow("long") << "ABCD" << false;
    // These are Cyrillic capitals that look like Latin ones; a check for upper case alone would
    // let them through.
    QTest::newRow("cyrillic") << "АВС" << false;
}

void TestIdentifiers::validManufacturerText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isValidManufacturerText(text), valid);
}

void TestIdentifiers::validManufacturerId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("valid");

    QTest::newRow("zero") << 0 << false;
    QTest::newRow("AAA") << 0x0421 << true;
    QTest::newRow("ZZZ") << 0x6B5A << true;
    // 0x045B splits into the groups 1, 2 and 27, and only 1 to 26 stand for letters.
    QTest::newRow("third group 27") << 0x045B << false;
    QTest::newRow("bit 15 is no letter") << 0x8443 << true;
    QTest::newRow("all ones") << 0xFFFF << false;
}

void TestIdentifiers::validManufacturerId()
{
    QFETCH(int, id);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isValidManufacturerId(quint16(id)), valid);
}

void TestIdentifiers::serialNumberText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("number") << QVariant(12) << "00000012";
    QTest::newRow("text") << QVariant("123") << "00000123";
    // Eight digits is the least width, not a limit: longer numbers keep all their digits.
    QTest::newRow("nine digits") << QVariant(123456789u) << "123456789";
    QTest::newRow("max") << QVariant(0xFFFFFFFFu) << "4294967295";
    QTest::newRow("not a number") << QVariant("x") << QString();
    QTest::newRow("null") << QVariant() << QString();
}

void TestIdentifiers::serialNumberText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(talvix::serialNumberText(value), text);
}

void TestIdentifiers::validIdentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("zero") << "0" << true;
    QTest::newRow("max") << "99999999" << true;
    QTest::newRow("above max") << "100000000" << false;
    // 0x5F5E0FF is 99999999, so the hexadecimal form has the same upper limit as the decimal one.
    QTest::newRow("hex max") << "0x5F5E0FF" << true;
    QTest::newRow("hex above") << "0x5F5E100" << false;
    QTest::newRow("upper X") << "0X10" << true;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("stray letter") << "12a" << false;
    QTest::newRow("blanks around") << " 12 " << true;
    // Blanks around a decimal number are accepted, but the prefix is recognised only at the very
    // start of the text.
    QTest::newRow("blank before prefix") << " 0x10" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("prefix only") << "0x" << false;
}

void TestIdentifiers::validIdentText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isValidIdentText(text), valid);
}

void TestIdentifiers::bcd8_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("12345678") << quint32(0x12345678) << true;
    QTest::newRow("99999999") << quint32(0x99999999) << true;
    QTest::newRow("zero") << quint32(0) << true;
    // The bad digit sits at the low end, the high end and in the middle in turn, so a check that
    // skips a nibble shows up.
    QTest::newRow("low nibble A") << quint32(0x1234567A) << false;
    QTest::newRow("high nibble F") << quint32(0xF2345678) << false;
    QTest::newRow("middle B") << quint32(0x123B5678) << false;
}

void TestIdentifiers::bcd8()
{
    QFETCH(quint32, value);
    QFETCH(bool, valid);
    QCOMPARE(talvix::isBcd8(value), valid);
}

QTEST_APPLESS_MAIN(TestIdentifiers)
#include "TestIdentifiers.moc"

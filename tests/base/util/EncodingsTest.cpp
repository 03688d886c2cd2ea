#include "util/Checksums.h"
#include "util/Encodings.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <QtTest>

#include <cmath>

using namespace vexa;

namespace {

// Lets the expected bytes be written as text. QByteArray::fromHex skips characters that are not
// hex digits, so a mistyped literal gives other bytes rather than an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Reads type F back the way the record decoder does: year = 1900 + 100 × hundreds + year.
QDateTime decodeTypeF(const QByteArray &f)
{
    // The casts to quint8 matter where char is signed: 0xAF would become negative and the shifts
    // below would drag sign bits into the year.
    const quint8 b0 = quint8(f[0]), b1 = quint8(f[1]), b2 = quint8(f[2]), b3 = quint8(f[3]);
    // The seven-bit year is split: its low three bits sit on top of the day in b2, its high four
    // on top of the month in b3. For AF 27 that is 5 | 2 << 3 = 21, and with hundreds = 1 from b1
    // = 2E the year is 1900 + 100 + 21 = 2021. The shift binds tighter than the |, so no more
    // brackets are needed.
    const int year = 1900 + 100 * ((b1 >> 5) & 0x03) + ((b2 >> 5) | (b3 >> 4) << 3);
    return QDateTime(QDate(year, b3 & 0x0F, b2 & 0x1F), QTime(b1 & 0x1F, b0 & 0x3F), Qt::UTC);
}

QDateTime decodeTypeI(const QByteArray &i, int *dayOfWeek, int *week, bool *leap)
{
    const quint8 b[6] = {quint8(i[0]), quint8(i[1]), quint8(i[2]), quint8(i[3]), quint8(i[4]), quint8(i[5])};
    // The year is split over two bytes as in type F, but counts from 2000 with no hundreds field.
    // For 1D 32 the low bits give 0 and the high ones 3 << 3 = 24, so 2024.
    const int year = 2000 + ((b[3] >> 5) | (b[4] >> 4) << 3);
    *dayOfWeek = b[2] >> 5;
    *week = b[5] & 0x3F;
    *leap = b[0] & 0x80;
    return QDateTime(QDate(year, b[4] & 0x0F, b[3] & 0x1F), QTime(b[2] & 0x1F, b[1] & 0x3F, b[0] & 0x3F), Qt::UTC);
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data is not a test itself: it runs before its namesake, which is then called once for each
// row. Renaming one of a pair without the other breaks the link.
class EncodingsTest : public QObject
{
    Q_OBJECT

private slots:
    void bcdEncode_data();
    void bcdEncode();
    void bcdDecode_data();
    void bcdDecode();
    void bcdRoundTrip();
    void bytesAndWords();
    void byteOrders_data();
    void byteOrders();
    void shortInputs();
    void hexText_data();
    void hexText();
    void modbusBitwise();
    void typeF_data();
    void typeF();
    void typeI_data();
    void typeI();
    void typeFRoundTrip();
    void typeIRoundTrip();
    void dateTimeText_data();
    void dateTimeText();
    void mercator();
};

void EncodingsTest::bcdEncode_data()
{
    // The column types must be exactly those named in QFETCH. That is why the rows wrap their
    // numbers in qint64 and quint64.
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<quint64>("expected");

    // A minus sign becomes a nibble F right before the first digit: -5 gives F5 and -12 gives F12.
    // The result is not cut to the width of the source type, so the qint8 127 gives 127 in BCD,
    // which takes three nibbles.
    QTest::newRow("s8 negative") << "s8" << qint64(-5) << quint64(0xF5);
    // The smallest value of a signed type gives 0, while its neighbour -32767 below is still
    // encoded in full.
    QTest::newRow("s8 min") << "s8" << qint64(-128) << quint64(0);
    QTest::newRow("s8 wider than byte") << "s8" << qint64(127) << quint64(0x127);
    QTest::newRow("s8 -12") << "s8" << qint64(-12) << quint64(0xF12);
    QTest::newRow("s16 min") << "s16" << qint64(-32768) << quint64(0);
    QTest::newRow("s16 -32767") << "s16" << qint64(-32767) << quint64(0xF32767);
    // 32-bit sources are held to eight digits. 2147483647 has ten and gives 0, though the result
    // type has room for them; 99999999 is the largest that passes.
    QTest::newRow("s32 overflow") << "s32" << qint64(2147483647) << quint64(0);
    QTest::newRow("s32 8 digits") << "s32" << qint64(99999999) << quint64(0x99999999u);
    QTest::newRow("s32 min") << "s32" << qint64(-2147483647 - 1) << quint64(0);
    // Fifteen digits and the sign fill all sixteen nibbles. The seventeen digits of the next row
    // no longer fit, so that result is 0.
    QTest::newRow("s64 negative") << "s64" << qint64(-123456789012345LL) << quint64(0xF123456789012345ULL);
    QTest::newRow("s64 overflow") << "s64" << qint64(12345678901234567LL) << quint64(0);
    QTest::newRow("u8") << "u8" << qint64(25) << quint64(0x25);
    QTest::newRow("u16") << "u16" << qint64(1234) << quint64(0x1234);
    QTest::newRow("u32 overflow") << "u32" << qint64(4294967295LL) << quint64(0);
    QTest::newRow("u64") << "u64" << qint64(9999999999999999LL) << quint64(0x9999999999999999ULL);
    QTest::newRow("zero") << "u8" << qint64(0) << quint64(0);
}

void EncodingsTest::bcdEncode()
{
    QFETCH(QString, type);
    QFETCH(qint64, value);
    QFETCH(quint64, expected);
    quint64 bcd = 0;
    // The cast chooses the overload under test. Passing the qint64 straight on would send every
    // row through the 64-bit signed form, and the limits of the narrower types would go unchecked.
    if (type == QLatin1String("s8"))
        bcd = intToBcd(qint8(value));
    else if (type == QLatin1String("s16"))
        bcd = intToBcd(qint16(value));
    else if (type == QLatin1String("s32"))
        bcd = intToBcd(qint32(value));
    else if (type == QLatin1String("s64"))
        bcd = intToBcd(qint64(value));
    else if (type == QLatin1String("u8"))
        bcd = intToBcd(quint8(value));
    else if (type == QLatin1String("u16"))
        bcd = intToBcd(quint16(value));
    else if (type == QLatin1String("u32"))
        bcd = intToBcd(quint32(value));
    else
        bcd = intToBcd(quint64(value));
    QCOMPARE(bcd, expected);
}

void EncodingsTest::bcdDecode_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("bcd");
    QTest::addColumn<qint64>("signedValue");
    QTest::addColumn<bool>("signedOk");
    QTest::addColumn<quint64>("unsignedValue");
    QTest::addColumn<bool>("unsignedOk");

    // Signed reading takes F as a minus sign when only zeros stand before it; unsigned reading
    // refuses it. So F5 is -5 or a failure, 0F12 is -12, and 1F12 fails both ways because a digit
    // comes before the F. A failed reading gives 0 and a false flag; 00 also gives 0, so only the
    // flag tells the two apart.
    QTest::newRow("8 negative") << 8 << quint64(0xF5) << qint64(-5) << true << quint64(0) << false;
    QTest::newRow("8 not a digit") << 8 << quint64(0x0A) << qint64(0) << false << quint64(0) << false;
    QTest::newRow("8 zero") << 8 << quint64(0x00) << qint64(0) << true << quint64(0) << true;
    QTest::newRow("8 99") << 8 << quint64(0x99) << qint64(99) << true << quint64(99) << true;
    QTest::newRow("16 sign after zeros") << 16 << quint64(0x0F12) << qint64(-12) << true << quint64(0) << false;
    QTest::newRow("16 F inside") << 16 << quint64(0x1F12) << qint64(0) << false << quint64(0) << false;
    QTest::newRow("32 max") << 32 << quint64(0x99999999u) << qint64(99999999) << true << quint64(99999999) << true;
    QTest::newRow("32 negative") << 32 << quint64(0xF0000042u) << qint64(-42) << true << quint64(0) << false;
    QTest::newRow("64 max") << 64 << quint64(0x9999999999999999ULL) << qint64(9999999999999999LL) << true
                            << quint64(9999999999999999ULL) << true;
}

void EncodingsTest::bcdDecode()
{
    QFETCH(int, width);
    QFETCH(quint64, bcd);
    QFETCH(qint64, signedValue);
    QFETCH(bool, signedOk);
    QFETCH(quint64, unsignedValue);
    QFETCH(bool, unsignedOk);
    // Each flag starts as the opposite of what is expected, so a function that forgets to write it
    // fails the row.
    bool sOk = !signedOk;
    bool uOk = !unsignedOk;
    qint64 s = 0;
    quint64 u = 0;
    switch (width) {
    case 8:
        s = bcdToInt(quint8(bcd), &sOk);
        u = bcdToUInt(quint8(bcd), &uOk);
        break;
    case 16:
        s = bcdToInt(quint16(bcd), &sOk);
        u = bcdToUInt(quint16(bcd), &uOk);
        break;
    case 32:
        s = bcdToInt(quint32(bcd), &sOk);
        u = bcdToUInt(quint32(bcd), &uOk);
        break;
    default:
        s = bcdToInt(quint64(bcd), &sOk);
        u = bcdToUInt(quint64(bcd), &uOk);
        break;
    }
    QCOMPARE(s, signedValue);
    QCOMPARE(sOk, signedOk);
    QCOMPARE(u, unsignedValue);
    QCOMPARE(uOk, unsignedOk);
}

void EncodingsTest::bcdRoundTrip()
{
    // The prime step 7919 varies all the digits without walking the whole range. The limits keep
    // within 32 bits of BCD: 9999999 takes seven nibbles, and -999999 takes six and the sign.
    for (int value = -999999; value <= 9999999; value += 7919) {
        bool ok = false;
        QCOMPARE(bcdToInt(intToBcd(qint32(value)), &ok), value);
        QVERIFY(ok);
    }
    // The cast to quint16 picks the 16-bit reader. It loses nothing, since the longest code here,
    // F99 for -99, takes twelve bits. No flag is passed, so the call must also work without one.
    for (int value = -99; value <= 99; ++value)
        QCOMPARE(bcdToInt(quint16(intToBcd(qint16(value)))), value);
}

void EncodingsTest::bytesAndWords()
{
    QCOMPARE(lowByte(0x1234), quint8(0x34));
    QCOMPARE(highByte(0x1234), quint8(0x12));
    QCOMPARE(lowWord(0x12345678u), quint16(0x5678));
    QCOMPARE(highWord(0x12345678u), quint16(0x1234));
    QCOMPARE(lowDWord(0x0123456789ABCDEFULL), quint32(0x89ABCDEFu));
    QCOMPARE(highDWord(0x0123456789ABCDEFULL), quint32(0x01234567u));
    QCOMPARE(swapBytes(quint16(0x1234)), quint16(0x3412));
    QCOMPARE(swapBytes(quint32(0x11223344u)), quint32(0x44332211u));
    QCOMPARE(swapBytes(quint64(0x0102030405060708ULL)), quint64(0x0807060504030201ULL));
    // A single byte has no order, so this overload takes no flag. For two bytes, true puts the
    // high byte first.
    QCOMPARE(toByteArray(quint8(0xFE)), hex("fe"));
    QCOMPARE(toByteArray(quint16(0x1234), true), hex("1234"));
    QCOMPARE(toByteArray(quint16(0x1234), false), hex("3412"));
}

void EncodingsTest::byteOrders_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("bytes");

    // Codes 0 to 3 name four orders of the bytes 11 22 33 44, and a code outside that range,
    // negative ones included, is treated as little-endian. Each order undoes itself when applied
    // twice, so writing and reading can share one code.
    QTest::newRow("big-endian") << 1 << hex("11223344");
    QTest::newRow("little-endian") << 0 << hex("44332211");
    QTest::newRow("unknown code") << 7 << hex("44332211");
    QTest::newRow("negative code") << -1 << hex("44332211");
    QTest::newRow("bytes swapped in halves") << 2 << hex("22114433");
    QTest::newRow("halves swapped") << 3 << hex("33441122");
}

void EncodingsTest::byteOrders()
{
    QFETCH(int, code);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toByteArray(quint32(0x11223344u), code), bytes);
    QCOMPARE(bytesToUInt32(bytes, code), quint32(0x11223344u));
    // Bytes after the first four are ignored, so a longer buffer can be passed without cutting it.
    QCOMPARE(bytesToUInt32(bytes + hex("ffff"), code), quint32(0x11223344u));
    // 1.0f is 3F800000 in any of the orders.
    QCOMPARE(bytesToFloat(toByteArray(quint32(0x3F800000u), code), code), 1.0f);
}

void EncodingsTest::shortInputs()
{
    // Fewer than four bytes give 0 instead of a partly filled number. A caller cannot tell this
    // from a real 0 and has to check the length when that matters.
    QCOMPARE(bytesToUInt32(hex("112233"), 1), quint32(0));
    QCOMPARE(bytesToUInt32(QByteArray(), 0), quint32(0));
    QCOMPARE(bytesToFloat(hex("3f80"), 1), 0.0f);
    QCOMPARE(bytesToFloat(hex("3f800000"), 1), 1.0f);
    // The sign bit is the top bit of C0, so this also shows that a negative float comes through.
    // The literal is the float nearest to minus pi.
    QCOMPARE(bytesToFloat(hex("c0490fdb"), 1), -3.14159274f);
}

void EncodingsTest::hexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("forward");
    QTest::addColumn<QByteArray>("reversed");

    QTest::newRow("plain") << "0A1B2C" << hex("0a1b2c") << hex("2c1b0a");
    // Text is read in pairs. ZZ is dropped and reading goes on at 2C, so a bad pair shortens the
    // result and reports nothing.
    QTest::newRow("bad pair skipped") << "0AZZ2C" << hex("0a2c") << hex("2c0a");
    // A last digit without a partner becomes a byte of its own: ABC gives AB 0C, not 0A BC. The
    // reversed form turns round whole bytes, not digits, hence 0C AB.
    QTest::newRow("odd length") << "ABC" << hex("ab0c") << hex("0cab");
    QTest::newRow("lower case") << "ff00" << hex("ff00") << hex("00ff");
    QTest::newRow("empty") << "" << QByteArray() << QByteArray();
}

void EncodingsTest::hexText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, forward);
    QFETCH(QByteArray, reversed);
    QCOMPARE(hexToBytes(text, true), forward);
    QCOMPARE(hexToBytes(text, false), reversed);
}

void EncodingsTest::modbusBitwise()
{
    // The register starts at FFFF and no byte changes it, so empty data gives FFFF, the same in
    // either byte order.
    QCOMPARE(crc16Modbus(QByteArray(), true), quint16(0xFFFF));
    QCOMPARE(crc16Modbus(QByteArray(), false), quint16(0xFFFF));
    // 4B37 is the published check value of this CRC for the text 123456789. The flag false gives
    // the same sum with its two bytes exchanged.
    QCOMPARE(crc16Modbus(QByteArray("123456789"), true), quint16(0x4B37));
    QCOMPARE(crc16Modbus(QByteArray("123456789"), false), quint16(0x374B));
    // The bit-by-bit form agrees with the table-driven one on any bytes.
    QRandomGenerator random(42);
    for (int n = 1; n < 64; ++n) {
        QByteArray data(n, '\0');
        for (char &c : data)
            c = char(random.bounded(256));
        QCOMPARE(crc16Modbus(data, true), crc16Modbus(data));
    }
}

void EncodingsTest::typeF_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QByteArray>("expected");

    // Minute 05; hour 0E with hundreds 1 << 5 makes 2E; day 0F with 5 << 5 makes AF; month 7 with
    // 2 << 4 makes 27. The nine seconds are lost, as type F stops at minutes.
    QTest::newRow("2021") << QDateTime(QDate(2021, 7, 15), QTime(14, 5, 9), Qt::UTC) << hex("052eaf27");
    // This row and the next lie on both sides of the hundreds step: 1999 is hundreds 0 and year
    // 99, 2000 is hundreds 1 and year 0.
    QTest::newRow("1999 end") << QDateTime(QDate(1999, 12, 31), QTime(23, 59), Qt::UTC) << hex("3b177fcc");
    QTest::newRow("2000 start") << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC) << hex("00200101");
}

void EncodingsTest::typeF()
{
    QFETCH(QDateTime, moment);
    QFETCH(QByteArray, expected);
    QCOMPARE(dateTimeToTypeF(moment).toHex(), expected.toHex());
    // The local-time fields are taken as they stand.
    QCOMPARE(dateTimeToTypeF(QDateTime(moment.date(), moment.time(), Qt::LocalTime)).toHex(), expected.toHex());
    // The seconds form reads its number as UTC, so the moment must be the UTC one for the hour to
    // match. Its unsigned type also rules out rows before 1970.
    const quint32 secs = quint32(moment.toSecsSinceEpoch());
    QCOMPARE(secsToTypeF(secs).toHex(), expected.toHex());
}

void EncodingsTest::typeI_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QByteArray>("expected");

    // Thursday is day 4, so 4 << 5 with hour 14 gives 8E, and week 28 gives the last byte 1C. In
    // the leap day row the seconds byte is 58 = 3A with the top bit set, which makes BA.
    QTest::newRow("2021 thursday") << QDateTime(QDate(2021, 7, 15), QTime(14, 5, 9), Qt::UTC) << hex("09058eaf271c");
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC) << hex("ba3b971d3209");
}

void EncodingsTest::typeI()
{
    QFETCH(QDateTime, moment);
    QFETCH(QByteArray, expected);
    QCOMPARE(dateTimeToTypeI(moment).toHex(), expected.toHex());
    const quint32 secs = quint32(moment.toSecsSinceEpoch());
    QCOMPARE(secsToTypeI(secs).toHex(), expected.toHex());
}

void EncodingsTest::typeFRoundTrip()
{
    QRandomGenerator random(7);
    // 1900 to 2299 is all that two bits of hundreds and a year of 0 to 99 can tell apart.
    const qint64 first = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(2299, 12, 31), QTime(23, 59), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < 5000; ++i) {
        // The span is about 12.6 billion seconds, more than 32 bits hold, so the random offset is
        // drawn as a double and then cut to whole seconds.
        QDateTime moment = QDateTime::fromSecsSinceEpoch(first + qint64(random.bounded(double(last - first))), Qt::UTC);
        // Seconds are dropped first because type F cannot carry them, and the comparison below
        // would fail on them.
        moment.setTime(QTime(moment.time().hour(), moment.time().minute()));
        QCOMPARE(decodeTypeF(dateTimeToTypeF(moment)), moment);
    }
    // The seconds form covers the unsigned 32-bit range up to 2106.
    QCOMPARE(decodeTypeF(secsToTypeF(0xFFFFFFFFu)), QDateTime(QDate(2106, 2, 7), QTime(6, 28), Qt::UTC));
}

void EncodingsTest::typeIRoundTrip()
{
    QRandomGenerator random(11);
    const qint64 first = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // The last whole year that still fits in unsigned 32-bit seconds, so the cast in the loop
    // cannot wrap.
    const qint64 last = QDateTime(QDate(2105, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < 5000; ++i) {
        const quint32 secs = quint32(first + qint64(random.bounded(double(last - first))));
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
        int dayOfWeek = 0, week = 0;
        bool leap = false;
        QCOMPARE(decodeTypeI(secsToTypeI(secs), &dayOfWeek, &week, &leap), moment);
        QCOMPARE(dayOfWeek, moment.date().dayOfWeek());
        // weekNumber() counts ISO weeks, so the first days of January may belong to week 52 or 53
        // of the year before, as 1 January 2000 does.
        QCOMPARE(week, moment.date().weekNumber());
        QCOMPARE(leap, QDate::isLeapYear(moment.date().year()));
    }
}

void EncodingsTest::dateTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    // Two kinds of failure are kept apart. Text that does not split into a three-part date and a
    // time with at least hours and minutes gives this moment, one millisecond before 1970, which
    // is a valid QDateTime. Text that splits but holds a bad number gives an invalid one. Checking
    // isValid() alone therefore misses the first kind.
    const QDateTime sentinel = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
    QTest::newRow("iso minutes") << "2021-07-15 14:05" << QDateTime(QDate(2021, 7, 15), QTime(14, 5), Qt::LocalTime);
    // Dots mean day first, dashes mean year first. A year of two or three digits has 2000 added:
    // 21 becomes 2021, and 999 below becomes 2999.
    QTest::newRow("dotted with T and short year")
        << "15.07.21T14:05:09" << QDateTime(QDate(2021, 7, 15), QTime(14, 5, 9), Qt::LocalTime);
    QTest::newRow("blanks around") << "  2021-07-15   14:05:09 "
                                   << QDateTime(QDate(2021, 7, 15), QTime(14, 5, 9), Qt::LocalTime);
    // The parts may be hexadecimal with 0x, mixed with decimal ones: 7E5 is 2021, F is 15 and E is
    // 14.
    QTest::newRow("hex numbers") << "0x7E5-0x7-0xF 0xE:5" << QDateTime(QDate(2021, 7, 15), QTime(14, 5), Qt::LocalTime);
    QTest::newRow("three digit year") << "01.02.999 00:00" << QDateTime(QDate(2999, 2, 1), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("date alone") << "2021-07-15" << sentinel;
    QTest::newRow("hour alone") << "2021-07-15 14" << sentinel;
    QTest::newRow("three pieces") << "2021-07-15 14:05 x" << sentinel;
    QTest::newRow("two date pieces") << "2021-07 14:05" << sentinel;
    QTest::newRow("empty") << "" << sentinel;
    QTest::newRow("slashes") << "15/07/2021 14:05" << QDateTime();
    QTest::newRow("bad month") << "2021-13-01 10:00" << QDateTime();
    QTest::newRow("bad hour") << "2021-07-15 25:00" << QDateTime();
    QTest::newRow("unreadable minute") << "2021-07-15 10:xx" << QDateTime();
}

void EncodingsTest::dateTimeText()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime result = strToDateTime(text);
    QCOMPARE(result.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(result, expected);
        // Equality of QDateTime compares moments, not how they are expressed, so the time spec
        // needs a check of its own.
        QCOMPARE(result.timeSpec(), expected.timeSpec());
    }
}

void EncodingsTest::mercator()
{
    // Latitude comes first and the third argument is the width of the whole map in pixels. Zero
    // degrees both ways must land in the middle, 256 / 2 = 128.
    const QPointF centre = geoToPixel(0, 0, 256, 0, 0);
    QVERIFY(qAbs(centre.x() - 128) < 1e-9 && qAbs(centre.y() - 128) < 1e-9);

    const QPointF moscow = geoToPixel(55.75, 37.62, 256, 0, 0);
    // x is (37.62 + 180) / 360 × 256 = 154.752. The y value belongs to the ellipsoidal projection;
    // the formula for a sphere would give about 80.034, well outside the tolerance.
    QVERIFY2(qAbs(moscow.x() - 154.752) < 1e-3 && qAbs(moscow.y() - 80.2594) < 1e-3,
             qPrintable(QStringLiteral("%1 %2").arg(moscow.x(), 0, 'f', 6).arg(moscow.y(), 0, 'f', 6)));
    // The result is a point, so longitude is in x and latitude in y, the reverse of the argument
    // order of geoToPixel.
    const QPointF back = pixelToGeo(moscow.x(), moscow.y(), 256, 0, 0);
    QVERIFY(qAbs(back.x() - 37.62) < 1e-7);
    QVERIFY(qAbs(back.y() - 55.75) < 1e-7);

    // Offsets move the point, and the inverse takes them off again, south of the equator too.
    const QPointF shifted = geoToPixel(-33.9, 151.2, 1024, 10, -20);
    // The same point without offsets is the base: x must grow by 10 and y shrink by 20, so offsets
    // are added in pixels after scaling.
    const QPointF plain = geoToPixel(-33.9, 151.2, 1024, 0, 0);
    QVERIFY(qAbs(shifted.x() - plain.x() - 10) < 1e-9 && qAbs(shifted.y() - plain.y() + 20) < 1e-9);
    const QPointF shiftedBack = pixelToGeo(shifted.x(), shifted.y(), 1024, 10, -20);
    QVERIFY(qAbs(shiftedBack.x() - 151.2) < 1e-7 && qAbs(shiftedBack.y() + 33.9) < 1e-7);
}

// Starts a QCoreApplication with no GUI. The .moc file has to be included after it because the
// class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(EncodingsTest)
#include "EncodingsTest.moc"

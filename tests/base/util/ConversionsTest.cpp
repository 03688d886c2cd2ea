/*
 * Pins down the text produced and accepted by conversions of integers, doubles, sizes, decimal
 * points, line breaks, HTML, JSON and hexadecimal strings. Most tests come in pairs: the function
 * ending in _data fills a table, and Qt Test calls its partner once per row. Small dispatchers
 * turn a type or parser name from the row into a call of the matching overload or function, so one
 * table covers several integer widths. The default QLocale is state shared by the whole process;
 * tests that depend on it change it through a guard object that puts the old one back.
 */
#include "util/Conversions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

#include <limits>

using namespace vexa;

namespace {

// The intToHex overload of one width and signedness, picked by the table's type column.
QString hexOf(const QString &type, qint64 value, int digits, bool prefix)
{
    // The cast cuts the 64-bit carrier down to the width under test: -1 becomes 0xFF for u8 and
    // 0xFFFF for u16. The overload then follows from the type of the cast expression.
    if (type == QLatin1String("u8"))
        return intToHex(quint8(value), digits, prefix);
    if (type == QLatin1String("u16"))
        return intToHex(quint16(value), digits, prefix);
    if (type == QLatin1String("u32"))
        return intToHex(quint32(value), digits, prefix);
    if (type == QLatin1String("u64"))
        return intToHex(quint64(value), digits, prefix);
    if (type == QLatin1String("s8"))
        return intToHex(qint8(value), digits, prefix);
    if (type == QLatin1String("s16"))
        return intToHex(qint16(value), digits, prefix);
    if (type == QLatin1String("s32"))
        return intToHex(qint32(value), digits, prefix);
    // Reached for "s64", and also for a type name that none of the tests above recognise.
    return intToHex(qint64(value), digits, prefix);
}

// Takes the value as quint64, not as qint64 like hexOf, so that the largest unsigned 64-bit number
// fits in the table column. Only unsigned types are handled, and an unknown name is treated as
// u64.
QString decOf(const QString &type, quint64 value, int digits)
{
    if (type == QLatin1String("u8"))
        return intToDec(quint8(value), digits);
    if (type == QLatin1String("u16"))
        return intToDec(quint16(value), digits);
    if (type == QLatin1String("u32"))
        return intToDec(quint32(value), digits);
    return intToDec(quint64(value), digits);
}

// Each parser with a default that no case produces, so a fallback is told from a reading.
QString parsed(const QString &parser, const QString &text)
{
    // Going through quint8 prints the same number whether char is signed or not: a result of -1
    // reads as 255. The default 'z' shows up as 122.
    if (parser == QLatin1String("char"))
        return QString::number(int(quint8(strToChar(text, 'z'))));
    if (parser == QLatin1String("short"))
        return QString::number(strToShort(text, 77));
    if (parser == QLatin1String("ushort"))
        return QString::number(strToUShort(text, 77));
    if (parser == QLatin1String("int"))
        return QString::number(strToInt(text, 77));
    if (parser == QLatin1String("uint"))
        return QString::number(strToUInt(text, 77));
    if (parser == QLatin1String("int64"))
        return QString::number(strToInt64(text, 77));
    // Results are returned as text so that one column can hold both the lowest qint64 and the
    // highest quint64, which share no integer type.
    return QString::number(strToUInt64(text, 77));
}

// Swaps the default locale for the length of a scope. QCOMPARE leaves the test function by return
// when it fails, so restoring in the destructor keeps one failed row from changing the locale of
// the next.
class LocaleGuard
{
public:
    // Members are initialised before the constructor body runs, so m_saved already holds the
    // previous default when setDefault replaces it.
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    // Not mentioned in the constructor on purpose: a default-constructed QLocale is a copy of the
    // current default, which is the value to restore.
    QLocale m_saved;
};

} // namespace

class ConversionsTest : public QObject
{
    Q_OBJECT

private slots:
    void hex_data();
    void hex();
    void dec_data();
    void dec();
    void parseInteger_data();
    void parseInteger();
    void doubleText_data();
    void doubleText();
    void parseDouble_data();
    void parseDouble();
    void sizeText_data();
    void sizeText();
    void parseSize_data();
    void parseSize();
    void shiftPoint_data();
    void shiftPoint();
    void decimalPoint_data();
    void decimalPoint();
    void lineBreaks_data();
    void lineBreaks();
    void html_data();
    void html();
    void htmlRoundTrip();
    void jsonText_data();
    void jsonText();
    void hexStringAndPrintable();
};

// The rows fix three meanings of the digit count. A positive count is an exact width, padded with
// zeros or cut on the left; zero yields no digits at all; a negative count yields the natural
// length without padding. The prefix is added outside this count.
void ConversionsTest::hex_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("byte padded") << "u8" << qint64(0x05) << 2 << false << "05";
    // Cutting keeps the low digits: AB at width 1 leaves B.
    QTest::newRow("byte cut to one digit") << "u8" << qint64(0xAB) << 1 << false << "B";
    // Two zeros fill the four digits, and 0x comes on top, giving six characters.
    QTest::newRow("byte wider with prefix") << "u8" << qint64(0xAB) << 4 << true << "0x00AB";
    QTest::newRow("zero digits keeps prefix only") << "u8" << qint64(0xAB) << 0 << true << "0x";
    QTest::newRow("zero digits no prefix") << "u8" << qint64(0xAB) << 0 << false << "";
    QTest::newRow("negative digits keeps all") << "u8" << qint64(0xAB) << -1 << false << "AB";
    QTest::newRow("negative digits adds no zeros") << "u16" << qint64(0x5) << -1 << false << "5";
    QTest::newRow("zero value") << "u32" << qint64(0) << 8 << false << "00000000";
    QTest::newRow("word") << "u16" << qint64(0xBEEF) << 4 << true << "0xBEEF";
    // Eight digits cut to six lose the leading 12.
    QTest::newRow("32 bit cut") << "u32" << qint64(0x12345678) << 6 << false << "345678";
    QTest::newRow("64 bit full") << "u64" << qint64(0x0123456789ABCDEFLL) << 16 << false << "0123456789ABCDEF";
    // A negative number is written as the two's complement of its own width, so -1 has two digits
    // as s8, four as s16 and eight as s32. A sign extension to 64 bits before formatting would
    // show here as extra F digits.
    QTest::newRow("signed byte -1") << "s8" << qint64(-1) << -1 << false << "FF";
    QTest::newRow("signed word -1") << "s16" << qint64(-1) << -1 << false << "FFFF";
    QTest::newRow("signed 32 -1 eight digits") << "s32" << qint64(-1) << 8 << false << "FFFFFFFF";
    // The exact width applies to signed values as well: FFFFFFFF cut to four digits is FFFF.
    QTest::newRow("signed 32 -1 four digits") << "s32" << qint64(-1) << 4 << false << "FFFF";
    QTest::newRow("signed 32 -1 all digits") << "s32" << qint64(-1) << -1 << false << "FFFFFFFF";
    QTest::newRow("signed 64 -1") << "s64" << qint64(-1) << -1 << false << "FFFFFFFFFFFFFFFF";
    // -128 has the bit pattern 0x80, and the result carries no minus sign.
    QTest::newRow("signed byte min") << "s8" << qint64(-128) << 2 << true << "0x80";
    QTest::newRow("signed positive") << "s16" << qint64(0x1F) << 4 << false << "001F";
}

void ConversionsTest::hex()
{
    QFETCH(QString, type);
    QFETCH(qint64, value);
    QFETCH(int, digits);
    QFETCH(bool, prefix);
    QFETCH(QString, expected);
    QCOMPARE(hexOf(type, value, digits, prefix), expected);
}

// Here the digit count is a minimum, unlike in the hexadecimal conversion: short numbers are
// padded, long ones are never cut.
void ConversionsTest::dec_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("byte padded") << "u8" << quint64(7) << 3 << "007";
    // Cutting 12345 to three digits would yield a different number, so the width gives way.
    QTest::newRow("longer is not cut") << "u16" << quint64(12345) << 3 << "12345";
    QTest::newRow("no minimum") << "u32" << quint64(0) << 0 << "0";
    // The value has ten digits, so a minimum of twelve adds two zeros.
    QTest::newRow("32 bit max") << "u32" << quint64(4294967295u) << 12 << "004294967295";
    QTest::newRow("64 bit max") << "u64" << std::numeric_limits<quint64>::max() << 1 << "18446744073709551615";
}

void ConversionsTest::dec()
{
    QFETCH(QString, type);
    QFETCH(quint64, value);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(decOf(type, value, digits), expected);
}

// An expected "77", or "122" for char, means that the parser rejected the text and returned the
// default handed to it by parsed(). The boundary rows use the last value that fits and the first
// that does not, to show that overflow falls back instead of wrapping.
void ConversionsTest::parseInteger_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Blanks around the number are ignored, and 0x selects base 16: 1 * 16 + 15 = 31.
    QTest::newRow("hex with blanks") << "int"
                                     << " 0x1F "
                                     << "31";
    QTest::newRow("hex upper X") << "int"
                                 << "0X1f"
                                 << "31";
    QTest::newRow("negative") << "int"
                              << "-7"
                              << "-7";
    // A prefix with no digits after it is rejected, not read as zero.
    QTest::newRow("prefix alone") << "int"
                                  << "0x"
                                  << "77";
    // The whole text must be a number; the leading 12 is not salvaged.
    QTest::newRow("stray letters") << "int"
                                   << "12abc"
                                   << "77";
    // 2147483648 is 2^31, one more than an int can hold.
    QTest::newRow("int overflow") << "int"
                                  << "2147483648"
                                  << "77";
    QTest::newRow("int max") << "int"
                             << "2147483647"
                             << "2147483647";
    // The negative range reaches one further than the positive one, so this text is valid although
    // its digits alone would overflow.
    QTest::newRow("int min") << "int"
                             << "-2147483648"
                             << "-2147483648";
    QTest::newRow("empty") << "int"
                           << ""
                           << "77";
    QTest::newRow("blanks only") << "int"
                                 << "   "
                                 << "77";
    QTest::newRow("not hex digits") << "int"
                                    << "0xZZ"
                                    << "77";
    QTest::newRow("decimal point") << "int"
                                   << "1.5"
                                   << "77";
    // Unlike the other parsers, char does not reject a number that is too large but keeps its low
    // eight bits: 300 is 0x12C, and 0x2C is 44.
    QTest::newRow("char low bits") << "char"
                                   << "300"
                                   << "44";
    // -1 has the low byte 0xFF, shown as 255 because parsed() prints it through quint8.
    QTest::newRow("char negative") << "char"
                                   << "-1"
                                   << "255";
    QTest::newRow("char fallback") << "char"
                                   << "x"
                                   << "122";
    QTest::newRow("short max") << "short"
                               << "32767"
                               << "32767";
    QTest::newRow("short overflow") << "short"
                                    << "32768"
                                    << "77";
    // The limit is the same in either base: 0x7FFF is 32767.
    QTest::newRow("short hex") << "short"
                               << "0x7FFF"
                               << "32767";
    QTest::newRow("ushort max") << "ushort"
                                << "0xFFFF"
                                << "65535";
    QTest::newRow("ushort overflow") << "ushort"
                                     << "65536"
                                     << "77";
    // A negative number is refused by the unsigned parsers; wrapping would have given 65535.
    QTest::newRow("ushort negative") << "ushort"
                                     << "-1"
                                     << "77";
    QTest::newRow("uint max") << "uint"
                              << "4294967295"
                              << "4294967295";
    // Nine hex digits make 2^32, one above the largest uint.
    QTest::newRow("uint overflow") << "uint"
                                   << "0x100000000"
                                   << "77";
    QTest::newRow("uint negative") << "uint"
                                   << "-5"
                                   << "77";
    QTest::newRow("int64 big") << "int64"
                               << "-9223372036854775808"
                               << "-9223372036854775808";
    // This is 2^63, one above the largest qint64, while the row before it takes -2^63 as valid.
    QTest::newRow("int64 overflow") << "int64"
                                    << "9223372036854775808"
                                    << "77";
    QTest::newRow("uint64 max hex") << "uint64"
                                    << "0xFFFFFFFFFFFFFFFF"
                                    << "18446744073709551615";
    // One more than the maximum of the previous row, so no 64-bit type can hold it.
    QTest::newRow("uint64 overflow") << "uint64"
                                     << "18446744073709551616"
                                     << "77";
}

void ConversionsTest::parseInteger()
{
    QFETCH(QString, parser);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(parsed(parser, text), expected);
}

// Covers the special values, rounding to the requested decimals, and padding with zeros when the
// number has fewer.
void ConversionsTest::doubleText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << "NaN";
    // The sign of an infinity is not shown; both infinities give the same text.
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 2 << "Inf";
    QTest::newRow("plus infinity") << std::numeric_limits<double>::infinity() << 0 << "Inf";
    QTest::newRow("rounded") << 1234.5678 << 2 << "1234.57";
    // Grouping would break the number up in many locales, so its absence is checked with a value
    // long enough to have groups.
    QTest::newRow("no group separator") << 1000000.0 << 0 << "1000000";
    QTest::newRow("negative padded") << -0.5 << 3 << "-0.500";
    // Rounding 9.999 to two decimals carries through into the integer part and adds a digit there.
    QTest::newRow("rounds up carry") << 9.999 << 2 << "10.00";
    QTest::newRow("zero") << 0.0 << 1 << "0.0";
}

void ConversionsTest::doubleText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // Under a comma locale too: the text must not follow the user's locale.
    LocaleGuard guard(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(doubleToStr(value, decimals), expected);
}

// Texts that cannot be read are expected to give 0.0 with ok set to false; the flag is what
// separates them from a real zero.
void ConversionsTest::parseDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("ok");

    QTest::newRow("point") << "12.5" << 12.5 << true;
    QTest::newRow("negative exponent") << "-1e-3" << -0.001 << true;
    // Must fail even though the test runs under a Russian locale, where the comma is the decimal
    // separator.
    QTest::newRow("comma is no point") << "12,5" << 0.0 << false;
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("letters") << "abc" << 0.0 << false;
    // As with integers, a valid beginning does not rescue the text.
    QTest::newRow("trailing junk") << "1.5x" << 0.0 << false;
}

void ConversionsTest::parseDouble()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(bool, ok);
    LocaleGuard guard(QLocale(QLocale::Russian, QLocale::Russia));
    // Starts as the opposite of the expected flag, so a call that forgets to write it fails the
    // comparison below.
    bool read = !ok;
    // QCOMPARE allows doubles a tiny relative difference, which suits -0.001; against an expected
    // 0.0 it still demands zero.
    QCOMPARE(strToDouble(text, &read), expected);
    QCOMPARE(read, ok);
    // The flag is optional, and leaving it out must not change the value.
    QCOMPARE(strToDouble(text), expected);
}

// Units go up in steps of 1024 and the number is a whole one with its fraction cut off, so the
// text can stand for less than the real size.
void ConversionsTest::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << qint64(0) << "0B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1K";
    // 1536 / 1024 is 1.5, shown as 1K; rounding would have given 2K.
    QTest::newRow("1536 truncates") << qint64(1536) << "1K";
    // One byte short of 1024 * 1024, so the result stays in the smaller unit at 1023K instead of
    // being rounded to 1M.
    QTest::newRow("just under a mebibyte") << qint64(1048575) << "1023K";
    QTest::newRow("mebibyte") << qint64(1048576) << "1M";
    // The cast comes before the shift because 3 << 30 does not fit in an int.
    QTest::newRow("gibibyte") << (qint64(3) << 30) << "3G";
    QTest::newRow("tebibyte") << (qint64(5) << 40) << "5T";
    // T is the last unit, so the number itself grows: 2^51 / 2^40 = 2048.
    QTest::newRow("beyond the largest unit") << (qint64(2) << 50) << "2048T";
    // Negative sizes keep their sign.
    QTest::newRow("negative") << qint64(-5) << "-5B";
}

void ConversionsTest::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(sizeToStr(bytes), expected);
}

// Rejected texts give 0, the same result as a size of zero, and strToSize is called here without
// any flag that would tell them apart.
void ConversionsTest::parseSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("10K") << "10K" << qint64(10240);
    QTest::newRow("10k") << "10k" << qint64(10240);
    // 3 * 2^40 = 3298534883328, far beyond 32 bits.
    QTest::newRow("3T") << "3T" << qint64(3298534883328LL);
    // The row name shows a capital letter, but the text has a small one: units are read in either
    // case.
    QTest::newRow("7B") << "7b" << qint64(7);
    QTest::newRow("2G") << "2G" << qint64(2147483648LL);
    QTest::newRow("plain") << "512" << qint64(512);
    // Whole numbers are required before the unit; 1.5K is rejected, not read as 1536.
    QTest::newRow("fraction") << "1.5K" << qint64(0);
    QTest::newRow("unit alone") << "K" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    // Blanks are not skipped here, unlike in the integer parsers.
    QTest::newRow("blank before digits") << " 512" << qint64(0);
    // The digits alone fit easily, but times 2^40 they come to about 1.1e19, above the qint64
    // limit of about 9.2e18. The check therefore has to cover the multiplication as well.
    QTest::newRow("too large for the unit") << "9999999T" << qint64(0);
    // 7 << 20 becomes "7M" and comes back unchanged because it is an exact multiple. 1536 would
    // not survive: it turns into "1K" and then 1024.
    QTest::newRow("sizeToStr round trip") << sizeToStr(qint64(7) << 20) << (qint64(7) << 20);
}

void ConversionsTest::parseSize()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(strToSize(text), expected);
}

// A positive count moves the point left, dividing by a power of ten; a negative one moves it
// right. The work is done on the text, so no binary rounding creeps in.
void ConversionsTest::shiftPoint_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");

    QTest::newRow("divide") << "12345" << 2 << "123.45";
    // With fewer digits than places, zeros are put in front: 5 moved by three gives 0.005.
    QTest::newRow("divide pads") << "5" << 3 << "0.005";
    // -123.00 loses its trailing zeros, and the point goes with them.
    QTest::newRow("divide drops zeros") << "-12300" << 2 << "-123";
    // The result is normalized at both ends: leading zeros vanish, and 12.0 is written as 12.
    QTest::newRow("divide leading zeros") << "000120" << 1 << "12";
    QTest::newRow("multiply") << "1.5" << -3 << "1500";
    // A comma is accepted as the point. Moving it two places gives 123.456, of which only the
    // integer part is kept.
    QTest::newRow("multiply comma, drops digits") << "1,23456" << -2 << "123";
    // 0.05 * 10 is 0.5, which becomes 0: the remaining digits are cut off, not rounded up.
    QTest::newRow("multiply to zero") << "0.05" << -1 << "0";
    // The minus sign is carried over as text, so a caller comparing the result with "0" will not
    // match it.
    QTest::newRow("sign kept on zero") << "-0.05" << -1 << "-0";
    QTest::newRow("multiply integer") << "42" << -2 << "4200";
    // Zero places returns the text as it came, without checking that it is a number: the comma and
    // the letter stay.
    QTest::newRow("unchanged") << "1,5x" << 0 << "1,5x";
}

void ConversionsTest::shiftPoint()
{
    QFETCH(QString, number);
    QFETCH(int, places);
    QFETCH(QString, expected);
    QCOMPARE(shiftDecimalPoint(number, places), expected);
}

// A null QChar asks for the decimal point of the default locale; any other character is used as
// given. The locale column is installed for the row before the call.
void ConversionsTest::decimalPoint_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // This row and the next pair the requested character with a locale that uses the opposite one,
    // which shows that an explicit argument overrides the locale.
    QTest::newRow("to comma") << "1.5" << QChar(',') << english << "1,5";
    QTest::newRow("to point") << "1,5" << QChar('.') << russian << "1.5";
    // When both signs occur, the point is taken as the decimal mark and replaced, while the comma
    // is left alone as a group separator.
    QTest::newRow("points win over commas") << "1,000.5" << QChar(';') << english << "1,000;5";
    QTest::newRow("default comma locale") << "1.5" << QChar() << russian << "1,5";
    QTest::newRow("default point locale") << "1,5" << QChar() << english << "1.5";
}

void ConversionsTest::decimalPoint()
{
    QFETCH(QString, number);
    QFETCH(QChar, point);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    LocaleGuard guard(locale);
    QCOMPARE(replaceDecimalPoint(number, point), expected);
}

// CR LF counts as one break, while a lone CR or a lone LF counts as one each. The separator may
// have more than one character.
void ConversionsTest::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all kinds") << "a\r\nb\rc\nd"
                               << "|"
                               << "a|b|c|d";
    // Two breaks in a row enclose an empty piece, so the separator appears twice.
    QTest::newRow("empty pieces kept") << "a\n\nb"
                                       << ", "
                                       << "a, , b";
    QTest::newRow("empty") << ""
                           << "|"
                           << "";
    // A break at the end is replaced like the others and not trimmed away.
    QTest::newRow("trailing break") << "a\r\n"
                                    << "|"
                                    << "a|";
    // Only the order CR LF forms a pair; reversed, the characters are two separate breaks.
    QTest::newRow("LF CR is two breaks") << "a\n\rb"
                                         << "|"
                                         << "a||b";
}

void ConversionsTest::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(replaceLineBreaks(text, separator), expected);
}

// The escaped column serves both directions: it is the expected result of escaping the plain text
// and the input for unescaping. Rows with an empty plain text test decoding alone.
void ConversionsTest::html_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("unescaped");

    QTest::newRow("all entities") << "a<b &\"\n"
                                  << "a&lt;b &amp;&quot;&#10;"
                                  << "a<b &\"\n";
    // The apostrophe passes through unescaped, while CR becomes a numeric entity as LF does in the
    // row above.
    QTest::newRow("apostrophe and CR") << "'\r>"
                                       << "'&#13;&gt;"
                                       << "'\r>";
    // Each kind is replaced throughout before the next, so a decoded ampersand can
    // complete a later entity but never an earlier one.
    QTest::newRow("nested lt") << ""
                               << "&lt;&amp;lt;"
                               << "<<";
    // Decoding the first ampersand leaves text that is again an ampersand entity, and it is
    // decoded too. A single pass that did not look back would stop one level earlier.
    QTest::newRow("nested amp") << ""
                                << "&amp;amp;"
                                << "&";
    // Quotes are decoded before ampersands, so the quote entity that appears here comes too late
    // and remains as text.
    QTest::newRow("amp then quot stays") << ""
                                         << "&amp;quot;"
                                         << "&quot;";
}

void ConversionsTest::html()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QFETCH(QString, unescaped);
    // An empty plain text marks a decode-only row: these nested inputs are not what escaping an
    // empty string would produce.
    if (!plain.isEmpty())
        QCOMPARE(htmlEscape(plain), escaped);
    QCOMPARE(htmlUnescape(escaped), unescaped);
    // Independent of the row data. Only LF is turned into a tag, so the CR of a CR LF pair stays
    // in front of it.
    QCOMPARE(newLinesToHtml(QStringLiteral("a\r\nb\n")), QStringLiteral("a\r<br>b<br>"));
}

void ConversionsTest::htmlRoundTrip()
{
    // Six entities cover the two angle brackets, ampersand, double quote, LF and CR. Adding one to
    // the table means extending the text below, which uses all six characters.
    QCOMPARE(htmlEntities.size(), 6);
    const QString text = QStringLiteral("Счётчик <№5> & \"ГВС\"\r\n'x'");
    QCOMPARE(htmlUnescape(htmlEscape(text)), text);
}

// The output is for people to read, not for a JSON parser: objects have their own notation and
// strings are not escaped. The blanks inside some of the expected texts are part of the format.
void ConversionsTest::jsonText_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");

    // Numbers are written as int: 3 stays 3, but 2.5 is no integer and comes out as 0, the default
    // that QJsonValue::toInt() also returns.
    QTest::newRow("array") << QJsonValue(QJsonArray{true, QJsonValue::Null, 2.5, 3}) << "[true, NULL ,0,3]";
    // The values are listed without their keys. QJsonObject iterates in key order, which keeps the
    // sequence stable.
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}, {"b", "x"}}) << "QObject -> 1,\"x\"\\QObject";
    QTest::newRow("nested") << QJsonValue(QJsonArray{QJsonArray{}, QJsonObject{}}) << "[[],QObject -> \\QObject]";
    // The inner quote is copied as it is, between the enclosing quotes.
    QTest::newRow("string") << QJsonValue("a\"b") << "\"a\"b\"";
    QTest::newRow("false") << QJsonValue(false) << "false";
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << " Undefined ";
    QTest::newRow("negative integer") << QJsonValue(-42) << "-42";
    // 4294967296 is 2^32, beyond an int, so it is written as 0 just like a fraction.
    QTest::newRow("beyond 32 bits") << QJsonValue(4294967296.0) << "0";
}

void ConversionsTest::jsonText()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QCOMPARE(jsonValueToStr(value), expected);
}

void ConversionsTest::hexStringAndPrintable()
{
    // An empty string does not count as hexadecimal, though it contains no wrong character.
    QVERIFY(!isHexString(QString()));
    QVERIFY(isHexString(QStringLiteral("00ffAB")));
    // The x of a prefix is not a hex digit, so the text must be stripped before it is checked.
    QVERIFY(!isHexString(QStringLiteral("0x1F")));
    QVERIFY(!isHexString(QStringLiteral("12 ")));
    QVERIFY(!isHexString(QByteArray()));
    // The byte array form reads up to the first zero byte: abc is accepted and the zz behind it is
    // not looked at. The explicit length is what puts those bytes into the array.
    QVERIFY(isHexString(QByteArray("abc\0zz", 6)));
    // With the zero byte in front nothing is left to check, which is treated like an empty string.
    QVERIFY(!isHexString(QByteArray("\0ab", 3)));
    QVERIFY(!isHexString(QByteArray("ag")));

    // The printable range is 0x20 to 0x7E inclusive; the values just outside, 0x1F and 0x7F, are
    // tested below. The casts choose between the char, quint8 and qint8 overloads.
    QVERIFY(isPrintable(char(0x20)));
    QVERIFY(isPrintable(quint8(0x7E)));
    QVERIFY(!isPrintable(qint8(0x1F)));
    QVERIFY(!isPrintable(char(0x7F)));
    // Where char is signed this is -128, so a check against the upper limit alone would let it
    // through.
    QVERIFY(!isPrintable(char(0x80)));
    QVERIFY(!isPrintable(quint8(0xFF)));
}

QTEST_GUILESS_MAIN(ConversionsTest)
#include "ConversionsTest.moc"

/*
 * Converts values to and from packed decimal digits, byte orders, packed dates and Mercator map
 * pixels, and computes Modbus checksums. The BCD functions go through text, writing a number in
 * one base and reading it in the other. The four-byte functions share one index table, so reading
 * undoes writing for the same order code. The secs forms turn seconds into UTC date-times and pass
 * them to the date encoders.
 */
#include "util/Encodings.h"

#include "util/Conversions.h"

#include <QStringList>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vexa {

namespace {

// Mercator constants of the WGS 84 ellipsoid.
constexpr double equatorRadius = 6378137.0;
constexpr double eccentricity = 0.0818191908426;
constexpr double halfEccentricity = 0.0409095954213;
constexpr double equatorLength = 40075016.68557849;
constexpr double halfEquator = 20037508.342789244;
constexpr double degreesPerRadian = 57.29577951308232;
constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double convergenceBound = 1e-9;
constexpr int maxIterations = 15;
constexpr double quarterPi = 0.78539816339744830962;
constexpr double halfPi = 1.57079632679489661923;

// Reading decimal digits as hexadecimal puts one digit in each nibble: "12" gives 0x12. A text of
// more than eight digits does not fit and gives 0, so 99999999 is the largest value encoded in 32
// bits.
quint32 readHex32(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

quint64 readHex64(const QString &text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 16);
    return ok ? value : 0;
}

// The sign as a leading F, then the decimal digits of the absolute value.
template <typename T> QString signedBcdText(T value)
{
    // The most negative value has no absolute value in its own width.
    if (value == std::numeric_limits<T>::min())
        return QStringLiteral("-");
    // -12 gives "F12" and later 0xF12. The F takes up a nibble, which leaves seven digits for a
    // negative 32-bit result and fifteen for a 64-bit one.
    const QString digits = QString::number(value < 0 ? -qint64(value) : qint64(value));
    return value < 0 ? QLatin1Char('F') + digits : digits;
}

// The full-width hexadecimal text without leading zeros, a leading F read as "-".
QString bcdDecimalText(const QString &hex)
{
    QString text = hex;
    // One character always stays, so zero remains "0". The zeros must go first because they stand
    // before the sign: "0F12" becomes "F12", then "-12".
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    if (text.startsWith(QLatin1Char('F')))
        text.replace(0, 1, QLatin1Char('-'));
    return text;
}

// A decimal text through one Qt conversion; 0 and false in ok when it does not read.
template <typename R> R readDecimal(const QString &text, bool *ok, R (QString::*convert)(bool *, int) const)
{
    // A nibble of A to F left in the text fails the decimal conversion, so such a BCD value gives
    // 0 and false.
    bool read = false;
    const R value = (text.*convert)(&read, 10);
    if (ok)
        *ok = read;
    return read ? value : R(0);
}

// Indexes into the little-endian bytes B0..B3, in array order, per byte-order code.
const int *byteOrderIndexes(int byteOrder)
{
    // For 0x11223344 the little-endian bytes are 44 33 22 11; abcd yields 11 22 33 44, badc 22 11
    // 44 33 and cdab 33 44 11 22. The arrays are static because callers use the pointer after the
    // return, and an unknown code reads as dcba.
    static const int dcba[4] = {0, 1, 2, 3};
    static const int abcd[4] = {3, 2, 1, 0};
    static const int badc[4] = {2, 3, 0, 1};
    static const int cdab[4] = {1, 0, 3, 2};
    switch (byteOrder) {
    case ByteOrderAbcd:
        return abcd;
    case ByteOrderBadc:
        return badc;
    case ByteOrderCdab:
        return cdab;
    default:
        return dcba;
    }
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QDateTime utcOfSecs(quint32 secs)
{
    return QDateTime::fromSecsSinceEpoch(qint64(secs), QTimeZone(0));
}

QDateTime epochSentinel()
{
    // A valid moment one millisecond before the epoch. strToDateTime returns it for text of the
    // wrong shape, but an invalid date-time for impossible values.
    return QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
}

} // namespace

quint32 intToBcd(qint8 value)
{
    return readHex32(signedBcdText(value));
}
quint32 intToBcd(qint16 value)
{
    return readHex32(signedBcdText(value));
}
quint32 intToBcd(qint32 value)
{
    return readHex32(signedBcdText(value));
}
quint64 intToBcd(qint64 value)
{
    return readHex64(signedBcdText(value));
}
quint32 intToBcd(quint8 value)
{
    return readHex32(QString::number(value));
}
quint32 intToBcd(quint16 value)
{
    return readHex32(QString::number(value));
}
quint32 intToBcd(quint32 value)
{
    return readHex32(QString::number(value));
}
quint64 intToBcd(quint64 value)
{
    return readHex64(QString::number(value));
}

int bcdToInt(quint8 bcd, bool *ok)
{
    return readDecimal(bcdDecimalText(intToHex(bcd, 2)), ok, &QString::toInt);
}
int bcdToInt(quint16 bcd, bool *ok)
{
    return readDecimal(bcdDecimalText(intToHex(bcd, 4)), ok, &QString::toInt);
}
qint32 bcdToInt(quint32 bcd, bool *ok)
{
    return readDecimal(bcdDecimalText(intToHex(bcd, 8)), ok, &QString::toInt);
}
qint64 bcdToInt(quint64 bcd, bool *ok)
{
    return readDecimal(bcdDecimalText(intToHex(bcd, 16)), ok, &QString::toLongLong);
}
uint bcdToUInt(quint8 bcd, bool *ok)
{
    return readDecimal(intToHex(bcd, 2), ok, &QString::toUInt);
}
uint bcdToUInt(quint16 bcd, bool *ok)
{
    return readDecimal(intToHex(bcd, 4), ok, &QString::toUInt);
}
quint32 bcdToUInt(quint32 bcd, bool *ok)
{
    return readDecimal(intToHex(bcd, 8), ok, &QString::toUInt);
}
quint64 bcdToUInt(quint64 bcd, bool *ok)
{
    return readDecimal(intToHex(bcd, 16), ok, &QString::toULongLong);
}

quint8 lowByte(quint16 word)
{
    return quint8(word & 0xFF);
}
quint8 highByte(quint16 word)
{
    return quint8(word >> 8);
}
quint16 lowWord(quint32 value)
{
    return quint16(value & 0xFFFF);
}
quint16 highWord(quint32 value)
{
    return quint16(value >> 16);
}
quint32 lowDWord(quint64 value)
{
    return quint32(value & 0xFFFFFFFFu);
}
quint32 highDWord(quint64 value)
{
    return quint32(value >> 32);
}
quint16 swapBytes(quint16 value)
{
    return qbswap(value);
}
quint32 swapBytes(quint32 value)
{
    return qbswap(value);
}
quint64 swapBytes(quint64 value)
{
    return qbswap(value);
}

QByteArray toByteArray(quint8 value)
{
    return QByteArray(1, char(value));
}

QByteArray toByteArray(quint16 value, bool highFirst)
{
    QByteArray bytes;
    bytes.append(char(highFirst ? highByte(value) : lowByte(value)));
    bytes.append(char(highFirst ? lowByte(value) : highByte(value)));
    return bytes;
}

QByteArray toByteArray(quint32 value, int byteOrder)
{
    const QByteArray little = littleEndian32(value);
    const int *order = byteOrderIndexes(byteOrder);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = little.at(order[i]);
    return bytes;
}

quint32 bytesToUInt32(const QByteArray &bytes, int byteOrder)
{
    if (bytes.size() < 4)
        return 0;
    const int *order = byteOrderIndexes(byteOrder);
    QByteArray little(4, '\0');
    // The index is on the target side here, which inverts toByteArray.
    for (int i = 0; i < 4; ++i)
        little[order[i]] = bytes.at(i);
    return qFromLittleEndian<quint32>(little.constData());
}

float bytesToFloat(const QByteArray &bytes, int byteOrder)
{
    const quint32 bits = bytesToUInt32(bytes, byteOrder);
    float value;
    // Copies the bit pattern rather than converting the number. Input under four bytes arrives as
    // zero bits and gives 0.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray hexToBytes(const QString &text, bool forward)
{
    QByteArray bytes;
    // Takes two characters at a time and drops pairs that do not read; an odd last digit makes a
    // byte of its own, so "ABC" gives AB 0C.
    for (int at = 0; at < text.size(); at += 2) {
        bool ok = false;
        const uint value = text.mid(at, 2).toUInt(&ok, 16);
        if (ok)
            bytes.append(char(value));
    }
    if (!forward)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

quint16 crc16Modbus(const QByteArray &bytes, bool asComputed)
{
    // Bits are taken lowest first, hence the right shift and the mirrored polynomial 0xA001. The
    // bytes 01 03 00 00 00 0A give 0xCDC5; swapped, 0xC5CD shows the order in which a Modbus frame
    // carries them. Empty input gives 0xFFFF.
    quint16 reg = 0xFFFF;
    for (const char byte : bytes) {
        reg ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) ? quint16((reg >> 1) ^ 0xA001) : quint16(reg >> 1);
    }
    return asComputed ? reg : swapBytes(reg);
}

QByteArray dateTimeToTypeF(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The year splits into centuries since 1900 and a seven-bit rest, whose low three bits sit
    // above the day and high four above the month. 2026-12-05 14:30 has century 1 and rest 26, low
    // part 2 and high part 3, and gives the bytes 1E 2E 45 3C.
    const int hundredYears = (date.year() - 1900) / 100;
    const int yearInCentury = date.year() - 1900 - 100 * hundredYears;
    const quint32 bits = quint32(time.minute() & 0x3F) | quint32(time.hour() & 0x1F) << 8
                         | quint32(hundredYears & 0x03) << 13 | quint32(date.day() & 0x1F) << 16
                         | quint32(yearInCentury & 0x07) << 21 | quint32(date.month() & 0x0F) << 24
                         | quint32((yearInCentury >> 3) & 0x0F) << 28;
    return littleEndian32(bits);
}

QByteArray secsToTypeF(const quint32 &secs)
{
    return dateTimeToTypeF(utcOfSecs(secs));
}

QByteArray dateTimeToTypeI(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The year counts from 2000 in seven bits, split as in type F: 26 is stored as 2 and 3. The
    // top bit of the seconds byte marks a leap year, and the weekday, Monday being 1, sits above
    // the hour.
    const int year = date.year() - 2000;
    QByteArray bytes(6, '\0');
    bytes[0] = char((time.second() & 0x3F) | (date.isLeapYear(date.year()) ? 0x80 : 0));
    bytes[1] = char(time.minute() & 0x3F);
    bytes[2] = char((time.hour() & 0x1F) | (date.dayOfWeek() & 0x07) << 5);
    bytes[3] = char((date.day() & 0x1F) | (year & 0x07) << 5);
    bytes[4] = char((date.month() & 0x0F) | ((year >> 3) & 0x0F) << 4);
    bytes[5] = char(date.weekNumber() & 0x3F);
    return bytes;
}

QByteArray secsToTypeI(const quint32 &secs)
{
    return dateTimeToTypeI(utcOfSecs(secs));
}

QDateTime strToDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    QStringList parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        parts = trimmed.split(QLatin1Char('T'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return epochSentinel();

    int year = 0;
    int month = 0;
    int day = 0;
    // A hyphen anywhere selects year-month-day, otherwise a dot selects day.month.year. With
    // neither, the year stays 0, which is no valid date. Unreadable fields become -1 and fail the
    // validity check below.
    const bool isoOrder = trimmed.contains(QLatin1Char('-'));
    if (isoOrder || trimmed.contains(QLatin1Char('.'))) {
        const QStringList date = parts.at(0).split(isoOrder ? QLatin1Char('-') : QLatin1Char('.'), Qt::SkipEmptyParts);
        if (date.size() != 3)
            return epochSentinel();
        year = strToInt(date.at(isoOrder ? 0 : 2), -1);
        month = strToInt(date.at(1), -1);
        day = strToInt(date.at(isoOrder ? 2 : 0), -1);
    }
    if (year >= 1 && year <= 999)
        year += 2000;

    const QStringList clock = parts.at(1).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (clock.size() < 2)
        return epochSentinel();
    const QTime time(strToInt(clock.at(0), -1), strToInt(clock.at(1), -1),
                     clock.size() > 2 ? strToInt(clock.at(2), -1) : 0);
    const QDate date(year, month, day);
    // QDateTime would take an invalid time as midnight.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

QPointF geoToPixel(double latitude, double longitude, double size, double dx, double dy)
{
    // Pixels per metre on a square map. Latitude 0, longitude 0 lands in the middle, at dx + 128
    // and dy + 128 for size 256; pixel rows grow southwards, so the northing is subtracted.
    const double scale = size / equatorLength;
    const double phi = latitude * radiansPerDegree;
    const double lambda = longitude * radiansPerDegree;
    const double eSinPhi = eccentricity * std::sin(phi);
    const double psi =
        std::log(std::tan(quarterPi + phi / 2) * std::pow((1 - eSinPhi) / (1 + eSinPhi), halfEccentricity));
    return QPointF(dx + scale * (equatorRadius * lambda + halfEquator),
                   dy + size - scale * (equatorRadius * psi + halfEquator));
}

QPointF pixelToGeo(double x, double y, double size, double dx, double dy)
{
    const double scale = size / equatorLength;
    const double longitude = ((x - dx) / scale - halfEquator) / equatorRadius * degreesPerRadian;
    const double t = std::exp(-((size + dy - y) / scale - halfEquator) / equatorRadius);
    // Starts from the latitude on a sphere and refines it for the ellipsoid, since the formula has
    // phi on both sides. It stops once a step is at most 1e-9 radians, about 6 millimetres on the
    // ground, or after 15 steps.
    double phi = halfPi - 2 * std::atan(t);
    for (int i = 0; i < maxIterations; ++i) {
        const double eSinPhi = eccentricity * std::sin(phi);
        const double next = halfPi - 2 * std::atan(t * std::pow((1 - eSinPhi) / (1 + eSinPhi), halfEccentricity));
        const double change = std::fabs(next - phi);
        phi = next;
        if (change <= convergenceBound)
            break;
    }
    // Longitude comes first, the reverse of geoToPixel's parameters.
    return QPointF(longitude, phi * degreesPerRadian);
}

} // namespace vexa

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPointF>
#include <QString>

// Values as bytes and dates as M-Bus date fields. A BCD value here is a number whose
// hexadecimal digits are the decimal digits it stands for; a negative value carries
// an F as its leading nibble (-5 is 0xF5).
namespace vexa {

// Byte orders of the four-byte packers and readers (B3 the most significant byte).
enum ByteOrder {
    ByteOrderDcba = 0, // B0 B1 B2 B3, little-endian; also any unknown code
    ByteOrderAbcd = 1, // B3 B2 B1 B0, big-endian
    ByteOrderBadc = 2, // B2 B3 B0 B1, bytes swapped within each half
    ByteOrderCdab = 3  // B1 B0 B3 B2, halves swapped
};

// 0 when the value has no BCD form in the result's width (or, for signed values,
// is its width's most negative value).
quint32 intToBcd(qint8 value);
quint32 intToBcd(qint16 value);
quint32 intToBcd(qint32 value);
quint64 intToBcd(qint64 value);
quint32 intToBcd(quint8 value);
quint32 intToBcd(quint16 value);
quint32 intToBcd(quint32 value);
quint64 intToBcd(quint64 value);

// 0 and false in ok when a digit is no decimal digit.
int bcdToInt(quint8 bcd, bool *ok = nullptr);
int bcdToInt(quint16 bcd, bool *ok = nullptr);
qint32 bcdToInt(quint32 bcd, bool *ok = nullptr);
qint64 bcdToInt(quint64 bcd, bool *ok = nullptr);
uint bcdToUInt(quint8 bcd, bool *ok = nullptr);
uint bcdToUInt(quint16 bcd, bool *ok = nullptr);
quint32 bcdToUInt(quint32 bcd, bool *ok = nullptr);
quint64 bcdToUInt(quint64 bcd, bool *ok = nullptr);

quint8 lowByte(quint16 word);
quint8 highByte(quint16 word);
quint16 lowWord(quint32 value);
quint16 highWord(quint32 value);
quint32 lowDWord(quint64 value);
quint32 highDWord(quint64 value);
quint16 swapBytes(quint16 value);
quint32 swapBytes(quint32 value);
quint64 swapBytes(quint64 value);

QByteArray toByteArray(quint8 value);
QByteArray toByteArray(quint16 value, bool highFirst);
QByteArray toByteArray(quint32 value, int byteOrder);
// The first four bytes in the given order; 0 for fewer than four bytes.
quint32 bytesToUInt32(const QByteArray &bytes, int byteOrder);
float bytesToFloat(const QByteArray &bytes, int byteOrder);
// Two hexadecimal digits a byte from the start; unreadable pairs are left out.
// Without forward the bytes come out last first.
QByteArray hexToBytes(const QString &text, bool forward);
// CRC-16/MODBUS computed bit by bit; with asComputed false its two bytes are swapped.
quint16 crc16Modbus(const QByteArray &bytes, bool asComputed);

// M-Bus date and time type F (4 bytes) and type I (6 bytes), byte 0 first, of the
// fields as the QDateTime holds them, or of a moment in UTC.
QByteArray dateTimeToTypeF(const QDateTime &dateTime);
QByteArray secsToTypeF(const quint32 &secs);
QByteArray dateTimeToTypeI(const QDateTime &dateTime);
QByteArray secsToTypeI(const quint32 &secs);

// Local time from "date time" or "dateTtime", the date as y-m-d or d.m.y; one
// millisecond before the epoch for a text of another shape, invalid for numbers that
// make no date or time.
QDateTime strToDateTime(const QString &text);

// WGS 84 World Mercator on a square world of size pixels; y grows southwards.
QPointF geoToPixel(double latitude, double longitude, double size, double dx, double dy);
// Gives (longitude, latitude) in degrees.
QPointF pixelToGeo(double x, double y, double size, double dx, double dy);

} // namespace vexa

#pragma once

#include <QByteArray>
#include <QVector>

class QObject;

// Published CRCs over byte sequences (named after the catalogue), and helpers to
// force a CRC-16 to a wanted value. Each CRC gives the same value for the same
// bytes whatever container they come in; no data gives the catalogue's value for
// an empty message.
namespace vexa {

quint8 crc8Maxim(const QByteArray &data); // CRC-8/MAXIM-DOW
quint8 crc8Maxim(const QVector<quint8> &data);
quint8 crc8Maxim(const quint8 *data, int length);

quint8 crc8Nrsc5(const QByteArray &data); // CRC-8/NRSC-5
quint8 crc8Nrsc5(const QVector<quint8> &data);
quint8 crc8Nrsc5(const quint8 *data, int length);

quint16 crc16Ccitt(const QByteArray &data); // CRC-16/IBM-3740 (CCITT-FALSE)
quint16 crc16Ccitt(const QVector<quint8> &data);
quint16 crc16Ccitt(const quint8 *data, int length);

quint16 crc16Arc(const QByteArray &data); // CRC-16/ARC
quint16 crc16Arc(const QVector<quint8> &data);

quint16 crc16Modbus(const QByteArray &data); // CRC-16/MODBUS
quint16 crc16Modbus(const QVector<quint8> &data);
quint16 crc16Modbus(const quint8 *data, int length);

quint16 crc16En13757(const QByteArray &data); // CRC-16/EN-13757
quint16 crc16En13757(const QVector<quint8> &data);
quint16 crc16En13757(const quint8 *data, int length);

quint32 crc32(const QByteArray &data); // CRC-32/ISO-HDLC
quint32 crc32(const QVector<quint8> &data);
quint32 crc32(const quint8 *data, int length);

// Index of the first entry of the reflected CRC-16 table (0xA001) whose high byte is
// highByte; 0 when none is.
int crc16TableIndex(quint8 highByte);
// Two bytes, high byte first, that take a CRC-16/ARC or CRC-16/MODBUS register from
// current to wanted.
quint16 crc16PatchBytes(quint16 wanted, quint16 current);

// Whether the object's class declares a slot with the (normalised) signature.
bool hasSlot(QObject *object, const char *signature);

} // namespace vexa

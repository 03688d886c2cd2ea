/*
 * Computes several CRCs over a byte sequence and solves the reflected CRC-16 backwards for two
 * bytes that lead to a wanted value. The tables are built at compile time; the feed functions run
 * a register through them, and the public functions choose the seed and any final inversion.
 * Overloads for Qt containers only hand over pointer and size. CRC-8/MAXIM-DOW and CRC-16/EN-13757
 * work bit by bit without a table. hasSlot is unrelated and queries an object's meta-object.
 */
#include "util/Checksums.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <array>

namespace vexa {

namespace {

template <typename T> using CrcTable = std::array<T, 256>;

// Entry i: i placed in the top byte and shifted through eight steps of the polynomial.
template <typename T, int Width> constexpr CrcTable<T> normalTable(T polynomial)
{
    CrcTable<T> table{};
    constexpr T topBit = T(T(1) << (Width - 1));
    for (int i = 0; i < 256; ++i) {
        // Integer promotion keeps the bit shifted out at the top, and the T casts below drop it:
        // for quint8, 0x80 << 1 is 0x100 and becomes 0. Entry 1 thus ends as the polynomial
        // itself.
        T reg = T(T(i) << (Width - 8));
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & topBit) ? T(T(reg << 1) ^ polynomial) : T(reg << 1);
        table[i] = reg;
    }
    return table;
}

// Entry i: i shifted right through eight steps of the reflected polynomial.
template <typename T> constexpr CrcTable<T> reflectedTable(T polynomial)
{
    CrcTable<T> table{};
    for (int i = 0; i < 256; ++i) {
        // Entry 0x80 needs seven plain shifts to bring its bit to the bottom, and the eighth step
        // yields the polynomial itself.
        T reg = T(i);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) ? T((reg >> 1) ^ polynomial) : T(reg >> 1);
        table[i] = reg;
    }
    return table;
}

constexpr CrcTable<quint8> crc8Table = normalTable<quint8, 8>(0x31);
constexpr CrcTable<quint16> crc16NormalTable = normalTable<quint16, 16>(0x1021);
constexpr CrcTable<quint16> crc16ReflectedTable = reflectedTable<quint16>(0xA001);
constexpr CrcTable<quint32> crc32Table = reflectedTable<quint32>(0xEDB88320u);

const quint8 *bytesOf(const QByteArray &data)
{
    // The pointer stays valid only while data is alive and unchanged.
    return reinterpret_cast<const quint8 *>(data.constData());
}

quint8 crc8NormalFeed(quint8 reg, const quint8 *data, int length)
{
    // The register is one byte wide, so the table entry replaces it whole. With length 0 the seed
    // comes back and data is not read.
    for (int i = 0; i < length; ++i)
        reg = crc8Table[reg ^ data[i]];
    return reg;
}

quint16 crc16NormalFeed(quint16 reg, const quint8 *data, int length)
{
    for (int i = 0; i < length; ++i)
        reg = quint16(reg << 8) ^ crc16NormalTable[(reg >> 8) ^ data[i]];
    return reg;
}

quint16 crc16ReflectedFeed(quint16 reg, const quint8 *data, int length)
{
    // The mask keeps the index in 0..255, since the register's high byte would otherwise reach it.
    for (int i = 0; i < length; ++i)
        reg = quint16(reg >> 8) ^ crc16ReflectedTable[(reg ^ data[i]) & 0xFF];
    return reg;
}

} // namespace

quint8 crc8Maxim(const quint8 *data, int length)
{
    quint8 reg = 0x00;
    for (int i = 0; i < length; ++i) {
        quint8 byte = data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // 0x8C is 0x31 with its bits reversed, since bits enter lowest first here. A single
            // byte 0x01 gives 0x5E.
            reg = ((reg ^ byte) & 1) ? quint8((reg >> 1) ^ 0x8C) : quint8(reg >> 1);
            byte >>= 1;
        }
    }
    return reg;
}
quint8 crc8Maxim(const QByteArray &data)
{
    return crc8Maxim(bytesOf(data), data.size());
}
quint8 crc8Maxim(const QVector<quint8> &data)
{
    return crc8Maxim(data.constData(), data.size());
}

quint8 crc8Nrsc5(const quint8 *data, int length)
{
    return crc8NormalFeed(0xFF, data, length);
}
quint8 crc8Nrsc5(const QByteArray &data)
{
    return crc8Nrsc5(bytesOf(data), data.size());
}
quint8 crc8Nrsc5(const QVector<quint8> &data)
{
    return crc8Nrsc5(data.constData(), data.size());
}

quint16 crc16Ccitt(const quint8 *data, int length)
{
    return crc16NormalFeed(0xFFFF, data, length);
}
quint16 crc16Ccitt(const QByteArray &data)
{
    return crc16Ccitt(bytesOf(data), data.size());
}
quint16 crc16Ccitt(const QVector<quint8> &data)
{
    return crc16Ccitt(data.constData(), data.size());
}

quint16 crc16Arc(const QByteArray &data)
{
    // Same table as crc16Modbus; only the seed differs, 0 here and 0xFFFF there.
    return crc16ReflectedFeed(0x0000, bytesOf(data), data.size());
}
quint16 crc16Arc(const QVector<quint8> &data)
{
    return crc16ReflectedFeed(0x0000, data.constData(), data.size());
}

quint16 crc16Modbus(const quint8 *data, int length)
{
    return crc16ReflectedFeed(0xFFFF, data, length);
}
quint16 crc16Modbus(const QByteArray &data)
{
    return crc16Modbus(bytesOf(data), data.size());
}
quint16 crc16Modbus(const QVector<quint8> &data)
{
    return crc16Modbus(data.constData(), data.size());
}

quint16 crc16En13757(const quint8 *data, int length)
{
    quint16 reg = 0x0000;
    for (int i = 0; i < length; ++i) {
        reg ^= quint16(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000) ? quint16((reg << 1) ^ 0x3D65) : quint16(reg << 1);
    }
    // Because of this inversion, no data gives 0xFFFF.
    return quint16(~reg);
}
quint16 crc16En13757(const QByteArray &data)
{
    return crc16En13757(bytesOf(data), data.size());
}
quint16 crc16En13757(const QVector<quint8> &data)
{
    return crc16En13757(data.constData(), data.size());
}

quint32 crc32(const quint8 *data, int length)
{
    quint32 reg = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i)
        reg = (reg >> 8) ^ crc32Table[(reg ^ data[i]) & 0xFF];
    // Seed and final inversion cancel out for no data, which gives 0.
    return ~reg;
}
quint32 crc32(const QByteArray &data)
{
    return crc32(bytesOf(data), data.size());
}
quint32 crc32(const QVector<quint8> &data)
{
    return crc32(data.constData(), data.size());
}

int crc16TableIndex(quint8 highByte)
{
    for (int i = 0; i < 256; ++i) {
        if ((crc16ReflectedTable[i] >> 8) == highByte)
            return i;
    }
    return 0;
}

quint16 crc16PatchBytes(quint16 wanted, quint16 current)
{
    // The reflected step is reg' = (reg >> 8) ^ T[(reg ^ byte) & 0xFF]; the table's high
    // bytes are a permutation of 0..255, so the table index of each step, and with it
    // each byte, follows from the high byte the step must produce.
    const int i = crc16TableIndex(quint8(wanted >> 8));
    // The last step leaves (previous register >> 8) ^ T[i], so this is the high byte the first
    // step must produce.
    const quint8 h1 = quint8(wanted & 0xFF) ^ quint8(crc16ReflectedTable[i] & 0xFF);
    const quint8 d = quint8(current >> 8) ^ quint8(i);
    const int j = crc16TableIndex(h1);
    const quint8 x0 = quint8(current & 0xFF) ^ quint8(j);
    const quint8 x1 = d ^ quint8(crc16ReflectedTable[j] & 0xFF);
    // From current 0x1234 to wanted 0: i, h1 and j are 0, x0 is 0x34 and x1 is 0x12, giving
    // 0x3412.
    return quint16(x0 << 8 | x1);
}

bool hasSlot(QObject *object, const char *signature)
{
    if (!object)
        return false;
    // indexOfSlot compares normalised text, so "f( const QString & )" has to become "f(QString)"
    // first; inherited slots are found too.
    const QByteArray normalized =
        QMetaObject::normalizedSignature(QString::fromUtf8(signature).toLocal8Bit().constData());
    return object->metaObject()->indexOfSlot(normalized.constData()) >= 0;
}

} // namespace vexa

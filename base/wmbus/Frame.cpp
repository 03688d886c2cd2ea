/*
 * Gives the frame layer its CRC entry points, where the container overloads clip their range
 * before any byte is read, and the block arithmetic that turns an L field into sizes.
 */
#include "wmbus/Frame.h"

#include "util/Checksums.h"

namespace {

int rangeCrc(const quint8* data, int size, int start, int count)
{
    if (start < 0)
        return -1;
    const int last = size - 1;
    const int end = count == 0 ? last : qMin(start + count - 1, last);
    if (end < start)
        return -1;
    return vexa::crc16En13757(data + start, end - start + 1);
}

} // namespace

namespace talvix {

int crc16En13757(const QVector<quint8>& bytes, int start, int count)
{
    return rangeCrc(bytes.constData(), bytes.size(), start, count);
}

int crc16En13757(const QByteArray& bytes, int start, int count)
{
    return rangeCrc(reinterpret_cast<const quint8*>(bytes.constData()), bytes.size(), start, count);
}

int crc16En13757(const quint8* data, int length)
{
    return vexa::crc16En13757(data, length);
}

int wmbusPacketLength(quint8 lField)
{
    // L counts neither itself nor the CRCs: L = 25 gives 25 + 3 + 2 * (31 >> 4) = 30 bytes, a
    // 12-byte first block and one of 18.
    return lField + 3 + 2 * ((lField + 6) >> 4);
}

int wmbusBlockCount(quint8 lField)
{
    return ((lField + 6) >> 4) + 1;
}

int wmbusLastBlockLength(quint8 lField)
{
    // A result of 0 needs care in the caller: L = 25 gives 0 although the last block holds 16
    // bytes, while L = 30 gives 5.
    return (int(lField) - 9) % 16;
}

} // namespace talvix

namespace wmbus {

void registerFrameTypes()
{
    qRegisterMetaType<FieldsStruct>("FieldsStruct");
    qRegisterMetaType<DevStruct>("DevStruct");
    qRegisterMetaType<DataStruct>("DataStruct");
    qRegisterMetaType<DataVector>("DataVector");
    qRegisterMetaType<QVector<quint8>>("QVector<quint8>");
}

} // namespace wmbus

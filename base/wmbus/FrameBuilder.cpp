/*
 * Serialises a request and its records into one byte array, adding the block CRCs while it writes.
 * The headers go first with placeholders for the L field and the first CRC, because both depend on
 * the final length. Record bytes then pass through Writer, which closes each full block by itself.
 * The last partial block, the L field and the first block's CRC are completed at the end, in that
 * order.
 */
#include "wmbus/FrameBuilder.h"

#include "wmbus/Texts.h"

namespace wmbus {

namespace {

constexpr int maxBlockBytes = 11;
constexpr int maxLField = 255;

class Writer
{
public:
    explicit Writer(QByteArray& frame)
        : m_frame(frame)
    {
    }

    void byte(quint8 value) { m_frame.append(char(value)); }
    void word(quint16 value)
    {
        byte(quint8(value));
        byte(quint8(value >> 8));
    }
    void dword(quint32 value)
    {
        word(quint16(value));
        word(quint16(value >> 16));
    }
    // Must be called before anything else is appended, as it covers the bytes at the very end; the
    // high byte goes first.
    void crcOfLast(int count)
    {
        const int crc = talvix::crc16En13757(m_frame, m_frame.size() - count, count);
        byte(quint8(crc >> 8));
        byte(quint8(crc));
    }
    // A record byte; a completed 16-byte block gets its CRC at once.
    void recordByte(quint8 value)
    {
        byte(value);
        // The first 12 bytes and each 18-byte block before this one leave 16 data bytes at sizes
        // 28, 46, 64 and so on.
        if ((m_frame.size() - 10) % 18 == 0)
            crcOfLast(16);
    }
    // DIB and VIB bytes carry the extension bit on every byte but the last.
    void block(const QVector<quint8>& bytes)
    {
        for (int i = 0; i < bytes.size(); ++i) {
            const bool more = i + 1 < bytes.size();
            // Bit 7 of the given bytes is overwritten: 0x04, 0x10 is sent as 0x84, 0x10.
            recordByte(more ? quint8(bytes.at(i) | 0x80) : quint8(bytes.at(i) & 0x7F));
        }
    }

private:
    QByteArray& m_frame;
};

void writeHeaders(Writer& w, const FrameRequest& r)
{
    w.byte(0xFF);
    w.byte(quint8(r.header));
    w.word(r.own.manId);
    w.dword(r.own.identNum);
    w.byte(r.own.ver);
    w.byte(r.own.devType);
    w.word(0xFFFF);
    w.byte(quint8(r.header >> 8));
    // longHeader has to agree with the CI byte taken from header, because parseFrame picks the
    // header length from that byte alone.
    if (r.longHeader) {
        w.dword(r.slaveIdent);
        w.word(quint16(r.slaveManVerType));
        w.byte(quint8(r.slaveManVerType >> 16));
        w.byte(quint8(r.slaveManVerType >> 24));
    }
    w.byte(quint8(r.header >> 16));
    w.byte(quint8(r.header >> 24));
    w.word(r.config);
}

} // namespace

bool buildFrame(const FrameRequest& request, const DataVector& records, QByteArray& frame, QString& error)
{
    frame.clear();
    Writer w(frame);
    writeHeaders(w, request);
    // The L byte and the two CRC placeholders do not count: a short header of 17 bytes gives 14, a
    // long one of 25 gives 22.
    int lField = frame.size() - 3;
    for (int n = 0; n < records.size(); ++n) {
        const DataStruct& record = records.at(n);
        if (record.dib.size() > maxBlockBytes) {
            error = texts::tr(texts::sizePrefix) + QString::number(n) + texts::tr(texts::dibSizeSuffix);
            return false;
        }
        if (record.vib.size() > maxBlockBytes) {
            error = texts::tr(texts::sizePrefix) + QString::number(n) + texts::tr(texts::vibSizeSuffix);
            return false;
        }
        lField += record.dib.size() + record.vib.size() + record.data.size();
        // Tested before the record is written, so the value always fits the single L byte.
        if (lField > maxLField) {
            error = texts::tr(texts::frameTooLarge);
            return false;
        }
        w.block(record.dib);
        w.block(record.vib);
        for (quint8 b : record.data)
            w.recordByte(b);
    }
    const int lastBlock = talvix::wmbusLastBlockLength(quint8(lField));
    // A size of 12 plus a multiple of 18 means recordByte() has already closed the last block.
    // Without records, a short header has 17 bytes and L = 14, so the last 5 get their CRC here.
    if ((frame.size() - 12) % 18 != 0 && lastBlock > 0)
        w.crcOfLast(lastBlock);
    frame[0] = char(lField);
    // The L field is covered by this CRC and has to be in place before it.
    const int crc = talvix::crc16En13757(frame, 0, 10);
    frame[10] = char(crc >> 8);
    frame[11] = char(crc);
    return true;
}

} // namespace wmbus

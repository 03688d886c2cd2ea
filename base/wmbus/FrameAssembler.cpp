/*
 * Collects a byte stream in one buffer and decides from the buffer's size alone which block has
 * just been completed. The first byte kept is taken as the L field and fixes m_expected. The first
 * block is tested at 12 bytes, inner blocks every 18 bytes after it, and the last one at
 * m_expected. A failed test drops the front of the buffer and looks for a new L field in what is
 * left, so m_buffer and m_expected have to change together.
 */
#include "wmbus/FrameAssembler.h"

#include "wmbus/Frame.h"
#include "wmbus/HexText.h"
#include "wmbus/Texts.h"

namespace wmbus {

namespace {

// Bytes up to this value cannot be an L field: a frame holds at least its first block.
constexpr quint8 maxNonLength = 13;
constexpr int firstBlockSize = 12;
constexpr int innerBlockSize = 18;
constexpr int blockData = 16;

// Stored CRCs have the high byte first, unlike the low-byte-first words in the headers.
int storedCrc(const QVector<quint8>& bytes, int at)
{
    return (bytes.at(at) << 8) | bytes.at(at + 1);
}

} // namespace

void FrameAssembler::setLogSink(LogSink sink)
{
    m_log = std::move(sink);
}

void FrameAssembler::clear()
{
    m_buffer.clear();
    m_expected = 0;
}

bool FrameAssembler::addByte(quint8 byte)
{
    if (m_buffer.isEmpty())
        return startFrame(byte);
    m_buffer.append(byte);
    const int size = m_buffer.size();
    if (size == firstBlockSize) {
        testFirstBlock();
        return false;
    }
    // This has to come before the inner-block test: with L = 25 the size 30 fits both, and only
    // the last-block test can report a complete frame.
    if (size == m_expected)
        return testLastBlock();
    // Sizes 30, 48, 66 and so on end an inner block: 12 bytes, then 16 data bytes and 2 CRC bytes
    // each time.
    if (size > 29 && (size - firstBlockSize) % innerBlockSize == 0)
        testInnerBlock();
    return false;
}

bool FrameAssembler::startFrame(quint8 byte)
{
    if (byte > maxNonLength) {
        m_buffer.append(byte);
        m_expected = talvix::wmbusPacketLength(byte);
    }
    return false;
}

void FrameAssembler::testFirstBlock()
{
    const int crc = talvix::crc16En13757(m_buffer.constData(), 10) & 0xFFFF;
    if (crc != storedCrc(m_buffer, 10)) {
        // The rejected L byte must go first, or realign() would stop at it again and keep the same
        // false start.
        m_buffer.removeFirst();
        realign();
        return;
    }
    if (m_log)
        log(texts::tr(texts::firstBlockOk) + tail(firstBlockSize) + texts::tr(texts::fullLength)
            + QString::number(m_expected));
}

bool FrameAssembler::testLastBlock()
{
    const int remainder = talvix::wmbusLastBlockLength(m_buffer.first());
    // The L field is at least 14 here, so a second block exists and remainder 0 means a full one.
    const int n = remainder == 0 ? blockData : remainder;
    if (m_log)
        log(texts::tr(texts::lastBlock) + tail(n + 2) + texts::tr(texts::lastBlockLength) + QString::number(n)
            + texts::tr(texts::plusCrc));
    const int size = m_buffer.size();
    const int crc = talvix::crc16En13757(m_buffer.constData() + size - n - 2, n) & 0xFFFF;
    const int received = storedCrc(m_buffer, size - 2);
    if (crc == received)
        return true;
    if (m_log)
        log(texts::tr(texts::badLastCrc) + crcText(received) + texts::tr(texts::expected) + crcText(crc));
    // Only the damaged block is kept, since a new frame may have begun inside it.
    keepLast(n + 2);
    realign();
    return false;
}

void FrameAssembler::testInnerBlock()
{
    if (m_log)
        log(texts::tr(texts::innerBlock) + tail(innerBlockSize) + texts::tr(texts::innerBlockLength));
    const int size = m_buffer.size();
    const int crc = talvix::crc16En13757(m_buffer.constData() + size - innerBlockSize, blockData) & 0xFFFF;
    const int received = storedCrc(m_buffer, size - 2);
    if (crc == received)
        return;
    if (m_log)
        log(texts::tr(texts::badInnerCrc) + crcText(received) + texts::tr(texts::expected) + crcText(crc));
    keepLast(innerBlockSize);
    realign();
}

void FrameAssembler::keepLast(int count)
{
    m_buffer.remove(0, m_buffer.size() - count);
}

// The bytes left are not examined again: a frame that starts inside them is tested only
// by the bytes still to come.
void FrameAssembler::realign()
{
    int skip = 0;
    while (skip < m_buffer.size() && m_buffer.at(skip) <= maxNonLength)
        ++skip;
    m_buffer.remove(0, skip);
    // After a failed test at most 18 bytes are left, and the shortest accepted L field, 14, gives
    // 19, so the expected size is still ahead of the buffer.
    m_expected = m_buffer.isEmpty() ? 0 : talvix::wmbusPacketLength(m_buffer.first());
}

void FrameAssembler::log(const QString& text) const
{
    // Calling an empty std::function throws, so callers test m_log first, which also spares them
    // building the text.
    m_log(text);
}

QString FrameAssembler::tail(int count) const
{
    return hexBytes(m_buffer.constData() + m_buffer.size() - count, count, QStringLiteral(" "), QString());
}

} // namespace wmbus

#pragma once

#include <QString>
#include <QVector>

#include <functional>

namespace wmbus {

// Assembles received bytes into frame-format-A frames one byte at a time, testing every
// block's CRC as soon as its last byte arrives and realigning after a damaged block.
class FrameAssembler
{
public:
    using LogSink = std::function<void(const QString&)>;

    // Log lines are only built while a sink is set.
    void setLogSink(LogSink sink);

    // True exactly when the buffer now holds a complete frame whose last block passed its
    // CRC test; the caller takes frame() and then clears.
    bool addByte(quint8 byte);

    const QVector<quint8>& frame() const { return m_buffer; }
    int expectedLength() const { return m_expected; }
    bool isEmpty() const { return m_buffer.isEmpty(); }
    void clear();

private:
    bool startFrame(quint8 byte);
    void testFirstBlock();
    bool testLastBlock();
    void testInnerBlock();
    void keepLast(int count);
    void realign();
    void log(const QString& text) const;
    QString tail(int count) const;

    QVector<quint8> m_buffer;
    int m_expected = 0;
    LogSink m_log;
};

} // namespace wmbus

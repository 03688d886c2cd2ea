#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace talvix {

// Bytes viewed where they stand, so that a block is decoded without being copied. The
// bytes must outlive the view.
class ByteSpan
{
public:
    ByteSpan() = default;
    ByteSpan(const quint8 *data, int size)
        : m_data(data)
        , m_size(size)
    {
    }
    ByteSpan(const QByteArray &bytes)
        : m_data(reinterpret_cast<const quint8 *>(bytes.constData()))
        , m_size(bytes.size())
    {
    }
    ByteSpan(const QVector<quint8> &bytes)
        : m_data(bytes.constData())
        , m_size(bytes.size())
    {
    }

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    quint8 at(int i) const { return m_data[i]; }
    const quint8 *data() const { return m_data; }
    ByteSpan mid(int from, int count) const { return ByteSpan(m_data + from, count); }
    // Two upper-case hex digits per byte, without separators.
    QString toHex() const
    {
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char *>(m_data), m_size);
        return QString::fromLatin1(view.toHex().toUpper());
    }

private:
    const quint8 *m_data = nullptr;
    int m_size = 0;
};

} // namespace talvix

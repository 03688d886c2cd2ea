/*
 * Formats bytes and CRC values for log lines, each byte as two digits between the caller's texts.
 */
#include "wmbus/HexText.h"

#include "util/Conversions.h"

namespace wmbus {

QString hexBytes(const quint8* data, int count, const QString& before, const QString& after)
{
    QString text;
    text.reserve(count * (2 + before.size() + after.size()));
    for (int i = 0; i < count; ++i)
        text += before + vexa::intToHex(data[i], 2, false) + after;
    return text;
}

QString hexList(const quint8* data, int count)
{
    QString text = hexBytes(data, count, QString(), QStringLiteral(" "));
    // Removes the blank after the last byte; with a count of 0 the text is empty and stays so.
    text.chop(1);
    return text;
}

QString crcText(int crc)
{
    // The cast drops everything above the low 16 bits.
    return vexa::intToHex(quint16(crc), 4, true);
}

} // namespace wmbus

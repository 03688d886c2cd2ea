#pragma once

#include <QString>

namespace wmbus {

// Bytes as two upper-case hexadecimal digits each, every one framed by the given texts.
QString hexBytes(const quint8* data, int count, const QString& before, const QString& after);

// The list form of the received-bytes log lines: digit pairs separated by single blanks.
QString hexList(const quint8* data, int count);

// A CRC as "0x" and four digits.
QString crcText(int crc);

} // namespace wmbus

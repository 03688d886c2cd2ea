#pragma once

#include "mbustypes/MbusTypes.h"

#include <QByteArray>
#include <QVector>

namespace talvix {

// EN 13757 CRC over a range of a frame. A count of 0 runs to the last byte, the end is
// clipped to the last byte, and an empty range gives -1; only the low 16 bits are the CRC.
int crc16En13757(const QVector<quint8>& bytes, int start, int count);
int crc16En13757(const QByteArray& bytes, int start, int count);
int crc16En13757(const quint8* data, int length);

// Length arithmetic of frame format A, from the L field.
int wmbusPacketLength(quint8 lField);
int wmbusBlockCount(quint8 lField);
int wmbusLastBlockLength(quint8 lField);

} // namespace talvix

namespace wmbus {

// Registers the frame types under the names used in queued signal connections.
void registerFrameTypes();

} // namespace wmbus

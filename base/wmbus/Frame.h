#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

// Header fields of the link and transport layers of one wireless M-Bus frame.
struct FieldsStruct {
    quint8 cField = 0;
    quint8 ciField = 0;
    quint8 accessNum = 0;
    quint8 status = 0;
    quint16 config = 0;
};

// One device address as it stands in a link or long transport header.
struct DevStruct {
    quint32 identNum = 0;
    quint16 manId = 0;
    quint8 ver = 0;
    quint8 devType = 0;
};

// One raw data record: DIB, VIB and data bytes as they stand in the frame.
struct DataStruct {
    QVector<quint8> dib;
    QVector<quint8> vib;
    QVector<quint8> data;
};

using DataVector = QVector<DataStruct>;

bool operator==(const FieldsStruct& a, const FieldsStruct& b);
bool operator==(const DevStruct& a, const DevStruct& b);
bool operator==(const DataStruct& a, const DataStruct& b);
inline bool operator!=(const DevStruct& a, const DevStruct& b) { return !(a == b); }

Q_DECLARE_METATYPE(FieldsStruct)
Q_DECLARE_METATYPE(DevStruct)
Q_DECLARE_METATYPE(DataStruct)
Q_DECLARE_METATYPE(DataVector)
Q_DECLARE_METATYPE(QVector<quint8>)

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

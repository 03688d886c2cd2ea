#pragma once

#include <QMetaType>
#include <QVector>

// The M-Bus record types that the radio driver fills from a frame and the record decoder
// and the metering dictionaries read: a leaf, so neither side has to include the other.

// Header fields of the link and transport layers of one wireless M-Bus frame.
struct FieldsStruct
{
    quint8 cField = 0;
    quint8 ciField = 0;
    quint8 accessNum = 0;
    quint8 status = 0;
    quint16 config = 0;
};

// One device address as it stands in a link or long transport header.
struct DevStruct
{
    quint32 identNum = 0;
    quint16 manId = 0;
    quint8 ver = 0;
    quint8 devType = 0;
};

// One raw data record: DIB, VIB and data bytes as they stand in the frame.
struct DataStruct
{
    QVector<quint8> dib;
    QVector<quint8> vib;
    QVector<quint8> data;
};

using DataVector = QVector<DataStruct>;

bool operator==(const FieldsStruct& a, const FieldsStruct& b);
bool operator==(const DevStruct& a, const DevStruct& b);
bool operator==(const DataStruct& a, const DataStruct& b);
inline bool operator!=(const DevStruct& a, const DevStruct& b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(FieldsStruct)
Q_DECLARE_METATYPE(DevStruct)
Q_DECLARE_METATYPE(DataStruct)
Q_DECLARE_METATYPE(DataVector)
Q_DECLARE_METATYPE(QVector<quint8>)

/*
 * Writes decoded records as short comma-separated texts and builds a device to decode for, so
 * tests can compare whole lists and a mismatch shows readable values.
 */
#pragma once

#include "metering/ErrorFlagRecord.h"
#include "metering/Identifiers.h"
#include "metering/ValueRecord.h"
#include "mbustypes/MbusTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

// "edId,titleId,val,prefixNum,postfixNum", so that whole records compare in one step.
inline QString describeRecord(const talvix::ValueRecord &r)
{
    // A record of 10, 44, "12.345", 0, 0 becomes "10,44,12.345,0,0".
    return QStringLiteral("%1,%2,%3,%4,%5").arg(r.edId).arg(r.titleId).arg(r.val).arg(r.prefixNum).arg(r.postfixNum);
}

inline QStringList describeRecords(const QVector<talvix::ValueRecord> &records)
{
    QStringList list;
    for (const talvix::ValueRecord &r : records)
        list << describeRecord(r);
    return list;
}

// "errorCode in 8 hex digits,prefixNum,postfixNum" of each flag record.
inline QStringList describeFlags(const QVector<talvix::ErrorFlagRecord> &flags)
{
    QStringList list;
    // Padding to 8 digits keeps leading zeros: 0x102 with no prefix or postfix gives
    // "00000102,0,0".
    for (const talvix::ErrorFlagRecord &f : flags)
        list << QStringLiteral("%1,%2,%3").arg(f.errorCode, 8, 16, QLatin1Char('0')).arg(f.prefixNum).arg(f.postfixNum);
    return list;
}

// Tests vary type, maker and version, on which decoding depends; the identification number is
// fixed.
inline DevStruct testDevice(int type, const QString &maker = QStringLiteral("ABC"), int version = 1)
{
    DevStruct dev;
    dev.devType = quint8(type);
    dev.manId = talvix::manufacturerIdFromText(maker);
    dev.ver = quint8(version);
    dev.identNum = 0x12345678;
    return dev;
}

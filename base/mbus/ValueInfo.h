#pragma once

#include "mbus/ByteSpan.h"
#include "metering/ValueRecord.h"
#include "mbustypes/MbusTypes.h"

#include <QString>
#include <QStringView>

// Decoding of the value information (VIF and VIFEs) of one M-Bus data record into the unit,
// title, channel, tariff and scaled value of a value record. Each decoder returns whether it
// recognised the record; `toOther` tells the walk to file the record in the other list.
namespace talvix {

bool decodePrimaryVif(QStringView value, ByteSpan dib, quint8 vif, const DevStruct &device, ValueRecord &record,
                      QString &trace);
bool decodeVifeFB(QStringView value, ByteSpan dib, quint8 vife, const DevStruct &device, ValueRecord &record,
                  bool &toOther, QString &trace);
bool decodeVifeFD(QStringView value, ByteSpan dib, quint8 vife, const DevStruct &device, ValueRecord &record,
                  bool &toOther, QString &trace);
bool decodeVifeFF(QStringView value, ByteSpan dib, quint8 vife, const DevStruct &device, ValueRecord &record,
                  bool &toOther, QString &trace);

// US units marker (VIFE 0x3D) after a decoded primary VIF; true when the unit changed.
bool applyUsUnits(quint8 vif, ValueRecord &record);
// Correction factor VIFE E111 0nnn; false for any other VIFE.
bool applyCorrectionFactor(quint8 vife, ValueRecord &record);
// Value and unit of a plain-text VIF; false when the unit is not one the system knows.
bool parsePlainTextUnit(quint8 deviceType, QString value, const QString &unitText, ValueRecord &record);
// Channel number of a record with a single DIFE.
bool channelFromDife(quint8 dife, ValueRecord &record);

} // namespace talvix

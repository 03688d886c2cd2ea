#pragma once

#include "metering/ValueRecord.h"

#include <QJsonObject>

// Which values of a device are its main readings, and the kinds of units.
namespace talvix {

bool isMainEnergyValue(quint8 deviceType, quint16 titleId);
bool isMainVolumeValue(quint8 deviceType, quint16 titleId);
// `extended` also accepts the further volume and mass titles of heat meters.
bool isMainValue(quint8 deviceType, const ValueRecord &record, bool extended);
bool isMainValueAt(quint8 deviceType, const ValueRecord &record, qint32 prefixNum, qint32 postfixNum, bool extended);
bool isMainValueJson(int resourceCode, const QJsonObject &json);

int resourceOfDeviceType(quint8 deviceType);

bool isElectricEnergyUnit(quint16 edId);
bool isVolumeUnit(quint16 edId);
bool isHeatUnit(quint16 edId);

} // namespace talvix

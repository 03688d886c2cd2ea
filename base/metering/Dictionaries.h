#pragma once

#include <QString>

// Code-to-name dictionaries of the metering domain. A code outside a table gives the
// function's fixed fallback; list fillers rely on it to find the end of a table.
namespace talvix {

// Device types (M-Bus medium codes)
QString mbusDeviceTypeName(quint8 type);
bool isWaterDevice(quint8 type);
bool isGasDevice(quint8 type);
bool isElectricityDevice(quint8 type);
bool isHeatDevice(quint8 type);
bool isCompositeDevice(quint8 type);
QString resourceShortCode(quint8 type);
int deviceTypeFromShortCode(const QString &text);

// Resources, devices and premises
int resourceCodeFromText(const QString &text);
QString resourceName(quint16 code);
QString dataFormatName(unsigned format);
QString deviceRoleName(quint8 role);
QString deviceStateName(quint16 state);
QString objectTypeName(quint16 type);
QString concentratorTypeName(quint8 type);
QString concentratorEventName(quint8 event);

// Value titles and units of value records
QString valueTitleName(quint16 titleId);
QString unitName(quint16 edId);

// Time units of value information blocks
QString durationUnitName(int code);
QString periodUnitName(int code);
quint16 durationUnitId(unsigned code);

// Device command queue
QString deviceCommandName(quint8 command);
QString deviceCommandStateName(quint8 state);
QString deviceCommandResultName(quint8 result);
QString deviceCommandOptionName(int option);

// Server replies
QString resultTypeName(int type);
QString resultTypeKeyword(int type);

// User accounts
QString userRoleName(quint16 role);
QString userStateName(quint8 state);
bool isKnownUserRole(quint16 role);

} // namespace talvix

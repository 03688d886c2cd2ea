/*
 * Decides which value records count as main readings of a device, and sorts unit ids into electric
 * energy, volume and heat. The answer depends on the device type and the value's title together.
 * isMainValue combines the single tests, and the variants for a fixed channel and for JSON both
 * end in it.
 */
#include "metering/MainValues.h"

#include "metering/Dictionaries.h"
#include "metering/ValueTexts.h"

#include <initializer_list>

namespace talvix {

namespace {

bool isOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value)
            return true;
    }
    return false;
}

// The device type a resource code stands for in the main-reading tests.
quint8 deviceTypeOfResource(int resourceCode)
{
    // Gives one type per resource, while resourceOfDeviceType accepts several. Going there and
    // back can change the type: 7 gives resource 2, which gives 22.
    switch (resourceCode) {
    case 2:
        return 22;
    case 3:
        return 6;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

} // namespace

// Title 1 counts for both kinds of device, but title 4 counts for heat devices and not for
// electricity ones.
bool isMainEnergyValue(quint8 deviceType, quint16 titleId)
{
    if (isElectricityDevice(deviceType))
        return titleId == 1 || titleId == 2;
    if (isHeatDevice(deviceType))
        return titleId == 1 || titleId == 4;
    return false;
}

bool isMainVolumeValue(quint8 deviceType, quint16 titleId)
{
    if (isWaterDevice(deviceType))
        return titleId == 5 || titleId == 44;
    if (isGasDevice(deviceType))
        return titleId == 5 || titleId == 45;
    return false;
}

// The tests add up, so a type in several groups gets the titles of each. The extended heat list
// holds the composite titles plus 33, 39, 53 and 54.
bool isMainValue(quint8 deviceType, const ValueRecord &record, bool extended)
{
    const quint16 title = record.titleId;
    if (isMainEnergyValue(deviceType, title) || isMainVolumeValue(deviceType, title))
        return true;
    if (isCompositeDevice(deviceType) && isOneOf(title, {5, 28, 44, 46}))
        return true;
    return extended && isHeatDevice(deviceType) && isOneOf(title, {5, 28, 33, 39, 44, 46, 53, 54});
}

// Both numbers must match exactly; 0 is compared like any other number and is no wildcard.
bool isMainValueAt(quint8 deviceType, const ValueRecord &record, qint32 prefixNum, qint32 postfixNum, bool extended)
{
    return record.prefixNum == prefixNum && record.postfixNum == postfixNum
           && isMainValue(deviceType, record, extended);
}

// The extended titles are off here, so title 33 is refused whatever the resource code.
bool isMainValueJson(int resourceCode, const QJsonObject &json)
{
    return isMainValue(deviceTypeOfResource(resourceCode), valueRecordFromJson(json), false);
}

int resourceOfDeviceType(quint8 deviceType)
{
    switch (deviceType) {
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
    case 12:
        return 6;
    case 6:
    case 21:
        return 3;
    case 7:
    case 22:
        return 2;
    default:
        return 0;
    }
}

bool isElectricEnergyUnit(quint16 edId)
{
    return isOneOf(edId, {1, 2, 34, 42});
}

// Units 77 and 82 count as volumes here but have no scale in UnitConversion.cpp, so
// convertEnergyUnit leaves them as they are.
bool isVolumeUnit(quint16 edId)
{
    return isOneOf(edId, {10, 11, 77, 82});
}

// Holds the joule and calorie units of UnitConversion.cpp, plus 21, 37, 38, 39 and 83, which have
// no scale there.
bool isHeatUnit(quint16 edId)
{
    return isOneOf(edId, {5, 6, 7, 8, 9, 21, 23, 35, 36, 37, 38, 39, 83});
}

} // namespace talvix

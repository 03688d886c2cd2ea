#pragma once

#include "metering/ValueRecord.h"

#include <QJsonObject>

// Display texts of value records, from the decoder or from the server's JSON.
namespace talvix {

// Record from its JSON form; a missing number reads as 0 and "val" must be a string.
ValueRecord valueRecordFromJson(const QJsonObject &json);

// "(channel) title (tariff or pipe): value unit", the numbers worded by device type.
QString valueText(quint8 deviceType, const ValueRecord &record);
// The title with its numbers, worded by the title alone.
QString valueTitleText(const ValueRecord &record);
// The title of a JSON value with its numbers, worded by resource code.
QString valueTitleFromJson(int resourceCode, const QJsonObject &json);
// Title, value under `key` and unit of a JSON value; empty unless the key holds a non-empty string.
QString valueTextFromJson(int resourceCode, const QJsonObject &json, const QString &key);

// True for a quantity; `instantaneous` tells a momentary quantity from a cumulative one.
bool isQuantityValue(const ValueRecord &value, bool &instantaneous);

} // namespace talvix

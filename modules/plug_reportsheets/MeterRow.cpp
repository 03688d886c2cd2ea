/*
 * Turns the JSON of a premises row into meter records: premisesMeters takes out the device array,
 * and read unpacks one element of it. In checked mode read rejects a malformed element before it
 * writes to the output, so a refused record stays untouched.
 */
#include "MeterRow.h"

#include "SheetCells.h"

#include <QJsonObject>

namespace plug_reportsheets {

bool MeterRow::read(const QJsonValue& value, bool checked, MeterRow* meter)
{
    if (checked && !value.isObject())
        return false;
    // Unchecked, a value that is no object becomes an empty one here, and the fields below fall to
    // their defaults.
    const QJsonObject json = value.toObject();
    const QJsonValue start = json.value(QLatin1String("startValues"));
    const QJsonValue end = json.value(QLatin1String("endValues"));
    if (checked && !(start.isArray() && end.isArray()))
        return false;
    meter->devType = static_cast<quint8>(json.value(QLatin1String("devType")).toInt());
    // Missing or non-numeric gives 1, the same default as in the struct.
    meter->transKoef = json.value(QLatin1String("transKoef")).toInt(1);
    meter->zavNum = json.value(QLatin1String("zavNum")).toString();
    meter->modelName = json.value(QLatin1String("modelName")).toString();
    meter->startDate = SheetCells::displayDate(json.value(QLatin1String("startDate")).toString());
    meter->endDate = SheetCells::displayDate(json.value(QLatin1String("endDate")).toString());
    meter->startValues = start.toArray();
    meter->endValues = end.toArray();
    return true;
}

bool MeterRow::premisesMeters(const QJsonValue& row, QJsonArray* meters)
{
    const QJsonValue devices = row.toObject().value(QLatin1String("devices"));
    if (!devices.isArray())
        return false;
    *meters = devices.toArray();
    return true;
}

} // namespace plug_reportsheets

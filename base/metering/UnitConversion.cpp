/*
 * Converts a value record to another unit or multiplies it by a whole factor, writing the result
 * back into the record's text. Each known unit belongs to a family and has a factor to that
 * family's base unit. A conversion goes from the source unit to the target family's base and is
 * then divided by the target's factor. Energy families convert into one another; volume and
 * pressure convert only within themselves.
 */
#include "metering/UnitConversion.h"

#include "util/Conversions.h"

namespace talvix {

namespace {

enum class Family { None, WattHour, Joule, Calorie, Volume, Pressure };

struct UnitScale
{
    quint16 unit;
    Family family;
    double factor; // of the family's base unit
};

// A factor of 1 marks the base unit of a family. 2.5 of unit 10 is 2.5 * 1000 / 1 = 2500 of unit
// 11.
const UnitScale kUnitScales[] = {
    {1, Family::WattHour, 1},   {2, Family::WattHour, 1e3}, {34, Family::WattHour, 1e6}, {42, Family::WattHour, 1e9},
    {5, Family::Joule, 1},      {6, Family::Joule, 1e3},    {35, Family::Joule, 1e6},    {36, Family::Joule, 1e9},
    {7, Family::Calorie, 1},    {8, Family::Calorie, 1e3},  {23, Family::Calorie, 1e6},  {9, Family::Calorie, 1e9},
    {10, Family::Volume, 1000}, {11, Family::Volume, 1},    {32, Family::Pressure, 1},   {33, Family::Pressure, 0.9807},
};

// Limits the source only: a unit with a higher number could be a target but would not be converted
// from.
const quint16 kLastSourceUnit = 42;
const int kConvertedDecimals = 2;

// Base-unit factors between the energy families. Joule to watt-hour uses its own
// rounded products per prefix in place of prefix times base factor.
const double kWattHourToJoule = 3600;
// The factors are rounded one by one and are not exact inverses: 4.1868 * 0.239 is about 1.0006,
// so converting there and back shifts a value slightly.
const double kCalorieToJoule = 4.1868;
const double kJouleToCalorie = 0.239;
const double kWattHourToCalorie = 859.5;
const double kCalorieToWattHour = 0.001163;

// Call this only with a joule unit, since any unit not listed gets the factor of unit 36.
double jouleToWattHour(quint16 unit)
{
    switch (unit) {
    case 5:
        return 0.00027778;
    case 6:
        return 0.27778;
    case 35:
        return 277.777778;
    default:
        return 277777.7777778; // 36, GJ
    }
}

const UnitScale *scaleOf(quint16 unit)
{
    for (const UnitScale &scale : kUnitScales) {
        if (scale.unit == unit)
            return &scale;
    }
    return nullptr;
}

bool isEnergy(Family family)
{
    return family == Family::WattHour || family == Family::Joule || family == Family::Calorie;
}

// The value in the source's base unit times the factor to the target family's base unit.
double toTargetBase(double value, const UnitScale &from, Family to)
{
    // These factors already contain the unit's prefix, so from.factor must not be applied again: 2
    // of unit 35 is 2 * 277.777778 = 555.555556 Wh.
    if (from.family == Family::Joule && to == Family::WattHour)
        return value * jouleToWattHour(from.unit);
    // Stays 1 within one family, where only the two unit scales matter.
    double factor = 1;
    if (from.family == Family::WattHour && to == Family::Joule)
        factor = kWattHourToJoule;
    else if (from.family == Family::Calorie && to == Family::Joule)
        factor = kCalorieToJoule;
    else if (from.family == Family::Joule && to == Family::Calorie)
        factor = kJouleToCalorie;
    else if (from.family == Family::WattHour && to == Family::Calorie)
        factor = kWattHourToCalorie;
    else if (from.family == Family::Calorie && to == Family::WattHour)
        factor = kCalorieToWattHour;
    return value * from.factor * factor;
}

} // namespace

// False means the text is not a number. True also covers records left unchanged, so compare edId
// with the target to learn whether the value is now in that unit.
bool convertEnergyUnit(quint16 targetUnit, ValueRecord &record)
{
    bool ok = false;
    const double value = vexa::strToDouble(record.val, &ok);
    if (!ok)
        return false;
    const UnitScale *from = scaleOf(record.edId);
    const UnitScale *to = scaleOf(targetUnit);
    // Equal units leave early, which keeps the original text instead of rounding it to two
    // decimals.
    if (!from || !to || record.edId > kLastSourceUnit || record.edId == targetUnit)
        return true;
    const bool sameFamily = from->family == to->family;
    if (!sameFamily && !(isEnergy(from->family) && isEnergy(to->family)))
        return true;
    // 1.5 of unit 2 to unit 6 is 1.5 * 1000 * 3600 / 1000 = 5400.
    const double converted = toTargetBase(value, *from, to->family) / to->factor;
    // Text and unit id change together, or the record would show a number in the wrong unit.
    record.val = vexa::doubleToStr(converted, kConvertedDecimals);
    record.edId = targetUnit;
    return true;
}

// Keeps the number of decimals, so "1.25" times 4 is written with two. Factor 1 returns before the
// text is read, and on false the record is unchanged.
bool multiplyValueText(int factor, ValueRecord &record)
{
    if (factor == 1)
        return true;
    const int point = record.val.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : record.val.size() - point - 1;
    if (decimals > 0) {
        bool ok = false;
        const double value = vexa::strToDouble(record.val, &ok);
        if (!ok)
            return false;
        record.val = vexa::doubleToStr(value * factor, decimals);
        return true;
    }
    const int value = vexa::strToInt(record.val, -1);
    if (value < 0)
        return false;
    // Widened before multiplying, because 2000000 * 5000 would overflow a 32-bit int.
    record.val = QString::number(qint64(value) * factor);
    return true;
}

} // namespace talvix

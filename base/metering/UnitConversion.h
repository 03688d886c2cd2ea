#pragma once

#include "metering/ValueRecord.h"

namespace talvix {

// Converts the record's value to the target unit where the pair is convertible (energy
// units among themselves, m³ and l, bar and kg/cm²), written with two decimals.
// False, record unchanged, when the value is not a number; an inconvertible pair
// (the same unit included) leaves the record unchanged and gives true.
bool convertEnergyUnit(quint16 targetUnit, ValueRecord &record);

// Multiplies the record's value by an integer factor, keeping its number of decimals.
// False for a value that does not read, and for a negative whole number.
bool multiplyValueText(int factor, ValueRecord &record);

} // namespace talvix

#pragma once

#include <QtGlobal>

#include <limits>

class QJsonValue;

// Whole numbers from the server's JSON. JSON numbers arrive as doubles: truncating 2.5,
// converting 1e30 or casting 65538 into 16 bits would each give a value the server never
// sent, so such values are refused instead.
namespace talvix {

// True, with the number in *out, when the value is a JSON number without a fraction
// within the 64-bit range; false (and *out untouched) for fractions, values beyond 64
// bits, strings, null and missing values.
bool readWholeNumber(const QJsonValue& value, qint64* out);

// A record identifier as servers send them: a whole number as readWholeNumber takes it, or
// a text holding a decimal whole number within 64 bits ("15"); false for anything else.
bool readIdentifier(const QJsonValue& value, qint64* out);

// The id a reference to another record names, as readIdentifier reads it; 0 ("none") for
// null, a missing value or anything that is no id.
qint64 referenceId(const QJsonValue& value);

// The whole number, or the fallback when readWholeNumber refuses the value.
qint64 wholeNumber(const QJsonValue& value, qint64 fallback);

// True, with the number in *out, when the value is a whole number within [minimum,
// maximum]: the range check of fixed-width fields (a status in 8 bits, an account type in
// 16), so 65538 is refused rather than read as 2.
bool readNumberInRange(const QJsonValue& value, qint64 minimum, qint64 maximum, qint64* out);

// The same into a fixed-width type, whose own limits are the default range.
template <typename Number>
bool readNumberAs(const QJsonValue& value, Number* out, qint64 minimum = qint64(std::numeric_limits<Number>::min()),
                  qint64 maximum = qint64(std::numeric_limits<Number>::max()))
{
    qint64 number = 0;
    if (!readNumberInRange(value, minimum, maximum, &number))
        return false;
    *out = Number(number);
    return true;
}

} // namespace talvix

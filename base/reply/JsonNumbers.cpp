/*
 * Turns JSON values into whole numbers. The other readers rest on readWholeNumber and add text
 * ids, a fallback or a range.
 */
#include "reply/JsonNumbers.h"

#include <QJsonValue>
#include <QString>

#include <cmath>

namespace talvix {

namespace {

// 2^63: the first double beyond the 64-bit range; -2^63 itself still fits.
const double kInt64Limit = 9223372036854775808.0;

} // namespace

bool readWholeNumber(const QJsonValue& value, qint64* out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The range test must come before the cast, as converting a double outside the 64-bit range is
    // undefined. NaN fails the first comparison, infinity the limits.
    if (std::trunc(number) != number || number < -kInt64Limit || number >= kInt64Limit)
        return false;
    *out = qint64(number);
    return true;
}

bool readIdentifier(const QJsonValue& value, qint64* out)
{
    if (!value.isString())
        return readWholeNumber(value, out);
    bool ok = false;
    // With base 10 fixed, "010" reads as 10 and "0x10" is refused.
    const qint64 number = value.toString().toLongLong(&ok, 10);
    if (ok)
        *out = number;
    return ok;
}

qint64 referenceId(const QJsonValue& value)
{
    qint64 number = 0;
    return readIdentifier(value, &number) ? number : 0;
}

qint64 wholeNumber(const QJsonValue& value, qint64 fallback)
{
    qint64 number = fallback;
    // The result can be ignored because a refusal leaves the fallback in place.
    readWholeNumber(value, &number);
    return number;
}

bool readNumberInRange(const QJsonValue& value, qint64 minimum, qint64 maximum, qint64* out)
{
    qint64 number = 0;
    if (!readWholeNumber(value, &number) || number < minimum || number > maximum)
        return false;
    *out = number;
    return true;
}

} // namespace talvix

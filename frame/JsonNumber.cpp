#include "frame/JsonNumber.h"

#include <QJsonValue>

#include <cmath>

namespace talvix {

namespace {

// 2^63: the first double beyond the 64-bit range; -2^63 itself still fits.
const double kInt64Limit = 9223372036854775808.0;

} // namespace

qint64 wholeNumber(const QJsonValue& value, qint64 fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < -kInt64Limit || number >= kInt64Limit)
        return fallback;
    return qint64(number);
}

} // namespace talvix

#pragma once

#include <QtGlobal>

class QJsonValue;

namespace talvix {

// A server field read as a whole number: the value when it is a number without a
// fraction that fits 64 bits, otherwise the fallback. Truncating 2.5 or converting
// 1e30 would give an integer the server never sent.
qint64 wholeNumber(const QJsonValue& value, qint64 fallback);

} // namespace talvix

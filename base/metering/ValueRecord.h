#pragma once

#include <QString>

namespace talvix {

// One measured value of a device; the JSON form from the server uses the same key names.
struct ValueRecord
{
    quint16 edId = 0;      // unit id, 0 = no unit
    quint16 titleId = 0;   // value title id, 0 = no title
    QString val;           // decimal text with "." as decimal point, or free text
    qint32 prefixNum = 0;  // channel or pipe number, 0 = none
    qint32 postfixNum = 0; // tariff or pipe number, 0 = none
};

} // namespace talvix

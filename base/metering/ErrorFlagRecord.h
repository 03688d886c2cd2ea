#pragma once

#include <QtGlobal>

namespace talvix {

// One error-flag word of a device with its channel and second number.
struct ErrorFlagRecord
{
    quint32 errorCode = 0;
    qint32 prefixNum = 0;
    qint32 postfixNum = 0;
};

} // namespace talvix

#pragma once

#include "metering/ErrorFlagRecord.h"
#include "mbustypes/MbusTypes.h"

#include <QJsonObject>
#include <QString>

namespace talvix {

// Error entry from the server's JSON; the flag word is read as an unsigned 32-bit number, so
// words with the top bit set keep their flags.
ErrorFlagRecord errorFlagRecordFromJson(const QJsonObject &json);

// One line per known flag of the device's type, "\n" between lines; a device type without
// flag texts gives the word in hexadecimal.
QString errorFlagsText(const DevStruct &device, quint32 flags, qint32 prefixNum, qint32 postfixNum);

} // namespace talvix

#pragma once

#include "wmbus/Frame.h"

#include <QString>

namespace talvix {

// One line per known flag of the device's type, "\n" between lines; a device type without
// flag texts gives the word in hexadecimal.
QString errorFlagsText(const DevStruct &device, quint32 flags, qint32 prefixNum, qint32 postfixNum);

} // namespace talvix

#pragma once

#include <QString>

namespace talvix {

// Text of a server error code; empty for an unused code up to the last known one,
// a fixed "unknown error" text above it.
QString serverErrorText(quint16 code);

} // namespace talvix

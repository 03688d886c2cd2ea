#pragma once

#include <QString>

namespace talvix {

// The server address of talvix.cfg as the client's session profile and the scheduler use
// it: "https://" in front of an address longer than 7 characters that has no "http://" or
// "https://", and a final "/".
QString normalisedServerUrl(const QString &url);

} // namespace talvix

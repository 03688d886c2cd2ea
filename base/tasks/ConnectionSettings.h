#pragma once

#include "http/ProxySettings.h"

#include <QString>

class QSettings;

namespace talvix {

// The connection part of a profile's talvix.cfg (server address, time-out, proxy) as the
// client's session profile and the scheduler both read it.
struct ConnectionSettings
{
    // Normalised as talvix::normalisedServerUrl does.
    QString serverUrl;
    int timeoutSeconds = 0;
    vexa::ProxySettings proxy;
    // Why the stored proxy password could not be revealed (the password is then empty);
    // empty when it was read. Each caller decides whether to report it.
    QString passwordError;

    // Reads the keys of the open file, each missing key with its default; keyDir is the
    // folder of the key that protects the proxy password (the profile root).
    static ConnectionSettings read(const QSettings &file, const QString &keyDir, const QString &defaultUrl,
                                   int defaultTimeoutSeconds);
};

} // namespace talvix

/*
 * Builds the connection settings of a profile in one pass over an open settings file. The plain
 * values come straight from their keys through one helper that puts in the default for a missing
 * key. The proxy password is read last, because it has to go through a SecretStore opened on the
 * key folder. A password that cannot be revealed does not stop the read: the other settings are
 * still returned, with the reason beside them.
 */
#include "tasks/ConnectionSettings.h"

#include "tasks/ServerAddress.h"
#include "tasks/SettingsKeys.h"
#include "util/SecretStore.h"

#include <QSettings>

namespace talvix {

namespace {

const int defaultProxyPort = 3128;
const char defaultProxyType[] = "http";

QVariant value(const QSettings &file, const char *key, const QVariant &defaultValue = QVariant())
{
    return file.value(QLatin1String(key), defaultValue);
}

} // namespace

ConnectionSettings ConnectionSettings::read(const QSettings &file, const QString &keyDir, const QString &defaultUrl,
                                            int defaultTimeoutSeconds)
{
    ConnectionSettings settings;
    // The default takes the same route as a stored address. A nine-character "meterhost" gets the
    // scheme and a final slash, the six-character "srv:80" only the slash, and a key that is
    // present but empty stays empty.
    settings.serverUrl = normalisedServerUrl(value(file, SettingsKeys::serverUrl, defaultUrl).toString());
    settings.timeoutSeconds = value(file, SettingsKeys::serverTimeout, defaultTimeoutSeconds).toInt();
    vexa::ProxySettings &proxy = settings.proxy;
    proxy.use = value(file, SettingsKeys::proxyUse, false).toBool();
    proxy.host = value(file, SettingsKeys::proxyAddress).toString();
    proxy.port = quint16(value(file, SettingsKeys::proxyPort, defaultProxyPort).toInt());
    proxy.type = value(file, SettingsKeys::proxyType, QLatin1String(defaultProxyType)).toString();
    proxy.auth = value(file, SettingsKeys::proxyAuth, false).toBool();
    proxy.login = value(file, SettingsKeys::proxyLogin).toString();
    vexa::SecretStore secrets(keyDir);
    if (!secrets.reveal(value(file, SettingsKeys::proxyPassword).toString(), proxy.password)) {
        // Clears whatever reveal may have left in the password, so a failure always ends with an
        // empty one.
        proxy.password.clear();
        settings.passwordError = secrets.lastError();
    }
    return settings;
}

} // namespace talvix

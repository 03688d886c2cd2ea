/*
 * Loads and saves the utility database settings and builds the driver's option string. read and
 * write use the same seven keys, so a key changed for one changes for both. The password takes a
 * separate path: read has SecretStore reveal it, and write hands it over with setSecret, while the
 * other values are stored plainly.
 */
#include "DbSettings.h"

#include "util/SecretStore.h"
#include "util/SettingsWithSecret.h"

#include <QSettings>

namespace plug_utilityexport {

namespace {

const char KeyHost[] = "nerivo/dbhost";
const char KeyPort[] = "nerivo/dbport";
const char KeyUser[] = "nerivo/dbuser";
const char KeyBase[] = "nerivo/dbbase";
const char KeyPassword[] = "nerivo/dbpassword";
const char KeySsl[] = "nerivo/dbssl";
const char KeyCertificate[] = "nerivo/dbcert";
// Seconds; without them a server that never answers would hold the client for minutes.
const char TimeoutOptions[] = "MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30";

} // namespace

bool DbSettings::read(const QString& fileName, const QString& keyFolder, QString* error)
{
    QSettings settings(fileName, QSettings::IniFormat);
    // Has to precede the first value read, so that text outside ASCII is decoded as UTF-8.
    settings.setIniCodec("UTF-8");
    host = settings.value(QLatin1String(KeyHost), QString()).toString();
    port = quint16(settings.value(QLatin1String(KeyPort), DefaultPort).toUInt());
    user = settings.value(QLatin1String(KeyUser), QString()).toString();
    base = settings.value(QLatin1String(KeyBase), QString()).toString();
    ssl = settings.value(QLatin1String(KeySsl), false).toBool();
    certificate = settings.value(QLatin1String(KeyCertificate), QString()).toString();
    vexa::SecretStore store(keyFolder);
    // Cleared first, so a failed reveal does not leave the password of an earlier read in the
    // structure.
    password.clear();
    if (store.reveal(settings.value(QLatin1String(KeyPassword), QString()).toString(), password))
        return true;
    *error = store.lastError();
    return false;
}

bool DbSettings::write(const QString& fileName, const QString& keyFolder, QString* error) const
{
    vexa::SettingsWithSecret group(fileName, keyFolder);
    group.setValue(QLatin1String(KeyHost), host);
    group.setValue(QLatin1String(KeyPort), int(port));
    group.setValue(QLatin1String(KeyUser), user);
    group.setValue(QLatin1String(KeyBase), base);
    group.setValue(QLatin1String(KeySsl), ssl);
    group.setValue(QLatin1String(KeyCertificate), certificate);
    group.setSecret(QLatin1String(KeyPassword), password);
    // The values above are only collected; this call saves them all.
    if (group.write())
        return true;
    *error = group.lastError();
    return false;
}

QString DbSettings::connectOptions(const QString& caFile) const
{
    QString options = QLatin1String(TimeoutOptions);
    // With SSL on and the file /tmp/ca.pem the string ends in ";CLIENT_SSL=1;SSL_CA=/tmp/ca.pem".
    // The driver wants a path, so the caller must have written the certificate there.
    if (ssl)
        options += QStringLiteral(";CLIENT_SSL=1;SSL_CA=") + caFile;
    return options;
}

} // namespace plug_utilityexport

/*
 * Moves the profile's settings between memory and an INI file. Loading takes the server and proxy
 * values from the shared ConnectionSettings reader and the rest through small typed readers that
 * supply defaults. Saving writes the fields one by one under the same keys, except that the proxy
 * password first passes through SecretStore. Both directions must use the same text codec and the
 * same key folder, or what one wrote the other could not read back.
 */
#include "Settings.h"

#include "tasks/ConnectionSettings.h"
#include "tasks/ServerAddress.h"
#include "tasks/SettingsKeys.h"
#include "util/SecretStore.h"

#include <QFile>
#include <QSettings>

namespace base_session {

namespace {

// The server and proxy keys come from the shared list and are used here for writing alone, since
// load gets these values from ConnectionSettings::read. A key spelled differently here would be
// saved but not found again.
constexpr const char* kServerUrl = talvix::SettingsKeys::serverUrl;
constexpr const char* kServerTimeout = talvix::SettingsKeys::serverTimeout;
// QSettings takes the part before the slash as the INI section, so this is the entry "check" under
// [update]. Renaming a key makes existing profiles fall back to its default.
const char kCheckUpdates[] = "update/check";
const char kSaveLogin[] = "login/save";
const char kOneTab[] = "view/onetab";
const char kSkin[] = "view/skin";
constexpr const char* kUseProxy = talvix::SettingsKeys::proxyUse;
constexpr const char* kProxyAddress = talvix::SettingsKeys::proxyAddress;
constexpr const char* kProxyPort = talvix::SettingsKeys::proxyPort;
constexpr const char* kProxyType = talvix::SettingsKeys::proxyType;
constexpr const char* kProxyAuth = talvix::SettingsKeys::proxyAuth;
constexpr const char* kProxyLogin = talvix::SettingsKeys::proxyLogin;
constexpr const char* kProxyPassword = talvix::SettingsKeys::proxyPassword;
const char kRecalcElectro[] = "edres/recalcelectro";
const char kRecalcTeplo[] = "edres/recalcteplo";
const char kRecalcGas[] = "edres/recalcgas";
const char kRecalcVoda[] = "edres/recalcvoda";
const char kUnitElectro[] = "edres/edelectro";
const char kUnitTeplo[] = "edres/edteplo";
const char kUnitGas[] = "edres/edgas";
const char kUnitVoda[] = "edres/edvoda";
const char kPreciseElectro[] = "edres/preciseelectro";
const char kPreciseTeplo[] = "edres/preciseteplo";
const char kPreciseGas[] = "edres/precisegas";
const char kPreciseVoda[] = "edres/precisevoda";

// These defaults repeat the initialisers in Settings.h. Change both together, or a fresh Settings
// object and one loaded from an empty file will differ.
const int kDefaultTimeout = 360;
const char kDefaultSkin[] = "blue";
const int kDefaultUnitElectro = 2;
const int kDefaultUnitTeplo = 9;
const int kDefaultUnitGas = 10;
const int kDefaultUnitVoda = 10;
// Distinct from 0, so a missing precision can be told from a stored 0.
const int kNoPrecision = -1;

// Schemes are told apart case-sensitively, as the server address always was.

// Numbers read as int, a text that is no number as 0.
int readInt(const QSettings& file, const char* key, int defaultValue)
{
    // The default applies when the key is absent, not when its text is bad: a missing
    // edres/edteplo gives 9, while "abc" stored there gives 0.
    return file.value(QLatin1String(key), defaultValue).toInt();
}

// Qt reads an empty text, "0" and "false" in any letter case as false and other texts as true, so
// a hand-written "no" counts as true.
bool readBool(const QSettings& file, const char* key, bool defaultValue)
{
    return file.value(QLatin1String(key), defaultValue).toBool();
}

QString readText(const QSettings& file, const char* key, const QString& defaultValue)
{
    return file.value(QLatin1String(key), defaultValue).toString();
}

// Changes the QSettings object in memory; the file itself follows at the sync at the end of save.
void write(QSettings& file, const char* key, const QVariant& value)
{
    file.setValue(QLatin1String(key), value);
}

} // namespace

QString Settings::normaliseServerUrl(const QString& url)
{
    return talvix::normalisedServerUrl(url);
}

QString Settings::defaultServerUrl()
{
    // The pieces are joined at compile time, so TALVIX_SERVER_HOST must be defined as a quoted
    // string literal.
    return QStringLiteral("https://" TALVIX_SERVER_HOST "/mirdal/");
}

// Assigns every field, so changes in memory that were not saved are lost. A file that does not
// exist reads as an empty one and yields the defaults.
void Settings::load(const QString& fileName, const QString& keyDir)
{
    QSettings file(fileName, QSettings::IniFormat);
    // Must come before the first access to values. Without it Qt would not decode UTF-8 text in
    // the file, and non-ASCII values would come out garbled.
    file.setIniCodec("UTF-8");
    // A stored password that cannot be revealed is left empty without a word.
    const auto connection = talvix::ConnectionSettings::read(file, keyDir, defaultServerUrl(), kDefaultTimeout);
    serverUrl = connection.serverUrl;
    checkUpdates = readBool(file, kCheckUpdates, true);
    saveLogin = readBool(file, kSaveLogin, true);
    oneTab = readBool(file, kOneTab, false);
    skin = readText(file, kSkin, QLatin1String(kDefaultSkin));
    serverTimeout = connection.timeoutSeconds;
    useProxy = connection.proxy.use;
    proxyAddress = connection.proxy.host;
    proxyPort = connection.proxy.port;
    proxyType = connection.proxy.type;
    proxyAuth = connection.proxy.auth;
    proxyLogin = connection.proxy.login;
    proxyPassword = connection.proxy.password;
    recalcElectro = readBool(file, kRecalcElectro, false);
    recalcTeplo = readBool(file, kRecalcTeplo, false);
    recalcGas = readBool(file, kRecalcGas, false);
    recalcVoda = readBool(file, kRecalcVoda, false);
    // The cast keeps the low 16 bits and does not clamp: a stored 65546 becomes 10, and -1 becomes
    // 65535.
    unitElectro = static_cast<quint16>(readInt(file, kUnitElectro, kDefaultUnitElectro));
    unitTeplo = static_cast<quint16>(readInt(file, kUnitTeplo, kDefaultUnitTeplo));
    unitGas = static_cast<quint16>(readInt(file, kUnitGas, kDefaultUnitGas));
    unitVoda = static_cast<quint16>(readInt(file, kUnitVoda, kDefaultUnitVoda));
    preciseElectro = readInt(file, kPreciseElectro, kNoPrecision);
    preciseTeplo = readInt(file, kPreciseTeplo, kNoPrecision);
    preciseGas = readInt(file, kPreciseGas, kNoPrecision);
    preciseVoda = readInt(file, kPreciseVoda, kNoPrecision);
}

void Settings::save(const QString& fileName, const QString& keyDir) const
{
    // Opening the existing file rather than replacing it is what keeps the entries of other
    // owners: QSettings merges the new values into what is there.
    QSettings file(fileName, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    write(file, kServerUrl, serverUrl);
    write(file, kCheckUpdates, checkUpdates);
    write(file, kOneTab, oneTab);
    write(file, kSkin, skin);
    write(file, kSaveLogin, saveLogin);
    write(file, kServerTimeout, serverTimeout);
    write(file, kUseProxy, useProxy);
    write(file, kProxyAddress, proxyAddress);
    // Passed as int so that the variant holds a plain integer and the file shows digits, such as
    // 3128.
    write(file, kProxyPort, int(proxyPort));
    write(file, kProxyType, proxyType);
    write(file, kProxyAuth, proxyAuth);
    write(file, kProxyLogin, proxyLogin);
    // Never in clear: when the password cannot be protected the stored value stays as it was.
    QString storedPassword;
    // keyDir must be the folder load is given, because load takes the key for revealing the
    // password from there.
    if (vexa::SecretStore(keyDir).protect(proxyPassword, storedPassword))
        write(file, kProxyPassword, storedPassword);
    write(file, kRecalcElectro, recalcElectro);
    write(file, kRecalcTeplo, recalcTeplo);
    write(file, kRecalcGas, recalcGas);
    write(file, kRecalcVoda, recalcVoda);
    write(file, kUnitElectro, int(unitElectro));
    write(file, kUnitTeplo, int(unitTeplo));
    write(file, kUnitGas, int(unitGas));
    write(file, kUnitVoda, int(unitVoda));
    write(file, kPreciseElectro, preciseElectro);
    write(file, kPreciseTeplo, preciseTeplo);
    write(file, kPreciseGas, preciseGas);
    write(file, kPreciseVoda, preciseVoda);
    // Forces the write now, since QSettings otherwise delays it. The permissions below then apply
    // to the finished file, which may not have existed before this call.
    file.sync();
    // The file may hold a secret: only its owner reads it.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace base_session

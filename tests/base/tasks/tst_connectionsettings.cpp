/*
 * Checks how connection settings are read from an INI file: with nothing stored, with a value for
 * every key the reader is tested on, and with a password that cannot be revealed. Each test
 * removes the configuration file, fills a QSettings object and hands it to
 * ConnectionSettings::read with a profile root, a fallback address and a fallback timeout. The
 * root has to be the one the password was protected under, which the last test shows by reading
 * with a different one.
 */
#include "tasks/ConnectionSettings.h"
#include "tasks/SettingsKeys.h"
#include "util/SecretStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using talvix::ConnectionSettings;
namespace Keys = talvix::SettingsKeys;

class ConnectionSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void missingKeysTakeDefaults();
    void storedValuesAreRead();
    void unreadablePasswordIsReported();

private:
    // Serves both as the folder of the configuration file and as the profile root given to
    // SecretStore. It lives as long as the test object, so what one test leaves here is still
    // present in the next.
    QTemporaryDir m_dir;
    QString configFile() const { return m_dir.filePath(QStringLiteral("talvix.cfg")); }
};

void ConnectionSettingsTest::missingKeysTakeDefaults()
{
    // Keys left behind by another test would otherwise hide the defaults.
    QFile::remove(configFile());
    QSettings file(configFile(), QSettings::IniFormat);
    const auto settings = ConnectionSettings::read(file, m_dir.path(), QStringLiteral("example.org/x"), 77);
    // The fallback address goes through the same normalisation as a stored one: it gains the
    // scheme and the closing slash.
    QCOMPARE(settings.serverUrl, QStringLiteral("https://example.org/x/"));
    QCOMPARE(settings.timeoutSeconds, 77);
    QCOMPARE(settings.proxy.use, false);
    QCOMPARE(settings.proxy.host, QString());
    QCOMPARE(settings.proxy.port, quint16(3128));
    QCOMPARE(settings.proxy.type, QStringLiteral("http"));
    QCOMPARE(settings.proxy.auth, false);
    QCOMPARE(settings.proxy.login, QString());
    QCOMPARE(settings.proxy.password, QString());
    QCOMPARE(settings.passwordError, QString());
}

void ConnectionSettingsTest::storedValuesAreRead()
{
    QFile::remove(configFile());
    QString stored;
    // The file must hold the protected form, since read reveals the value before returning it;
    // protect delivers that form in its second argument.
    QVERIFY(vexa::SecretStore(m_dir.path()).protect(QStringLiteral("пароль"), stored));
    QSettings file(configFile(), QSettings::IniFormat);
    file.setValue(QLatin1String(Keys::serverUrl), QStringLiteral("http://10.0.0.1/m"));
    file.setValue(QLatin1String(Keys::serverTimeout), 15);
    file.setValue(QLatin1String(Keys::proxyUse), true);
    file.setValue(QLatin1String(Keys::proxyAddress), QStringLiteral("proxy.local"));
    file.setValue(QLatin1String(Keys::proxyPort), 1080);
    file.setValue(QLatin1String(Keys::proxyType), QStringLiteral("socks5"));
    file.setValue(QLatin1String(Keys::proxyAuth), true);
    file.setValue(QLatin1String(Keys::proxyLogin), QStringLiteral("user"));
    file.setValue(QLatin1String(Keys::proxyPassword), stored);
    // The fallbacks differ from the stored values on purpose, so 15 instead of 77 proves that the
    // file wins.
    const auto settings = ConnectionSettings::read(file, m_dir.path(), QStringLiteral("unused"), 77);
    QCOMPARE(settings.serverUrl, QStringLiteral("http://10.0.0.1/m/"));
    QCOMPARE(settings.timeoutSeconds, 15);
    QCOMPARE(settings.proxy.use, true);
    QCOMPARE(settings.proxy.host, QStringLiteral("proxy.local"));
    QCOMPARE(settings.proxy.port, quint16(1080));
    QCOMPARE(settings.proxy.type, QStringLiteral("socks5"));
    QCOMPARE(settings.proxy.auth, true);
    QCOMPARE(settings.proxy.login, QStringLiteral("user"));
    QCOMPARE(settings.proxy.password, QStringLiteral("пароль"));
    QCOMPARE(settings.passwordError, QString());
}

void ConnectionSettingsTest::unreadablePasswordIsReported()
{
    QFile::remove(configFile());
    QString stored;
    QVERIFY(vexa::SecretStore(m_dir.path()).protect(QStringLiteral("пароль"), stored));
    QSettings file(configFile(), QSettings::IniFormat);
    file.setValue(QLatin1String(Keys::proxyPassword), stored);
    // Another profile root holds no key that could reveal it.
    QTemporaryDir otherRoot;
    const auto settings = ConnectionSettings::read(file, otherRoot.path(), QStringLiteral("unused"), 77);
    // The field stays empty instead of carrying the protected text, and the failure is told apart
    // from a missing password by passwordError alone.
    QCOMPARE(settings.proxy.password, QString());
    QVERIFY(!settings.passwordError.isEmpty());
}

QTEST_GUILESS_MAIN(ConnectionSettingsTest)
#include "tst_connectionsettings.moc"

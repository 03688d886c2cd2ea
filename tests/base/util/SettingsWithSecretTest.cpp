/*
 * Checks that a group of settings with one secret reaches the INI file whole, or that none of its
 * new values do. writeOld() lays down a file, writeNew() hands new values to a SettingsWithSecret
 * and calls write(), and the file is then read back through a fresh QSettings. The key file and
 * the settings file share one temporary folder, made anew by init() before each test and data row.
 * damageKey() spoils the key so that write() has to fail.
 */
#include "util/SecretStore.h"
#include "util/SettingsWithSecret.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A key file of the wrong size: nothing can be protected with it.
void damageKey(const QString &folder)
{
    QFile key(QDir(folder).filePath(QStringLiteral("secret.key")));
    // A failing QVERIFY in a helper marks the test as failed but leaves only the helper; the
    // caller goes on.
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("short");
}

} // namespace

class SettingsWithSecretTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writtenWhole();
    void nothingWrittenWithoutProtection_data();
    void nothingWrittenWithoutProtection();

private:
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("talvix.cfg")); }
    void writeOld(const QString &password);
    bool writeNew(SettingsWithSecret *group);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SettingsWithSecretTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SettingsWithSecretTest::writeOld(const QString &password)
{
    // The QSettings destructor writes the file out, so it is complete on disk when this method
    // returns.
    QSettings file(settingsFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("db/host"), QStringLiteral("old.example"));
    file.setValue(QStringLiteral("db/password"), password);
    file.setValue(QStringLiteral("other/key"), 7);
}

bool SettingsWithSecretTest::writeNew(SettingsWithSecret *group)
{
    group->setValue(QStringLiteral("db/host"), QStringLiteral("new.example"));
    group->setValue(QStringLiteral("db/port"), 3306);
    group->setSecret(QStringLiteral("db/password"), QStringLiteral("пароль"));
    return group->write();
}

void SettingsWithSecretTest::writtenWhole()
{
    writeOld(QStringLiteral("old clear"));
    SettingsWithSecret group(settingsFile(), m_dir->path());
    QVERIFY2(writeNew(&group), qPrintable(group.lastError()));
    QSettings file(settingsFile(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("db/host")).toString(), QStringLiteral("new.example"));
    QCOMPARE(file.value(QStringLiteral("db/port")).toInt(), 3306);
    // writeNew() does not set this key: write() must keep entries outside its group.
    QCOMPARE(file.value(QStringLiteral("other/key")).toInt(), 7);
    const QString stored = file.value(QStringLiteral("db/password")).toString();
    QVERIFY(SecretStore::isProtected(stored));
    QString password;
    QVERIFY(SecretStore(m_dir->path()).reveal(stored, password));
    QCOMPARE(password, QStringLiteral("пароль"));
    // The file already existed from writeOld(), so owner-only rights must hold after a rewrite,
    // not just for a new file.
    const QFileDevice::Permissions permissions = QFile::permissions(settingsFile());
    QVERIFY(permissions.testFlag(QFileDevice::ReadOwner) && permissions.testFlag(QFileDevice::WriteOwner));
    QVERIFY(!(permissions
              & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
}

void SettingsWithSecretTest::nothingWrittenWithoutProtection_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<bool>("keptAsItWas");
    QTest::newRow("old password in clear: removed") << "old clear" << false;
    // Only the marker makes this count as protected: AAAA decodes to three bytes, too few for a
    // real sealed value.
    QTest::newRow("old password protected: kept") << "{aes-gcm}AAAA" << true;
    QTest::newRow("no old password") << "" << true;
}

// The file keeps its old values; only a readable old password goes.
void SettingsWithSecretTest::nothingWrittenWithoutProtection()
{
    QFETCH(QString, oldPassword);
    QFETCH(bool, keptAsItWas);
    writeOld(oldPassword);
    damageKey(m_dir->path());
    const QByteArray before = fileBytes(settingsFile());
    SettingsWithSecret group(settingsFile(), m_dir->path());
    QVERIFY(!writeNew(&group));
    QVERIFY2(group.lastError().startsWith(QStringLiteral("Файл ключа")), qPrintable(group.lastError()));
    // In the other case the password entry goes, so the bytes differ and only the single values
    // below are compared.
    if (keptAsItWas)
        QCOMPARE(fileBytes(settingsFile()), before);
    QSettings file(settingsFile(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("db/host")).toString(), QStringLiteral("old.example"));
    // writeNew() set the port before the secret, yet a failed write() must not leave it behind.
    QVERIFY(!file.contains(QStringLiteral("db/port")));
    QCOMPARE(file.value(QStringLiteral("other/key")).toInt(), 7);
    // A removed key reads as an empty string.
    QCOMPARE(file.value(QStringLiteral("db/password")).toString(), keptAsItWas ? oldPassword : QString());
    // The raw bytes are searched, because QSettings shows only parsed entries.
    QVERIFY(!fileBytes(settingsFile()).contains("old clear"));
}

QTEST_GUILESS_MAIN(SettingsWithSecretTest)
#include "SettingsWithSecretTest.moc"

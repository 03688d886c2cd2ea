/*
 * Collects settings in memory and puts them into an INI file together with one encrypted secret.
 * write() has SecretStore protect the secret before it touches the file, then sets the values and
 * saves them in one sync. If protection fails, dropClearSecret() takes over and may rewrite the
 * file only to remove a clear-text secret.
 */
#include "util/SettingsWithSecret.h"

#include "util/SecretStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace vexa {

namespace {

const char *const errorContext = "vexa::SettingsWithSecret";
const char *const writeFailedText =
    QT_TRANSLATE_NOOP("vexa::SettingsWithSecret", "Не удалось записать файл настроек \"%1\".");

} // namespace

SettingsWithSecret::SettingsWithSecret(const QString &fileName, const QString &keyFolder)
    : m_fileName(fileName)
    , m_keyFolder(keyFolder)
{
}

void SettingsWithSecret::setValue(const QString &key, const QVariant &value)
{
    // A key given twice is kept twice; write() applies the list in order, so the later value wins.
    m_values.append(qMakePair(key, value));
}

void SettingsWithSecret::setSecret(const QString &key, const QString &secret)
{
    m_secretKey = key;
    m_secret = secret;
}

bool SettingsWithSecret::write()
{
    m_lastError.clear();
    SecretStore store(m_keyFolder);
    QString stored;
    if (!store.protect(m_secret, stored)) {
        m_lastError = store.lastError();
        dropClearSecret();
        return false;
    }
    QSettings file(m_fileName, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (const QPair<QString, QVariant> &value : qAsConst(m_values))
        file.setValue(value.first, value.second);
    file.setValue(m_secretKey, stored);
    return save(file);
}

void SettingsWithSecret::dropClearSecret()
{
    QSettings file(m_fileName, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    const QString old = file.value(m_secretKey).toString();
    // Without a clear-text value there is nothing to remove, and a protected one from an earlier
    // save stays.
    if (old.isEmpty() || SecretStore::isProtected(old))
        return;
    file.remove(m_secretKey);
    // The protection's error is the one the caller reports.
    const QString protectError = m_lastError;
    save(file);
    m_lastError = protectError;
}

// QSettings saves through a temporary file that replaces the old one: a failed save leaves
// the file as it was.
bool SettingsWithSecret::save(QSettings &file)
{
    // QSettings reports write errors through status(), which is meaningful only after sync() has
    // tried the file.
    file.sync();
    if (file.status() != QSettings::NoError) {
        m_lastError = QCoreApplication::translate(errorContext, writeFailedText).arg(m_fileName);
        return false;
    }
    QFile::setPermissions(m_fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace vexa

#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QSettings;

namespace vexa {

// A group of keys of an INI settings file (UTF-8) that belong together, one of them a
// secret kept protected by SecretStore (its key in the given folder): written all in one
// save or not at all, so a new host is never paired with an old password. When the secret
// cannot be protected nothing of the group is written, and a clear-text value an older
// file holds under the secret's key is removed rather than left readable. The file is
// left owner-only.
class SettingsWithSecret
{
public:
    SettingsWithSecret(const QString &fileName, const QString &keyFolder);

    void setValue(const QString &key, const QVariant &value);
    void setSecret(const QString &key, const QString &secret);
    // False with lastError() set when the secret cannot be protected or the file cannot
    // be written.
    bool write();
    QString lastError() const { return m_lastError; }

private:
    void dropClearSecret();
    bool save(QSettings &file);

    QString m_fileName;
    QString m_keyFolder;
    QList<QPair<QString, QVariant>> m_values;
    QString m_secretKey;
    QString m_secret;
    QString m_lastError;
};

} // namespace vexa

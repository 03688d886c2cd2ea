#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {

// Keeps secrets (passwords, tokens) out of settings files in clear text: a value is
// stored as a marker followed by its AES-256-GCM cipher text, under a random key kept
// in an owner-only file in the given folder (the profile root). Values an older file
// holds in clear text, without the marker, are still read as they are.
class SecretStore
{
public:
    explicit SecretStore(const QString &folder);
    ~SecretStore();

    SecretStore(const SecretStore &) = delete;
    SecretStore &operator=(const SecretStore &) = delete;

    // The stored form of a secret; the key file is created at the first use. An empty
    // secret is stored empty.
    bool protect(const QString &secret, QString &stored);
    // The secret of a stored value, protected or in clear text.
    bool reveal(const QString &stored, QString &secret);
    // Whether a stored value is protected; clear values are written protected at the
    // next save.
    static bool isProtected(const QString &stored);

    QString keyFilePath() const { return m_keyFilePath; }
    QString lastError() const { return m_lastError; }

private:
    bool loadKey(bool create);
    bool createKey();
    bool fail(const char *text);
    bool failOnKey(const char *text);

    QString m_keyFilePath;
    QByteArray m_key;
    QString m_lastError;
};

} // namespace vexa

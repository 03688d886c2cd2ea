// Any key file and any stored value for the secret store. Besides not crashing: a value
// without the marker reads as itself; a protected value reads only with a key file of the
// right size; a damaged key file is never replaced nor used; and with a usable key, a secret comes
// back unchanged from its stored form, read by a new store as a later run would.
// Input: one byte (its high bit: no key file; the low seven: the key file's length), the
// key file's bytes, then the stored value as UTF-8.
#include "util/SecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool hasKeyFile = (data[0] & 0x80) == 0;
    const int keyLength = qMin(int(data[0] & 0x7F), int(size - 1));
    const QByteArray key(reinterpret_cast<const char*>(data + 1), keyLength);
    const QString stored =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1 + keyLength), int(size) - 1 - keyLength);

    QTemporaryDir folder;
    check(folder.isValid());
    vexa::SecretStore store(folder.path());
    if (hasKeyFile) {
        QFile file(store.keyFilePath());
        check(file.open(QIODevice::WriteOnly) && file.write(key) == key.size());
    }
    const bool usableKey = hasKeyFile && key.size() == 32;

    QString secret = QStringLiteral("untouched");
    const bool revealed = store.reveal(stored, secret);
    if (!vexa::SecretStore::isProtected(stored))
        check(revealed && secret == stored);
    else if (!usableKey)
        check(!revealed && !store.lastError().isEmpty());
    if (!revealed)
        check(secret == QStringLiteral("untouched") && !store.lastError().isEmpty());

    QString protectedValue;
    const bool protectedNow = store.protect(stored, protectedValue);
    if (hasKeyFile && !usableKey && !stored.isEmpty()) {
        check(!protectedNow && fileBytes(store.keyFilePath()) == key);
        return 0;
    }
    check(protectedNow && (stored.isEmpty() || vexa::SecretStore::isProtected(protectedValue)));
    vexa::SecretStore later(folder.path());
    QString again;
    check(later.reveal(protectedValue, again) && again == stored);
    return 0;
}

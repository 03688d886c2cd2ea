/*
 * Encrypts secrets into text that fits a settings value and turns such text back into the secret.
 * protect() and reveal() first get the key through loadKey(), which caches it in m_key, reading
 * the key file or, for protect() only, creating it. seal() and open() then do the AES-256-GCM work
 * on raw bytes, while the callers add and strip the marker and Base64. Each public conversion
 * clears m_lastError first, and failures set it through fail() or failOnKey().
 */
#include "util/SecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace vexa {

namespace {

// isProtected() knows a protected value by this prefix alone. If it changed, values already stored
// would be taken for clear text and returned as they are.
const QLatin1String marker("{aes-gcm}");
const QString keyFileName = QStringLiteral("secret.key");
constexpr int keySize = 32;
// Twelve bytes is OpenSSL's default nonce length for GCM, which is why seal() and open() set no
// length; another size would need an EVP_CTRL_GCM_SET_IVLEN call in both.
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

const char *const errorContext = "vexa::SecretStore";
const char *const keyCreateText = QT_TRANSLATE_NOOP("vexa::SecretStore", "Не удалось создать файл ключа \"%1\".");
const char *const keyReadText = QT_TRANSLATE_NOOP("vexa::SecretStore", "Не удалось прочитать файл ключа \"%1\".");
const char *const keyDamagedText = QT_TRANSLATE_NOOP("vexa::SecretStore", "Файл ключа \"%1\" повреждён.");
const char *const encryptText = QT_TRANSLATE_NOOP("vexa::SecretStore", "Не удалось зашифровать значение.");
const char *const decryptText =
    QT_TRANSLATE_NOOP("vexa::SecretStore", "Не удалось расшифровать значение: ключ не подходит или данные повреждены.");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

// nonce | cipher text | tag; empty on failure.
QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    // GCM must not use a nonce twice under one key, so every call draws a new one. The same secret
    // therefore gives a different stored text each time.
    QByteArray nonce(nonceSize, '\0');
    if (RAND_bytes(bytes(nonce), nonceSize) != 1)
        return QByteArray();
    CipherContext ctx = newContext();
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(tagSize, '\0');
    int length = 0;
    int finalLength = 0;
    // The order matters: the tag exists only after EVP_EncryptFinal_ex has run.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(cipher), &length, bytes(plain), plain.size()) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, bytes(tag)) != 1)
        return QByteArray();
    // The result is 28 bytes longer than the plain text, so an empty result can only mean failure.
    // A 5-byte secret gives 33 bytes, which are 44 Base64 characters after the marker.
    return nonce + cipher + tag;
}

// The plain bytes of nonce | cipher text | tag; false when the tag does not match.
bool open(const QByteArray &key, const QByteArray &sealed, QByteArray &plain)
{
    // Below 28 bytes the length passed to mid() for the cipher text would be negative, which Qt
    // reads as "up to the end".
    if (sealed.size() < nonceSize + tagSize)
        return false;
    const QByteArray nonce = sealed.left(nonceSize);
    const QByteArray cipher = sealed.mid(nonceSize, sealed.size() - nonceSize - tagSize);
    QByteArray tag = sealed.right(tagSize);
    CipherContext ctx = newContext();
    QByteArray result(cipher.size(), '\0');
    int length = 0;
    int finalLength = 0;
    // The expected tag must be set before EVP_DecryptFinal_ex, the step that verifies it. Bytes
    // decrypted earlier are unverified, so they stay in result until that step succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(result), &length, bytes(cipher), cipher.size()) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(result) + length, &finalLength) != 1)
        return false;
    plain = result;
    return true;
}

} // namespace

SecretStore::SecretStore(const QString &folder)
    : m_keyFilePath(QDir(folder).filePath(keyFileName))
{
}

SecretStore::~SecretStore()
{
    // OPENSSL_cleanse is not optimised away as a plain fill before destruction could be. m_key
    // should not be shared outside: data() would then detach, and only the copy would be wiped.
    if (!m_key.isEmpty())
        OPENSSL_cleanse(m_key.data(), size_t(m_key.size()));
}

bool SecretStore::isProtected(const QString &stored)
{
    return stored.startsWith(marker);
}

bool SecretStore::protect(const QString &secret, QString &stored)
{
    m_lastError.clear();
    // An empty secret needs no key, so it neither creates the key file nor fails when that file is
    // unreadable.
    if (secret.isEmpty()) {
        stored.clear();
        return true;
    }
    if (!loadKey(true))
        return false;
    const QByteArray sealed = seal(m_key, secret.toUtf8());
    if (sealed.isEmpty())
        return fail(encryptText);
    stored = marker + QString::fromLatin1(sealed.toBase64());
    return true;
}

bool SecretStore::reveal(const QString &stored, QString &secret)
{
    m_lastError.clear();
    if (!isProtected(stored)) {
        secret = stored;
        return true;
    }
    // No key is created here: a new one could not open a value sealed under another.
    if (!loadKey(false))
        return false;
    // By default Qt skips invalid Base64 characters; the abort option makes a damaged text fail
    // here instead.
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(marker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    if (!decoded || !open(m_key, *decoded, plain))
        return fail(decryptText);
    // All of it: the QByteArray overload would stop at an embedded NUL.
    secret = QString::fromUtf8(plain.constData(), plain.size());
    return true;
}

bool SecretStore::loadKey(bool create)
{
    // The key is read once per object; a later change of the file goes unnoticed by it.
    if (!m_key.isEmpty())
        return true;
    if (!QFile::exists(m_keyFilePath))
        return create ? createKey() : failOnKey(keyReadText);
    QFile file(m_keyFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return failOnKey(keyReadText);
    const QByteArray key = file.readAll();
    // A damaged key is never replaced: values protected with it would be lost for good.
    if (key.size() != keySize)
        return failOnKey(keyDamagedText);
    m_key = key;
    return true;
}

bool SecretStore::createKey()
{
    QByteArray key(keySize, '\0');
    if (RAND_bytes(bytes(key), keySize) != 1)
        return failOnKey(keyCreateText);
    QSaveFile file(m_keyFilePath);
    // Owner-only before the key is written, so it is never readable by others.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(key) != keySize || !file.commit())
        return failOnKey(keyCreateText);
    // The key is adopted only once it is on disk. Otherwise values could be sealed under a key
    // that is gone when the object is.
    m_key = key;
    return true;
}

bool SecretStore::fail(const char *text)
{
    m_lastError = QCoreApplication::translate(errorContext, text);
    return false;
}

bool SecretStore::failOnKey(const char *text)
{
    m_lastError = QCoreApplication::translate(errorContext, text).arg(m_keyFilePath);
    return false;
}

} // namespace vexa

#pragma once

#include <QByteArray>
#include <QString>

namespace vexa {

// A symmetric cipher for short texts: AES-128 in ECB mode with zero padding, keyed by
// the MD5 digest of a pass text; cipher texts travel as lower-case hexadecimal. The
// text forms go through the virtual byte forms, so a subclass that replaces those
// changes the text forms too.
class Crypto
{
public:
    enum Mode { ModeEcb = 0 };

    explicit Crypto(int mode = ModeEcb);
    virtual ~Crypto();

    virtual bool encryptString(const QString &text, const QString &passText, QString &out);
    // Plain text up to its first zero character, trimmed.
    virtual bool decryptString(const QString &hexText, const QString &passText, QString &out);
    virtual bool encrypt(const QByteArray &data, const QString &passText, QByteArray &out);
    // The zero padding stays in out.
    virtual bool decrypt(const QByteArray &data, const QString &passText, QByteArray &out);

    QString lastError() const { return m_lastError; }
    int mode() const { return m_mode; }

    static QByteArray encryptEcb(const QByteArray &data, const QByteArray &key);
    static QByteArray decryptEcb(const QByteArray &data, const QByteArray &key);
    static QByteArray encryptBlock(const QByteArray &block, const QByteArray &key);
    static QByteArray decryptBlock(const QByteArray &block, const QByteArray &key);

private:
    bool checkPassAndMode(const QString &passText);

    QString m_lastError;
    int m_mode;
};

// AES-128 of one 16-byte block in place. The key buffer is advanced through the round
// keys and so holds a round key afterwards, not the cipher key.
void aesBlock(quint8 *block, quint8 *key, bool decrypt);
// Multiplication by 2 in the AES field.
quint8 aesXtime(quint8 byte);
quint8 reverseBits(quint8 byte);

// MD5 of the text's UTF-8 bytes: lower-case hexadecimal, or the raw 16 bytes.
QString md5Hex(const QString &text);
QByteArray md5(const QString &text);

} // namespace vexa

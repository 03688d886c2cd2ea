/*
 * Runs AES-128 over byte strings, with the MD5 digest of a pass text as the key. The tables are
 * derived first, the round steps work in place on a 16-byte state, and aesBlock strings them
 * together while it moves the key from round to round. Above that, runBlock copies block and key
 * into buffers, the ECB functions cut the data into blocks, and the Crypto methods check input,
 * key and mode before calling them. A failed check leaves its text in m_lastError and the output
 * untouched.
 */
#include "util/Crypto.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <array>
#include <utility>
#include <cstring>

namespace vexa {

namespace {

constexpr int blockSize = 16;
constexpr int rounds = 10;
constexpr quint8 roundConstants[rounds] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

// Must equal the context in the QT_TRANSLATE_NOOP marks below; these only mark the texts for
// extraction, and translated() looks them up under this context at run time.
const char *const errorContext = "vexa::Crypto";
const char *const noInputText = QT_TRANSLATE_NOOP("vexa::Crypto", "Нет входящих данных.");
const char *const badLengthText = QT_TRANSLATE_NOOP("vexa::Crypto", "Неверная длина входящих данных.");
const char *const noKeyText = QT_TRANSLATE_NOOP("vexa::Crypto", "Не указан ключ шифрования.");
const char *const badModeText = QT_TRANSLATE_NOOP("vexa::Crypto", "Неподдерживаемый режим шифрования.");

// A top bit that is shifted out is reduced by the field polynomial, hence the 0x1B: 0x57 gives
// 0xAE, 0x80 gives 0x1B.
constexpr quint8 xtime(quint8 b)
{
    return quint8((b << 1) ^ ((b & 0x80) ? 0x1B : 0x00));
}

constexpr quint8 rotateLeft(quint8 b, int n)
{
    return quint8((b << n) | (b >> (8 - n)));
}

// The S-box of the standard, derived rather than typed: the multiplicative inverse in
// GF(2^8) followed by the affine transform. p walks the field's non-zero elements as
// powers of 3 while q walks their inverses as powers of 1/3.
constexpr std::array<quint8, 256> makeSbox()
{
    std::array<quint8, 256> box{};
    quint8 p = 1;
    quint8 q = 1;
    // The first pass gives p = 0x03 and q = 0xF6, whose product in the field is 1, and box[0x03]
    // becomes 0x7B. The loop ends after 255 passes, when p is back at 1.
    do {
        p = quint8(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0x00));
        q = quint8(q ^ (q << 1));
        q = quint8(q ^ (q << 2));
        q = quint8(q ^ (q << 4));
        if (q & 0x80)
            q ^= 0x09;
        box[p] = q ^ rotateLeft(q, 1) ^ rotateLeft(q, 2) ^ rotateLeft(q, 3) ^ rotateLeft(q, 4) ^ 0x63;
    } while (p != 1);
    // Zero has no inverse and p never reaches it, so its entry is set by hand to what the affine
    // transform makes of 0.
    box[0] = 0x63;
    return box;
}

constexpr std::array<quint8, 256> makeInverse(const std::array<quint8, 256> &box)
{
    std::array<quint8, 256> inverse{};
    for (int x = 0; x < 256; ++x)
        inverse[box[x]] = quint8(x);
    return inverse;
}

// Built at start-up: deriving it takes more steps than clang allows a constant expression.
const std::array<quint8, 256> sbox = makeSbox();
// Objects of one file are initialised from top to bottom, so this has to stay below sbox.
const std::array<quint8, 256> inverseSbox = makeInverse(sbox);

// The key buffer holds four words w0..w3 of four bytes each. w0 takes in the
// substituted, rotated w3 and the round constant, in either direction.
void mixFirstWord(quint8 *key, int round)
{
    key[0] ^= sbox[key[13]] ^ roundConstants[round];
    key[1] ^= sbox[key[14]];
    key[2] ^= sbox[key[15]];
    key[3] ^= sbox[key[12]];
}

void nextRoundKey(quint8 *key, int round)
{
    mixFirstWord(key, round);
    // Ascending order matters: each word takes in the word before it as already renewed.
    for (int i = 4; i < blockSize; ++i)
        key[i] ^= key[i - 4];
}

void previousRoundKey(quint8 *key, int round)
{
    // Runs downwards so that each byte is undone with a neighbour still holding the later round's
    // value. This restores w3 first, and mixFirstWord needs the earlier round's w3 to undo w0.
    for (int i = blockSize - 1; i >= 4; --i)
        key[i] ^= key[i - 4];
    mixFirstWord(key, round);
}

void addRoundKey(quint8 *state, const quint8 *key)
{
    for (int i = 0; i < blockSize; ++i)
        state[i] ^= key[i];
}

// The state is column-major: byte r + 4c is row r of column c.
void shiftRows(quint8 *s)
{
    quint8 t = s[1];
    s[1] = s[5];
    s[5] = s[9];
    s[9] = s[13];
    s[13] = t;
    std::swap(s[2], s[10]);
    std::swap(s[6], s[14]);
    t = s[15];
    s[15] = s[11];
    s[11] = s[7];
    s[7] = s[3];
    s[3] = t;
}

void inverseShiftRows(quint8 *s)
{
    quint8 t = s[13];
    s[13] = s[9];
    s[9] = s[5];
    s[5] = s[1];
    s[1] = t;
    std::swap(s[2], s[10]);
    std::swap(s[6], s[14]);
    t = s[3];
    s[3] = s[7];
    s[7] = s[11];
    s[11] = s[15];
    s[15] = t;
}

void mixColumns(quint8 *s)
{
    for (int c = 0; c < 4; ++c) {
        quint8 *col = s + 4 * c;
        // Each byte becomes 2a + 3b + c + d in the field, computed as a + all + 2(a + b). For the
        // column DB 13 53 45 all is DE, and the first byte becomes DB ^ DE ^ 8B = 8E.
        const quint8 all = col[0] ^ col[1] ^ col[2] ^ col[3];
        // The last line needs the old col[0], which has been overwritten by then.
        const quint8 first = col[0];
        col[0] ^= all ^ xtime(col[0] ^ col[1]);
        col[1] ^= all ^ xtime(col[1] ^ col[2]);
        col[2] ^= all ^ xtime(col[2] ^ col[3]);
        col[3] ^= all ^ xtime(col[3] ^ first);
    }
}

// InvMixColumns as a pre-mix followed by MixColumns.
void inverseMixColumns(quint8 *s)
{
    for (int c = 0; c < 4; ++c) {
        quint8 *col = s + 4 * c;
        const quint8 u = xtime(xtime(col[0] ^ col[2]));
        const quint8 v = xtime(xtime(col[1] ^ col[3]));
        col[0] ^= u;
        col[1] ^= v;
        col[2] ^= u;
        col[3] ^= v;
    }
    mixColumns(s);
}

void substitute(quint8 *state, const std::array<quint8, 256> &box)
{
    for (int i = 0; i < blockSize; ++i)
        state[i] = box[state[i]];
}

QByteArray runBlock(const QByteArray &block, const QByteArray &key, bool decrypt)
{
    // aesBlock overwrites both of its buffers, so it gets copies. Input shorter than 16 bytes is
    // filled up with zeros, and anything beyond 16 bytes is ignored.
    quint8 keyBuffer[blockSize] = {};
    quint8 state[blockSize] = {};
    std::memcpy(keyBuffer, key.constData(), size_t(qMin(key.size(), blockSize)));
    std::memcpy(state, block.constData(), size_t(qMin(block.size(), blockSize)));
    aesBlock(state, keyBuffer, decrypt);
    return QByteArray(reinterpret_cast<const char *>(state), blockSize);
}

QString translated(const char *text)
{
    return QCoreApplication::translate(errorContext, text);
}

} // namespace

void aesBlock(quint8 *block, quint8 *key, bool decrypt)
{
    if (!decrypt) {
        for (int round = 0; round < rounds; ++round) {
            addRoundKey(block, key);
            substitute(block, sbox);
            shiftRows(block);
            if (round < rounds - 1)
                mixColumns(block);
            nextRoundKey(key, round);
        }
        addRoundKey(block, key);
        return;
    }
    // Decryption needs the round keys backwards, so the key is first advanced to the last one. The
    // loop then steps it back, and the buffer ends up holding the key it came with.
    for (int round = 0; round < rounds; ++round)
        nextRoundKey(key, round);
    addRoundKey(block, key);
    for (int round = rounds - 1; round >= 0; --round) {
        previousRoundKey(key, round);
        if (round < rounds - 1)
            inverseMixColumns(block);
        inverseShiftRows(block);
        substitute(block, inverseSbox);
        addRoundKey(block, key);
    }
}

quint8 aesXtime(quint8 byte)
{
    return xtime(byte);
}

quint8 reverseBits(quint8 byte)
{
    // Swaps nibbles, then pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and finally 0x80.
    byte = quint8((byte & 0xF0) >> 4 | (byte & 0x0F) << 4);
    byte = quint8((byte & 0xCC) >> 2 | (byte & 0x33) << 2);
    return quint8((byte & 0xAA) >> 1 | (byte & 0x55) << 1);
}

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(md5(text).toHex());
}

QByteArray md5(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
}

Crypto::Crypto(int mode)
    : m_mode(mode)
{
}

Crypto::~Crypto() = default;

bool Crypto::checkPassAndMode(const QString &passText)
{
    if (passText.isEmpty()) {
        m_lastError = translated(noKeyText);
        return false;
    }
    // Only ECB is defined; any other mode would give no output at all.
    if (m_mode != ModeEcb) {
        m_lastError = translated(badModeText);
        return false;
    }
    return true;
}

bool Crypto::encrypt(const QByteArray &data, const QString &passText, QByteArray &out)
{
    m_lastError.clear();
    if (data.isEmpty()) {
        m_lastError = translated(noInputText);
        return false;
    }
    if (!checkPassAndMode(passText))
        return false;
    // The digest is 16 raw bytes, exactly the AES-128 key size.
    out = encryptEcb(data, md5(passText));
    return true;
}

bool Crypto::decrypt(const QByteArray &data, const QString &passText, QByteArray &out)
{
    m_lastError.clear();
    if (data.isEmpty() || data.size() % blockSize != 0) {
        m_lastError = translated(badLengthText);
        return false;
    }
    if (!checkPassAndMode(passText))
        return false;
    out = decryptEcb(data, md5(passText));
    return true;
}

bool Crypto::encryptString(const QString &text, const QString &passText, QString &out)
{
    QByteArray cipher;
    if (!encrypt(text.toUtf8(), passText, cipher))
        return false;
    out = QString::fromLatin1(cipher.toHex());
    return true;
}

bool Crypto::decryptString(const QString &hexText, const QString &passText, QString &out)
{
    QByteArray plain;
    if (!decrypt(QByteArray::fromHex(hexText.toLatin1()), passText, plain))
        return false;
    // The cut at the first zero drops the padding; without a zero, qstrnlen stops at the size.
    out = QString::fromUtf8(plain.constData(), int(qstrnlen(plain.constData(), uint(plain.size())))).trimmed();
    return true;
}

QByteArray Crypto::encryptEcb(const QByteArray &data, const QByteArray &key)
{
    if (data.isEmpty())
        return QByteArray();
    QByteArray padded = data;
    // 20 bytes grow to 32, while 16 stay 16. The number of added zeros is not recorded, so
    // decryptEcb cannot remove them.
    if (padded.size() % blockSize != 0)
        padded.append(QByteArray(blockSize - padded.size() % blockSize, '\0'));
    QByteArray result;
    result.reserve(padded.size());
    for (int at = 0; at < padded.size(); at += blockSize)
        result.append(encryptBlock(padded.mid(at, blockSize), key));
    return result;
}

QByteArray Crypto::decryptEcb(const QByteArray &data, const QByteArray &key)
{
    if (data.isEmpty() || data.size() % blockSize != 0)
        return QByteArray();
    QByteArray result;
    result.reserve(data.size());
    for (int at = 0; at < data.size(); at += blockSize)
        result.append(decryptBlock(data.mid(at, blockSize), key));
    return result;
}

QByteArray Crypto::encryptBlock(const QByteArray &block, const QByteArray &key)
{
    return runBlock(block, key, false);
}

QByteArray Crypto::decryptBlock(const QByteArray &block, const QByteArray &key)
{
    return runBlock(block, key, true);
}

} // namespace vexa

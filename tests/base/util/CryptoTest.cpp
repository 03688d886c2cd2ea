/*
 * Checks AES-128 in ECB mode, the text encryption built on it, MD5 and two bit-level helpers. The
 * block function is held to published examples, and the Crypto class to a stored cipher text, so a
 * change that only agreed with itself would still be caught. In the class, text goes in as UTF-8
 * and comes out as lower-case hex, passing through the virtual byte forms in both directions. A
 * failed call leaves its output alone and sets a message in the object, which the next successful
 * call clears.
 */
#include "util/Crypto.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace vexa;

namespace {

// Replaces the byte forms: the text forms must follow.
class ReversingCrypto : public Crypto
{
public:
    // Accepts an empty pass text and never fails, so a refusal seen through a text form would have
    // to come from the text form itself.
    bool encrypt(const QByteArray &data, const QString &, QByteArray &out) override
    {
        out = data;
        std::reverse(out.begin(), out.end());
        return true;
    }
    bool decrypt(const QByteArray &data, const QString &pass, QByteArray &out) override
    {
        // Reversing twice restores the data, so one routine serves both directions.
        return encrypt(data, pass, out);
    }
};

// These are compared with lastError() in full, so a change of wording in the class has to be made
// here as well.
const QString noInput = QStringLiteral("Нет входящих данных.");
const QString badLength = QStringLiteral("Неверная длина входящих данных.");
const QString noKey = QStringLiteral("Не указан ключ шифрования.");

} // namespace

class CryptoTest : public QObject
{
    Q_OBJECT

private slots:
    void fipsExample();
    void knownCipherText();
    void blockSizes_data();
    void blockSizes();
    void roundTrip_data();
    void roundTrip();
    void failures_data();
    void failures();
    void otherModeFails();
    void ecbRepeatsBlocks();
    void textFormsUseVirtualByteForms();
    void md5Suite_data();
    void md5Suite();
    void fieldHelpers();
};

void CryptoTest::fipsExample()
{
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray cipher = QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");

    QCOMPARE(Crypto::encryptBlock(plain, key).toHex(), cipher.toHex());
    QCOMPARE(Crypto::decryptBlock(cipher, key).toHex(), plain.toHex());

    // In place: the key buffer ends on the last round key when encrypting, and is
    // stepped back to the cipher key when decrypting.
    quint8 block[16];
    quint8 keyBuffer[16];
    std::memcpy(block, plain.constData(), 16);
    std::memcpy(keyBuffer, key.constData(), 16);
    aesBlock(block, keyBuffer, false);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 16).toHex(), cipher.toHex());
    QCOMPARE(QByteArray(reinterpret_cast<char *>(keyBuffer), 16).toHex(),
             QByteArray("13111d7fe3944a17f307a78b4d2b30c5"));
    // The encryption above has overwritten the key buffer with the last round key, so the cipher
    // key must be loaded again. The block needs no reload: it still holds the cipher text to
    // decrypt.
    std::memcpy(keyBuffer, key.constData(), 16);
    aesBlock(block, keyBuffer, true);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(block), 16).toHex(), plain.toHex());
    QCOMPARE(QByteArray(reinterpret_cast<char *>(keyBuffer), 16).toHex(), key.toHex());

    // The second example key of the standard (Appendix B).
    const QByteArray keyB = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    QCOMPARE(Crypto::encryptBlock(QByteArray::fromHex("3243f6a8885a308d313198a2e0370734"), keyB).toHex(),
             QByteArray("3925841d02dc09fbdc118597196a0b32"));
}

void CryptoTest::knownCipherText()
{
    // Made with "openssl enc -aes-128-ecb -nopad" on the zero-padded UTF-8 text, keyed
    // with the MD5 of the pass text: cipher texts stored earlier must keep decrypting.
    const QString text = QStringLiteral("Счётчик холодной воды №42");
    const QString pass = QStringLiteral("Пароль-1");
    // The text takes 46 bytes in UTF-8, is padded with two zeros to 48, and so fills three blocks
    // or 96 hex digits.
    const QString cipher = QStringLiteral("e40c8a7d76c431feffae4b6f61f7ed342a946cf48d4f5526"
                                          "91d0801f940417362c4f969e440b4b2f035e67207666df4d");
    Crypto crypto;
    QString out;
    QVERIFY(crypto.encryptString(text, pass, out));
    QCOMPARE(out, cipher);
    // Upper-case hex is accepted as input although the output is lower case.
    QVERIFY(crypto.decryptString(cipher.toUpper(), pass, out));
    QCOMPARE(out, text);
    QVERIFY(crypto.lastError().isEmpty());
}

// The length is rounded up to a multiple of 16 and doubled by the hex form: 17 bytes take 32,
// which is 64 digits.
void CryptoTest::blockSizes_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("hexLength");

    QTest::newRow("1") << 1 << 32;
    QTest::newRow("15") << 15 << 32;
    // Zero padding adds nothing to a full block, in contrast to PKCS#7, which would append a whole
    // one.
    QTest::newRow("16 adds no block") << 16 << 32;
    QTest::newRow("17") << 17 << 64;
    QTest::newRow("32") << 32 << 64;
}

void CryptoTest::blockSizes()
{
    QFETCH(int, length);
    QFETCH(int, hexLength);
    Crypto crypto;
    QString out;
    QVERIFY(crypto.encryptString(QString(length, QLatin1Char('a')), QStringLiteral("k"), out));
    QCOMPARE(out.size(), hexLength);
    QCOMPARE(out, out.toLower());

    QByteArray plain;
    // The byte form hands back the padding as well, so its result can be longer than the original.
    // Removing the zeros is left to the text form.
    QVERIFY(crypto.decrypt(QByteArray::fromHex(out.toLatin1()), QStringLiteral("k"), plain));
    QCOMPARE(plain.size(), hexLength / 2);
    QCOMPARE(plain.left(length), QByteArray(length, 'a'));
    QCOMPARE(plain.mid(length), QByteArray(hexLength / 2 - length, '\0'));
}

void CryptoTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cyrillic") << "Горячая вода, подъезд 3"
                              << "Горячая вода, подъезд 3";
    // The blanks are lost on the round trip, so this form does not suit text whose outer white
    // space matters.
    QTest::newRow("white space trimmed") << "  pad  "
                                         << "pad";
    // Reading stops at the first zero byte, which is also how the padding disappears. Text with an
    // embedded zero therefore loses its tail.
    QTest::newRow("cut at zero") << QString::fromUtf8("ab\0cd", 5) << "ab";
    // 16 bytes leave no room for a padding zero, so the end of the text must come from the data
    // length and not from a terminator.
    QTest::newRow("exact block") << "0123456789abcdef"
                                 << "0123456789abcdef";
}

void CryptoTest::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Crypto crypto;
    QString cipher;
    QString plain;
    QVERIFY(crypto.encryptString(text, QStringLiteral("ключ"), cipher));
    QVERIFY(crypto.decryptString(cipher, QStringLiteral("ключ"), plain));
    QCOMPARE(plain, expected);

    // Another pass text still "succeeds", with other bytes.
    QString other;
    QVERIFY(crypto.decryptString(cipher, QStringLiteral("другой"), other));
    // A true result tells a caller that the length was right and a pass was given, not that the
    // pass was the one used to encrypt.
    QVERIFY(other != expected);
}

void CryptoTest::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("error");

    QTest::newRow("encrypt empty") << "encrypt"
                                   << ""
                                   << "k" << noInput;
    QTest::newRow("encrypt no pass") << "encrypt"
                                     << "text"
                                     << "" << noKey;
    // 30 hex digits are 15 bytes, one short of a block.
    QTest::newRow("decrypt 15 bytes") << "decrypt" << QString(30, QLatin1Char('a')) << "k" << badLength;
    // Decrypting nothing is reported as a wrong length, whereas encrypting nothing has its own
    // message.
    QTest::newRow("decrypt empty") << "decrypt"
                                   << ""
                                   << "k" << badLength;
    // Both arguments are bad here, two bytes and no pass, and the length is reported because it is
    // checked first.
    QTest::newRow("decrypt length before pass") << "decrypt"
                                                << "abcd"
                                                << "" << badLength;
    // 32 digits make exactly one block, so the length check passes and the missing pass is
    // reached.
    QTest::newRow("decrypt no pass") << "decrypt" << QString(32, QLatin1Char('a')) << "" << noKey;
}

void CryptoTest::failures()
{
    QFETCH(QString, operation);
    QFETCH(QString, input);
    QFETCH(QString, pass);
    QFETCH(QString, error);
    Crypto crypto;
    // A recognisable start value shows whether a failed call has written to its output.
    QString out = QStringLiteral("untouched");
    const bool ok = operation == QLatin1String("encrypt") ? crypto.encryptString(input, pass, out)
                                                          : crypto.decryptString(input, pass, out);
    QVERIFY(!ok);
    QCOMPARE(crypto.lastError(), error);
    QCOMPARE(out, QStringLiteral("untouched"));

    // The next success empties the error.
    QVERIFY(crypto.encryptString(QStringLiteral("x"), QStringLiteral("k"), out));
    QVERIFY(crypto.lastError().isEmpty());
}

void CryptoTest::otherModeFails()
{
    // The constructor takes an unsupported mode without complaint; the refusal comes when
    // encrypting or decrypting.
    Crypto crypto(5);
    QCOMPARE(crypto.mode(), 5);
    QByteArray out("untouched");
    QVERIFY(!crypto.encrypt(QByteArray("data"), QStringLiteral("k"), out));
    QVERIFY(!crypto.lastError().isEmpty());
    QCOMPARE(out, QByteArray("untouched"));
    // A full block of 16 bytes rules out the length as the reason for failing.
    QVERIFY(!crypto.decrypt(QByteArray(16, 'x'), QStringLiteral("k"), out));
    QCOMPARE(out, QByteArray("untouched"));
}

void CryptoTest::ecbRepeatsBlocks()
{
    Crypto crypto;
    QByteArray first;
    QByteArray second;
    // Two identical blocks: ECB encrypts them independently with the same key, so the halves of
    // the result must match. With no random part, a second call also repeats the first.
    const QByteArray data = QByteArray(16, 'A') + QByteArray(16, 'A');
    QVERIFY(crypto.encrypt(data, QStringLiteral("k"), first));
    QVERIFY(crypto.encrypt(data, QStringLiteral("k"), second));
    QCOMPARE(first, second);
    QCOMPARE(first.left(16), first.mid(16));
    // The static forms have no object to hold an error message, so an empty result is their sign
    // of bad input, be it empty data or a length that is no multiple of 16.
    QVERIFY(Crypto::encryptEcb(QByteArray(), QByteArray(16, 'k')).isEmpty());
    QVERIFY(Crypto::decryptEcb(QByteArray(15, 'x'), QByteArray(16, 'k')).isEmpty());
}

void CryptoTest::textFormsUseVirtualByteForms()
{
    ReversingCrypto crypto;
    QString out;
    // The bytes 61 62 63 reversed give 63 62 61. The empty pass is accepted, which shows that the
    // check for it belongs to the byte form that was replaced.
    QVERIFY(crypto.encryptString(QStringLiteral("abc"), QString(), out));
    QCOMPARE(out, QStringLiteral("636261"));
    QVERIFY(crypto.decryptString(QStringLiteral("636261"), QString(), out));
    QCOMPARE(out, QStringLiteral("abc"));
}

// The seven strings of the RFC 1321 test suite. The last two, with 62 and 80 bytes, need a second
// 64-byte block once padding and length are added; the others fit in one.
void CryptoTest::md5Suite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");

    QTest::newRow("empty") << ""
                           << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << "a"
                       << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << "abc"
                         << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("message digest") << "message digest"
                                    << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                              << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("alphanumeric") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                  << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("digits") << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
                            << "57edf4a22be3c955ac49da2e2107b67a";
}

void CryptoTest::md5Suite()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(md5Hex(text), digest);
    // The raw digest must agree with the text form, which is lower case as toHex() writes it.
    QCOMPARE(md5(text).toHex(), digest.toLatin1());
}

void CryptoTest::fieldHelpers()
{
    QCOMPARE(aesXtime(0x57), quint8(0xAE));
    // 0xAE shifted left is 0x15C; the bit that drops out is made up for by 0x1B, and 0x5C ^ 0x1B =
    // 0x47. In the line before, 0x57 has no top bit, so the shift alone is enough.
    QCOMPARE(aesXtime(0xAE), quint8(0x47));
    QCOMPARE(aesXtime(0x80), quint8(0x1B));
    QCOMPARE(reverseBits(0x01), quint8(0x80));
    // 10110100 read backwards is 00101101, or 0x2D.
    QCOMPARE(reverseBits(0xB4), quint8(0x2D));
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b)
        QCOMPARE(reverseBits(reverseBits(quint8(b))), quint8(b));
}

QTEST_GUILESS_MAIN(CryptoTest)
#include "CryptoTest.moc"

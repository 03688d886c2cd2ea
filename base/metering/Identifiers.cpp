/*
 * Converts between a 16-bit manufacturer id and its three letters, and formats or checks
 * identification numbers. The id holds three groups of five bits, the first letter in the highest
 * group, and each group is the letter's character code minus 64.
 */
#include "metering/Identifiers.h"

namespace talvix {

namespace {

const int kManufacturerLetters = 3;
const quint32 kMaxIdentNumber = 99999999;
const int kSerialDigits = 8;

// Groups 1 to 26 give A to Z; 0 gives "@" and 27 to 31 give characters after "Z".
QChar manufacturerLetter(quint16 id, int shift)
{
    return QChar(ushort(((id >> shift) & 31) + 64));
}

} // namespace

// 0x0443 splits into 1, 2 and 3 and gives "ABC". The top bit is ignored, so 0x8443 gives the same
// text.
QString manufacturerCodeText(quint16 id)
{
    QString text;
    text.reserve(kManufacturerLetters);
    text.append(manufacturerLetter(id, 10));
    text.append(manufacturerLetter(id, 5));
    text.append(manufacturerLetter(id, 0));
    return text;
}

// Checks only the length, so letters should first pass isValidManufacturerText.
quint16 manufacturerIdFromText(const QString &text)
{
    if (text.size() != kManufacturerLetters)
        return 0;
    const QByteArray bytes = text.toLocal8Bit();
    if (bytes.size() < kManufacturerLetters)
        return 0;
    // Bytes are taken as signed, as the code has always done; only capital letters mean anything.
    const auto part = [&bytes](int i) { return quint32(int(qint8(bytes.at(i))) - 64); };
    return quint16((part(0) << 10) | (part(1) << 5) | part(2));
}

bool isValidManufacturerText(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (bytes.size() != kManufacturerLetters)
        return false;
    for (char c : bytes) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

bool isValidManufacturerId(quint16 id)
{
    return isValidManufacturerText(manufacturerCodeText(id));
}

QString serialNumberText(const QVariant &value)
{
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok)
        return QString();
    // Pads but never cuts: 1234 becomes "00001234", and a ten-digit number stays whole.
    return QString::number(number).rightJustified(kSerialDigits, QLatin1Char('0'));
}

bool isValidIdentText(const QString &text)
{
    const bool hex = text.size() > 2 && text.left(2).toLower() == QLatin1String("0x");
    bool ok = false;
    // QString's reader is locale-independent, skips surrounding white space and takes
    // the "0x" prefix in base 16.
    const int number = text.toInt(&ok, hex ? 16 : 10);
    // The cast turns a negative number into a huge one, so one comparison guards both ends: -1
    // becomes 4294967295 and is refused.
    return ok && quint32(number) <= kMaxIdentNumber;
}

bool isBcd8(quint32 value)
{
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = (value >> (8 * i)) & 0xFF;
        if ((byte & 0x0F) > 9 || (byte >> 4) > 9)
            return false;
    }
    return true;
}

} // namespace talvix

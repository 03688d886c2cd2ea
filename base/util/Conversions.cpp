/*
 * Converts numbers, sizes, HTML-escaped text and JSON values to and from display text. The typed
 * integer overloads hand over to a few private helpers: hexText and decText write, readInteger
 * reads. shiftDecimalPoint works on the digits as text, so no floating-point rounding enters. Text
 * that cannot be read as a number is not reported by an exception: the readers return the caller's
 * default or 0. doubleToStr relies on strToDouble to check its own output, and both use the C
 * locale, whatever the system setting.
 */
#include "util/Conversions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace vexa {

// Paired by index with htmlEntityChars; an entry added to one needs its counterpart at the same
// place in the other, or escaping picks the wrong entity.
const QStringList htmlEntities = {QStringLiteral("&quot;"), QStringLiteral("&amp;"), QStringLiteral("&lt;"),
                                  QStringLiteral("&gt;"),   QStringLiteral("&#10;"), QStringLiteral("&#13;")};

namespace {

// The characters of htmlEntities, index by index.
const QString htmlEntityChars = QStringLiteral("\"&<>\n\r");
const char hexDigits[] = "0123456789ABCDEF";
const QString hexAlphabet = QLatin1String(hexDigits);
const QString sizeUnits = QStringLiteral("BKMGT");
const QLatin1String hexPrefix("0x");

QString hexText(quint64 value, int digits, bool prefix)
{
    // Zero still takes one digit.
    int natural = 1;
    for (quint64 rest = value >> 4; rest; rest >>= 4)
        ++natural;
    // Rightmost digits only: zeros in front of a short value, the top digits of a long one cut.
    const int count = digits < 0 ? natural : digits;
    const int prefixSize = prefix ? hexPrefix.size() : 0;
    // The text starts uninitialised: the loop fills exactly count places from the end, and the
    // prefix branch the two in front. 0x1A2B with 2 digits gives "2B", with 6 digits "001A2B".
    QString text(prefixSize + count, Qt::Uninitialized);
    QChar *out = text.data() + text.size();
    for (int i = 0; i < count; ++i, value >>= 4)
        *--out = QLatin1Char(hexDigits[value & 0xF]);
    if (prefix) {
        text[0] = QLatin1Char(hexPrefix[0]);
        text[1] = QLatin1Char(hexPrefix[1]);
    }
    return text;
}

QString decText(quint64 value, int digits)
{
    QString text = QString::number(value);
    // Unlike hexText this never cuts: 7 with 3 digits gives "007", 1234 stays "1234".
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    return text;
}

// Reads a trimmed text with an optional "0x" prefix through the Qt conversion of one width.
template <typename T, typename R>
T readInteger(const QString &text, T defaultValue, R (QString::*convert)(bool *, int) const)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    T value;
    // A bare "0x" is too short for this branch and fails as decimal, so the default is returned.
    if (trimmed.size() > 2 && trimmed.leftRef(2).compare(hexPrefix, Qt::CaseInsensitive) == 0)
        value = T((trimmed.mid(2).*convert)(&ok, 16));
    else
        value = T((trimmed.*convert)(&ok, 10));
    // The Qt conversion also fails when the number does not fit its type: strToShort("40000")
    // gives the default.
    return ok ? value : defaultValue;
}

bool isAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Compared with '0' and '9' directly because QChar::isDigit() also accepts digits of other
    // scripts.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString stripLeadingZeros(QString text)
{
    int zeros = 0;
    while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
        ++zeros;
    text.remove(0, zeros);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString divideByPowerOfTen(QString digits, int places)
{
    // Padding guarantees at least `places` digits, so both cuts below are in range: "5" by 3
    // becomes "005" and then "0.005".
    if (digits.size() < places)
        digits.prepend(QString(places - digits.size(), QLatin1Char('0')));
    const QString integer = stripLeadingZeros(digits.left(digits.size() - places));
    QString fraction = digits.right(places);
    // Trailing zeros go, and with them the point when nothing is left: "1200" by 2 gives "12".
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.isEmpty() ? integer : integer + QLatin1Char('.') + fraction;
}

QString multiplyByPowerOfTen(QString number, int places)
{
    // Without a comma indexOf gives -1, and replace() then changes nothing.
    number.replace(number.indexOf(QLatin1Char(',')), 1, QLatin1Char('.'));
    const int point = number.indexOf(QLatin1Char('.'));
    const QString integer = point < 0 ? number : number.left(point);
    QString fraction = point < 0 ? QString() : number.mid(point + 1);
    // Exactly `places` digits of the fraction move across the point, padded with zeros if short:
    // "1.5" by 2 gives "150", "1.239" by 2 gives "123".
    if (fraction.size() < places)
        fraction.append(QString(places - fraction.size(), QLatin1Char('0')));
    return stripLeadingZeros(integer + fraction.left(places));
}

} // namespace

QString intToHex(quint8 value, int digits, bool prefix)
{
    return hexText(value, digits, prefix);
}
QString intToHex(quint16 value, int digits, bool prefix)
{
    return hexText(value, digits, prefix);
}
QString intToHex(quint32 value, int digits, bool prefix)
{
    return hexText(value, digits, prefix);
}
QString intToHex(quint64 value, int digits, bool prefix)
{
    return hexText(value, digits, prefix);
}
QString intToHex(qint8 value, int digits, bool prefix)
{
    // The unsigned type of the same width keeps a negative value short: qint8(-1) becomes "FF"
    // rather than sixteen F's.
    return intToHex(quint8(value), digits, prefix);
}
QString intToHex(qint16 value, int digits, bool prefix)
{
    return intToHex(quint16(value), digits, prefix);
}
QString intToHex(qint32 value, int digits, bool prefix)
{
    return intToHex(quint32(value), digits, prefix);
}
QString intToHex(qint64 value, int digits, bool prefix)
{
    return intToHex(quint64(value), digits, prefix);
}

QString intToDec(quint8 value, int digits)
{
    return decText(value, digits);
}
QString intToDec(quint16 value, int digits)
{
    return decText(value, digits);
}
QString intToDec(quint32 value, int digits)
{
    return decText(value, digits);
}
QString intToDec(quint64 value, int digits)
{
    return decText(value, digits);
}

QString doubleToStr(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return QStringLiteral("Inf");
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(value, 'f', decimals);
    bool ok = false;
    // Read back as a check; a text that does not parse is replaced by an empty one.
    strToDouble(text, &ok);
    return ok ? text : QString();
}

QString sizeToStr(qint64 bytes)
{
    int shifts = 0;
    // Counts of a thousand terabytes and more stay in terabytes: there is no larger unit.
    while (bytes > 1023 && shifts < sizeUnits.size() - 1) {
        // Each step drops the remainder, so 1536 gives "1K"; 1023 stays "1023B".
        bytes >>= 10;
        ++shifts;
    }
    return QString::number(bytes) + sizeUnits.at(shifts);
}

char strToChar(const QString &text, char defaultValue)
{
    // Narrowed to the low 8 bits without a range check.
    return char(quint8(readInteger<int>(text, defaultValue, &QString::toInt) & 0xFF));
}

qint16 strToShort(const QString &text, qint16 defaultValue)
{
    return readInteger(text, defaultValue, &QString::toShort);
}
quint16 strToUShort(const QString &text, quint16 defaultValue)
{
    return readInteger(text, defaultValue, &QString::toUShort);
}
int strToInt(const QString &text, int defaultValue)
{
    return readInteger(text, defaultValue, &QString::toInt);
}
uint strToUInt(const QString &text, uint defaultValue)
{
    return readInteger(text, defaultValue, &QString::toUInt);
}
qint64 strToInt64(const QString &text, qint64 defaultValue)
{
    return readInteger(text, defaultValue, &QString::toLongLong);
}
quint64 strToUInt64(const QString &text, quint64 defaultValue)
{
    return readInteger(text, defaultValue, &QString::toULongLong);
}

double strToDouble(const QString &text, bool *ok)
{
    bool read = false;
    // On failure the result is 0.0, which only `ok` tells apart from a real zero; `ok` may be
    // null.
    const double value = QLocale::c().toDouble(text, &read);
    if (ok)
        *ok = read;
    return read ? value : 0.0;
}

qint64 strToSize(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // The unit's place in sizeUnits is its power of 1024: "10k" has index 1 and gives 10 << 10 =
    // 10240.
    const int unit = sizeUnits.indexOf(text.at(text.size() - 1).toUpper());
    // Without a unit letter the text counts as bytes, but only when made of digits alone, so a
    // sign or a space gives 0.
    if (unit < 0)
        return isAsciiDigits(text) ? text.toLongLong(nullptr, 10) : 0;
    bool ok = false;
    const qint64 count = text.left(text.size() - 1).toLongLong(&ok, 10);
    qint64 bytes = 0;
    // A count too large for its unit is no size either.
    if (!ok || __builtin_mul_overflow(count, qint64(1) << (10 * unit), &bytes))
        return 0;
    return bytes;
}

bool isHexString(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!hexAlphabet.contains(c, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool isHexString(const QByteArray &bytes)
{
    return isHexString(QString::fromLocal8Bit(bytes.constData()));
}

bool isPrintable(char byte)
{
    // The cast selects the unsigned char overload, which holds the only range test; without it
    // this would call itself.
    return isPrintable((unsigned char)byte);
}
bool isPrintable(signed char byte)
{
    return isPrintable((unsigned char)byte);
}
bool isPrintable(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

QString htmlEscape(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const int entity = htmlEntityChars.indexOf(c);
        if (entity < 0)
            result.append(c);
        else
            result.append(htmlEntities.at(entity));
    }
    return result;
}

QString htmlUnescape(const QString &text)
{
    QString result = text;
    for (int entity = 0; entity < htmlEntities.size(); ++entity) {
        const QString &entityText = htmlEntities.at(entity);
        // One occurrence at a time from the start, so a replacement can complete a
        // further entity of the same kind ("&amp;amp;" gives "&").
        int at = result.indexOf(entityText);
        // Each replacement shortens the text, so the loop ends.
        while (at >= 0) {
            result.replace(at, entityText.size(), htmlEntityChars.at(entity));
            at = result.indexOf(entityText);
        }
    }
    return result;
}

QString newLinesToHtml(const QString &text)
{
    QString result = text;
    return result.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString replaceLineBreaks(const QString &text, const QString &separator)
{
    // Most texts hold no line break; they come back without being split and joined.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QStringList pieces;
    // Pairs are split first so that "\r\n" counts as one break: "a\r\nb\rc" gives three pieces.
    for (const QString &crlfPiece : text.split(QLatin1String("\r\n"))) {
        for (const QString &crPiece : crlfPiece.split(QLatin1Char('\r')))
            pieces += crPiece.split(QLatin1Char('\n'));
    }
    return pieces.join(separator);
}

QString replaceDecimalPoint(const QString &number, QChar point)
{
    QString result = number;
    // A null point means the default locale's own: formatting 0.1 shows whether that is a comma.
    if (point.isNull()) {
        if (QLocale().toString(0.1, 'g', 6).contains(QLatin1Char(',')))
            return result.replace(QLatin1Char('.'), QLatin1Char(','));
        return result.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // A dot takes precedence: when one is present, commas are left alone.
    if (result.contains(QLatin1Char('.')))
        return result.replace(QLatin1Char('.'), point);
    return result.replace(QLatin1Char(','), point);
}

QString shiftDecimalPoint(const QString &number, int places)
{
    // The sign is taken off first because the helpers pad and strip zeros at the front of the
    // text. "12345" by 2 gives "123.45", "-1.5" by -2 gives "-150".
    const bool negative = number.startsWith(QLatin1Char('-'));
    const QString digits = negative ? number.mid(1) : number;
    QString result;
    if (places == 0)
        result = digits;
    else if (places > 0)
        result = divideByPowerOfTen(digits, places);
    else
        result = multiplyByPowerOfTen(digits, -places);
    return negative ? QLatin1Char('-') + result : result;
}

QString jsonValueToStr(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items += jsonValueToStr(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList items;
        // The loop yields values without their keys, so the text is for reading only and cannot be
        // parsed back.
        for (const QJsonValue &item : value.toObject())
            items += jsonValueToStr(item);
        return QLatin1String("QObject -> ") + items.join(QLatin1Char(',')) + QLatin1String("\\QObject");
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral(" NULL ");
    case QJsonValue::Undefined:
        return QStringLiteral(" Undefined ");
    case QJsonValue::Double:
        break;
    }
    return QString::number(value.toInt(0));
}

} // namespace vexa

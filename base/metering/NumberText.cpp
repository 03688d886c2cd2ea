/*
 * Edits decimal numbers as text, so no digit is lost to floating-point rounding.
 * normalizeNumberText, trimTrailingZeros and scaleNumberText take a leading minus off, work on the
 * bare digits and put the sign back at the end. The last two functions build texts from BCD digits
 * and from a packed device address.
 */
#include "metering/NumberText.h"

#include "metering/Identifiers.h"
#include "util/Conversions.h"

namespace talvix {

namespace {

const QChar kPoint = QLatin1Char('.');
const QChar kMinus = QLatin1Char('-');
const QChar kZero = QLatin1Char('0');

// Takes a leading "-" off the text; true when it had one.
bool takeSign(QString &text)
{
    if (!text.startsWith(kMinus))
        return false;
    text.remove(0, 1);
    return true;
}

QString withSign(bool negative, const QString &text)
{
    return negative ? kMinus + text : text;
}

// Compares with "0" and "9" directly, because QChar::isDigit also accepts digits of other scripts.
bool isDecimalDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < kZero || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString normalizeNumberText(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return QStringLiteral("0");
    const bool negative = takeSign(digits);
    if (digits.isEmpty())
        return QStringLiteral("0");
    int zeros = 0;
    // Stops before the last character, so "000" becomes "0" and not an empty text.
    while (zeros < digits.size() - 1 && digits.at(zeros) == kZero)
        ++zeros;
    digits.remove(0, zeros);
    // The loop also removes the zero in front of a point: "-000.5" is ".5" here and ends as
    // "-0.5".
    if (digits.startsWith(kPoint))
        digits.prepend(kZero);
    return withSign(negative, digits);
}

// A text without a point keeps its zeros, so "100" stays "100". With minDecimals 3, "12.3400" is
// first cut to "12.34" and then padded to "12.340".
QString trimTrailingZeros(const QString &text, int minDecimals)
{
    QString digits = text.trimmed();
    const bool negative = takeSign(digits);
    if (digits.isEmpty() && negative)
        return QStringLiteral("0");
    const int point = digits.indexOf(kPoint);
    if (point >= 0) {
        int end = digits.size();
        while (end > point + 1 && digits.at(end - 1) == kZero)
            --end;
        digits.truncate(end);
        // "5.000" has shrunk to "5." here and becomes "5.0". One decimal is therefore present
        // already, and only a minimum above 1 needs the padding below.
        if (digits.endsWith(kPoint))
            digits.append(kZero);
        if (minDecimals > 1) {
            const int decimals = digits.size() - point - 1;
            if (decimals < minDecimals)
                digits.append(QString(minDecimals - decimals, kZero));
        }
    }
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    return withSign(negative, digits);
}

// At most one of the two loops runs, moving one digit per step and using zeros when a side runs
// out. "1.5" with power 2 gives "150", and "12" with power -3 gives "0.012". Leading zeros are not
// tidied: "0.05" with power 2 gives "005", which normalizeNumberText turns into "5".
QString scaleNumberText(int power, const QString &text)
{
    const int point = text.indexOf(kPoint);
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty())
        return QStringLiteral("0");
    const bool negative = takeSign(whole);
    if (whole.isEmpty())
        return QStringLiteral("0");
    for (int i = 0; i < power; ++i) {
        whole.append(fraction.isEmpty() ? kZero : fraction.at(0));
        fraction.remove(0, 1);
    }
    for (int i = 0; i < -power; ++i) {
        fraction.prepend(whole.isEmpty() ? kZero : whole.at(whole.size() - 1));
        whole.chop(1);
    }
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return withSign(negative, fraction.isEmpty() ? whole : whole + kPoint + fraction);
}

// "1.239" with two decimals gives "1.23", and "5" gives "5.00". A negative count returns the text
// as it came, blanks included.
QString fixedDecimalsText(const QString &text, int decimals)
{
    const QString trimmed = text.trimmed();
    if (decimals < 0 || trimmed.isEmpty())
        return text;
    const int point = trimmed.indexOf(kPoint);
    QString whole = point < 0 ? trimmed : trimmed.left(point);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (decimals == 0)
        return whole;
    const QString fraction = point < 0 ? QString() : trimmed.mid(point + 1);
    // The last argument makes leftJustified cut a longer fraction as well as pad a short one.
    return whole + kPoint + fraction.leftJustified(decimals, kZero, true);
}

int decimalsCount(const QString &a, const QString &b)
{
    const auto count = [](const QString &text) {
        const int point = text.indexOf(kPoint);
        return point < 0 ? 0 : text.size() - point - 1;
    };
    return qMax(count(a), count(b));
}

// The text is returned even when it is no number, so only ok tells them apart: "F123" gives "-123"
// with true, "12A4" comes back unchanged with false. Empty input also sets false, and ok may be
// null.
QString bcdDigitsText(const QString &hexDigits, bool *ok)
{
    if (ok)
        *ok = false;
    if (hexDigits.isEmpty())
        return hexDigits;
    QString digits = hexDigits;
    const bool negative = digits.at(0).toUpper() == QLatin1Char('F');
    if (negative)
        digits.remove(0, 1);
    // Digit by digit rather than as one number, so long variable-length values do not overflow.
    if (ok)
        *ok = isDecimalDigits(digits);
    return withSign(negative, digits);
}

// The casts cut each field out of the shifted address. 0x0443123456781107 splits into 0x0443
// ("ABC"), 0x12345678, 0x11 and 0x07.
QString deviceAddressText(quint64 address)
{
    return manufacturerCodeText(quint16(address >> 48)) + QLatin1Char(' ') + vexa::intToHex(quint32(address >> 16), 8)
           + QLatin1Char(' ') + vexa::intToHex(quint8(address >> 8), 2) + QLatin1Char(' ')
           + vexa::intToHex(quint8(address), 2);
}

} // namespace talvix

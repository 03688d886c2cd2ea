#pragma once

#include <QString>

// Tools on value texts: decimal texts with "." as decimal point and an optional "-".
namespace talvix {

// Drops leading zeros and blanks and puts "0" before a leading "."; trailing zeros stay.
QString normalizeNumberText(const QString &text);
// Drops trailing fraction zeros, keeping at least minDecimals digits after the ".".
QString trimTrailingZeros(const QString &text, int minDecimals);
// Multiplies by 10^power by moving digits across the point; no arithmetic.
QString scaleNumberText(int power, const QString &text);
// Pads or cuts (never rounds) the fraction to exactly `decimals` digits.
QString fixedDecimalsText(const QString &text, int decimals);
// The larger number of digits after the first "." of the two texts.
int decimalsCount(const QString &a, const QString &b);
// Decimal text of BCD digits given as hex text; a first digit F means "-".
QString bcdDigitsText(const QString &hexDigits, bool *ok);
// "MAN IIIIIIII VV TT" of a 64-bit device address.
QString deviceAddressText(quint64 address);

} // namespace talvix

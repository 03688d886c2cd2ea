#pragma once

#include <QByteArray>
#include <QChar>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Numbers, texts and their conversions into one another. Everything here is
// reentrant and keeps no state besides the entity table below.
namespace vexa {

// Entity texts of the characters escaped in exported XML and HTML; the order decides
// the result of htmlUnescape.
extern const QStringList htmlEntities;

// Upper-case hexadecimal, zero-padded to digits and cut to its rightmost digits;
// a negative count keeps every digit. Signed values give their two's complement in
// their own width. The "0x" prefix does not count toward the digits.
QString intToHex(quint8 value, int digits, bool prefix = false);
QString intToHex(quint16 value, int digits, bool prefix = false);
QString intToHex(quint32 value, int digits, bool prefix = false);
QString intToHex(quint64 value, int digits, bool prefix = false);
QString intToHex(qint8 value, int digits, bool prefix = false);
QString intToHex(qint16 value, int digits, bool prefix = false);
QString intToHex(qint32 value, int digits, bool prefix = false);
QString intToHex(qint64 value, int digits, bool prefix = false);

// Decimal digits with leading zeros up to digits; a longer text is never cut.
QString intToDec(quint8 value, int digits);
QString intToDec(quint16 value, int digits);
QString intToDec(quint32 value, int digits);
QString intToDec(quint64 value, int digits);

// C-locale fixed notation without group separators; "NaN", "Inf" for the specials.
QString doubleToStr(double value, int decimals);
// A byte count with the largest unit of "BKMGT" that keeps it at most 1023, e.g. "1K".
QString sizeToStr(qint64 bytes);

// Trimmed text, "0x" selects base 16; the default when the text is no number of the
// width.
char strToChar(const QString &text, char defaultValue = 0);
qint16 strToShort(const QString &text, qint16 defaultValue = 0);
quint16 strToUShort(const QString &text, quint16 defaultValue = 0);
int strToInt(const QString &text, int defaultValue = 0);
uint strToUInt(const QString &text, uint defaultValue = 0);
qint64 strToInt64(const QString &text, qint64 defaultValue = 0);
quint64 strToUInt64(const QString &text, quint64 defaultValue = 0);
// C-locale number; 0 and false in ok when the text does not read.
double strToDouble(const QString &text, bool *ok = nullptr);
// Digits with an optional unit letter of "BKMGT" (either case); 0 for anything else.
qint64 strToSize(const QString &text);

bool isHexString(const QString &text);
bool isHexString(const QByteArray &bytes);
bool isPrintable(char byte);
bool isPrintable(signed char byte);
bool isPrintable(unsigned char byte);

QString htmlEscape(const QString &text);
QString htmlUnescape(const QString &text);
QString newLinesToHtml(const QString &text);
// Every CR LF, CR and LF becomes the separator.
QString replaceLineBreaks(const QString &text, const QString &separator);
// The null character stands for the decimal point of the default locale.
QString replaceDecimalPoint(const QString &number, QChar point);
// Moves the decimal point on the digits alone: positive places divide by ten to
// that power, negative places multiply.
QString shiftDecimalPoint(const QString &number, int places);
// A short text of a JSON value for debugging output.
QString jsonValueToStr(const QJsonValue &value);

} // namespace vexa

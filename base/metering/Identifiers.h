#pragma once

#include <QString>
#include <QVariant>

// M-Bus manufacturer codes and identification numbers.
namespace talvix {

// Three letters of a 16-bit manufacturer id; the id is not validated.
QString manufacturerCodeText(quint16 id);
// 16-bit id of a three-letter code; 0 when the text is not three characters long.
quint16 manufacturerIdFromText(const QString &text);
bool isValidManufacturerText(const QString &text);
bool isValidManufacturerId(quint16 id);

// Identification number as at least eight decimal digits; empty when not a number.
QString serialNumberText(const QVariant &value);
// A number 0..99999999, decimal or with a "0x" prefix hexadecimal.
bool isValidIdentText(const QString &text);
// All eight four-bit digits are 0..9.
bool isBcd8(quint32 value);

} // namespace talvix

#pragma once

#include "mbus/ByteSpan.h"

#include <QString>
#include <QStringView>

namespace talvix {

// The value of one record's data field, read in place: its signed text, its width and, for the
// integer codes, the unsigned number. Texts of integers, BCD and variable-length data are kept
// in the object itself, so reading one costs no allocation.
class RawValue
{
public:
    // Reads the field the data field code of `dif` asks for at `pos`; `end` becomes the byte
    // after it. Returns MbusOk, MbusUnexpectedEnd or MbusBadBcd (the text then holds the digits).
    int read(ByteSpan block, int pos, quint8 dif, int &end);

    // The signed text: the record's value.
    QStringView text() const;
    int width() const { return m_width; }
    bool isInteger() const { return m_integer; }
    // The unsigned number of an integer code, else the text read as a number (0 if it is none).
    quint64 unsignedNumber() const;
    // The field as the trace shows it: the raw number in hex, or the text of variable data.
    QString traceText() const;

private:
    static const int kMaxChars = 192; // the longest variable-length text, 0xBF characters

    void readInteger(ByteSpan block, int pos, int bytes);
    void readReal(ByteSpan block, int pos);
    bool readBcd(ByteSpan block, int pos, int bytes, bool negative);
    void readText(ByteSpan block, int pos, int count);
    void appendNumber(quint64 magnitude);

    char16_t m_chars[kMaxChars];
    int m_length = 0;
    QString m_real; // a real's text, formatted by the shared number conversion
    bool m_integer = false;
    quint64 m_bits = 0;    // the fixed-length field as a little-endian number
    int m_traceDigits = 0; // hex digits of the trace, 0 for the text
    int m_width = 0;
};

} // namespace talvix

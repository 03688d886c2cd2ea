/*
 * Decodes the value of a data record by the low four bits of its DIF: integer, real, BCD or
 * variable-length data. Integers, BCD and texts are built as characters in m_chars, while a real
 * gets its own string, which text() prefers. Nothing is reset between reads, so each value needs a
 * fresh object. The raw bits are kept beside the text for tracing and unsigned use.
 */
#include "mbus/RawValue.h"

#include "mbus/ResultCodes.h"
#include "util/Conversions.h"

#include <cstring>

namespace talvix {

namespace {

const quint8 kTextLimit = 0xC0;   // LVAR below: characters
const quint8 kNegativeBcd = 0xD0; // LVAR from here: negative BCD
const quint8 kNoValueLvar = 0xE0; // LVAR from here: no value

// Bytes of the fixed-length data field codes; -1 for variable length.
int dataLength(quint8 code)
{
    // Codes 4 and 5 are both four bytes wide, an integer and a real; 9 to 12 and 14 are BCD, two
    // digits per byte, and 13 is the variable length.
    static const int lengths[16] = {0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, -1, 6, 0};
    return lengths[code & 0x0F];
}

// The bytes 34 12 give 0x1234. The caller has checked the range, and the count must not exceed
// eight.
quint64 littleEndian(ByteSpan block, int from, int count)
{
    quint64 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | block.at(from + i);
    return v;
}

char16_t hexDigit(int nibble)
{
    return char16_t(nibble < 10 ? u'0' + nibble : u'A' + nibble - 10);
}

} // namespace

int RawValue::read(ByteSpan block, int pos, quint8 dif, int &end)
{
    const quint8 code = dif & 0x0F;
    const int length = dataLength(code);
    if (length >= 0) {
        // Set before the range check, so after MbusUnexpectedEnd it may lie beyond the block and
        // must not be used.
        end = pos + length;
        if (end > block.size())
            return MbusUnexpectedEnd;
        switch (code) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
            readInteger(block, pos, length);
            return MbusOk;
        case 5:
            readReal(block, pos);
            return MbusOk;
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
            // Stored ahead of the digit check, so the trace can show the raw field even when the
            // BCD is bad.
            m_bits = littleEndian(block, pos, length);
            m_traceDigits = length * 2;
            // The width is in bits for fixed-length fields, but in digits for variable-length BCD
            // and in characters for text.
            m_width = length * 8;
            return readBcd(block, pos, length, false) ? MbusOk : MbusBadBcd;
        default:
            return MbusOk; // no data, selection for readout, special functions
        }
    }
    if (pos >= block.size())
        return MbusUnexpectedEnd;
    const quint8 lvar = block.at(pos);
    int count = 0;
    if (lvar < kTextLimit)
        count = lvar;
    else if (lvar < kNoValueLvar)
        count = lvar & 0x0F;
    end = pos + 1 + count;
    if (end > block.size())
        return MbusUnexpectedEnd;
    if (lvar < kTextLimit) {
        readText(block, pos + 1, count);
        return MbusOk;
    }
    if (lvar >= kNoValueLvar)
        return MbusOk;
    m_width = 2 * count;
    return readBcd(block, pos + 1, count, lvar >= kNegativeBcd) ? MbusOk : MbusBadBcd;
}

QStringView RawValue::text() const
{
    if (!m_real.isNull())
        return m_real;
    // A view into this object, valid only while the object lives and is not read into again.
    return QStringView(m_chars, m_length);
}

quint64 RawValue::unsignedNumber() const
{
    // Integers give their raw bits without regard to the sign: a one-byte FF has the text "-1" but
    // yields 255 here.
    return m_integer ? m_bits : vexa::strToUInt64(text().toString(), 0);
}

QString RawValue::traceText() const
{
    if (m_traceDigits > 0)
        return vexa::intToHex(m_bits, m_traceDigits, true);
    return text().toString();
}

void RawValue::readInteger(ByteSpan block, int pos, int bytes)
{
    const quint64 u = littleEndian(block, pos, bytes);
    const int bits = bytes * 8;
    const bool negative = bits < 64 ? ((u >> (bits - 1)) & 1) : (u >> 63) != 0;
    // Two's complement of the field's width, taken as a magnitude so 64 bits cannot overflow.
    const quint64 magnitude = negative ? (bits < 64 ? (~u + 1) & ((quint64(1) << bits) - 1) : ~u + 1) : u;
    m_length = 0;
    if (negative)
        m_chars[m_length++] = u'-';
    appendNumber(magnitude);
    m_integer = true;
    m_bits = u;
    m_traceDigits = bytes * 2;
    m_width = bits;
}

void RawValue::appendNumber(quint64 magnitude)
{
    // Twenty digits hold the largest 64-bit number. They are collected lowest first and copied in
    // reverse behind a sign already in m_chars: 1234 is collected as 4, 3, 2, 1.
    char16_t digits[20];
    int n = 0;
    // 32-bit division where the number allows it: most fields are at most 32 bits wide.
    while (magnitude > 0xFFFFFFFFu) {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    quint32 low = quint32(magnitude);
    while (low >= 100) {
        const quint32 pair = low % 100;
        low /= 100;
        digits[n++] = char16_t(u'0' + pair % 10);
        digits[n++] = char16_t(u'0' + pair / 10);
    }
    digits[n++] = char16_t(u'0' + low % 10);
    // Skipped for a single remaining digit, which would otherwise get a leading zero.
    if (low >= 10)
        digits[n++] = char16_t(u'0' + low / 10);
    while (n > 0)
        m_chars[m_length++] = digits[--n];
}

void RawValue::readReal(ByteSpan block, int pos)
{
    const quint32 word = quint32(littleEndian(block, pos, 4));
    float real;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&real, &word, sizeof real);
    m_real = vexa::doubleToStr(double(real), 3);
    m_bits = word;
    m_traceDigits = 8;
    m_width = 32;
}

// BCD digits, the last received byte first; a first digit F stands for "-". Digit by digit, so
// long variable-length values do not overflow. False when a digit is not decimal.
bool RawValue::readBcd(ByteSpan block, int pos, int bytes, bool negative)
{
    m_length = 0;
    if (negative)
        m_chars[m_length++] = u'-';
    const int first = m_length;
    for (int i = pos + bytes - 1; i >= pos; --i) {
        m_chars[m_length++] = hexDigit(block.at(i) >> 4);
        m_chars[m_length++] = hexDigit(block.at(i) & 0x0F);
    }
    int digits = first;
    // The bytes 34 F2 read as "F234" and become "-234".
    if (m_length > first && m_chars[first] == u'F') {
        m_chars[first] = u'-';
        ++digits;
    }
    // Only a field of zero bytes gets here without digits, such as LVAR C0.
    if (digits == m_length)
        return false;
    for (int i = digits; i < m_length; ++i) {
        // Hex digits A to F sort after "9", so this also catches an F that is not in first place.
        if (m_chars[i] > u'9')
            return false;
    }
    return true;
}

void RawValue::readText(ByteSpan block, int pos, int count)
{
    m_length = 0;
    for (int i = pos + count - 1; i >= pos; --i)
        m_chars[m_length++] = char16_t(block.at(i));
    m_width = count;
}

} // namespace talvix

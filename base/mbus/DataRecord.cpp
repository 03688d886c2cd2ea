/*
 * Takes one M-Bus data record apart in wire order: DIB, VIB, then the value, which RawValue
 * decodes. A shared position moves along, resting on the last byte of the part just read, and each
 * step checks that another byte follows before going on. The DIB stays a view into the block, so
 * the block must outlive the record, while the VIB is copied because a unit text may stand between
 * its bytes.
 */
#include "mbus/DataRecord.h"

#include "mbus/ResultCodes.h"
#include "util/Conversions.h"

namespace talvix {

namespace {

// Set in a DIF, DIFE, VIF or VIFE when a further byte of the same block follows.
const quint8 kExtensionBit = 0x80;
const quint8 kForbiddenDife = 0xFF;
const quint8 kPlainTextVif = 0x7C;
const quint8 kStorageBit = 0x40;
const quint8 kFunctionBits = 0x30;
const quint8 kDifeStorageBits = 0x0F;

// Latin-1 characters, the last byte received first.
QString reversedLatin1(ByteSpan block, int from, int count)
{
    QString text(count, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = from + count - 1; i >= from; --i)
        *out++ = QChar(block.at(i));
    return text;
}

// Every byte as two hex digits with "0x", each followed by a space.
QString hexByteList(ByteSpan bytes)
{
    QString text;
    text.reserve(bytes.size() * 5);
    for (int i = 0; i < bytes.size(); ++i)
        text += vexa::intToHex(bytes.at(i), 2, true) + QLatin1Char(' ');
    return text;
}

} // namespace

int DataRecord::read(ByteSpan block, int &pos, QString *trace)
{
    const int size = block.size();
    const int start = pos;
    m_dib = block.mid(start, 1);
    if (pos + 1 >= size)
        return MbusUnexpectedEnd;
    int dibSize = 1;
    while (block.at(pos) & kExtensionBit) {
        // Allows the DIF and ten DIFEs. For the bytes 84 40 13 the loop runs once: 84 announces a
        // DIFE, 40 ends the DIB, and 13 is left as the VIF.
        if (dibSize >= kMaxBlockBytes)
            return MbusTooManyDifes;
        ++pos;
        m_dib = block.mid(start, ++dibSize);
        if (block.at(pos) == kForbiddenDife || pos + 1 >= size)
            return MbusUnexpectedEnd;
    }
    if (trace)
        *trace += QStringLiteral("   DIB: ") + hexByteList(m_dib);

    int result = readVib(block, pos);
    if (result != MbusOk)
        return result;
    if (trace)
        *trace += QStringLiteral("  VIB: ") + hexByteList(vib()) + QStringLiteral("  VAL: ");

    int end = pos + 1;
    result = m_value.read(block, pos + 1, dif(), end);
    if (trace) {
        if (result != MbusUnexpectedEnd)
            *trace += m_value.traceText();
        *trace += QLatin1Char('\n');
    }
    if (result == MbusUnexpectedEnd)
        return result;
    // Moved before the error check, so that a caller can go on behind a record whose digits are
    // bad.
    pos = end;
    if (result != MbusOk)
        return result;
    // The text is empty for a data field without data and for a variable-length text of zero
    // characters.
    return m_value.text().isEmpty() ? MbusNoValue : MbusOk;
}

// The VIF after the DIB at `pos`, a plain-text VIF's unit text and the VIFEs; `pos` ends on
// the last byte of the VIB.
int DataRecord::readVib(ByteSpan block, int &pos)
{
    const int size = block.size();
    ++pos;
    m_vib[0] = block.at(pos);
    m_vibSize = 1;
    if (pos + 1 >= size)
        return MbusUnexpectedEnd;
    // The extension bit is masked out, so 7C and FC both announce a unit text.
    if ((m_vib[0] & ~kExtensionBit) == kPlainTextVif) {
        const int length = block.at(pos + 1);
        if (pos + 2 + length >= size)
            return MbusUnexpectedEnd;
        m_unitText = reversedLatin1(block, pos + 2, length);
        // With the VIF at 2 and a length of 3 at 3, the text fills 4 to 6 and the position becomes
        // 6.
        pos += 1 + length; // on the last character, so the VIFEs follow
    }
    // Tests the copied byte, not the one at the position, which may be a character of the unit
    // text.
    while (m_vib[m_vibSize - 1] & kExtensionBit) {
        if (m_vibSize >= kMaxBlockBytes)
            return MbusTooManyVifes;
        ++pos;
        m_vib[m_vibSize++] = block.at(pos);
        if (pos + 1 >= size)
            return MbusUnexpectedEnd;
    }
    return MbusOk;
}

bool DataRecord::isInstantaneous() const
{
    return !(dif() & kFunctionBits);
}

bool DataRecord::isCurrent(bool numberedByDifes) const
{
    // DIF 04 passes; 44 has storage bit 0 set and 14 is a maximum, so both are history.
    if (!isInstantaneous() || (dif() & kStorageBit))
        return false;
    return numberedByDifes || !hasDifeStorage();
}

bool DataRecord::hasDifeStorage() const
{
    for (int i = 1; i < m_dib.size(); ++i) {
        if (m_dib.at(i) & kDifeStorageBits)
            return true;
    }
    return false;
}

} // namespace talvix

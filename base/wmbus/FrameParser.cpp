/*
 * Turns a complete frame into header fields, devices and records. The CI byte selects the header
 * layout and with it the index where application data starts. From there the bytes are copied
 * without the block CRCs, so that splitRecords can walk records that cross block borders. CRC
 * values are skipped, not compared, so the frame should come from FrameAssembler or have been
 * tested otherwise. A record error still gives Parsed, with ok false and the header fields filled.
 */
#include "wmbus/FrameParser.h"

#include "wmbus/Texts.h"

namespace wmbus {

namespace {

constexpr int shortHeaderEnd = 17;
constexpr int longHeaderEnd = 25;
constexpr int maxBlockBytes = 11;
constexpr quint8 extensionBit = 0x80;

enum class Header { Short, Long, Unknown };

Header headerKind(quint8 ci)
{
    switch (ci) {
    case 0x7A:
    case 0x8A:
        return Header::Short;
    case 0x5B:
    case 0x72:
    case 0x8B:
        return Header::Long;
    default:
        return Header::Unknown;
    }
}

quint16 word(const QVector<quint8>& f, int at)
{
    // The low byte comes first: 0x34, 0x12 reads as 0x1234.
    return quint16(f.at(at) | (f.at(at + 1) << 8));
}

quint32 dword(const QVector<quint8>& f, int at)
{
    return quint32(f.at(at)) | (quint32(f.at(at + 1)) << 8) | (quint32(f.at(at + 2)) << 16)
           | (quint32(f.at(at + 3)) << 24);
}

// The configuration word arrives with its first byte as the high byte.
void readTransport(const QVector<quint8>& f, int at, FieldsStruct& fields)
{
    fields.accessNum = f.at(at);
    fields.status = f.at(at + 1);
    fields.config = quint16((f.at(at + 2) << 8) | f.at(at + 3));
}

bool isInnerCrc(int position)
{
    // Positions 28 and 29, 46 and 47, and so on hold CRCs. The lower bound keeps 10 and 11, the
    // first block's CRC, out of the pattern.
    return position >= 28 && ((position - 10) % 18 == 0 || (position - 11) % 18 == 0);
}

// Reads one DIB or VIB from index onward; on success index points past it.
bool readBlock(const QVector<quint8>& bytes, int& index, QVector<quint8>& block, const char* tooLong, const char* cut,
               const char* missingNext, QString& error)
{
    // The caller guarantees that index is inside bytes. A true result guarantees the same for the
    // next part, because a block with nothing after it is an error even when its own last byte is
    // final.
    block.append(bytes.at(index++));
    for (;;) {
        const quint8 last = block.last();
        if (index >= bytes.size()) {
            error = texts::tr((last & extensionBit) ? cut : missingNext);
            return false;
        }
        if (!(last & extensionBit))
            return true;
        // Reached only if another byte is announced, so a block of exactly 11 bytes passes when
        // its last one has no extension bit.
        if (block.size() >= maxBlockBytes) {
            error = texts::tr(tooLong);
            return false;
        }
        block.append(bytes.at(index++));
    }
}

} // namespace

// Only the low four bits of the DIF select the length. lvar is read for code 13 alone, but must
// then point at a readable byte; codes 0, 8 and 15 give -1.
int recordDataLength(quint8 dif, const quint8* lvar)
{
    switch (dif & 0x0F) {
    case 1:
    case 9:
        return 1;
    case 2:
    case 10:
        return 2;
    case 3:
    case 11:
        return 3;
    case 4:
    case 5:
    case 12:
        return 4;
    case 6:
    case 14:
        return 6;
    case 7:
        return 8;
    case 13:
        break;
    default:
        return -1;
    }
    // The lengths from here on include the LVAR byte itself: 0x05 gives 6, 0xC2 and 0xD2 give 3,
    // and 0xE4 gives 5. The LVAR byte therefore stays at the front of record.data.
    const quint8 v = *lvar;
    if (v <= 0xBF)
        return v + 1;
    if (v >= 0xC0 && v <= 0xC9)
        return v - 0xBF; // positive BCD digits pairs
    if (v >= 0xD0 && v <= 0xD9)
        return v - 0xCF; // negative BCD, the same sizes as the positive range
    if (v >= 0xE0 && v <= 0xEF)
        return v - 0xDF;
    if (v == 0xF8)
        return 5;
    return -1;
}

bool splitRecords(const QVector<quint8>& bytes, DataVector& records, QString& error)
{
    int index = 0;
    while (index < bytes.size()) {
        DataStruct record;
        if (!readBlock(bytes, index, record.dib, texts::dibTooLong, texts::dibCut, texts::noVib, error))
            return false;
        if (!readBlock(bytes, index, record.vib, texts::vibTooLong, texts::vibCut, texts::noData, error))
            return false;
        // The VIB was read successfully, so at least one byte follows and the pointer is valid for
        // an LVAR.
        const int length = recordDataLength(record.dib.first(), bytes.constData() + index);
        if (length < 0) {
            error = texts::tr(texts::unknownDataType);
            return false;
        }
        // A record is appended only when all its data is there, so the list never holds a partial
        // one.
        if (index + length > bytes.size()) {
            error = texts::tr(texts::dataCut);
            return false;
        }
        record.data = bytes.mid(index, length);
        index += length;
        records.append(record);
    }
    return true;
}

ParseResult parseFrame(const QVector<quint8>& frame, ParsedFrame& out)
{
    // The CI byte at index 12 is needed before the header length is known. This return leaves out
    // untouched, while the later failures have already reset it.
    if (frame.size() <= 12)
        return ParseResult::BadLength;
    out = ParsedFrame();
    out.fields.cField = frame.at(1);
    out.fields.ciField = frame.at(12);
    int dataStart = 0;
    switch (headerKind(out.fields.ciField)) {
    case Header::Short:
        // Two bytes beyond the header are the last block's CRC; a frame of 19 bytes is accepted
        // and has no records.
        if (frame.size() < shortHeaderEnd + 2)
            return ParseResult::BadLength;
        readTransport(frame, 13, out.fields);
        dataStart = shortHeaderEnd;
        break;
    case Header::Long:
        if (frame.size() < longHeaderEnd + 2)
            return ParseResult::BadLength;
        out.devSlaveExists = true;
        out.devSlave.identNum = dword(frame, 13);
        out.devSlave.manId = word(frame, 17);
        out.devSlave.ver = frame.at(19);
        out.devSlave.devType = frame.at(20);
        readTransport(frame, 21, out.fields);
        dataStart = longHeaderEnd;
        break;
    case Header::Unknown:
        return ParseResult::UnknownType;
    }
    out.devMain.manId = word(frame, 2);
    out.devMain.identNum = dword(frame, 4);
    out.devMain.ver = frame.at(8);
    out.devMain.devType = frame.at(9);
    // The last block's CRC can sit at positions isInnerCrc() does not recognise, so it is cut off
    // here.
    const int end = frame.size() - 2;
    out.dataBytes.reserve(end - dataStart);
    for (int p = dataStart; p < end; ++p) {
        if (!isInnerCrc(p))
            out.dataBytes.append(frame.at(p));
    }
    out.ok = splitRecords(out.dataBytes, out.records, out.error);
    return ParseResult::Parsed;
}

} // namespace wmbus

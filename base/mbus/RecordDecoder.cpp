#include "mbus/RecordDecoder.h"

#include "mbus/ValueInfo.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "metering/NumberText.h"
#include "metering/UnitConversion.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"

#include <QObject>

#include <cstring>

namespace talvix {

namespace {

// Result codes (server error dictionary)
enum Result {
    Ok = 0,
    BadManufacturer = 14,
    BadIdentNumber = 15,
    BadDateTime = 158,
    NoValue = 163,
    UnexpectedEnd = 165,
    BadReading = 166,
    BadNumber = 181,
    TooManyDifes = 179,
    TooManyVifes = 180,
    BadBcd = 232,
};

const int kMaxBlockBytes = 11;
const quint16 kUnknownTitle = 48;
const int kMinRecordBytes = 3;
const quint8 kEndMarker = 0xFF;
const quint8 kIdleFiller = 0x2F;
const quint8 kManufacturerData = 0x0F;
const quint8 kManufacturerDataMore = 0x1F;
const quint8 kStorageBit = 0x40;
const quint8 kFunctionBits = 0x30;
const quint8 kDifeStorageBits = 0x0F;
const QString kLineStart = QStringLiteral("   ");

// The value read from the data field of one record.
struct RawValue
{
    QString value;        // signed text
    QString unsignedText; // integer codes only
    int width = 0;        // in bits (characters for a text)
    QString traceText;
};

QString hexByteList(const QByteArray &bytes)
{
    QString text;
    for (char b : bytes)
        text += vexa::intToHex(quint8(b), 2, true) + QLatin1Char(' ');
    return text;
}

// Latin-1 characters, the last byte received first.
QString reversedLatin1(const QByteArray &data, int from, int count)
{
    QString text;
    text.reserve(count);
    for (int i = from + count - 1; i >= from; --i)
        text += QChar(quint8(data.at(i)));
    return text;
}

quint64 littleEndian(const QByteArray &data, int from, int count)
{
    quint64 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | quint8(data.at(from + i));
    return v;
}

// BCD hex digits, the most significant (last received) byte first.
QString bcdHexDigits(const QByteArray &data, int from, int count)
{
    QString digits;
    digits.reserve(count * 2);
    for (int i = from + count - 1; i >= from; --i)
        digits += vexa::intToHex(quint8(data.at(i)), 2);
    return digits;
}

void readInteger(const QByteArray &data, int pos, int bytes, RawValue &raw)
{
    const quint64 u = littleEndian(data, pos, bytes);
    const int bits = bytes * 8;
    qint64 s = qint64(u);
    if (bits < 64 && (u >> (bits - 1)) & 1)
        s = qint64(u | (~quint64(0) << bits));
    raw.value = QString::number(s);
    raw.unsignedText = QString::number(u);
    raw.width = bits;
    raw.traceText = vexa::intToHex(u, bytes * 2, true);
}

void readReal(const QByteArray &data, int pos, RawValue &raw)
{
    const quint32 word = quint32(littleEndian(data, pos, 4));
    float real;
    std::memcpy(&real, &word, sizeof real);
    raw.value = vexa::doubleToStr(double(real), 3);
    raw.width = 32;
    raw.traceText = vexa::intToHex(word, 8, true);
}

bool readBcd(const QByteArray &data, int pos, int bytes, RawValue &raw)
{
    bool ok = false;
    raw.value = bcdDigitsText(bcdHexDigits(data, pos, bytes), &ok);
    raw.width = bytes * 8;
    raw.traceText = vexa::intToHex(littleEndian(data, pos, bytes), bytes * 2, true);
    return ok;
}

// Bytes of the fixed-length data field codes; -1 for variable length.
int dataLength(quint8 code)
{
    static const int lengths[16] = {0, 1, 2, 3, 4, 4, 6, 8, 0, 1, 2, 3, 4, -1, 6, 0};
    return lengths[code & 0x0F];
}

// Reads the data field at `pos`; sets `end` to the byte after it. Returns Ok, UnexpectedEnd
// or BadBcd; the value text may be empty.
int readData(const QByteArray &data, int pos, quint8 dif, RawValue &raw, int &end)
{
    const quint8 code = dif & 0x0F;
    const int length = dataLength(code);
    if (length >= 0) {
        end = pos + length;
        if (end > data.size())
            return UnexpectedEnd;
        switch (code) {
        case 1: case 2: case 3: case 4: case 6: case 7:
            readInteger(data, pos, length, raw);
            return Ok;
        case 5:
            readReal(data, pos, raw);
            return Ok;
        case 9: case 10: case 11: case 12: case 14:
            return readBcd(data, pos, length, raw) ? Ok : BadBcd;
        default:
            return Ok; // no data, selection for readout, special functions
        }
    }
    if (pos >= data.size())
        return UnexpectedEnd;
    const quint8 lvar = quint8(data.at(pos));
    int count = 0;
    if (lvar < 0xC0)
        count = lvar;
    else if (lvar < 0xE0)
        count = (lvar & 0x0F);
    end = pos + 1 + count;
    if (end > data.size())
        return UnexpectedEnd;
    if (lvar < 0xC0) {
        raw.value = reversedLatin1(data, pos + 1, count);
        raw.width = count;
        raw.traceText = raw.value;
        return Ok;
    }
    if (lvar >= 0xE0)
        return Ok;
    bool ok = false;
    raw.value = bcdDigitsText(bcdHexDigits(data, pos + 1, count), &ok);
    if (lvar >= 0xD0)
        raw.value.prepend(QLatin1Char('-'));
    raw.width = 2 * count;
    raw.traceText = raw.value;
    return ok ? Ok : BadBcd;
}

// One data record as it stands in the bytes.
struct Record
{
    QByteArray dib;
    QByteArray vib;
    QString unitText; // of a plain-text VIF
    RawValue raw;
};

QString fieldText(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Date and time of VIF 0x6C/0x6D by the width of the field (types G, F and I).
int readDateTime(const RawValue &raw, bool current, QDateTime &readingTime, QString &trace)
{
    const quint64 v = vexa::strToUInt64(raw.unsignedText.isEmpty() ? raw.value : raw.unsignedText, 0);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const auto century = [](int y) { return y > 80 ? 1900 + y : 2000 + y; };
    switch (raw.width) {
    case 16:
        day = v & 0x1F;
        month = (v >> 8) & 0x0F;
        year = century(int(((v >> 12) & 0x0F) << 3 | ((v >> 5) & 0x07)));
        break;
    case 32:
        minute = v & 0x3F;
        hour = (v >> 8) & 0x1F;
        day = (v >> 16) & 0x1F;
        month = (v >> 24) & 0x0F;
    {
        const int hundreds = int((v >> 13) & 3);
        const int y = int(((v >> 21) & 7) | ((v >> 28) & 0x0F) << 3);
        // Without hundred-year bits the year is read as in types G and I.
        year = hundreds == 0 ? century(y) : 1900 + 100 * hundreds + y;
        break;
    }
    case 48:
        if (v & 0x8000) {
            trace += kLineStart + QObject::tr("Дата и время: установлен бит <Time Invalid>.")
                + QLatin1Char('\n');
        } else {
            second = v & 0x3F;
            minute = (v >> 8) & 0x3F;
            hour = (v >> 16) & 0x1F;
        }
        day = (v >> 24) & 0x1F;
        month = (v >> 32) & 0x0F;
        year = century(int(((v >> 29) & 7) | ((v >> 36) & 0x0F) << 3));
        break;
    default:
        return BadDateTime;
    }
    const QString text = QString::number(year) + QLatin1Char('-') + fieldText(month)
        + QLatin1Char('-') + fieldText(day) + QLatin1Char(' ') + fieldText(hour) + QLatin1Char(':')
        + fieldText(minute) + QLatin1Char(':') + fieldText(second);
    trace += QStringLiteral("   Date and Time: ") + text + QLatin1Char('\n');
    // Built from its fields in UTC, so no local clock change can make a valid text invalid.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return BadDateTime;
    // Stored, extreme and error-state dates are history, not the time of this reading.
    if (current)
        readingTime = QDateTime(date, time, Qt::UTC);
    return Ok;
}

// The flag word takes the low bytes of the number in reverse order.
void readErrorFlags(const RawValue &raw, QVector<ErrorFlagRecord> &flags, QString &trace)
{
    const quint64 n = vexa::strToUInt64(raw.unsignedText.isEmpty() ? raw.value : raw.unsignedText, 0);
    const int k = qBound(8, raw.width, 32) / 8;
    quint32 word = 0;
    for (int j = 0; j < k; ++j)
        word |= quint32((n >> (8 * (k - 1 - j))) & 0xFF) << (8 * j);
    ErrorFlagRecord entry;
    entry.errorCode = word;
    flags.append(entry);
    trace += QStringLiteral("   Flags: ") + vexa::intToHex(word, 8, true) + QLatin1Char('\n');
}

void traceRecordLine(const DevStruct &device, const ValueRecord &record, QString &trace)
{
    trace += kLineStart + valueText(device.devType, record) + QLatin1Char('\n');
}

// Output lists and context of one walk.
struct Walk
{
    const DevStruct &device;
    QDateTime &readingTime;
    QVector<ValueRecord> &values;
    QVector<ErrorFlagRecord> &flags;
    QString &trace;
    QVector<ValueRecord> &other;

    void recordLine(const ValueRecord &record) { traceRecordLine(device, record, trace); }

    void file(const ValueRecord &record, bool toOther)
    {
        if (toOther)
            other.append(record);
        else if (isCurrent(record))
            values.append(record);
        recordLine(record);
    }

    // Storage, tariff and function of the record being interpreted.
    QByteArray dib;

    // A stored, maximum, minimum or error-state value is no current reading; storage bits of
    // the DIFEs count only when no title rule took the DIFEs for the record's numbers.
    bool isCurrent(const ValueRecord &record) const
    {
        const quint8 dif = quint8(dib.at(0));
        if (dif & (kStorageBit | kFunctionBits))
            return false;
        return !hasDifeStorage() || record.prefixNum != 0 || record.postfixNum != 0;
    }

    bool hasDifeStorage() const
    {
        for (int i = 1; i < dib.size(); ++i) {
            if (quint8(dib.at(i)) & kDifeStorageBits)
                return true;
        }
        return false;
    }

    bool isCurrentTime() const
    {
        return !(quint8(dib.at(0)) & (kStorageBit | kFunctionBits)) && !hasDifeStorage();
    }
};

quint16 heatPowerUnit(quint16 unit, bool perMinute)
{
    switch (unit) {
    case 7: return perMinute ? 54 : 43;
    case 8: return perMinute ? 55 : 44;
    case 23: return perMinute ? 56 : 24;
    case 9: return perMinute ? 57 : 45;
    default: return 0;
    }
}

// The value and unit text as sent; a unit the system does not know still takes the meter's
// correction factor (`vife` 0 for none).
void plainTextFallback(const Record &rec, quint8 vife, ValueRecord &record)
{
    record.val = rec.raw.value.trimmed();
    bool number = false;
    vexa::strToDouble(record.val, &number);
    if (number)
        applyCorrectionFactor(vife, record);
    record.val += QLatin1Char(' ') + rec.unitText;
    record.edId = 0;
    record.titleId = 0;
}

void interpretPlainTextExtension(const Record &rec, Walk &walk)
{
    ValueRecord record;
    const quint8 vife = quint8(rec.vib.at(1));
    if (parsePlainTextUnit(walk.device.devType, rec.raw.value, rec.unitText, record)) {
        if (!applyCorrectionFactor(vife, record)) {
            ValueRecord scratch;
            if (!decodePrimaryVif(record.val, rec.dib, vife, walk.device, scratch, walk.trace))
                return; // the extension names nothing this system knows: drop the record
            const bool perMinute = scratch.edId == 16;
            const quint16 powerUnit = heatPowerUnit(record.edId, perMinute);
            if (isHeatDevice(walk.device.devType) && powerUnit != 0
                && (scratch.edId == 16 || scratch.edId == 17)) {
                record.titleId = 29;
                record.edId = powerUnit;
            }
        }
    } else {
        plainTextFallback(rec, vife, record);
    }
    walk.file(record, false);
}

void interpretSingleVif(const Record &rec, Walk &walk)
{
    const quint8 vif = quint8(rec.vib.at(0));
    const QString &value = rec.raw.value;
    ValueRecord record;
    switch (vif) {
    case 0x7C:
        if (!parsePlainTextUnit(walk.device.devType, value, rec.unitText, record))
            plainTextFallback(rec, 0, record);
        if (!walk.isCurrent(record)) {
            walk.trace += kLineStart + valueText(walk.device.devType, record)
                + QStringLiteral(" arhiv value\n");
            walk.other.append(record);
        } else {
            walk.file(record, false);
        }
        return;
    case 0x7F:
        record.titleId = 57;
        record.val = value;
        if (rec.dib.size() == 2)
            channelFromDife(quint8(rec.dib.at(1)), record);
        walk.file(record, false);
        return;
    case 0x78: {
        const int number = vexa::strToInt(value, 0);
        if (number != 0)
            walk.trace += kLineStart + valueTitleName(63) + QStringLiteral(": ")
                + QString::number(number) + QLatin1Char('\n');
        else
            walk.trace += QStringLiteral("    - Неизвестное значение VIF:") + value + QLatin1Char('\n');
        return;
    }
    case 0x6E:
        record.val = value;
        if (walk.isCurrent(record))
            walk.values.append(record);
        walk.trace += QStringLiteral("   Value: ") + value + QLatin1Char('\n');
        return;
    default:
        break;
    }
    if (!decodePrimaryVif(value, rec.dib, vif, walk.device, record, walk.trace)) {
        appendUnknownRecord(value, rec.vib, walk.other);
        return;
    }
    // A stored or non-instantaneous reading is shown in the trace but not kept.
    if (walk.isCurrent(record))
        walk.values.append(record);
    walk.recordLine(record);
}

using ExtensionDecoder = bool (*)(QString, const QByteArray &, quint8, const DevStruct &,
                                  ValueRecord &, bool &, QString &);

void interpretExtension(ExtensionDecoder decode, const Record &rec, const QString &value, Walk &walk)
{
    ValueRecord record;
    bool toOther = false;
    if (decode(value, rec.dib, quint8(rec.vib.at(1)), walk.device, record, toOther, walk.trace))
        walk.file(record, toOther);
    else
        appendUnknownRecord(value, rec.vib, walk.other);
}

void interpretTwoBytes(const Record &rec, Walk &walk)
{
    const quint8 vif = quint8(rec.vib.at(0));
    const quint8 vife = quint8(rec.vib.at(1));
    const QString &value = rec.raw.value;
    switch (vif) {
    case 0xFB:
        interpretExtension(decodeVifeFB, rec, value, walk);
        return;
    case 0xFC:
        interpretPlainTextExtension(rec, walk);
        return;
    case 0xFD:
        if (vife == 0x17)
            readErrorFlags(rec.raw, walk.flags, walk.trace);
        else
            interpretExtension(decodeVifeFD, rec, value, walk);
        return;
    case 0xFF: {
        QString text = value;
        if ((vife & 0x7F) == 0x12) {
            const QString number = rec.raw.unsignedText.isEmpty() ? value : rec.raw.unsignedText;
            text = vexa::intToHex(vexa::strToUInt64(number, 0), rec.raw.width / 4, true);
        }
        interpretExtension(decodeVifeFF, rec, text, walk);
        return;
    }
    default:
        break;
    }
    if (vife == 0x3D) {
        ValueRecord record;
        if (decodePrimaryVif(value, rec.dib, vif, walk.device, record, walk.trace)) {
            applyUsUnits(vif, record);
            walk.file(record, false);
        } else {
            appendUnknownRecord(value, rec.vib, walk.other);
        }
        return;
    }
    walk.trace += QStringLiteral("   - Неизвестное значение VIFE: ") + vexa::intToHex(vife, 2, true)
        + QLatin1Char('\n');
    appendUnknownRecord(value, rec.vib, walk.other);
}

// Interprets a record by its VIB; returns a result code.
int interpret(const Record &rec, Walk &walk)
{
    if (rec.vib.size() == 1) {
        const quint8 vif = quint8(rec.vib.at(0));
        if (vif == 0x6C || vif == 0x6D)
            return readDateTime(rec.raw, walk.isCurrentTime(), walk.readingTime, walk.trace);
        interpretSingleVif(rec, walk);
        return Ok;
    }
    if (rec.vib.size() == 2) {
        interpretTwoBytes(rec, walk);
        return Ok;
    }
    walk.trace += QStringLiteral("   - Неизвестное значение VIF: ")
        + vexa::intToHex(quint8(rec.vib.at(0)), 2, true) + QLatin1Char('\n');
    appendUnknownRecord(rec.raw.value, rec.vib, walk.other);
    return Ok;
}

// Takes continuation bytes (bit 7 set) after data[pos] into `block`; `pos` ends on the last
// byte taken. `forbidden` is the byte value no extension may have, -1 for none.
int readExtensions(const QByteArray &data, int &pos, QByteArray &block, int forbidden,
                   int tooLong)
{
    while (quint8(block.at(block.size() - 1)) & 0x80) {
        if (block.size() >= kMaxBlockBytes)
            return tooLong;
        ++pos;
        const quint8 byte = quint8(data.at(pos));
        block.append(char(byte));
        if (int(byte) == forbidden || pos + 1 >= data.size())
            return UnexpectedEnd;
    }
    return Ok;
}

// Reads one record starting at `pos`; on success `pos` is the byte after it.
int readRecord(const QByteArray &data, int &pos, Record &rec, QString &trace)
{
    const int size = data.size();
    rec.dib = QByteArray(1, data.at(pos));
    if (pos + 1 >= size)
        return UnexpectedEnd;
    int result = readExtensions(data, pos, rec.dib, 0xFF, TooManyDifes);
    if (result != Ok)
        return result;
    trace += QStringLiteral("   DIB: ") + hexByteList(rec.dib);

    ++pos;
    const quint8 vif = quint8(data.at(pos));
    if (pos + 1 >= size)
        return UnexpectedEnd;
    rec.vib = QByteArray(1, char(vif));
    if ((vif & 0x7F) == 0x7C) {
        const int length = quint8(data.at(pos + 1));
        if (pos + 2 + length >= size)
            return UnexpectedEnd;
        rec.unitText = reversedLatin1(data, pos + 2, length);
        pos += 1 + length; // on the last character, so the VIFEs follow
    }
    result = readExtensions(data, pos, rec.vib, -1, TooManyVifes);
    if (result != Ok)
        return result;
    trace += QStringLiteral("  VIB: ") + hexByteList(rec.vib) + QStringLiteral("  VAL: ");

    int end = pos + 1;
    result = readData(data, pos + 1, quint8(rec.dib.at(0)), rec.raw, end);
    if (result != UnexpectedEnd)
        trace += rec.raw.traceText;
    trace += QLatin1Char('\n');
    if (result == UnexpectedEnd)
        return result;
    pos = end;
    if (result != Ok)
        return result;
    return rec.raw.value.isEmpty() ? NoValue : Ok;
}

QString formatLike(double value, int decimals)
{
    return vexa::doubleToStr(value, qMax(decimals, 2));
}

int fractionDigits(const QString &text)
{
    return decimalsCount(text, QString());
}

int electricityTotal(const DevStruct &device, QVector<ValueRecord> &values, QString &trace)
{
    QVector<ValueRecord> tariffs;
    for (const ValueRecord &r : values) {
        if (r.titleId == 1 || r.titleId == 2) {
            if (r.postfixNum == 0)
                return Ok; // the meter sent its own total
            tariffs.append(r);
        }
    }
    if (tariffs.isEmpty())
        return Ok;
    trace += kLineStart + QObject::tr("Сумма показаний по тарифам...") + QLatin1Char('\n');
    quint16 unit = 0;
    for (const ValueRecord &r : tariffs) {
        if (r.edId != 0) {
            unit = r.edId;
            break;
        }
    }
    double sum = 0;
    int decimals = 0;
    for (ValueRecord r : tariffs) {
        if (!convertEnergyUnit(unit, r))
            return BadNumber;
        sum += vexa::strToDouble(r.val);
        decimals = qMax(decimals, fractionDigits(r.val));
    }
    ValueRecord total;
    total.edId = unit;
    total.titleId = 2;
    total.val = formatLike(sum, decimals);
    values.append(total);
    traceRecordLine(device, total, trace);
    return Ok;
}

int heatTotal(const DevStruct &device, QVector<ValueRecord> &values, QString &trace)
{
    QVector<ValueRecord> pipes;
    for (const ValueRecord &r : values) {
        if (r.titleId == 1 || r.titleId == 4) {
            if (r.postfixNum == 0 || (!pipes.isEmpty() && r.prefixNum != pipes.first().prefixNum))
                return Ok;
            pipes.append(r);
        }
    }
    if (pipes.isEmpty())
        return Ok;
    trace += kLineStart + QObject::tr("Расчет тепловой энергии...") + QLatin1Char('\n');
    // Every value must read before the positive ones are counted.
    QVector<double> readings;
    for (const ValueRecord &r : pipes) {
        bool ok = false;
        readings.append(vexa::strToDouble(r.val, &ok));
        if (!ok)
            return BadNumber;
    }
    const ValueRecord *positive = nullptr;
    quint16 firstUnit = 0;
    double total = 0;
    for (int i = 0; i < pipes.size(); ++i) {
        if (firstUnit == 0)
            firstUnit = pipes.at(i).edId;
        if (readings.at(i) > 0) {
            if (positive)
                return Ok; // heat on more than one pipe: no single total
            positive = &pipes.at(i);
            total = readings.at(i);
        }
    }
    const quint16 unit = positive ? positive->edId : firstUnit;
    if (unit == 0)
        return Ok;
    ValueRecord sum;
    sum.edId = unit;
    sum.titleId = 4;
    sum.val = formatLike(total, positive ? fractionDigits(positive->val) : 0);
    sum.prefixNum = pipes.first().prefixNum;
    values.append(sum);
    traceRecordLine(device, sum, trace);
    return Ok;
}

bool isNegativeMainValue(const ValueRecord &r)
{
    switch (r.titleId) {
    case 1: case 2: case 4: case 5: case 6: case 44: case 45: case 46:
        return r.val.startsWith(QLatin1Char('-'));
    default:
        return false;
    }
}

// The rest of the block after a manufacturer-data DIF belongs to the maker: kept whole as one
// unknown record.
void keepManufacturerData(const QByteArray &data, int pos, Walk &walk)
{
    const quint8 dif = quint8(data.at(pos));
    const QByteArray rest = data.mid(pos + 1);
    walk.trace += QStringLiteral("   DIB: ") + vexa::intToHex(dif, 2, true) + QLatin1Char('\n')
        + kLineStart + QObject::tr("Данные производителя, байт: %1").arg(rest.size())
        + QLatin1Char('\n');
    if (dif == kManufacturerDataMore)
        walk.trace += kLineStart + QObject::tr("Прибор передаст ещё записи в следующем кадре.")
            + QLatin1Char('\n');
    if (rest.isEmpty())
        return;
    ValueRecord record;
    record.titleId = kUnknownTitle;
    record.val = QStringLiteral("0x") + QString::fromLatin1(rest.toHex().toUpper());
    walk.other.append(record);
}

} // namespace

int decodeDataRecords(const QVector<quint8> &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags,
                      QString &trace, QVector<ValueRecord> &other)
{
    if (data.size() < kMinRecordBytes)
        return UnexpectedEnd;
    const QByteArray bytes(reinterpret_cast<const char *>(data.constData()), data.size());
    trace.clear();
    const int result = decodeDataRecords(bytes, device, readingTime, values, flags, trace, other);
    if (result != Ok)
        return result;
    return addDerivedTotals(device, values, trace);
}

int decodeDataRecords(const QByteArray &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags,
                      QString &trace, QVector<ValueRecord> &other)
{
    if (data.size() < kMinRecordBytes)
        return UnexpectedEnd;
    readingTime = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    Walk walk{device, readingTime, values, flags, trace, other, {}};
    int pos = 0;
    while (pos < data.size()) {
        const quint8 dif = quint8(data.at(pos));
        if (dif == kEndMarker)
            return Ok;
        if (dif == kIdleFiller) {
            ++pos;
            continue;
        }
        if (dif == kManufacturerData || dif == kManufacturerDataMore) {
            keepManufacturerData(data, pos, walk);
            return Ok;
        }
        Record rec;
        int result = readRecord(data, pos, rec, trace);
        walk.dib = rec.dib;
        if (result == BadBcd && (dif & kFunctionBits)) {
            // Meters fill values during error state with hex digits on purpose.
            trace += kLineStart + QObject::tr("Значение не в BCD формате пропущено.") + QLatin1Char('\n');
            continue;
        }
        if (result == Ok)
            result = interpret(rec, walk);
        if (result != Ok)
            return result;
    }
    return Ok;
}

int parseDevHeader(const QByteArray &bytes, DevStruct &device, QString &trace)
{
    trace.clear();
    if (bytes.size() < 8)
        return UnexpectedEnd;
    device.manId = quint16(littleEndian(bytes, 0, 2));
    const QString code = manufacturerCodeText(device.manId);
    trace += QStringLiteral("   wmbManId: ") + vexa::intToHex(device.manId, 4, true)
        + QStringLiteral(" (") + code + QStringLiteral(")\n");
    if (!isValidManufacturerText(code))
        return BadManufacturer;
    device.identNum = quint32(littleEndian(bytes, 2, 4));
    trace += QStringLiteral("   wmbIdentNum: ") + vexa::intToHex(device.identNum, 8) + QLatin1Char('\n');
    if (!isBcd8(device.identNum))
        return BadIdentNumber;
    device.ver = quint8(bytes.at(6));
    trace += QStringLiteral("   wmbVer: ") + vexa::intToHex(device.ver, 2, true) + QLatin1Char('\n');
    device.devType = quint8(bytes.at(7));
    trace += QStringLiteral("   wmbDevType: ") + vexa::intToHex(device.devType, 2, true)
        + QStringLiteral(" - ") + mbusDeviceTypeName(device.devType) + QLatin1Char('\n');
    return Ok;
}

void appendUnknownRecord(const QString &value, const QByteArray &vib, QVector<ValueRecord> &other)
{
    ValueRecord unknown;
    unknown.titleId = kUnknownTitle;
    unknown.val = QStringLiteral("0x") + QString::fromLatin1(vib.toHex().toUpper());
    other.append(unknown);
    if (!value.isEmpty()) {
        ValueRecord raw;
        raw.val = value;
        other.append(raw);
    }
}

int addDerivedTotals(const DevStruct &device, QVector<ValueRecord> &values, QString &trace)
{
    if (values.isEmpty())
        return Ok;
    for (const ValueRecord &r : values) {
        if (isNegativeMainValue(r))
            return BadReading;
    }
    if (isElectricityDevice(device.devType))
        return electricityTotal(device, values, trace);
    if (isHeatDevice(device.devType))
        return heatTotal(device, values, trace);
    return Ok;
}

int indexOfValueRecord(const QVector<ValueRecord> &records, const ValueRecord &record)
{
    for (int i = 0; i < records.size(); ++i) {
        const ValueRecord &r = records.at(i);
        if (r.edId == record.edId && r.titleId == record.titleId
            && r.prefixNum == record.prefixNum && r.postfixNum == record.postfixNum)
            return i;
    }
    return -1;
}

} // namespace talvix

/*
 * Walks the data records of an M-Bus block and sorts them into current values, error flags, other
 * records and a reading time, with an optional text trace. The entry points build a Walk, which
 * carries the caller's lists through every step; walkRecords reads one record at a time and
 * interpret picks a handler by the length and bytes of its VIB. Handlers leave units and titles to
 * the ValueInfo functions and pass most finished records to Walk::file. Totals need the complete
 * values list, so they follow a clean walk. After a failure the lists keep what was appended
 * before it.
 */
#include "mbus/RecordDecoder.h"

#include "mbus/DataRecord.h"
#include "mbus/ResultCodes.h"
#include "mbus/ValueInfo.h"
#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "metering/NumberText.h"
#include "metering/UnitConversion.h"
#include "metering/ValueTexts.h"
#include "util/Conversions.h"

#include <QObject>

namespace talvix {

namespace {

// A shorter block is refused before any output is touched, so the caller's trace and lists keep
// their old contents.
const int kMinRecordBytes = 3;
// Two bytes of manufacturer, four of number, one of version and one of type, in that order.
const int kAddressBytes = 8;
const quint8 kEndMarker = 0xFF;
const quint8 kIdleFiller = 0x2F;
const quint8 kManufacturerData = 0x0F;
// Ends the records of this block like 0x0F, but also announces that more records follow in the
// next frame.
const quint8 kManufacturerDataMore = 0x1F;
const quint16 kUnknownTitle = 48;
const QString kLineStart = QStringLiteral("   ");

// Pads to two digits for the trace, so month 5 is written as 05.
QString fieldText(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// A two-digit year above 80 belongs to the 1900s: 81 gives 1981, while 80 gives 2080. The seven
// bits of the field reach 127, which gives 2027.
int centuryYear(int year)
{
    return year > 80 ? 1900 + year : 2000 + year;
}

// The text is built inside the null check, so a walk without a trace spends nothing on formatting.
void traceRecordLine(const DevStruct &device, const ValueRecord &record, QString *trace)
{
    if (trace)
        *trace += kLineStart + valueText(device.devType, record) + QLatin1Char('\n');
}

void traceLine(QString *trace, const QString &text)
{
    if (trace)
        *trace += kLineStart + text + QLatin1Char('\n');
}

// Output lists and context of one walk. The trace is null when nobody reads it; the value
// information steps then trace into a scratch text that is emptied before each use.
class Walk
{
public:
    // Binds references and copies nothing: the caller's objects must outlive the walk. The lists
    // are appended to and not cleared, so earlier entries stay in them.
    Walk(const DevStruct &device, QDateTime &readingTime, QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags,
         QString *trace, QVector<ValueRecord> &other)
        : device(device)
        , readingTime(readingTime)
        , values(values)
        , flags(flags)
        , trace(trace)
        , other(other)
    {
    }

    const DevStruct &device;
    QDateTime &readingTime;
    QVector<ValueRecord> &values;
    QVector<ErrorFlagRecord> &flags;
    QString *trace;
    QVector<ValueRecord> &other;

    // The ValueInfo decoders take their trace by reference and cannot be given null. Without a
    // trace they write into the member string, whose text nobody reads; emptying it here keeps it
    // from growing over a long block.
    QString &stepTrace()
    {
        if (trace)
            return *trace;
        if (!m_scratch.isEmpty())
            m_scratch.clear();
        return m_scratch;
    }

    void recordLine(const ValueRecord &record) { traceRecordLine(device, record, trace); }

    // A value goes to the values list only as a current reading (see keptAsCurrent).
    void file(ValueRecord &record, bool toOther, const DataRecord &rec)
    {
        // The line is written before the record is moved into a list, because a moved-from record
        // no longer holds its text. For the same reason callers must not use the record after this
        // call. A record that is neither for the other list nor current survives only in this
        // trace line.
        recordLine(record);
        if (toOther)
            other.append(std::move(record));
        else if (keptAsCurrent(record, rec))
            values.append(std::move(record));
    }

    // Title rules set a record's numbers from its DIFEs alone.
    static bool keptAsCurrent(const ValueRecord &record, const DataRecord &rec)
    {
        // The title rules must have filled the record before this is asked, since a pipe, tariff
        // or channel number is part of the question put to isCurrent.
        return rec.isCurrent(record.prefixNum != 0 || record.postfixNum != 0);
    }

private:
    // Receives the decoders' trace text when the caller wants none; see stepTrace.
    QString m_scratch;
};

// Date and time of VIF 0x6C/0x6D by the width of the field (types G, F and I). Only a current
// record's date is the time of this reading; stored, extreme and error-state dates are history,
// and such a date that is not a date is dropped. A current invalid date fails the walk.
int readDateTime(const DataRecord &rec, Walk &walk)
{
    const RawValue &raw = rec.value();
    // The number must stay 64 bits wide: the 48-bit form keeps its month and the upper year bits
    // above bit 31.
    const quint64 v = raw.unsignedNumber();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    switch (raw.width()) {
    case 16:
        // The year is split: its low three bits sit above the day and its high four bits above the
        // month. For 0x2CF9 the day is 25, the month 12 and the year 2 * 8 + 7 = 23, which gives
        // 2023-12-25. The time stays 00:00:00.
        day = v & 0x1F;
        month = (v >> 8) & 0x0F;
        year = centuryYear(int(((v >> 12) & 0x0F) << 3 | ((v >> 5) & 0x07)));
        break;
    case 32: {
        minute = v & 0x3F;
        hour = (v >> 8) & 0x1F;
        day = (v >> 16) & 0x1F;
        month = (v >> 24) & 0x0F;
        // Two bits above the hour count the hundreds of years from 1900: with 1 and a year field
        // of 23 the result is 1900 + 100 + 23 = 2023.
        const int hundreds = int((v >> 13) & 3);
        const int y = int(((v >> 21) & 7) | ((v >> 28) & 0x0F) << 3);
        // Without hundred-year bits the year is read as in types G and I.
        year = hundreds == 0 ? centuryYear(y) : 1900 + 100 * hundreds + y;
        break;
    }
    case 48:
        // With this bit set the time stays at 00:00:00 and the date is still used.
        if (v & 0x8000) {
            traceLine(walk.trace, QObject::tr("Дата и время: установлен бит <Time Invalid>."));
        } else {
            second = v & 0x3F;
            minute = (v >> 8) & 0x3F;
            hour = (v >> 16) & 0x1F;
        }
        day = (v >> 24) & 0x1F;
        month = (v >> 32) & 0x0F;
        year = centuryYear(int(((v >> 29) & 7) | ((v >> 36) & 0x0F) << 3));
        break;
    default:
        // No date layout is known for another width. This fails the walk even for an archive
        // record, because it comes before the test of whether the record is current.
        return MbusBadDateTime;
    }
    if (walk.trace) {
        *walk.trace += QStringLiteral("   Date and Time: ") + QString::number(year) + QLatin1Char('-')
                       + fieldText(month) + QLatin1Char('-') + fieldText(day) + QLatin1Char(' ') + fieldText(hour)
                       + QLatin1Char(':') + fieldText(minute) + QLatin1Char(':') + fieldText(second)
                       + QLatin1Char('\n');
    }
    // Built from its fields in UTC, so no local clock change can make a valid date invalid.
    const QDate date(year, month, day);
    // The bit fields can hold more than a clock allows, such as hour 31 or minute 63, and QTime
    // then reports itself invalid.
    const QTime time(hour, minute, second);
    if ((!date.isValid() || !time.isValid()) && !rec.isCurrent()) {
        // Meters leave the dates of unused archive and error-state records unset (all zero).
        traceLine(walk.trace, QObject::tr("Неверная дата архивной записи пропущена."));
        return MbusOk;
    }
    // Archive records with a bad date have already left above, so what fails here is a current
    // one.
    if (!date.isValid() || !time.isValid())
        return MbusBadDateTime;
    // A valid archive date is shown in the trace and goes no further. If a block holds several
    // current dates, the last one wins.
    if (rec.isCurrent())
        walk.readingTime = QDateTime(date, time, Qt::UTC);
    return MbusOk;
}

// The flag word takes the low bytes of the number in reverse order.
void readErrorFlags(const RawValue &raw, Walk &walk)
{
    const quint64 n = raw.unsignedNumber();
    // The width is clamped to one to four bytes, so a wider field contributes its low four bytes
    // and the shifts stay inside the 32-bit word. For a 16-bit field of 0x1234, k is 2 and the
    // loop gives 0x3412.
    const int k = qBound(8, raw.width(), 32) / 8;
    quint32 word = 0;
    for (int j = 0; j < k; ++j)
        word |= quint32((n >> (8 * (k - 1 - j))) & 0xFF) << (8 * j);
    ErrorFlagRecord entry;
    entry.errorCode = word;
    walk.flags.append(entry);
    if (walk.trace)
        *walk.trace += QStringLiteral("   Flags: ") + vexa::intToHex(word, 8, true) + QLatin1Char('\n');
}

// Maps a heat energy unit to the power unit it forms per hour or per minute. By the ids in the
// plain-text unit table, 7, 8, 23 and 9 are cal, kcal, Mcal and Gcal, and 43, 44, 24 and 45 are
// the same per hour. Zero means the unit has no such counterpart.
quint16 heatPowerUnit(quint16 unit, bool perMinute)
{
    switch (unit) {
    case 7:
        return perMinute ? 54 : 43;
    case 8:
        return perMinute ? 55 : 44;
    case 23:
        return perMinute ? 56 : 24;
    case 9:
        return perMinute ? 57 : 45;
    default:
        return 0;
    }
}

// The value and unit text as sent; a unit the system does not know still takes the meter's
// correction factor (`vife` 0 for none).
void plainTextFallback(const DataRecord &rec, quint8 vife, ValueRecord &record)
{
    // The factor has to be applied before the unit is added, because the text stops being a number
    // afterwards. With VIFE 0x73, 1500 becomes 1.500 and then gets the unit text; a value that is
    // not a number is kept as sent.
    record.val = rec.value().text().trimmed().toString();
    bool number = false;
    vexa::strToDouble(record.val, &number);
    if (number)
        applyCorrectionFactor(vife, record);
    record.val += QLatin1Char(' ') + rec.unitText();
    // Zero for unit and title marks that the unit is known only by its text inside the value.
    record.edId = 0;
    record.titleId = 0;
}

// The VIFE after a plain-text unit is tried first as a correction factor and then as a time unit
// that turns energy into power.
void interpretPlainTextExtension(const DataRecord &rec, Walk &walk)
{
    ValueRecord record;
    const quint8 vife = rec.vife();
    if (parsePlainTextUnit(walk.device.devType, rec.value().text().toString(), rec.unitText(), record)) {
        if (!applyCorrectionFactor(vife, record)) {
            // The VIFE is decoded as if it were a primary VIF, just to learn its unit id. The
            // scratch record is thrown away, so the value already parsed is not changed by it.
            ValueRecord scratch;
            if (!decodePrimaryVif(record.val, rec.dib(), vife, walk.device, scratch, walk.stepTrace()))
                return; // the extension names nothing this system knows: drop the record
            const bool perMinute = scratch.edId == 16;
            const quint16 powerUnit = heatPowerUnit(record.edId, perMinute);
            // Ids 16 and 17 are the two time units accepted here, 16 being the minute. On a heat
            // meter, a value in Gcal (9) with time unit 17 becomes unit 45, Gcal/h, under the heat
            // power title 29.
            if (isHeatDevice(walk.device.devType) && powerUnit != 0 && (scratch.edId == 16 || scratch.edId == 17)) {
                record.titleId = 29;
                record.edId = powerUnit;
            }
        }
    } else {
        plainTextFallback(rec, vife, record);
    }
    walk.file(record, false, rec);
}

void interpretSingleVif(const DataRecord &rec, Walk &walk)
{
    const QStringView value = rec.value().text();
    ValueRecord record;
    switch (rec.vif()) {
    case 0x7C:
        if (!parsePlainTextUnit(walk.device.devType, value.toString(), rec.unitText(), record))
            plainTextFallback(rec, 0, record);
        // Unlike the other codes here, a plain-text reading that is not current is kept, in the
        // other list. It is filed by hand because Walk::file would drop it after tracing.
        if (!Walk::keptAsCurrent(record, rec)) {
            if (walk.trace)
                *walk.trace += kLineStart + valueText(walk.device.devType, record) + QStringLiteral(" arhiv value\n");
            walk.other.append(std::move(record));
        } else {
            // Reached only for a current record, so the same test inside file puts it into the
            // values list.
            walk.file(record, false, rec);
        }
        return;
    case 0x7F:
        record.titleId = 57;
        record.val = value.toString();
        // The channel is set before filing, because a non-zero number affects whether the record
        // counts as current. With no DIFE or more than one, the record keeps no channel.
        if (rec.dib().size() == 2)
            channelFromDife(rec.dib().at(1), record);
        walk.file(record, false, rec);
        return;
    case 0x78: {
        // This code adds nothing to any list, so without a trace there is no work to do.
        if (!walk.trace)
            return;
        // Zero doubles as the answer for text that is not a number, so a number of 0 is also
        // traced as an unknown value.
        const int number = vexa::strToInt(value.toString(), 0);
        if (number != 0)
            traceLine(walk.trace, valueTitleName(63) + QStringLiteral(": ") + QString::number(number));
        else
            *walk.trace += QStringLiteral("    - Неизвестное значение VIF:") + value.toString() + QLatin1Char('\n');
        return;
    }
    case 0x6E:
        record.val = value.toString();
        // The record has neither unit nor title, so the plain text is traced here instead of going
        // through Walk::file.
        if (walk.trace)
            *walk.trace += QStringLiteral("   Value: ") + value.toString() + QLatin1Char('\n');
        if (Walk::keptAsCurrent(record, rec))
            walk.values.append(std::move(record));
        return;
    default:
        break;
    }
    // A code that cannot be decoded does not stop the walk: its VIB and raw value go to the other
    // list and the next record is read.
    if (!decodePrimaryVif(value, rec.dib(), rec.vif(), walk.device, record, walk.stepTrace())) {
        appendUnknownRecord(value, rec.vib(), walk.other);
        return;
    }
    // A stored or non-instantaneous reading is shown in the trace but not kept.
    walk.file(record, false, rec);
}

using ExtensionDecoder = bool (*)(QStringView, ByteSpan, quint8, const DevStruct &, ValueRecord &, bool &, QString &);

// Common path of the three extension tables. The value is passed apart from the record because one
// caller replaces the field's text with a hex form; toOther is the decoder's own choice of list.
void interpretExtension(ExtensionDecoder decode, const DataRecord &rec, QStringView value, Walk &walk)
{
    ValueRecord record;
    bool toOther = false;
    if (decode(value, rec.dib(), rec.vife(), walk.device, record, toOther, walk.stepTrace()))
        walk.file(record, toOther, rec);
    else
        appendUnknownRecord(value, rec.vib(), walk.other);
}

void interpretTwoBytes(const DataRecord &rec, Walk &walk)
{
    const quint8 vife = rec.vife();
    const QStringView value = rec.value().text();
    switch (rec.vif()) {
    case 0xFB:
        interpretExtension(decodeVifeFB, rec, value, walk);
        return;
    case 0xFC:
        interpretPlainTextExtension(rec, walk);
        return;
    case 0xFD:
        // Error flags go to their own list as a number, so this code has to be caught before the
        // table that would turn it into a descriptive text.
        if (vife == 0x17)
            readErrorFlags(rec.value(), walk);
        else
            interpretExtension(decodeVifeFD, rec, value, walk);
        return;
    case 0xFF:
        // This value is shown in hex, one digit for every four bits of the field, so a 32-bit
        // field asks for eight digits. The local text stays alive during the call, which works on
        // a view of it.
        if ((vife & 0x7F) == 0x12) {
            const RawValue &raw = rec.value();
            const QString text = vexa::intToHex(raw.unsignedNumber(), raw.width() / 4, true);
            interpretExtension(decodeVifeFF, rec, text, walk);
        } else {
            interpretExtension(decodeVifeFF, rec, value, walk);
        }
        return;
    default:
        break;
    }
    // The record is decoded with its metric VIF first and then gets the US unit; the digits are
    // not converted. For VIF 0x86 the exponent is 0 and the unit changes from kWh to kBTU with the
    // same number. A VIF without a US counterpart keeps its metric unit.
    if (vife == 0x3D) {
        ValueRecord record;
        if (decodePrimaryVif(value, rec.dib(), rec.vif(), walk.device, record, walk.stepTrace())) {
            applyUsUnits(rec.vif(), record);
            walk.file(record, false, rec);
        } else {
            appendUnknownRecord(value, rec.vib(), walk.other);
        }
        return;
    }
    if (walk.trace)
        *walk.trace +=
            QStringLiteral("   - Неизвестное значение VIFE: ") + vexa::intToHex(vife, 2, true) + QLatin1Char('\n');
    appendUnknownRecord(value, rec.vib(), walk.other);
}

// Interprets a record by its VIB; returns a result code.
int interpret(const DataRecord &rec, Walk &walk)
{
    // Dates are recognised only with a VIB of one byte. They are also the one kind of record whose
    // interpretation can fail the walk; unknown codes are filed and count as success.
    const int vibSize = rec.vib().size();
    if (vibSize == 1) {
        if (rec.vif() == 0x6C || rec.vif() == 0x6D)
            return readDateTime(rec, walk);
        interpretSingleVif(rec, walk);
        return MbusOk;
    }
    if (vibSize == 2) {
        interpretTwoBytes(rec, walk);
        return MbusOk;
    }
    if (walk.trace)
        *walk.trace +=
            QStringLiteral("   - Неизвестное значение VIF: ") + vexa::intToHex(rec.vif(), 2, true) + QLatin1Char('\n');
    appendUnknownRecord(rec.value().text(), rec.vib(), walk.other);
    return MbusOk;
}

// The rest of the block after a manufacturer-data DIF belongs to the maker: kept whole as one
// unknown record.
void keepManufacturerData(ByteSpan block, int pos, Walk &walk)
{
    const quint8 dif = block.at(pos);
    // Everything after the DIF byte; it is empty when that byte is the last of the block. The
    // count is still traced then, but no record is made.
    const ByteSpan rest = block.mid(pos + 1, block.size() - pos - 1);
    const QString data = rest.isEmpty() ? QString() : QStringLiteral("0x") + rest.toHex();
    if (walk.trace) {
        *walk.trace += QStringLiteral("   DIB: ") + vexa::intToHex(dif, 2, true) + QLatin1Char('\n');
        const QString count = QObject::tr("Данные производителя, байт: %1").arg(rest.size());
        traceLine(walk.trace, data.isEmpty() ? count : count + QLatin1Char(' ') + data);
        if (dif == kManufacturerDataMore)
            traceLine(walk.trace, QObject::tr("Прибор передаст ещё записи в следующем кадре."));
    }
    if (rest.isEmpty())
        return;
    ValueRecord record;
    record.titleId = kUnknownTitle;
    record.val = data;
    walk.other.append(std::move(record));
}

// The walk over a block of at least three bytes.
int walkRecords(ByteSpan block, Walk &walk)
{
    // The epoch is what the caller sees when the block holds no current date, so a time left from
    // an earlier call cannot pass for this one.
    walk.readingTime = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    int pos = 0;
    while (pos < block.size()) {
        // The marker and filler bytes are tested before a record is read, because no VIB or data
        // follows them.
        const quint8 dif = block.at(pos);
        if (dif == kEndMarker)
            return MbusOk;
        if (dif == kIdleFiller) {
            ++pos;
            continue;
        }
        if (dif == kManufacturerData || dif == kManufacturerDataMore) {
            keepManufacturerData(block, pos, walk);
            return MbusOk;
        }
        DataRecord rec;
        // The walk depends on read to move pos behind the record, also when it returns MbusBadBcd:
        // the branch below continues from pos without advancing it.
        int result = rec.read(block, pos, walk.trace);
        if (result == MbusBadBcd && !rec.isCurrent()) {
            // Meters fill values during error state with hex digits on purpose, and leave unused
            // stored and extreme values unset (all digits F); only the current reading must be BCD.
            traceLine(walk.trace, QObject::tr("Значение не в BCD формате пропущено."));
            continue;
        }
        // A record that could not be read is not interpreted; its code falls through to the return
        // below.
        if (result == MbusOk)
            result = interpret(rec, walk);
        if (result != MbusOk)
            return result;
    }
    return MbusOk;
}

// At least two decimals are asked for, so a total of whole numbers gets two and one whose inputs
// have three keeps three.
QString formatLike(double value, int decimals)
{
    return vexa::doubleToStr(value, qMax(decimals, 2));
}

int fractionDigits(const QString &text)
{
    return decimalsCount(text, QString());
}

// Delivered energy carries a title of its own and therefore stays out of the sum.
bool isEnergyTitle(const ValueRecord &r)
{
    return r.titleId == 1 || r.titleId == 2;
}

bool isHeatTitle(const ValueRecord &r)
{
    return r.titleId == 1 || r.titleId == 4;
}

// Adds up the tariffs when the meter sent no total, which shows as an energy record without a
// tariff number.
int electricityTotal(const DevStruct &device, QVector<ValueRecord> &values, QString *trace)
{
    for (const ValueRecord &r : values) {
        if (isEnergyTitle(r) && r.postfixNum == 0)
            return MbusOk; // the meter sent its own total
    }
    // The tariffs are copied because the unit conversion below rewrites them; the caller's records
    // keep the units they were sent with.
    QVector<ValueRecord> tariffs;
    for (const ValueRecord &r : values) {
        if (isEnergyTitle(r))
            tariffs.append(r);
    }
    if (tariffs.isEmpty())
        return MbusOk;
    traceLine(trace, QObject::tr("Сумма показаний по тарифам..."));
    quint16 unit = 0;
    for (const ValueRecord &r : tariffs) {
        // The first tariff with a unit sets the unit of the sum, and the others are converted to
        // it before they are added.
        if (r.edId != 0) {
            unit = r.edId;
            break;
        }
    }
    double sum = 0;
    int decimals = 0;
    for (ValueRecord &r : tariffs) {
        if (!convertEnergyUnit(unit, r))
            return MbusBadNumber;
        sum += vexa::strToDouble(r.val);
        // The sum takes the precision of the most precise tariff: 100.5 and 20.25 give two
        // decimals and 120.75.
        decimals = qMax(decimals, fractionDigits(r.val));
    }
    ValueRecord total;
    total.edId = unit;
    total.titleId = 2;
    total.val = formatLike(sum, decimals);
    traceRecordLine(device, total, trace);
    values.append(std::move(total));
    return MbusOk;
}

// Derives one heat value from the numbered readings of a single pipe: the one positive reading, or
// zero when none is positive.
int heatTotal(const DevStruct &device, QVector<ValueRecord> &values, QString *trace)
{
    QVector<const ValueRecord *> pipes;
    for (const ValueRecord &r : values) {
        if (isHeatTitle(r)) {
            // No total is made when the meter sent an unnumbered heat value of its own, or when
            // the readings belong to different pipes.
            if (r.postfixNum == 0 || (!pipes.isEmpty() && r.prefixNum != pipes.first()->prefixNum))
                return MbusOk;
            pipes.append(&r);
        }
    }
    if (pipes.isEmpty())
        return MbusOk;
    traceLine(trace, QObject::tr("Расчет тепловой энергии..."));
    // Every value must read before the positive ones are counted.
    QVector<double> readings;
    for (const ValueRecord *r : pipes) {
        bool ok = false;
        readings.append(vexa::strToDouble(r->val, &ok));
        if (!ok)
            return MbusBadNumber;
    }
    // Readings of 0, 12.345 and 0 give 12.345 with its unit and three decimals. A second positive
    // reading ends the calculation without a total.
    const ValueRecord *positive = nullptr;
    quint16 firstUnit = 0;
    double total = 0;
    for (int i = 0; i < pipes.size(); ++i) {
        if (firstUnit == 0)
            firstUnit = pipes.at(i)->edId;
        if (readings.at(i) > 0) {
            if (positive)
                return MbusOk; // heat on more than one pipe: no single total
            positive = pipes.at(i);
            total = readings.at(i);
        }
    }
    // With no positive reading, the first known unit labels the zero total. Without any unit,
    // nothing is added.
    const quint16 unit = positive ? positive->edId : firstUnit;
    if (unit == 0)
        return MbusOk;
    ValueRecord sum;
    sum.edId = unit;
    sum.titleId = 4;
    sum.val = formatLike(total, positive ? fractionDigits(positive->val) : 0);
    // The pointers in pipes refer into values, so they must be read before the append below, which
    // can move the list's storage.
    sum.prefixNum = pipes.first()->prefixNum;
    traceRecordLine(device, sum, trace);
    values.append(std::move(sum));
    return MbusOk;
}

// Covers energy, volume and mass titles by the ids of the Title enum in ValueInfo.cpp.
// Temperatures are absent since they may well be below zero. The test looks at the sign character,
// so it needs no parsing.
bool isNegativeMainValue(const ValueRecord &r)
{
    switch (r.titleId) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 44:
    case 45:
    case 46:
        return r.val.startsWith(QLatin1Char('-'));
    default:
        return false;
    }
}

int derivedTotals(const DevStruct &device, QVector<ValueRecord> &values, QString *trace)
{
    if (values.isEmpty())
        return MbusOk;
    // The sign check covers the whole list and every device type before a total is added, so a
    // rejected reading leaves the list as it was.
    for (const ValueRecord &r : values) {
        if (isNegativeMainValue(r))
            return MbusBadReading;
    }
    if (isElectricityDevice(device.devType))
        return electricityTotal(device, values, trace);
    if (isHeatDevice(device.devType))
        return heatTotal(device, values, trace);
    return MbusOk;
}

int decodeEntry(const QVector<quint8> &data, Walk &walk)
{
    // Both QVector entry points come through here, so a call without a trace decodes and totals
    // exactly like one with it.
    const int result = walkRecords(data, walk);
    if (result != MbusOk)
        return result;
    return derivedTotals(walk.device, walk.values, walk.trace);
}

} // namespace

int decodeDataRecords(const QVector<quint8> &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags, QString &trace,
                      QVector<ValueRecord> &other)
{
    if (data.size() < kMinRecordBytes)
        return MbusUnexpectedEnd;
    trace.clear();
    Walk walk(device, readingTime, values, flags, &trace, other);
    return decodeEntry(data, walk);
}

int decodeDataRecords(const QVector<quint8> &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags, QVector<ValueRecord> &other)
{
    if (data.size() < kMinRecordBytes)
        return MbusUnexpectedEnd;
    Walk walk(device, readingTime, values, flags, nullptr, other);
    return decodeEntry(data, walk);
}

int decodeDataRecords(const QByteArray &data, const DevStruct &device, QDateTime &readingTime,
                      QVector<ValueRecord> &values, QVector<ErrorFlagRecord> &flags, QString &trace,
                      QVector<ValueRecord> &other)
{
    // The trace is not cleared here, so a caller can collect several steps in one text and call
    // addDerivedTotals afterwards.
    if (data.size() < kMinRecordBytes)
        return MbusUnexpectedEnd;
    Walk walk(device, readingTime, values, flags, &trace, other);
    return walkRecords(data, walk);
}

// Fills the device field by field and traces each number before checking it, so a refused address
// still shows the value that was at fault. After an error the fields read so far stay set. Bytes
// beyond the eighth are ignored.
int parseDevHeader(const QByteArray &bytes, DevStruct &device, QString &trace)
{
    trace.clear();
    if (bytes.size() < kAddressBytes)
        return MbusUnexpectedEnd;
    const ByteSpan address(bytes);
    // Low byte first: the bytes 34 12 give 0x1234.
    device.manId = quint16(address.at(0) | address.at(1) << 8);
    const QString code = manufacturerCodeText(device.manId);
    trace += QStringLiteral("   wmbManId: ") + vexa::intToHex(device.manId, 4, true) + QStringLiteral(" (") + code
             + QStringLiteral(")\n");
    if (!isValidManufacturerText(code))
        return MbusBadManufacturer;
    // Also low byte first: 78 56 34 12 give 0x12345678, whose hex digits are the printed number,
    // hence the BCD check below. The casts come before the shifts because a byte of 0x80 or more
    // shifted by 24 does not fit a signed int.
    device.identNum = quint32(address.at(2)) | quint32(address.at(3)) << 8 | quint32(address.at(4)) << 16
                      | quint32(address.at(5)) << 24;
    trace += QStringLiteral("   wmbIdentNum: ") + vexa::intToHex(device.identNum, 8) + QLatin1Char('\n');
    if (!isBcd8(device.identNum))
        return MbusBadIdentNumber;
    device.ver = address.at(6);
    trace += QStringLiteral("   wmbVer: ") + vexa::intToHex(device.ver, 2, true) + QLatin1Char('\n');
    device.devType = address.at(7);
    trace += QStringLiteral("   wmbDevType: ") + vexa::intToHex(device.devType, 2, true) + QStringLiteral(" - ")
             + mbusDeviceTypeName(device.devType) + QLatin1Char('\n');
    return MbusOk;
}

void appendUnknownRecord(QStringView value, ByteSpan vib, QVector<ValueRecord> &other)
{
    ValueRecord unknown;
    unknown.titleId = kUnknownTitle;
    unknown.val = QStringLiteral("0x") + vib.toHex();
    other.append(std::move(unknown));
    // The raw value becomes a second entry without title or unit. Nothing but its place right
    // after the VIB entry ties the two together, so they have to be appended as a pair.
    if (!value.isEmpty()) {
        ValueRecord raw;
        raw.val = value.toString();
        other.append(std::move(raw));
    }
}

int addDerivedTotals(const DevStruct &device, QVector<ValueRecord> &values, QString &trace)
{
    return derivedTotals(device, values, &trace);
}

int indexOfValueRecord(const QVector<ValueRecord> &records, const ValueRecord &record)
{
    for (int i = 0; i < records.size(); ++i) {
        const ValueRecord &r = records.at(i);
        if (r.edId == record.edId && r.titleId == record.titleId && r.prefixNum == record.prefixNum
            && r.postfixNum == record.postfixNum)
            return i;
    }
    return -1;
}

} // namespace talvix

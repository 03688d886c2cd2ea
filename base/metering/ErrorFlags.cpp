/*
 * Turns a device's 32-bit error word into readable lines, and reads such a word with its two
 * numbers out of JSON. The texts sit in tables of mask and value pairs, one table for each kind of
 * device. errorFlagsText chooses the table by device type, and flagLines walks it and joins the
 * texts of the matching rows. The tables hold untranslated text, which is translated at the moment
 * a line is built.
 */
#include "metering/ErrorFlags.h"

#include "metering/Dictionaries.h"
#include "util/Conversions.h"

#include <QJsonValue>
#include <QObject>
#include <QStringList>

#include <limits>

namespace talvix {

namespace {

// A message shown when the word masked with `mask` equals `value`.
struct FlagText
{
    // May cover several bits that together form one field. A row can match only if its value has
    // no bits outside the mask.
    quint32 mask;
    quint32 value;
    const char *text;
};

// Lines come out in row order, not bit order. Masks 0xC00 and 0x3000 are two-bit fields with
// exclusive states, and a field with both bits set matches neither of its rows. The word 0x1401
// gives three lines: 0x400 under mask 0xC00, 0x1000 under mask 0x3000, then bit 0x01.
const FlagText kElectricityFlags[] = {
    {0x100, 0x100, QT_TRANSLATE_NOOP("QObject", "Различный ток нагрузки по нулевому и фазному проводам")},
    {0x200, 0x200, QT_TRANSLATE_NOOP("QObject", "Отрицательная потребляемая мощность")},
    {0xC00, 0x400, QT_TRANSLATE_NOOP("QObject", "Ток нагрузки предельно мал")},
    {0xC00, 0x800, QT_TRANSLATE_NOOP("QObject", "Ток нагрузки превышает максимальный")},
    {0x3000, 0x1000, QT_TRANSLATE_NOOP("QObject", "Напряжение ниже минимального")},
    {0x3000, 0x2000, QT_TRANSLATE_NOOP("QObject", "Напряжение выше максимального")},
    {0x4000, 0x4000, QT_TRANSLATE_NOOP("QObject", "Отсутствует ток нагрузки")},
    {0x01, 0x01, QT_TRANSLATE_NOOP("QObject", "Ранее токи нагрузки по нулевому и фазному проводам были различны")},
    {0x02, 0x02, QT_TRANSLATE_NOOP("QObject", "Ранее была отрицательная потребляемая мощность")},
    {0x04, 0x04, QT_TRANSLATE_NOOP("QObject", "Ранее было воздействие внешнего магнитного поля")},
    {0x08, 0x08, QT_TRANSLATE_NOOP("QObject", "Ранее была открыта крышка клеммной коробки")},
    {0x10, 0x10, QT_TRANSLATE_NOOP("QObject", "Ранее был вскрыт корпус")},
    {0x20, 0x20, QT_TRANSLATE_NOOP("QObject", "Открыт корпус")},
    {0x40, 0x40, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля")},
    {0x80, 0x80, QT_TRANSLATE_NOOP("QObject", "Открыта крышка клеммной коробки")},
};

// Here each masked group of four bits is a number, not a set of flags, so a group adds at most one
// line. That is why 0x3 needs its own combined text: it matches neither 0x1 nor 0x2. The word
// 0x50003 gives the 0x3 line and then the 0x50000 line.
const FlagText kHeatFlags[] = {
    {0xF, 0x1, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля в данный момент")},
    {0xF, 0x2, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля в текущем месяце")},
    {0xF, 0x3, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля в данный момент и в текущем месяце")},
    {0xF00, 0x300, QT_TRANSLATE_NOOP("QObject", "Обрыв токовой цепи датчика подающего трубопровода")},
    {0xF00, 0x400, QT_TRANSLATE_NOOP("QObject", "Обрыв потенциальной цепи датчика подающего трубопровода")},
    {0xF00, 0x500,
     QT_TRANSLATE_NOOP("QObject", "Короткое замыкание потенциальной цепи датчика подающего трубопровода")},
    {0xF000, 0x3000, QT_TRANSLATE_NOOP("QObject", "Обратное вращение вертушки")},
    {0xF000, 0x5000, QT_TRANSLATE_NOOP("QObject", "Обрыв цепи датчика расхода")},
    {0xF0000, 0x10000, QT_TRANSLATE_NOOP("QObject", "Разность температуры отрицательна")},
    {0xF0000, 0x40000,
     QT_TRANSLATE_NOOP("QObject", "Ошибка расчета разности температур из-за ошибки измерения одной из температур")},
    {0xF0000, 0x50000, QT_TRANSLATE_NOOP("QObject", "Разность температуры меньше -5 °С")},
    {0xF00000, 0x300000, QT_TRANSLATE_NOOP("QObject", "Обрыв токовой цепи датчика обратного трубопровода")},
    {0xF00000, 0x400000, QT_TRANSLATE_NOOP("QObject", "Обрыв потенциальной цепи датчика обратного трубопровода")},
    {0xF00000, 0x500000,
     QT_TRANSLATE_NOOP("QObject", "Короткое замыкание потенциальной цепи датчика обратного трубопровода")},
};

const FlagText kGasFlags[] = {
    {0x01, 0x01, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля")},
    {0x10, 0x10, QT_TRANSLATE_NOOP("QObject", "Отсутствии ответа от электронного блока счетчика")},
    {0x20, 0x20, QT_TRANSLATE_NOOP("QObject", "Перезапуск электронного блока счетчика")},
};

// Single-bit rows are independent, so 0x06 gives two lines.
const FlagText kWaterFlags[] = {
    {0x01, 0x01, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля")},
    {0x02, 0x02, QT_TRANSLATE_NOOP("QObject", "Признак утечки")},
    {0x04, 0x04, QT_TRANSLATE_NOOP("QObject", "Признак прорыва")},
    {0x08, 0x08, QT_TRANSLATE_NOOP("QObject", "Признак отсоединение считывателя")},
};

// Bits 0x02 and 0x04 have other meanings here than in the water table, so the two tables can't be
// merged.
const FlagText kPulseCounterFlags[] = {
    {0x01, 0x01, QT_TRANSLATE_NOOP("QObject", "Воздействие внешнего магнитного поля")},
    {0x02, 0x02, QT_TRANSLATE_NOOP("QObject", "Обрыв линии")},
    {0x04, 0x04, QT_TRANSLATE_NOOP("QObject", "Короткое замыкание линии")},
};

const quint8 kPulseCounter = 25;

// The row count N is deduced from the array, so a new row needs no other change. A word that
// matches no row gives an empty text, and the join leaves no line break at the end.
template <std::size_t N>
QString flagLines(const FlagText (&table)[N], quint32 flags, const QString &prefix, const QString &suffix)
{
    QStringList lines;
    for (const FlagText &flag : table) {
        // Compares with the exact value, because a plain non-zero test would make 0x800 match both
        // rows of the 0xC00 field.
        if ((flags & flag.mask) == flag.value)
            lines << prefix + QObject::tr(flag.text) + suffix;
    }
    return lines.join(QLatin1Char('\n'));
}

// Accepts the word as a JSON string or a number; a missing key or another JSON type ends up as 0.
quint32 flagWord(const QJsonValue &value)
{
    if (value.isString())
        return vexa::strToUInt(value.toString(), 0);
    // Read as a double because QJsonValue::toInt gives its default for numbers beyond int, such as
    // 2147483648 (0x80000000). A double holds every 32-bit integer exactly.
    const double number = value.toDouble();
    // The range is checked before the cast, since converting an out-of-range double to an integer
    // is undefined.
    return number >= 0 && number <= double(std::numeric_limits<quint32>::max()) ? quint32(number) : 0;
}

} // namespace

// Missing numbers become 0, which errorFlagsText takes as "no channel" and "no second number".
ErrorFlagRecord errorFlagRecordFromJson(const QJsonObject &json)
{
    ErrorFlagRecord record;
    record.errorCode = flagWord(json.value(QLatin1String("errorCode")));
    record.prefixNum = json.value(QLatin1String("prefixNum")).toInt();
    record.postfixNum = json.value(QLatin1String("postfixNum")).toInt();
    return record;
}

// The channel and the second number are repeated on each line, and a number below 1 is left out.
// For a gas device with flags 0x21, prefixNum 2 and postfixNum 3, both the 0x01 and the 0x20 text
// start with "Канал 2: " and end with " (3)".
QString errorFlagsText(const DevStruct &device, quint32 flags, qint32 prefixNum, qint32 postfixNum)
{
    const QString prefix =
        prefixNum >= 1 ? QObject::tr("Канал ") + QString::number(prefixNum) + QStringLiteral(": ") : QString();
    const QString suffix =
        postfixNum >= 1 ? QStringLiteral(" (") + QString::number(postfixNum) + QLatin1Char(')') : QString();
    // The first matching type test decides, so the order matters if a type belongs to more than
    // one group.
    const quint8 type = device.devType;
    if (isElectricityDevice(type))
        return flagLines(kElectricityFlags, flags, prefix, suffix);
    if (isHeatDevice(type))
        return flagLines(kHeatFlags, flags, prefix, suffix);
    if (isGasDevice(type))
        return flagLines(kGasFlags, flags, prefix, suffix);
    if (isWaterDevice(type))
        return flagLines(kWaterFlags, flags, prefix, suffix);
    if (type == kPulseCounter)
        return flagLines(kPulseCounterFlags, flags, prefix, suffix);
    // A zero word gives an empty text, not a hexadecimal zero. The prefix and suffix are not added
    // on this path.
    return flags == 0 ? QString() : vexa::intToHex(flags, 8, true);
}

} // namespace talvix

/*
 * Builds the display texts of measured values and sorts value titles into cumulative and momentary
 * quantities. A text starts from the dictionary name of the title id, takes the channel or number
 * in front and the tariff, pipe or bare number behind; joinValue then adds value and unit where a
 * value is shown. The functions differ mainly in what picks the wording: device type, title id or
 * resource code. The JSON functions read the title and its numbers through a ValueRecord, so both
 * sources share the same helpers.
 */
#include "metering/ValueTexts.h"

#include "metering/Dictionaries.h"

#include <QObject>

namespace talvix {

namespace {

const quint16 kPulseCountTitle = 57;
const quint8 kCompositeDevice = 26;
const int kCompositeResource = 7;
const int kElectricityResource = 4;
const int kHeatResource = 6;

QString channelPrefix(qint32 number)
{
    return QStringLiteral("(Канал ") + QString::number(number) + QStringLiteral(") ");
}

QString numberPrefix(qint32 number)
{
    return QLatin1Char('(') + QString::number(number) + QStringLiteral(") ");
}

enum class Suffix { Tariff, Pipe, Plain };

QString numberSuffix(Suffix kind, qint32 number)
{
    QString opening;
    switch (kind) {
    case Suffix::Tariff:
        opening = QObject::tr(" (тариф ");
        break;
    case Suffix::Pipe:
        opening = QObject::tr(" (трубопровод ");
        break;
    case Suffix::Plain:
        opening = QObject::tr(" (");
        break;
    }
    return opening + QString::number(number) + QLatin1Char(')');
}

// The electricity test runs first, so a type that both tests accept is worded as a tariff.
Suffix suffixOfDevice(quint8 deviceType)
{
    if (isElectricityDevice(deviceType))
        return Suffix::Tariff;
    if (isHeatDevice(deviceType))
        return Suffix::Pipe;
    return Suffix::Plain;
}

// Used where only the record is known. With number 2, title 40 ends in " (тариф 2)", title 44 in "
// (трубопровод 2)" and title 1, which is not listed, in " (2)".
Suffix suffixOfTitle(quint16 titleId)
{
    switch (titleId) {
    case 2:
    case 3:
    case 40:
    case 41:
        return Suffix::Tariff;
    case 4:
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
    case 28:
    case 33:
    case 39:
    case 44:
    case 46:
    case 53:
    case 54:
        return Suffix::Pipe;
    default:
        return Suffix::Plain;
    }
}

Suffix suffixOfResource(int resourceCode)
{
    if (resourceCode == kElectricityResource)
        return Suffix::Tariff;
    if (resourceCode == kHeatResource)
        return Suffix::Pipe;
    return Suffix::Plain;
}

// Title, ": " when there is one, value and unit, as all the value texts end.
QString joinValue(const QString &title, const QString &value, quint16 edId)
{
    // Trimmed before the colon goes on, because a prefix ends in a blank: with no title name, "(3)
    // " and value 5 become "(3): 5".
    QString text = title.trimmed();
    if (!text.isEmpty())
        text += QStringLiteral(": ");
    // The last trim removes the blank that an empty unit name would leave at the end.
    return QString(text + value + QLatin1Char(' ') + unitName(edId)).trimmed();
}

} // namespace

ValueRecord valueRecordFromJson(const QJsonObject &json)
{
    ValueRecord record;
    record.edId = quint16(json.value(QLatin1String("edId")).toInt());
    record.titleId = quint16(json.value(QLatin1String("titleId")).toInt());
    record.val = json.value(QLatin1String("val")).toString();
    record.prefixNum = json.value(QLatin1String("prefixNum")).toInt();
    record.postfixNum = json.value(QLatin1String("postfixNum")).toInt();
    return record;
}

QString valueText(quint8 deviceType, const ValueRecord &record)
{
    if (record.val.isEmpty())
        return QString();
    QString title = valueTitleName(record.titleId);
    // Title 57 names its channel even when the number is 0; other titles need a positive number,
    // and only device type 26 words it as a channel.
    const bool channel = record.titleId == kPulseCountTitle || (record.prefixNum > 0 && deviceType == kCompositeDevice);
    if (channel)
        title.prepend(channelPrefix(record.prefixNum));
    else if (record.prefixNum > 0)
        title.prepend(numberPrefix(record.prefixNum));
    // The suffix brings its own leading blank; 0 or a negative number adds nothing.
    if (record.postfixNum > 0)
        title += numberSuffix(suffixOfDevice(deviceType), record.postfixNum);
    return joinValue(title, record.val, record.edId);
}

QString valueTitleText(const ValueRecord &record)
{
    QString title = valueTitleName(record.titleId);
    if (record.titleId == kPulseCountTitle)
        title.prepend(channelPrefix(record.prefixNum));
    else if (record.prefixNum > 0)
        title.prepend(numberPrefix(record.prefixNum));
    if (record.postfixNum > 0)
        title += numberSuffix(suffixOfTitle(record.titleId), record.postfixNum);
    return title.trimmed();
}

// Title 57 has no special rule here, unlike in the two functions above: the resource code alone
// chooses the channel wording, and a prefix number of 0 shows nothing.
QString valueTitleFromJson(int resourceCode, const QJsonObject &json)
{
    const ValueRecord record = valueRecordFromJson(json);
    QString title = valueTitleName(record.titleId);
    if (record.prefixNum > 0) {
        title.prepend(resourceCode == kCompositeResource ? channelPrefix(record.prefixNum)
                                                         : numberPrefix(record.prefixNum));
    }
    if (record.postfixNum > 0)
        title += numberSuffix(suffixOfResource(resourceCode), record.postfixNum);
    return title.trimmed();
}

// Only the value comes from the given key; title, numbers and unit are still read from the
// object's fixed fields.
QString valueTextFromJson(int resourceCode, const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return QString();
    const quint16 edId = quint16(json.value(QLatin1String("edId")).toInt());
    return joinValue(valueTitleFromJson(resourceCode, json), value.toString(), edId);
}

// The flag is cleared first, so false in it has two meanings and the return value must be checked
// as well: title 1 gives true with the flag false, title 9 true with the flag true, title 7 false
// with the flag false.
bool isQuantityValue(const ValueRecord &value, bool &instantaneous)
{
    instantaneous = false;
    switch (value.titleId) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 15:
    case 28:
    case 33:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 53:
    case 54:
        return true;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
    case 29:
    case 30:
    case 31:
    case 32:
    case 34:
    case 35:
    case 36:
    case 47:
    case 51:
    case 52:
    case 58:
    case 59:
        instantaneous = true;
        return true;
    default:
        return false;
    }
}

} // namespace talvix

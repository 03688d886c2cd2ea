/*
 * Turns a VIF or VIFE code and a value text into a ValueRecord with unit id, scaled text, title id
 * and the pipe, tariff or channel numbers. Each decoder strips the extension bit and finds the
 * code's range or entry; numeric codes go through setScaled, and a title rule then reads the DIFEs
 * and may replace the base title. Scaling shifts the decimal point in the text instead of
 * calculating with floating-point numbers. A decoder that returns false has traced the unknown
 * code and leaves it to the caller to file the record. Plain-text units have their own path
 * through a name table.
 */
#include "mbus/ValueInfo.h"

#include "metering/Dictionaries.h"
#include "metering/Identifiers.h"
#include "metering/MainValues.h"
#include "metering/NumberText.h"
#include "metering/UnitConversion.h"
#include "util/Conversions.h"

namespace talvix {

namespace {

// Narrower than isHeatDevice: the calorie reading in decodePrimaryVif applies to this one type.
const quint8 kHeatMeterType = 4;

// Units by id
enum Unit : quint16 {
    // The ids are shared with the plain-text unit table below, which writes the same numbers as
    // literals (2 for kWh, 9 for Gcal), so a change has to be made in both places.
    kWh = 2,
    VARh = 3,
    kVARh = 4,
    kJ = 6,
    Gcal = 9,
    m3 = 10,
    kg = 13,
    t = 14,
    hourUnit = 17,
    W = 21,
    Mcal = 23,
    McalPerHour = 24,
    m3PerHour = 25,
    m3PerMinute = 26,
    m3PerSecond = 27,
    kgPerHour = 28,
    degC = 29,
    degCDifference = 30,
    degF = 31,
    bar = 32,
    kgPerCm2 = 33,
    MWh = 34,
    GJ = 36,
    MW = 38,
    dBm = 41,
    GJPerHour = 48,
    volt = 58,
    ampere = 59,
    usGallon = 77,
    galPerMinute = 78,
    galPerHour = 79,
    ft3 = 82,
    kBTU = 83,
    mBTUPerSecond = 84,
};

// Titles by id
enum Title : quint16 {
    // RecordDecoder.cpp tests several of these ids as plain numbers, for example 1, 2 and 4 when
    // it looks for energy to total, so they must stay in step.
    Energy = 1,
    ElectricEnergy = 2,
    ReactiveEnergy = 3,
    HeatEnergy = 4,
    Volume = 5,
    Mass = 6,
    OnTime = 7,
    Power = 9,
    VolumeFlow = 10,
    MassFlow = 11,
    TemperatureDifference = 12,
    ExternalTemperature = 13,
    Pressure = 14,
    ActualityDuration = 15,
    AveragingDuration = 16,
    Temperature = 17,
    SignalLevel = 27,
    HeatCarrierVolume = 28,
    HeatPower = 29,
    FlowTemperature = 30,
    ReturnTemperature = 31,
    HeatCarrierFlow = 32,
    TappedWaterMass = 33,
    ColdWaterTemperature = 34,
    AirTemperature = 36,
    OperatingTime = 37,
    NoCountPeriod = 38,
    ExtraInputVolume = 39,
    ReactiveEnergyDelivered = 40,
    ElectricEnergyDelivered = 41,
    WaterVolume = 44,
    GasVolume = 45,
    WaterMass = 46,
    FirmwareVersion = 49,
    FirmwareId = 50,
    MeterStops = 55,
    SpecialFlags = 56,
    Voltage = 58,
    Current = 59,
    TemperatureLimit = 60,
    MaximumPower = 61,
};

// Accepts a DIFE whose low four bits, part of the storage number, are zero and whose value lies in
// the range. From 0x00 to 0x30 that means 0x00, 0x10, 0x20 and 0x30; 0x12 is refused.
bool isQuarterStep(quint8 d, quint8 first, quint8 last)
{
    return (d & 0x0F) == 0 && d >= first && d <= last;
}

// Makers whose meters bend a few rules, by their 16-bit ids.
bool isOwnMaker(const DevStruct &device)
{
    // Both ids are worked out once, on the first call, and kept for later ones.
    static const quint16 own = manufacturerIdFromText(QStringLiteral("QVR"));
    static const quint16 partner = manufacturerIdFromText(QStringLiteral("BTR"));
    return device.manId == own || device.manId == partner;
}

void traceUnknownVif(QString &trace, quint8 vif)
{
    trace += QStringLiteral("   - Неизвестное значение VIF: ") + vexa::intToHex(vif, 2, true) + QLatin1Char('\n');
}

void traceUnknownVife(QString &trace, quint8 vife)
{
    trace += QStringLiteral("   - Неизвестное значение VIFE: ") + vexa::intToHex(vife, 2, true) + QLatin1Char('\n');
}

// Limits both the digits and the exponent of the fast path, which fixes the size of its stack
// buffer. Longer input takes the general path in scaleValue.
const int kMaxFastDigits = 40;

// Leading zeros dropped, one kept when all are zeros.
QStringView withoutLeadingZeros(QStringView digits)
{
    // Stops before the last character, so 007 becomes 7 and 000 becomes 0.
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// Scaling of a plain integer text ([-]digits) in one allocation, the form nearly every
// record takes; false for any other text.
bool scaleIntegerText(QStringView text, int exponent, QString &scaled)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? text.mid(1) : text;
    // An empty text or a lone minus sign has no digits to scale, and the two limits keep the
    // writes below inside the buffer. The output is not touched when the answer is false.
    if (digits.isEmpty() || digits.size() > kMaxFastDigits || qAbs(exponent) > kMaxFastDigits)
        return false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // The longest result is a sign, 40 digits and 40 appended zeros, 81 characters in a buffer of
    // 84.
    char16_t out[2 * kMaxFastDigits + 4];
    int n = 0;
    if (negative)
        out[n++] = u'-';
    const auto append = [&](QStringView part) {
        for (QChar c : part)
            out[n++] = c.unicode();
    };
    if (exponent >= 0) {
        const QStringView whole = withoutLeadingZeros(digits);
        append(whole);
        // A zero stays a single 0 whatever the exponent; other numbers get one zero per power of
        // ten, so 012 with exponent 2 gives 1200.
        if (whole.size() > 1 || whole.at(0) != QLatin1Char('0')) {
            for (int i = 0; i < exponent; ++i)
                out[n++] = u'0';
        }
    } else {
        const int decimals = -exponent;
        const int count = int(digits.size());
        // Digits left before the point; zero or less means the number is smaller than one. For
        // 1234 and exponent -3 it is 1, which gives 1.234.
        const int wholeDigits = count - decimals;
        const QStringView whole = wholeDigits > 0 ? withoutLeadingZeros(digits.left(wholeDigits)) : QStringView(u"0");
        append(whole);
        out[n++] = u'.';
        // Fills the gap between the point and the first digit. For 5 and exponent -3, wholeDigits
        // is -2, so two zeros are written and the result is 0.005.
        for (int i = wholeDigits; i < 0; ++i)
            out[n++] = u'0';
        // Trailing zeros are kept, so the text still shows the meter's resolution: 1500 with
        // exponent -3 is 1.500.
        append(digits.right(qMin(decimals, count)));
    }
    scaled = QString(reinterpret_cast<const QChar *>(out), n);
    return true;
}

// The value text multiplied by 10^exponent on its digits; a real's own decimals stay.
QString scaleValue(QStringView view, int exponent, bool keepNan)
{
    QString text;
    if (scaleIntegerText(view, exponent, text))
        return text;
    text = view.toString();
    const int point = text.indexOf(QLatin1Char('.'));
    if (point > 0) {
        // The decimals already present are folded into the exponent and the point is removed. For
        // 12.5 and exponent -3 the exponent becomes -4 and the text 125; padded to 00125, it gets
        // its new point after the first digit: 0.0125.
        exponent -= text.size() - point - 1;
        text.remove(point, 1);
    }
    // The sign is set aside so that zeros are put in front of the digits and not in front of the
    // minus.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    // Without this check the steps below would treat the letters as digits: nan with exponent -3
    // would come out as 0.nan.
    if (keepNan && text.toLower() == QLatin1String("nan"))
        return text;
    if (exponent < 0) {
        const int decimals = -exponent;
        // Pads until one digit remains in front of the point.
        if (text.size() <= decimals)
            text.prepend(QString(decimals + 1 - text.size(), QLatin1Char('0')));
        text.insert(text.size() - decimals, QLatin1Char('.'));
    } else if (exponent > 0) {
        text.append(QString(exponent, QLatin1Char('0')));
    }
    return normalizeNumberText(negative ? QLatin1Char('-') + text : text);
}

// --- Numbers from the DIFEs -------------------------------------------------------------

// The single DIFE of a two-byte DIB, or -1.
int singleDife(ByteSpan dib)
{
    // The first byte of the DIB is the DIF. No DIFE and several DIFEs both give -1, which lies
    // outside every range the rules test.
    return dib.size() == 2 ? quint8(dib.at(1)) : -1;
}

// Pipe numbering shared by most rules: D 0x00.. on pipe 1, D 0x40.. on pipe 2.
// Returns true when the DIFE was one of the listed steps.
bool pipeNumbers(int d, quint8 lastFirstPipe, quint8 lastSecondPipe, ValueRecord &record)
{
    // On false the record is left untouched, so a caller can keep its base title and numbers.
    if (d < 0)
        return false;
    if (isQuarterStep(quint8(d), 0x00, lastFirstPipe)) {
        record.prefixNum = 1;
        // The tariff bits count from zero and the numbers from one: 0x20 gives pipe 1, number 3.
        record.postfixNum = (d >> 4) + 1;
        return true;
    }
    if (isQuarterStep(quint8(d), 0x40, lastSecondPipe)) {
        record.prefixNum = 2;
        // Bit 6 adds 4 to the shifted value, so subtracting 3 starts again at one: 0x40 gives
        // number 1 and 0x70 gives 4.
        record.postfixNum = (d >> 4) - 3;
        return true;
    }
    return false;
}

// Flow-like rule: both pipes with four tariffs each; `title` replaces the base title.
void flowRule(ByteSpan dib, quint16 title, ValueRecord &record)
{
    // The caller sets the base title first. It stays when there is no single listed DIFE; a listed
    // one brings the replacement title together with its numbers.
    if (pipeNumbers(singleDife(dib), 0x30, 0x70, record))
        record.titleId = title;
}

// Tariffs of electricity meters; `delivered` is the title of energy delivered.
void tariffRule(ByteSpan dib, quint16 delivered, ValueRecord &record)
{
    const int d = singleDife(dib);
    if (d >= 0) {
        if (isQuarterStep(quint8(d), 0x10, 0x30)) {
            // The tariff bits are the number as they stand: 0x20 is tariff 2. A DIFE of 0x00 is
            // not listed, so the record stays without a tariff number, which electricityTotal
            // takes for the meter's own total.
            record.postfixNum = d >> 4;
        } else if (isQuarterStep(quint8(d), 0x50, 0x70)) {
            // The shift keeps bit 6, so 0x50 to 0x70 are numbered 5 to 7 under the delivered
            // title.
            record.postfixNum = d >> 4;
            record.titleId = delivered;
        }
        return;
    }
    if (dib.size() == 3) {
        const quint8 d1 = quint8(dib.at(1));
        const quint8 d2 = quint8(dib.at(2));
        if (isQuarterStep(d2, 0x10, 0x30)) {
            // With two DIFEs the second one continues the numbering after the first three tariffs:
            // 0x10 gives 4 and 0x30 gives 6. Bit 6 of the first DIFE selects the delivered title.
            record.postfixNum = (d2 >> 4) + 3;
            if (d1 & 0x40)
                record.titleId = delivered;
        }
    }
}

// Composite devices number their channels over all DIFEs, two bits each.
void compositeChannel(ByteSpan dib, ValueRecord &record)
{
    // Without a DIFE the channel is unknown, and the title the caller has just set is cleared
    // again. The rule therefore has to run after the title is assigned.
    if (dib.size() < 2) {
        record.titleId = 0;
        record.postfixNum = 0;
        return;
    }
    int channel = 1;
    int weight = 1;
    for (int i = 1; i < dib.size(); ++i) {
        // Bits 4 and 5 of each DIFE form one base-4 digit, lowest first, and channels count from
        // one. DIFEs 0x90 and 0x10 give 1 + 1 + 4 = 6.
        channel += weight * ((quint8(dib.at(i)) >> 4) & 3);
        weight *= 4;
    }
    record.prefixNum = channel;
    record.postfixNum = 0;
}

void energyRule(ByteSpan dib, quint8 type, ValueRecord &record)
{
    if (isHeatDevice(type)) {
        record.titleId = HeatEnergy;
        pipeNumbers(singleDife(dib), 0x30, 0x70, record);
    } else if (isElectricityDevice(type)) {
        record.titleId = ElectricEnergy;
        tariffRule(dib, ElectricEnergyDelivered, record);
    } else {
        record.titleId = Energy;
    }
}

void reactiveEnergyRule(ByteSpan dib, ValueRecord &record)
{
    record.titleId = ReactiveEnergy;
    tariffRule(dib, ReactiveEnergyDelivered, record);
}

void volumeRule(ByteSpan dib, quint8 type, ValueRecord &record)
{
    if (isWaterDevice(type))
        record.titleId = WaterVolume;
    else if (isGasDevice(type))
        record.titleId = GasVolume;
    else if (isHeatDevice(type))
        record.titleId = HeatCarrierVolume;
    else
        record.titleId = Volume;
    // Composite devices use the DIFEs for channels, so the pipe rules below must not see them.
    if (isCompositeDevice(type)) {
        compositeChannel(dib, record);
        return;
    }
    const int d = singleDife(dib);
    // 0x30 means extra input volume here and not a fourth reading of pipe 1, which is why the pipe
    // ranges end at 0x20 and 0x60.
    if (d == 0x30)
        record.titleId = ExtraInputVolume;
    else
        pipeNumbers(d, 0x20, 0x60, record);
}

void massRule(ByteSpan dib, quint8 type, ValueRecord &record)
{
    record.titleId = isWaterDevice(type) || isHeatDevice(type) ? WaterMass : Mass;
    const int d = singleDife(dib);
    // The last step of each pipe is tapped water: 0x30 on pipe 1 and 0x70 on pipe 2. These records
    // get the pipe but no further number.
    if (d == 0x30 || d == 0x70) {
        record.prefixNum = d == 0x30 ? 1 : 2;
        record.titleId = TappedWaterMass;
    } else {
        pipeNumbers(d, 0x20, 0x60, record);
    }
}

void temperatureDifferenceRule(ByteSpan dib, ValueRecord &record)
{
    record.titleId = TemperatureDifference;
    const int d = singleDife(dib);
    // Here the pipes are marked by 0x20 and 0x40, unlike the shared numbering, so pipeNumbers
    // cannot be used.
    if (d == 0x20)
        record.prefixNum = 1;
    else if (d == 0x40)
        record.prefixNum = 2;
}

void externalTemperatureRule(ByteSpan dib, ValueRecord &record)
{
    record.titleId = ExternalTemperature;
    // Bit 6 selects the pipe and bit 4 chooses between cold water and air. Without exactly one
    // DIFE the switch gets -1 and the record keeps the external temperature title.
    switch (singleDife(dib)) {
    case 0x00:
        record.prefixNum = 1;
        record.titleId = ColdWaterTemperature;
        break;
    case 0x10:
        record.prefixNum = 1;
        record.titleId = AirTemperature;
        break;
    case 0x40:
        record.prefixNum = 2;
        record.titleId = ColdWaterTemperature;
        break;
    case 0x50:
        record.prefixNum = 2;
        record.titleId = AirTemperature;
        break;
    default:
        break;
    }
}

void pressureRule(ByteSpan dib, quint8 type, ValueRecord &record)
{
    record.titleId = Pressure;
    if (isCompositeDevice(type))
        compositeChannel(dib, record);
    else
        flowRule(dib, Pressure, record);
}

void maximumPowerRule(ByteSpan dib, quint8 type, ValueRecord &record)
{
    record.titleId = MaximumPower;
    if (isHeatDevice(type)) {
        flowRule(dib, MaximumPower, record);
        return;
    }
    // Devices other than heat meters use the DIFE as a tariff from 1 to 3; any other step leaves
    // the record unnumbered.
    const int d = singleDife(dib);
    if (d >= 0 && isQuarterStep(quint8(d), 0x10, 0x30))
        record.postfixNum = d >> 4;
}

void flowVolumeRule(ByteSpan dib, ValueRecord &record)
{
    // The heat carrier title stands for the unnumbered flow; a pipe step turns it into plain
    // volume flow.
    record.titleId = HeatCarrierFlow;
    flowRule(dib, VolumeFlow, record);
}

quint16 powerTitle(quint8 type)
{
    return isHeatDevice(type) ? HeatPower : Power;
}

// Sets unit and scaled value in one step, as every numeric table entry does.
void setScaled(ValueRecord &record, QStringView value, quint16 unit, int exponent)
{
    record.edId = unit;
    record.val = scaleValue(value, exponent, true);
}

// Own makers' electricity meters show energy with one decimal, cut without rounding.
void applyMakerCut(const DevStruct &device, ValueRecord &record)
{
    // Needs the final unit and title, so it runs after the title rule. Delivered energy has
    // another title and is not cut.
    if (!isElectricityDevice(device.devType) || !isOwnMaker(device) || record.edId != kWh
        || (record.titleId != Energy && record.titleId != ElectricEnergy))
        return;
    const int point = record.val.indexOf(QLatin1Char('.'));
    // Keeps the point and one digit: 123.99 becomes 123.9. A text without a point is left alone.
    if (point >= 0)
        record.val.truncate(point + 2);
}

// Each text has one place for the value. Codes that carry a unit or number in their low bits are
// left out; the empty result for them sends decodeVifeFD on to unitDescriptiveText.
QString descriptiveText(quint8 vife)
{
    switch (vife) {
    case 0x08:
        return QStringLiteral("Access Number (transmission count): %1");
    case 0x09:
        return QStringLiteral("Device type: %1");
    case 0x0A:
        return QStringLiteral("Manufacturer: %1");
    case 0x0B:
        return QStringLiteral("Parameter set identification: %1");
    case 0x0C:
        return QStringLiteral("Model/Version: %1");
    case 0x0D:
        return QStringLiteral("Hardware version #: %1");
    case 0x0F:
        return QStringLiteral("Other software version #: %1");
    case 0x10:
        return QStringLiteral("Customer location: %1");
    case 0x11:
        return QStringLiteral("Customer: %1");
    case 0x12:
        return QStringLiteral("Access Code User: %1");
    case 0x13:
        return QStringLiteral("Access Code Operator: %1");
    case 0x14:
        return QStringLiteral("Access Code System Operator: %1");
    case 0x15:
        return QStringLiteral("Access Code Developer: %1");
    case 0x16:
        return QStringLiteral("Password: %1");
    case 0x17:
        return QStringLiteral("Error flags (binary) (Device type specific): %1");
    case 0x18:
        return QStringLiteral("Error mask: %1");
    case 0x1A:
        return QStringLiteral("Digital Output (binary): %1");
    case 0x1B:
        return QStringLiteral("Digital Input (binary): %1");
    case 0x1C:
        return QStringLiteral("Baud rate [Baud]: %1");
    case 0x1D:
        return QStringLiteral("Response delay time [bittimes]: %1");
    case 0x1E:
        return QStringLiteral("Retry: %1");
    case 0x1F:
        return QStringLiteral("Remote control (device specific): %1");
    case 0x20:
        return QStringLiteral("First storage # for cyclic storage: %1");
    case 0x21:
        return QStringLiteral("Last storage # for cyclic storage: %1");
    case 0x22:
        return QStringLiteral("Size of storage block: %1");
    case 0x28:
        return QStringLiteral("Storage interval month(s): %1");
    case 0x29:
        return QStringLiteral("Storage interval year(s): %1");
    case 0x2B:
        return QStringLiteral("Time point second: %1");
    case 0x30:
        return QStringLiteral("Start (date/time) of tariff: %1");
    case 0x38:
        return QStringLiteral("Period of tariff months(s): %1");
    case 0x39:
        return QStringLiteral("Period of tariff year(s): %1");
    case 0x3A:
        return QStringLiteral("Dimensionless/no VIF: %1");
    case 0x60:
        return QStringLiteral("Reset counter: %1");
    case 0x61:
        return QStringLiteral("Cumulation counter: %1");
    case 0x62:
        return QStringLiteral("Control signal: %1");
    case 0x63:
        return QStringLiteral("Day of week: %1");
    case 0x64:
        return QStringLiteral("Week number: %1");
    case 0x65:
        return QStringLiteral("Time point of day change: %1");
    case 0x66:
        return QStringLiteral("State of parameter activation: %1");
    case 0x67:
        return QStringLiteral("Special supplier information: %1");
    case 0x70:
        return QStringLiteral("Date and time of battery change: %1");
    case 0x72:
        return QStringLiteral("Day light saving (beginning, ending, deviation): %1");
    case 0x73:
        return QStringLiteral("Listening window management: %1");
    case 0x74:
        return QStringLiteral("Remaining battery life time (days): %1");
    default:
        return QString();
    }
}

// Entries whose first argument is a time unit or a number taken from the VIFE's low bits.
QString unitDescriptiveText(quint8 vife, const QString &value)
{
    const int nn = vife & 0x03;
    // The two-argument form of arg fills both places in one pass, so a percent mark inside the
    // value text is not taken for a placeholder.
    if (vife >= 0x24 && vife <= 0x27)
        return QStringLiteral("Storage interval %1: %2").arg(durationUnitName(nn), value);
    if (vife >= 0x2C && vife <= 0x2F)
        return QStringLiteral("Duration since last readout %1: %2").arg(durationUnitName(nn), value);
    // The range starts at 0x31 because 0x30 is the start of the tariff and has its own text; the
    // low bits are printed here as a number from 1 to 3.
    if (vife >= 0x31 && vife <= 0x33)
        return QStringLiteral("Duration of tariff %1 min to days: %2").arg(QString::number(nn), value);
    if (vife >= 0x34 && vife <= 0x37)
        return QStringLiteral("Period of tariff %1: %2").arg(durationUnitName(nn), value);
    if (vife >= 0x68 && vife <= 0x6B)
        return QStringLiteral("Duration since last cumulation %1: %2").arg(periodUnitName(nn), value);
    if (vife >= 0x6C && vife <= 0x6F)
        return QStringLiteral("Operating time battery %1: %2").arg(periodUnitName(nn), value);
    return QString();
}

QString firmwareVersionText(const QString &value)
{
    // Padding to three digits guarantees one in front of the point: 5 becomes 0.05, 105 becomes
    // 1.05 and 1234 becomes 12.34.
    QString text = value.rightJustified(3, QLatin1Char('0'));
    text.insert(text.size() - 2, QLatin1Char('.'));
    return text;
}

// Plain-text unit names and their ids; `folded` entries compare with the lower-cased text.
struct PlainUnit
{
    QLatin1String text;
    // Set where upper and lower case mean the same unit; otherwise the exact spelling is required.
    bool folded;
    quint16 unit;
};

// Entries with a mega prefix are compared exactly, so a lower-case m is not read as mega. Accepted
// variants such as MCal and Mcal are therefore listed one by one with the same id.
const PlainUnit kPlainUnits[] = {
    {QLatin1String("cal"), true, 7},      {QLatin1String("kcal"), true, 8},     {QLatin1String("MCal"), false, 23},
    {QLatin1String("Mcal"), false, 23},   {QLatin1String("GCal"), false, 9},    {QLatin1String("Gcal"), false, 9},
    {QLatin1String("cal/h"), true, 43},   {QLatin1String("kcal/h"), true, 44},  {QLatin1String("MCal/h"), false, 24},
    {QLatin1String("Mcal/h"), false, 24}, {QLatin1String("GCal/h"), false, 45}, {QLatin1String("Gcal/h"), false, 45},
    {QLatin1String("c"), true, 29},       {QLatin1String("k"), true, 30},       {QLatin1String("f"), true, 31},
    {QLatin1String("j"), true, 5},        {QLatin1String("kj"), true, 6},       {QLatin1String("MJ"), false, 35},
    {QLatin1String("GJ"), false, 36},     {QLatin1String("J/h"), false, 22},    {QLatin1String("kJ/h"), false, 46},
    {QLatin1String("KJ/h"), false, 46},   {QLatin1String("MJ/h"), false, 47},   {QLatin1String("GJ/h"), false, 48},
    {QLatin1String("Wh"), false, 1},      {QLatin1String("kWh"), false, 2},     {QLatin1String("KWh"), false, 2},
    {QLatin1String("MWh"), false, 34},    {QLatin1String("GWh"), false, 42},    {QLatin1String("m3"), false, 10},
    {QLatin1String("m3/h"), false, 25},   {QLatin1String("l"), false, 11},      {QLatin1String("W"), false, 21},
    {QLatin1String("kW"), false, 37},     {QLatin1String("KW"), false, 37},     {QLatin1String("MW"), false, 38},
    {QLatin1String("GW"), false, 39},
};

quint16 plainUnitId(const QString &unitText)
{
    for (const PlainUnit &unit : kPlainUnits) {
        const Qt::CaseSensitivity cs = unit.folded ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Comparing lengths first skips most entries cheaply. The whole text must match, so kWh is
        // not found inside a longer name.
        if (unitText.size() == unit.text.size() && unitText.compare(unit.text, cs) == 0)
            return unit.unit;
    }
    return 0;
}

quint16 plainTextTitle(quint8 type, quint16 unit)
{
    // Zero is a usable answer: the record keeps its known unit and stays without a title.
    if (isElectricityDevice(type) && isElectricEnergyUnit(unit))
        return ElectricEnergy;
    // Joules and calories of every prefix, not the power units that count as heat elsewhere.
    const bool heatEnergy = (unit >= 5 && unit <= 9) || unit == 23 || unit == 35 || unit == 36;
    if (isHeatDevice(type) && heatEnergy)
        return HeatEnergy;
    if ((isWaterDevice(type) || isGasDevice(type)) && (unit == 10 || unit == 11))
        return Volume;
    return 0;
}

} // namespace

bool decodePrimaryVif(QStringView value, ByteSpan dib, quint8 vif, const DevStruct &device, ValueRecord &record,
                      QString &trace)
{
    // The extension bit is dropped, so the same table serves a VIF that is followed by a VIFE. The
    // low two or three bits select a power of ten or a time unit within each range.
    const quint8 code = vif & 0x7F;
    const int nnn = code & 0x07;
    const int nn = code & 0x03;
    const quint8 type = device.devType;
    if (code <= 0x07) {
        // The offset already includes the step from Wh to kWh: code 0x03 gives exponent -3, so
        // 12345 becomes 12.345 kWh.
        setScaled(record, value, kWh, nnn - 6);
        energyRule(dib, type, record);
    } else if (code <= 0x0F) {
        // Version 0 heat meters of the own makers count calories under the joule codes. For code
        // 0x0E, 1234 becomes 1.234 Gcal on such a meter and 1234000 kJ on any other.
        const bool gcal = type == kHeatMeterType && isOwnMaker(device) && device.ver == 0;
        setScaled(record, value, gcal ? Gcal : kJ, gcal ? nnn - 9 : nnn - 3);
        energyRule(dib, type, record);
    } else if (code <= 0x17) {
        setScaled(record, value, m3, nnn - 6);
        volumeRule(dib, type, record);
    } else if (code <= 0x1F) {
        // Heat meters show mass in tonnes, so their exponent is three lower than the one for
        // kilograms.
        const bool heat = isHeatDevice(type);
        setScaled(record, value, heat ? t : kg, heat ? nnn - 6 : nnn - 3);
        massRule(dib, type, record);
    } else if (code <= 0x27) {
        // The low two bits name the time unit and not a power of ten, so the value is not scaled.
        setScaled(record, value, durationUnitId(unsigned(nn)), 0);
        record.titleId = code <= 0x23 ? OnTime : OperatingTime;
    } else if (code <= 0x2F) {
        setScaled(record, value, W, nnn - 3);
        record.titleId = powerTitle(type);
    } else if (code <= 0x37) {
        setScaled(record, value, McalPerHour, nnn - 6);
        record.titleId = powerTitle(type);
    } else if (code <= 0x3F) {
        // The three flow ranges differ in time unit and offset: with low bits of 6 the exponent is
        // 0 per hour, -1 per minute and -3 per second.
        setScaled(record, value, m3PerHour, nnn - 6);
        flowVolumeRule(dib, record);
    } else if (code <= 0x47) {
        setScaled(record, value, m3PerMinute, nnn - 7);
        flowVolumeRule(dib, record);
    } else if (code <= 0x4F) {
        setScaled(record, value, m3PerSecond, nnn - 9);
        flowVolumeRule(dib, record);
    } else if (code <= 0x57) {
        setScaled(record, value, kgPerHour, nnn - 3);
        record.titleId = MassFlow;
    } else if (code <= 0x5B) {
        // Temperatures have four steps, from thousandths to whole degrees: code 0x5A gives
        // exponent -1, so 215 becomes 21.5.
        setScaled(record, value, degC, nn - 3);
        record.titleId = FlowTemperature;
        flowRule(dib, Temperature, record);
    } else if (code <= 0x5F) {
        setScaled(record, value, degC, nn - 3);
        record.titleId = ReturnTemperature;
    } else if (code <= 0x63) {
        setScaled(record, value, degCDifference, nn - 3);
        temperatureDifferenceRule(dib, record);
    } else if (code <= 0x67) {
        setScaled(record, value, degC, nn - 3);
        externalTemperatureRule(dib, record);
    } else if (code <= 0x6B) {
        setScaled(record, value, bar, nn - 3);
        pressureRule(dib, type, record);
        // The conversion works on the unit and value that setScaled has stored, so it must come
        // after it.
        if (isHeatDevice(type))
            convertEnergyUnit(kgPerCm2, record);
    } else if (code >= 0x70 && code <= 0x77) {
        setScaled(record, value, durationUnitId(unsigned(nn)), 0);
        record.titleId = code <= 0x73 ? AveragingDuration : ActualityDuration;
    } else {
        // Codes 0x6C to 0x6F and those from 0x78 up end here. The caller handles dates and several
        // special codes before it asks this table. The record has not been changed at this point.
        traceUnknownVif(trace, vif);
        return false;
    }
    // Runs last because it looks at the scaled text, the unit and the title together.
    applyMakerCut(device, record);
    return true;
}

bool decodeVifeFB(QStringView value, ByteSpan dib, quint8 vife, const DevStruct &device, ValueRecord &record,
                  bool &toOther, QString &trace)
{
    // Every code of this table is a measured value, so the result goes through the caller's check
    // for a current reading.
    toOther = false;
    const quint8 code = vife & 0x7F;
    const int n = code & 0x01;
    const int nn = code & 0x03;
    const int nnn = code & 0x07;
    const quint8 type = device.devType;
    if (code <= 0x01) {
        // The low bit chooses between tenths and whole units: 123 is 12.3 MWh for code 0x00 and
        // 123 MWh for 0x01. The GJ range below works the same way.
        setScaled(record, value, MWh, n - 1);
        energyRule(dib, type, record);
    } else if (code <= 0x03) {
        setScaled(record, value, kVARh, n);
        reactiveEnergyRule(dib, record);
    } else if (code <= 0x07) {
        setScaled(record, value, VARh, nn);
        reactiveEnergyRule(dib, record);
    } else if (code <= 0x09) {
        setScaled(record, value, GJ, n - 1);
        energyRule(dib, type, record);
    } else if (code >= 0x0C && code <= 0x0F) {
        setScaled(record, value, Mcal, nn - 1);
        energyRule(dib, type, record);
    } else if (code == 0x18 || code == 0x19) {
        // Steps of hundreds and thousands of tonnes: 5 becomes 500 for 0x18 and 5000 for 0x19.
        setScaled(record, value, t, n + 2);
        massRule(dib, type, record);
    } else if (code >= 0x21 && code <= 0x23) {
        // Codes 0x21 and 0x22 count tenths of a cubic foot and of a gallon; 0x23 counts whole
        // gallons.
        setScaled(record, value, code == 0x21 ? ft3 : usGallon, code == 0x23 ? 0 : -1);
        volumeRule(dib, type, record);
    } else if (code >= 0x24 && code <= 0x26) {
        // Code 0x24 counts thousandths of a gallon per minute; 0x25 and 0x26 count whole gallons
        // per minute and per hour.
        setScaled(record, value, code == 0x26 ? galPerHour : galPerMinute, code == 0x24 ? -3 : 0);
        flowVolumeRule(dib, record);
    } else if (code == 0x28 || code == 0x29 || code == 0x30 || code == 0x31) {
        setScaled(record, value, code <= 0x29 ? MW : GJPerHour, n - 1);
        record.titleId = powerTitle(type);
    } else if (code >= 0x58 && code <= 0x5B) {
        setScaled(record, value, degF, nn - 3);
        record.titleId = FlowTemperature;
        flowRule(dib, Temperature, record);
    } else if (code >= 0x5C && code <= 0x5F) {
        setScaled(record, value, degF, nn - 3);
        record.titleId = ReturnTemperature;
    } else if (code >= 0x60 && code <= 0x63) {
        setScaled(record, value, degF, nn - 3);
        temperatureDifferenceRule(dib, record);
    } else if (code >= 0x64 && code <= 0x67) {
        setScaled(record, value, degF, nn - 3);
        record.titleId = FlowTemperature;
        flowRule(dib, Temperature, record);
    } else if (code >= 0x70 && code <= 0x77) {
        // The two halves of the range differ just in the temperature scale; both use the low two
        // bits for the decimals.
        setScaled(record, value, code <= 0x73 ? degF : degC, nn - 3);
        record.titleId = TemperatureLimit;
        flowRule(dib, TemperatureLimit, record);
    } else if (code >= 0x78) {
        setScaled(record, value, W, nnn - 3);
        maximumPowerRule(dib, type, record);
    } else {
        traceUnknownVife(trace, vife);
        return false;
    }
    return true;
}

bool decodeVifeFD(QStringView value, ByteSpan, quint8 vife, const DevStruct &, ValueRecord &record, bool &toOther,
                  QString &trace)
{
    const quint8 code = vife & 0x7F;
    const int nnnn = code & 0x0F;
    // Most entries describe the device and belong in the other list. Voltage and current are the
    // exception, and they switch this off.
    toOther = true;
    if (code >= 0x40 && code <= 0x5F) {
        const bool voltage = code <= 0x4F;
        // Voltage starts at nanovolts and current at picoamperes. Code 0x47 gives exponent -2, so
        // 23015 becomes 230.15 V; code 0x59 gives -3, so 1500 becomes 1.500 A.
        setScaled(record, value, voltage ? volt : ampere, voltage ? nnnn - 9 : nnnn - 12);
        record.titleId = voltage ? Voltage : Current;
        toOther = false;
        return true;
    }
    if (code == 0x0E) {
        record.val = firmwareVersionText(value.toString());
        record.titleId = FirmwareVersion;
        return true;
    }
    if (code == 0x75) {
        record.val = value.toString();
        record.titleId = MeterStops;
        return true;
    }
    // The table of fixed texts is asked first and the one with units second. If both come back
    // empty the code is unknown, and the record has not been changed.
    QString text = descriptiveText(code);
    if (!text.isEmpty())
        text = text.arg(value);
    else
        text = unitDescriptiveText(code, value.toString());
    if (text.isEmpty()) {
        toOther = false;
        traceUnknownVife(trace, vife);
        return false;
    }
    // The text names the quantity itself, so the record carries neither a unit nor a title.
    record.edId = 0;
    record.titleId = 0;
    record.val = text;
    return true;
}

bool decodeVifeFF(QStringView value, ByteSpan, quint8 vife, const DevStruct &, ValueRecord &record, bool &toOther,
                  QString &trace)
{
    toOther = true;
    // Set before the code is known, so the record holds the value even when the answer is false.
    // Values are taken as they come, without scaling.
    record.val = value.toString();
    switch (vife & 0x7F) {
    case 0x11:
        record.titleId = SpecialFlags;
        return true;
    case 0x12:
        // The caller passes the hex form of the field for this code, so the text must not be
        // treated as a decimal number.
        record.titleId = FirmwareId;
        return true;
    case 0x17:
        record.titleId = SignalLevel;
        record.edId = dBm;
        return true;
    case 0x18:
        // The one entry of this table that is filed as a reading, in hours, and so has to pass the
        // check for a current record.
        record.titleId = NoCountPeriod;
        record.edId = hourUnit;
        toOther = false;
        return true;
    default:
        toOther = false;
        traceUnknownVife(trace, vife);
        return false;
    }
}

// Replaces the unit id and nothing else, so it must follow decodePrimaryVif, which would overwrite
// it. On false the metric unit stays.
bool applyUsUnits(quint8 vif, ValueRecord &record)
{
    const quint8 code = vif & 0x7F;
    quint16 unit = 0;
    // Dropping the low three bits leaves the group of eight codes that share a unit: 0x16 gives 2,
    // which stands for 0x10 to 0x17.
    switch (code >> 3) {
    case 0x0:
        unit = kBTU;
        break;
    case 0x2:
        unit = usGallon;
        break;
    case 0x5:
        unit = mBTUPerSecond;
        break;
    case 0x8:
        unit = galPerMinute;
        break;
    default:
        // The temperature ranges do not line up with groups of eight, so they are tested on the
        // whole code.
        if ((code >= 0x58 && code <= 0x63) || (code >= 0x74 && code <= 0x77))
            unit = degF;
        break;
    }
    if (unit == 0)
        return false;
    record.edId = unit;
    return true;
}

bool applyCorrectionFactor(quint8 vife, ValueRecord &record)
{
    // Accepts 0x70 to 0x77 with or without the extension bit. For any other code the record is
    // left as it is, which lets the caller try another meaning.
    if ((vife & 0x78) != 0x70)
        return false;
    // The exponent runs from -6 to 1: VIFE 0x74 gives -2, so 1250 becomes 12.50.
    record.val = scaleValue(record.val, (vife & 0x07) - 6, false);
    return true;
}

bool parsePlainTextUnit(quint8 deviceType, QString value, const QString &unitText, ValueRecord &record)
{
    // The unit comes either in its own text or behind the value. In the second case the value must
    // split into exactly two parts, as in "12,5 kWh". Every refusal happens before the record is
    // written, so the caller can fall back to the raw text.
    QString unit = unitText.trimmed();
    if (!unit.isEmpty()) {
        value = value.trimmed();
    } else {
        const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            return false;
        value = parts.at(0);
        unit = parts.at(1);
    }
    if (value.isEmpty() || unit.isEmpty())
        return false;
    // A decimal comma has to become a point before the number is parsed and stored.
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    const quint16 unitId = plainUnitId(unit);
    if (unitId == 0)
        return false;
    // Returned by the conversion when the text is no integer. A real value of -99999999 is not
    // lost: it passes the floating-point check below and is stored as its own text.
    const qint64 notANumber = -99999999;
    const qint64 number = vexa::strToInt64(value, notANumber);
    if (number != notANumber) {
        // Writing the number back gives integers a uniform text without leading zeros. Other
        // numbers keep the digits they were sent with.
        value = QString::number(number);
    } else {
        bool ok = false;
        vexa::strToDouble(value, &ok);
        if (!ok)
            return false;
    }
    record.val = value;
    record.edId = unitId;
    record.titleId = plainTextTitle(deviceType, unitId);
    return true;
}

bool channelFromDife(quint8 dife, ValueRecord &record)
{
    // The high four bits are the channel: 0x30 gives 3, and the low four bits are ignored. Unlike
    // the pipe rules it accepts any DIFE, so the answer is always true.
    record.prefixNum = dife >> 4;
    return true;
}

} // namespace talvix

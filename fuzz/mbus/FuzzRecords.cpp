// Any byte string must decode or fail with a result code: never crash, hang or read out of
// bounds. The first two bytes choose the device (type and maker), the rest are the records.
#include "mbus/RecordDecoder.h"
#include "metering/ErrorFlags.h"
#include "metering/Identifiers.h"
#include "metering/ValueTexts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Builds the device that the records are decoded for from two input bytes. The selector does
// double duty: its remainder by 3 picks the maker and its top bit gives the version, so 0x80 (128)
// means the third maker, "ABC", with version 1.
DevStruct deviceFrom(quint8 type, quint8 selector)
{
    static const quint16 makers[] = {
        talvix::manufacturerIdFromText(QStringLiteral("QVR")),
        talvix::manufacturerIdFromText(QStringLiteral("BTR")),
        talvix::manufacturerIdFromText(QStringLiteral("ABC")),
    };
    DevStruct device;
    device.devType = type;
    device.manId = makers[selector % 3];
    device.ver = selector >> 7;
    device.identNum = 0x12345678;
    return device;
}

// Compares position by position, so the same records in another order count as different. The size
// check comes first because the loop indexes both vectors by the length of the first.
bool sameRecords(const QVector<talvix::ValueRecord> &a, const QVector<talvix::ValueRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].edId != b[i].edId || a[i].titleId != b[i].titleId || a[i].val != b[i].val
            || a[i].prefixNum != b[i].prefixNum || a[i].postfixNum != b[i].postfixNum)
            return false;
    }
    return true;
}

bool sameFlags(const QVector<talvix::ErrorFlagRecord> &a, const QVector<talvix::ErrorFlagRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].errorCode != b[i].errorCode)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Exactly two bytes pass: the device is then complete and the decoder gets an empty record
    // list.
    if (size < 2)
        return 0;
    const DevStruct device = deviceFrom(data[0], data[1]);
    const QVector<quint8> records(data + 2, data + size);

    QDateTime time;
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ValueRecord> other;
    QVector<talvix::ErrorFlagRecord> flags;
    QString trace;
    const int result = talvix::decodeDataRecords(records, device, time, values, flags, trace, other);

    // Building the trace must not change what is decoded.
    QDateTime quietTime;
    // The second run fills its own containers, so the first run's output stays intact for the
    // comparison.
    QVector<talvix::ValueRecord> quietValues;
    QVector<talvix::ValueRecord> quietOther;
    QVector<talvix::ErrorFlagRecord> quietFlags;
    // The outputs are compared whatever the result code, so a decoding that fails must also leave
    // the same time, values and flags behind in both runs.
    if (talvix::decodeDataRecords(records, device, quietTime, quietValues, quietFlags, quietOther) != result
        || quietTime != time || !sameRecords(quietValues, values) || !sameRecords(quietOther, other)
        || !sameFlags(quietFlags, flags))
        std::abort();
    // The texts are built only to exercise the formatting, also for records left by a failed
    // decoding.
    for (const talvix::ValueRecord &value : values + other)
        talvix::valueText(device.devType, value);
    for (const talvix::ErrorFlagRecord &flag : flags)
        talvix::errorFlagsText(device, flag.errorCode, flag.prefixNum, flag.postfixNum);

    // The header parser gets the whole input, including the two bytes that chose the device above,
    // and its result is not checked.
    DevStruct header;
    talvix::parseDevHeader(QByteArray(reinterpret_cast<const char *>(data), int(size)), header, trace);
    return 0;
}

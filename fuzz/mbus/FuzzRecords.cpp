// Any byte string must decode or fail with a result code: never crash, hang or read out of
// bounds. The first two bytes choose the device (type and maker), the rest are the records.
#include "mbus/RecordDecoder.h"
#include "metering/ErrorFlags.h"
#include "metering/Identifiers.h"
#include "metering/ValueTexts.h"

#include <cstddef>
#include <cstdint>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const DevStruct device = deviceFrom(data[0], data[1]);
    const QVector<quint8> records(data + 2, data + size);

    QDateTime time;
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ValueRecord> other;
    QVector<talvix::ErrorFlagRecord> flags;
    QString trace;
    talvix::decodeDataRecords(records, device, time, values, flags, trace, other);
    for (const talvix::ValueRecord &value : values + other)
        talvix::valueText(device.devType, value);
    for (const talvix::ErrorFlagRecord &flag : flags)
        talvix::errorFlagsText(device, flag.errorCode, flag.prefixNum, flag.postfixNum);

    DevStruct header;
    talvix::parseDevHeader(QByteArray(reinterpret_cast<const char *>(data), int(size)), header, trace);
    return 0;
}

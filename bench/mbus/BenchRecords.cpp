// Decoded records per second over a mixed corpus of record blocks, beside the time it takes
// merely to copy the same bytes.
#include "mbus/RecordDecoder.h"
#include "metering/Identifiers.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Block
{
    quint8 type;
    QVector<quint8> bytes;
};

QVector<quint8> fromHex(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
    return QVector<quint8>(bytes.begin(), bytes.end());
}

// Typical telegram contents: meter readings with tariffs, dates, flags, texts and extensions.
const QVector<Block> &corpus()
{
    static const QVector<Block> blocks = {
        {7, fromHex("0413393000000C78785634120265A50802FD170102046D1E2A0F33")},
        {2, fromHex("8410041A040000842004E907000002FD48E60802FD17010204FB010A000000")},
        {4, fromHex("8400030314000084100300000000040E010000000269E803025BE803025F2003")},
        {22, fromHex("0913450A2234F20D13C245230DFD0C034342410E22129078563412066D051E0A0F3300")},
        {4, fromHex("0D7C0368576B0530352E32310DFC046C61636B2201350DFC0368576B740530352E3231")},
        {7, fromHex("04933D3930000004FD0AD204000001FD0E7B04FF127856341201FF17C402FF180500")},
        {26, fromHex("84902013010000000493100500000081207F05016E05")},
    };
    return blocks;
}

DevStruct deviceOf(quint8 type)
{
    DevStruct device;
    device.devType = type;
    device.manId = talvix::manufacturerIdFromText(QStringLiteral("ABC"));
    device.ver = 1;
    return device;
}

// Data records in the corpus, counted by the decoder's own trace lines; every block must decode.
int recordCount()
{
    QDateTime time;
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ValueRecord> other;
    QVector<talvix::ErrorFlagRecord> flags;
    QString trace;
    int records = 0;
    for (const Block &block : corpus()) {
        if (talvix::decodeDataRecords(block.bytes, deviceOf(block.type), time, values, flags, trace,
                                      other)
            != 0)
            return -1;
        records += trace.count(QStringLiteral("   DIB: "));
    }
    return records;
}

void decodeCorpus(benchmark::State &state)
{
    const QVector<Block> &blocks = corpus();
    const int records = recordCount();
    if (records < 0) {
        state.SkipWithError("a corpus block does not decode");
        return;
    }
    QDateTime time;
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ValueRecord> other;
    QVector<talvix::ErrorFlagRecord> flags;
    QString trace;
    for (auto _ : state) {
        for (const Block &block : blocks) {
            values.clear();
            other.clear();
            flags.clear();
            const int result = talvix::decodeDataRecords(block.bytes, deviceOf(block.type), time,
                                                         values, flags, trace, other);
            benchmark::DoNotOptimize(result);
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void copyCorpus(benchmark::State &state)
{
    const QVector<Block> &blocks = corpus();
    quint8 buffer[256];
    const int records = recordCount();
    for (auto _ : state) {
        for (const Block &block : blocks) {
            std::memcpy(buffer, block.bytes.constData(), size_t(block.bytes.size()));
            benchmark::DoNotOptimize(buffer);
            benchmark::ClobberMemory();
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(decodeCorpus);
BENCHMARK(copyCorpus);

BENCHMARK_MAIN();

// Decoded records per second over a mixed corpus of record blocks, beside the time it takes
// merely to copy the same bytes, and the peak heap of decoding a 1 MB block.
//
// The corpus: typical telegram contents (readings with tariffs, dates, flags, texts and
// extensions) and the whole frames of several makers in tests/base/mbus/data.
#include "CorpusFrame.h"
#include "HeapCounter.h"
#include "mbus/RecordDecoder.h"
#include "metering/Identifiers.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Block
{
    DevStruct device;
    QVector<quint8> bytes;
};

const int kMegabyte = 1 << 20;
// Benchmark argument: the typical blocks alone, or widened by the frames of several makers.
enum Corpus { TypicalBlocks = 0, WidenedCorpus = 1 };

QVector<quint8> fromHex(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
    return QVector<quint8>(bytes.begin(), bytes.end());
}

DevStruct deviceOf(quint8 type)
{
    DevStruct device;
    device.devType = type;
    device.manId = talvix::manufacturerIdFromText(QStringLiteral("ABC"));
    device.ver = 1;
    return device;
}

QVector<Block> typicalBlocks()
{
    return {
        {deviceOf(7), fromHex("0413393000000C78785634120265A50802FD170102046D1E2A0F33")},
        {deviceOf(2), fromHex("8410041A040000842004E907000002FD48E60802FD17010204FB010A000000")},
        {deviceOf(4), fromHex("8400030314000084100300000000040E010000000269E803025BE803025F2003")},
        {deviceOf(22), fromHex("0913450A2234F20D13C245230DFD0C034342410E22129078563412066D051E0A0F3300")},
        {deviceOf(4), fromHex("0D7C0368576B0530352E32310DFC046C61636B2201350DFC0368576B740530352E3231")},
        {deviceOf(7), fromHex("04933D3930000004FD0AD204000001FD0E7B04FF127856341201FF17C402FF180500")},
        {deviceOf(26), fromHex("84902013010000000493100500000081207F05016E05")},
    };
}

QVector<Block> widenedCorpus()
{
    QVector<Block> blocks = typicalBlocks();
    QString error;
    for (const CorpusFrame &frame : CorpusFrame::loadAll(QStringLiteral(MBUS_FRAME_CORPUS), error))
        blocks.append({frame.device, QVector<quint8>(frame.records.begin(), frame.records.end())});
    return error.isEmpty() ? blocks : QVector<Block>();
}

const QVector<Block> &corpus(int which = WidenedCorpus)
{
    static const QVector<Block> typical = typicalBlocks();
    static const QVector<Block> widened = widenedCorpus();
    return which == TypicalBlocks ? typical : widened;
}

struct Outputs
{
    QDateTime time;
    QVector<talvix::ValueRecord> values;
    QVector<talvix::ValueRecord> other;
    QVector<talvix::ErrorFlagRecord> flags;

    void clear()
    {
        values.clear();
        other.clear();
        flags.clear();
    }

    int decode(const Block &block)
    {
        clear();
        return talvix::decodeDataRecords(block.bytes, block.device, time, values, flags, other);
    }
};

// Data records of a block, counted by the decoder's own trace lines; -1 when it does not
// decode.
int recordCount(const Block &block)
{
    Outputs out;
    QString trace;
    if (talvix::decodeDataRecords(block.bytes, block.device, out.time, out.values, out.flags, trace, out.other) != 0)
        return -1;
    return trace.count(QStringLiteral("   DIB: "));
}

int corpusRecords(int which)
{
    int records = 0;
    for (const Block &block : corpus(which)) {
        const int n = recordCount(block);
        if (n < 0)
            return -1;
        records += n;
    }
    return corpus(which).isEmpty() ? -1 : records;
}

void setRate(benchmark::State &state, int records)
{
    state.counters["records/s"] =
        benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The decoding callers use: records and totals, no trace.
void decodeCorpus(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int records = corpusRecords(which);
    if (records < 0) {
        state.SkipWithError("a corpus block does not decode");
        return;
    }
    Outputs out;
    for (auto _ : state) {
        for (const Block &block : corpus(which))
            benchmark::DoNotOptimize(out.decode(block));
    }
    setRate(state, records);
}

// The same with the trace built, as the raw-data analysis asks for it.
void decodeCorpusTraced(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int records = corpusRecords(which);
    if (records < 0) {
        state.SkipWithError("a corpus block does not decode");
        return;
    }
    Outputs out;
    QString trace;
    for (auto _ : state) {
        for (const Block &block : corpus(which)) {
            out.clear();
            benchmark::DoNotOptimize(talvix::decodeDataRecords(block.bytes, block.device, out.time, out.values,
                                                               out.flags, trace, out.other));
        }
    }
    setRate(state, records);
}

// Copying the same bytes: the floor any decoding stands on.
void copyCorpus(benchmark::State &state)
{
    const int which = int(state.range(0));
    const int records = corpusRecords(which);
    quint8 buffer[256];
    for (auto _ : state) {
        for (const Block &block : corpus(which)) {
            std::memcpy(buffer, block.bytes.constData(), size_t(block.bytes.size()));
            benchmark::DoNotOptimize(buffer);
            benchmark::ClobberMemory();
        }
    }
    setRate(state, records);
}

// A block of at least 1 MB: the first corpus block over and over.
Block megabyteBlock()
{
    Block block = corpus().first();
    const QVector<quint8> unit = block.bytes;
    while (block.bytes.size() < kMegabyte)
        block.bytes += unit;
    return block;
}

// A 1 MB block; reports the peak heap of one decoding, outputs included, beside the block.
void decodeMegabyte(benchmark::State &state)
{
    if (corpus().isEmpty()) {
        state.SkipWithError("no corpus");
        return;
    }
    const Block block = megabyteBlock();
    const int records = recordCount(block);
    if (records < 0) {
        state.SkipWithError("the block does not decode");
        return;
    }
    long long peak = 0;
    {
        Outputs fresh;
        const HeapCounter heap;
        benchmark::DoNotOptimize(fresh.decode(block));
        peak = heap.peak();
    }
    Outputs out;
    for (auto _ : state)
        benchmark::DoNotOptimize(out.decode(block));
    setRate(state, records);
    state.counters["block MB"] = double(block.bytes.size()) / kMegabyte;
    state.counters["peak heap MB"] = double(peak) / kMegabyte;
    state.counters["records"] = records;
}

} // namespace

BENCHMARK(decodeCorpus)->ArgName("widened")->Arg(TypicalBlocks)->Arg(WidenedCorpus);
BENCHMARK(decodeCorpusTraced)->ArgName("widened")->Arg(TypicalBlocks)->Arg(WidenedCorpus);
BENCHMARK(copyCorpus)->ArgName("widened")->Arg(TypicalBlocks)->Arg(WidenedCorpus);
BENCHMARK(decodeMegabyte)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Decoded records per second over a mixed corpus of record blocks, beside the rate of
// merely copying the same bytes, and the heap peak of decoding a 1 MB block; each in
// processes of its own. Goal: at least 5 million records per second.
//
// The corpus: typical telegram contents (readings with tariffs, dates, flags, texts and
// extensions) and the whole frames of several makers in tests/base/mbus/data.
#include "CorpusFrame.h"
#include "kit/SideBench.h"
#include "mbus/RecordDecoder.h"
#include "metering/Identifiers.h"

#include <QCoreApplication>

#include <cstring>

namespace {

struct Block
{
    DevStruct device;
    QVector<quint8> bytes;
};

const int kMegabyte = 1 << 20;
// Records one repetition decodes at least (some 0.3 s at the goal's rate).
const int kRecordsPerRepetition = 1500000;
// Copying is that much faster: its repetitions copy the corpus more often.
const int kCopyPassesPerDecodePass = 50;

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

const QVector<Block> &corpus()
{
    static const QVector<Block> widened = widenedCorpus();
    return widened;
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

int corpusRecords()
{
    int records = 0;
    for (const Block &block : corpus()) {
        const int n = recordCount(block);
        if (n < 0)
            return -1;
        records += n;
    }
    return corpus().isEmpty() ? -1 : records;
}

int decodePasses(int records)
{
    return (kRecordsPerRepetition + records - 1) / records;
}

// The decoding callers use: records and totals, no trace.
void decodeCorpus(int passes)
{
    Outputs out;
    int failures = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const Block &block : corpus())
            failures += out.decode(block) != 0;
    }
    if (failures)
        bench::SideBench::fail(QStringLiteral("a corpus block does not decode"));
}

// Copying the same bytes: the floor any decoding stands on.
void copyCorpus(int passes)
{
    quint8 buffer[256];
    quint64 sum = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const Block &block : corpus()) {
            std::memcpy(buffer, block.bytes.constData(), size_t(block.bytes.size()));
            sum += buffer[pass % block.bytes.size()];
        }
    }
    if (sum == 0)
        bench::SideBench::fail(QStringLiteral("nothing copied"));
}

// A block of at least 1 MB: the first corpus block over and over.
const Block &megabyteBlock()
{
    static const Block block = [] {
        Block made = corpus().first();
        const QVector<quint8> unit = made.bytes;
        while (made.bytes.size() < kMegabyte)
            made.bytes += unit;
        return made;
    }();
    return block;
}

void decodeMegabyte()
{
    Outputs out;
    if (out.decode(megabyteBlock()) != 0)
        bench::SideBench::fail(QStringLiteral("the block does not decode"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int records = corpusRecords();
    if (records < 0)
        bench::SideBench::fail(QStringLiteral("a corpus block does not decode"));
    const int passes = decodePasses(records);
    using Quantity = bench::SideBench::Quantity;
    bench::SideBench bench(QStringLiteral("mbus"));
    bench.setPreparation([] { megabyteBlock(); });
    bench.addSide({QStringLiteral("decode"), [passes] { decodeCorpus(passes); }, double(passes) * records});
    bench.addSide({QStringLiteral("copy"), [passes] { copyCorpus(passes * kCopyPassesPerDecodePass); },
                   double(passes) * records * kCopyPassesPerDecodePass});
    bench.addSide({QStringLiteral("megabyte"), decodeMegabyte, double(recordCount(megabyteBlock()))});
    const QString title = QStringLiteral("M-Bus records decoded per second (widened corpus)");
    bench.addFigure(title, Quantity::Rate, QStringLiteral("decode"), QString(), QStringLiteral("≥ 5 M/s"));
    bench.addFigure(title + QStringLiteral(" beside copying the same bytes"), Quantity::Rate, QStringLiteral("decode"),
                    QStringLiteral("copy"), QStringLiteral("-"));
    bench.addFigure(QStringLiteral("M-Bus 1 MB block: records decoded per second"), Quantity::Rate,
                    QStringLiteral("megabyte"), QString(), QStringLiteral("-"));
    bench.addFigure(QStringLiteral("M-Bus 1 MB block: heap peak of one decoding"), Quantity::HeapPeak,
                    QStringLiteral("megabyte"), QString(), QStringLiteral("-"));
    return bench.run(argc, argv);
}

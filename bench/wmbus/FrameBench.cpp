// Frames assembled and CRC-checked per second from a received byte stream, with and
// without the log lines the driver emits, and with every frame parsed as well.
#include "wmbus/FrameAssembler.h"
#include "wmbus/FrameBuilder.h"
#include "wmbus/FrameParser.h"

#include <benchmark/benchmark.h>

namespace {

// Variable-length data of up to 192 bytes (LVAR 0x00-0xBF).
DataStruct record(int dataBytes)
{
    DataStruct r{{0x0D}, {0x7C}, QVector<quint8>(dataBytes, 0x5A)};
    r.data[0] = quint8(dataBytes - 1);
    return r;
}

// A stream of frames of the sizes a concentrator sends, a few stray bytes between them.
QByteArray stream(int dataBytes, int frames)
{
    wmbus::FrameRequest request;
    request.header = 0x00008A00;
    QByteArray frame;
    QString error;
    wmbus::buildFrame(request, {record(dataBytes)}, frame, error);
    QByteArray all;
    for (int i = 0; i < frames; ++i)
        all += frame + QByteArray::fromHex("0001");
    return all;
}

void assemble(benchmark::State& state, bool withLog, bool parse)
{
    const QByteArray bytes = stream(int(state.range(0)), 1000);
    wmbus::FrameAssembler assembler;
    QString last;
    if (withLog)
        assembler.setLogSink([&last](const QString& line) { last = line; });
    qint64 frames = 0;
    for (auto _ : state) {
        for (char c : bytes) {
            if (!assembler.addByte(quint8(c)))
                continue;
            if (parse) {
                wmbus::ParsedFrame parsed;
                wmbus::parseFrame(assembler.frame(), parsed);
                benchmark::DoNotOptimize(parsed.records.size());
            }
            assembler.clear();
            ++frames;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

void BM_Assemble(benchmark::State& state)
{
    assemble(state, false, false);
}
void BM_AssembleLogged(benchmark::State& state)
{
    assemble(state, true, false);
}
void BM_AssembleParse(benchmark::State& state)
{
    assemble(state, false, true);
}

} // namespace

BENCHMARK(BM_Assemble)->Arg(8)->Arg(60)->Arg(150);
BENCHMARK(BM_AssembleLogged)->Arg(8)->Arg(60)->Arg(150);
BENCHMARK(BM_AssembleParse)->Arg(8)->Arg(60)->Arg(150);

BENCHMARK_MAIN();

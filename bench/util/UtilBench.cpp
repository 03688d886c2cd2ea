// Conversions and checksums against plain loops doing the same work by hand, so a
// slowdown shows as a growing distance to the baseline on any machine.
#include "util/Checksums.h"
#include "util/Conversions.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdio>
#include <cstdlib>

namespace {

// Times the number conversions and checksums of vexa over fixed, computed inputs, most conversions
// paired with a C library counterpart fed the same values. Inputs are built before the timing
// loop, and each result goes through DoNotOptimize so the compiler cannot drop the call.
// Conversions report values per second; checksums report bytes per second through one shared
// runner, with a plain XOR loop as their common baseline. The registrations at the end choose the
// arguments that the functions read through state.range(0).
constexpr int valueCount = 1024;

// A 32-bit xorshift sequence from a fixed seed: every call returns the same values, so a
// conversion and its baseline do equal work. The seed must not be zero, since zero would only
// produce zeros.
QVector<quint32> sampleValues()
{
    QVector<quint32> values;
    quint32 x = 2463534242u;
    for (int i = 0; i < valueCount; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        values.append(x);
    }
    return values;
}

// Bytes step by 131 modulo 256: 7, 138, 13 and so on. As 131 is odd, all 256 values occur before
// the pattern repeats.
QByteArray sampleBytes(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) & 0xFF);
    return data;
}

void BM_IntToHex(benchmark::State &state)
{
    const QVector<quint32> values = sampleValues();
    for (auto _ : state) {
        for (const quint32 v : values)
            benchmark::DoNotOptimize(vexa::intToHex(v, 8, true));
    }
    // One iteration converts the whole list, so the count is multiplied to give a rate per value,
    // not per pass.
    state.SetItemsProcessed(state.iterations() * valueCount);
}

void BM_IntToHexBaseline(benchmark::State &state)
{
    const QVector<quint32> values = sampleValues();
    // The longest text is "0x" with eight digits and the terminator, 11 bytes.
    char buffer[16];
    for (auto _ : state) {
        for (const quint32 v : values) {
            std::snprintf(buffer, sizeof buffer, "0x%08X", v);
            // Building the QString is part of the baseline, because the conversion it is compared
            // with also yields a string.
            benchmark::DoNotOptimize(QString::fromLatin1(buffer));
        }
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

void BM_IntToDec(benchmark::State &state)
{
    const QVector<quint32> values = sampleValues();
    for (auto _ : state) {
        for (const quint32 v : values)
            benchmark::DoNotOptimize(vexa::intToDec(v, 10));
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

void BM_IntToDecBaseline(benchmark::State &state)
{
    const QVector<quint32> values = sampleValues();
    char buffer[16];
    for (auto _ : state) {
        for (const quint32 v : values) {
            // Ten digits hold the largest 32-bit value, 4294967295, so the width only pads and
            // never cuts.
            std::snprintf(buffer, sizeof buffer, "%010u", v);
            benchmark::DoNotOptimize(QString::fromLatin1(buffer));
        }
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

// Input for the parsing benchmarks. Hex texts keep all 32 bits; decimal ones lose the top bit, so
// 3000000000 becomes "852516352" and every text also fits a signed 32-bit integer.
QStringList textsOf(const QVector<quint32> &values, bool hex)
{
    QStringList texts;
    for (const quint32 v : values)
        texts.append(hex ? vexa::intToHex(v, 8, true) : QString::number(v & 0x7FFFFFFF));
    return texts;
}

// Argument 0 parses decimal texts and 1 hex texts; the label shows which in the report. The base
// is not passed to strToUInt, whereas the baseline is told it.
void BM_StrToInt(benchmark::State &state)
{
    const bool hex = state.range(0) != 0;
    const QStringList texts = textsOf(sampleValues(), hex);
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(vexa::strToUInt(t, 0));
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
    state.SetLabel(hex ? "hex" : "decimal");
}

void BM_StrToIntBaseline(benchmark::State &state)
{
    const bool hex = state.range(0) != 0;
    const QStringList texts = textsOf(sampleValues(), hex);
    for (auto _ : state) {
        // strtoul accepts the "0x" prefix in base 16. The Latin-1 copy is a temporary that lives
        // until the end of the full expression, so its pointer holds during the call, and making
        // the copy is counted in the baseline.
        for (const QString &t : texts)
            benchmark::DoNotOptimize(std::strtoul(t.toLatin1().constData(), nullptr, hex ? 16 : 10));
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
    state.SetLabel(hex ? "hex" : "decimal");
}

// Spreads the values from -2,000,000 to about 2,307,891, so both signs occur. For example,
// 1994000997 / 997 - 2000000 gives 1.
QVector<double> sampleDoubles()
{
    QVector<double> values;
    for (const quint32 v : sampleValues())
        values.append(double(v) / 997.0 - 2000000.0);
    return values;
}

void BM_DoubleToStr(benchmark::State &state)
{
    const QVector<double> values = sampleDoubles();
    for (auto _ : state) {
        for (const double v : values)
            benchmark::DoNotOptimize(vexa::doubleToStr(v, 3));
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

void BM_DoubleToStrBaseline(benchmark::State &state)
{
    const QVector<double> values = sampleDoubles();
    // The values stay within seven digits before the point, so sign, point, three decimals and
    // terminator fit easily.
    char buffer[64];
    for (auto _ : state) {
        for (const double v : values) {
            std::snprintf(buffer, sizeof buffer, "%.3f", v);
            benchmark::DoNotOptimize(QString::fromLatin1(buffer));
        }
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

// The texts come from doubleToStr with three decimals, made outside the loop. The baseline builds
// its texts the same way, so both parse identical input.
void BM_StrToDouble(benchmark::State &state)
{
    QStringList texts;
    for (const double v : sampleDoubles())
        texts.append(vexa::doubleToStr(v, 3));
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(vexa::strToDouble(t));
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

void BM_StrToDoubleBaseline(benchmark::State &state)
{
    QStringList texts;
    for (const double v : sampleDoubles())
        texts.append(vexa::doubleToStr(v, 3));
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(std::strtod(t.toLatin1().constData(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

// Runs one checksum over the same buffer in every iteration; range(0) is its size in bytes. The
// callable is a template parameter, so the compiler can inline it rather than call through a
// pointer.
template <typename Crc> void runCrc(benchmark::State &state, Crc crc)
{
    const QByteArray data = sampleBytes(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}

// One XOR per byte: the cost of touching the data at all.
void BM_CrcBaseline(benchmark::State &state)
{
    // The sum is returned to the runner, whose DoNotOptimize keeps the loop from being removed.
    runCrc(state, [](const QByteArray &data) {
        quint8 sum = 0;
        for (const char c : data)
            sum ^= quint8(c);
        return sum;
    });
}

// This benchmark and the six below differ only in the checksum called. They share buffer contents
// and sizes, so their rates can be compared with each other and with the XOR baseline.
void BM_Crc8Maxim(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc8Maxim(d); });
}
void BM_Crc8Nrsc5(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc8Nrsc5(d); });
}
void BM_Crc16Ccitt(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc16Ccitt(d); });
}
void BM_Crc16Arc(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc16Arc(d); });
}
void BM_Crc16Modbus(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc16Modbus(d); });
}
void BM_Crc16En13757(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc16En13757(d); });
}
void BM_Crc32(benchmark::State &state)
{
    runCrc(state, [](const QByteArray &d) { return vexa::crc32(d); });
}

} // namespace

BENCHMARK(BM_IntToHex);
BENCHMARK(BM_IntToHexBaseline);
BENCHMARK(BM_IntToDec);
BENCHMARK(BM_IntToDecBaseline);
// Registers the decimal case, then the hex case; the baseline needs the same arguments to stay
// comparable.
BENCHMARK(BM_StrToInt)->Arg(0)->Arg(1);
BENCHMARK(BM_StrToIntBaseline)->Arg(0)->Arg(1);
BENCHMARK(BM_DoubleToStr);
BENCHMARK(BM_DoubleToStrBaseline);
BENCHMARK(BM_StrToDouble);
BENCHMARK(BM_StrToDoubleBaseline);
// A radio frame's size and a whole file's.
BENCHMARK(BM_CrcBaseline)->Arg(64)->Arg(1 << 16);
// 64 and 65,536 bytes, as for the baseline: the short buffer shows the fixed cost per call, the
// long one the cost per byte.
BENCHMARK(BM_Crc8Maxim)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc8Nrsc5)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc16Ccitt)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc16Arc)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc16Modbus)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc16En13757)->Arg(64)->Arg(1 << 16);
BENCHMARK(BM_Crc32)->Arg(64)->Arg(1 << 16);

BENCHMARK_MAIN();

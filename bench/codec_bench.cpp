// Fixed-width code page 936 fields are written for every name of every record
// of a project; this keeps their cost visible.
#include "AnsiCodec.h"

#include <benchmark/benchmark.h>

static void BM_EncodeFixedFits(benchmark::State &state)
{
    const QString name = QStringLiteral("显示屏1 节目2 区域3");
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiCodec::encodeFixed(name, 64));
}
BENCHMARK(BM_EncodeFixedFits);

static void BM_EncodeFixedCut(benchmark::State &state)
{
    const QString name = QString(40, QChar(0x663E));
    for (auto _ : state)
        benchmark::DoNotOptimize(AnsiCodec::encodeFixed(name, 31));
}
BENCHMARK(BM_EncodeFixedCut);

BENCHMARK_MAIN();

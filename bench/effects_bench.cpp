// A region previews its entry effect frame by frame on the GUI thread; one
// full play of a 256 × 64 region must stay far below the frame interval per
// frame. Representatives of the rectangle, brush, polygon, texture and
// recolouring families. Qt spreads image conversions over its thread pool, so
// the time is wall time and the CPU time that of the whole process.
#include "uAnimateType.h"
#include "uEffect.h"

#include <benchmark/benchmark.h>

namespace {

TLedBitmap benchPicture()
{
    TLedBitmap picture(256, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            picture.image().setPixel(x, y, (x / 8 + y / 8) % 3 == 0 ? qRgb(255, 0, 0) : qRgb(68, 68, 68));
    return picture;
}

void BM_FullPlay(benchmark::State &state, AnimateType type)
{
    const TLedBitmap picture = benchPicture();
    int frames = 0;
    for (auto _ : state) {
        std::unique_ptr<Effect> effect = CreateEffect(AnimateTypeName(type));
        effect->SetImages({picture});
        frames = 0;
        while (effect->GetOutputBitmap())
            ++frames;
    }
    state.counters["frames"] = frames;
}

void wallAndProcessTime(benchmark::internal::Benchmark *play)
{
    play->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

} // namespace

BENCHMARK_CAPTURE(BM_FullPlay, Overlap, AnimateType::Animator06)->Apply(wallAndProcessTime);
BENCHMARK_CAPTURE(BM_FullPlay, Laser, AnimateType::Animator19)->Apply(wallAndProcessTime);
BENCHMARK_CAPTURE(BM_FullPlay, Blind, AnimateType::Animator14)->Apply(wallAndProcessTime);
BENCHMARK_CAPTURE(BM_FullPlay, Scallops, AnimateType::Animator25)->Apply(wallAndProcessTime);
BENCHMARK_CAPTURE(BM_FullPlay, Sweep, AnimateType::Animator27)->Apply(wallAndProcessTime);
BENCHMARK_CAPTURE(BM_FullPlay, Rhombus, AnimateType::Animator37)->Apply(wallAndProcessTime);
BENCHMARK_CAPTURE(BM_FullPlay, InverseBlink, AnimateType::Animator34)->Apply(wallAndProcessTime);

BENCHMARK_MAIN();

// A region previews its entry effect frame by frame on the GUI thread; one
// full play of a 256 × 64 region must stay far below the frame interval per
// frame. Representatives of the rectangle, brush, polygon, texture and
// recolouring families.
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

} // namespace

BENCHMARK_CAPTURE(BM_FullPlay, Overlap, AnimateType::Animator06)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullPlay, Laser, AnimateType::Animator19)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullPlay, Blind, AnimateType::Animator14)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullPlay, Scallops, AnimateType::Animator25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullPlay, Sweep, AnimateType::Animator27)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullPlay, Rhombus, AnimateType::Animator37)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FullPlay, InverseBlink, AnimateType::Animator34)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

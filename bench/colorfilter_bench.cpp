// ConvertImage runs on every rendered page, frame and glyph, so a 1024 × 128
// page of the default sign must stay cheap.
#include "uColorFilter.h"

#include <QPainter>
#include <benchmark/benchmark.h>

// Text-like content: runs of a few colours with some edge shades, as a page
// of rendered text or a flash border has.
static TLedBitmap makePage()
{
    TLedBitmap page(1024, 128);
    page.image().fill(Qt::black);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 40, 0),
                            qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(200, 0, 0)};
    QPainter painter(&page.image());
    for (int x = 0; x < 1024; x += 8) {
        for (int y = 0; y < 128; y += 16) {
            const QRgb colour = colours[(x / 8 + y / 16) % 8];
            painter.fillRect(x, y, 5, 12, QColor(colour));
        }
    }
    return page;
}

static void convertPage(benchmark::State &state, int colorCount)
{
    TColorFilter filter;
    filter.SetColorMode(colorCount, 0);
    const TLedBitmap page = makePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.ConvertImage(page, false, false));
    state.SetItemsProcessed(state.iterations() * 1024 * 128);
}

static void BM_ConvertImageFullColour(benchmark::State &state)
{
    convertPage(state, 3);
}
BENCHMARK(BM_ConvertImageFullColour)->Unit(benchmark::kMicrosecond);

static void BM_ConvertImageDoubleColour(benchmark::State &state)
{
    convertPage(state, 2);
}
BENCHMARK(BM_ConvertImageDoubleColour)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

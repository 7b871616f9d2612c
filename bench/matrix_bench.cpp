// A text region becomes its region file: the rich-text maker renders the
// screens of its scroll line, the matrix packs each screen into words and the
// region file writes them. The cases split the build so that the part outside
// rendering can be read off: ms/page of the whole build, of rendering alone,
// and of packing and writing pre-rendered pages.
#include "ACFBinaryFile.h"
#include "BinaryFilesManager.h"
#include "TextMatrix.h"
#include "TypeMatrixPickerManager.h"
#include "uMonitorInfo.h"
#include "uRtfMaker.h"
#include "uTextRegionInfo.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int SignWidth = 1024;
constexpr int SignHeight = 128;
constexpr int Pages = 50;
// 宋体 at 24 points is 32 pixels wide: 32 characters fill a screen.
constexpr int CharactersPerScreen = SignWidth / 32;

// Red, yellow and green runs of Chinese text, enough for `screens` screens.
QString rtfOfScreens(int screens)
{
    const QString pool = QStringLiteral("欢迎光临本店今日特价商品优惠活动火热进行中敬请关注");
    QString body;
    for (int i = 0; i < screens * CharactersPerScreen; ++i) {
        if (i % 8 == 0)
            body += QStringLiteral("\\cf%1 ").arg(1 + i / 8 % 3);
        body += QStringLiteral("\\u%1?").arg(qint16(pool[i % pool.size()].unicode()));
    }
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}"
                          "\\pard\\f0\\fs48 %1\\par}")
        .arg(body);
}

// range(0): 0 one-colour sign, 1 full-colour sign with 256 grey levels.
struct Build
{
    explicit Build(const benchmark::State &state)
    {
        const bool fullColour = state.range(0) == 1;
        sign.SetColorMode(fullColour ? 2 : 0);
        sign.SetGreyLevel(fullColour ? 2 : 0);
        colorCount = sign.ColorMode() + 1;
        TRegionBaseInfo place;
        place.SetX(0);
        place.SetY(0);
        place.SetWidth(SignWidth);
        place.SetHeight(SignHeight);
        region = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, SignWidth, SignHeight);
        region->SetRtfText(rtfOfScreens(Pages));
    }

    TextScrollPages render() const
    {
        SafeRtfMaker maker(true, true);
        maker.SetRtfText(region->Rtf(), SignWidth, SignHeight);
        TextScrollPages layout;
        layout.Pages = maker.GetAllScrollPages(TVertAlignment(region->RtfInfo.VertAlignment()));
        layout.TrailingBlank = maker.GetTrailingBlankWidth();
        layout.LineHeight = maker.GetTextLineHeight();
        return layout;
    }

    qsizetype writeAcf(IMatrix &matrix) const
    {
        matrix.SetMonitorInfo(&sign);
        const std::unique_ptr<BinaryMatrixInfo> info = matrix.MakeMatrixInfo(*region, colorCount, sign.GetScreenRect());
        TeleTextACFBinaryFile file(info.get());
        return file.MakeBuffer()->Size();
    }

    TMonitorInfo sign;
    int colorCount = 1;
    std::unique_ptr<TTextRegionInfo> region;
};

void reportPerPage(benchmark::State &state, qint64 pages)
{
    // Seconds per page (printed with an SI prefix: 7.5m is 7.5 ms).
    state.counters["per_page"] =
        benchmark::Counter(double(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole build: layout, rendering, packing and writing the region file.
void BM_TextRegionToAcf(benchmark::State &state)
{
    const Build build(state);
    const BuildSettings settings(build.sign, BuildSettings::CardWordOrder);
    IMatrix &matrix = *GetTypeMatrixPickerManager().GetMatrix(mtText);
    for (auto _ : state)
        benchmark::DoNotOptimize(build.writeAcf(matrix));
    reportPerPage(state, state.iterations() * build.render().Pages.size());
}

// Rendering alone: layout and the scroll screens through the colour filter.
void BM_RenderTextPages(benchmark::State &state)
{
    const Build build(state);
    const BuildSettings settings(build.sign, BuildSettings::CardWordOrder);
    qint64 pages = 0;
    for (auto _ : state)
        pages += build.render().Pages.size();
    reportPerPage(state, pages);
}

// Everything outside rendering: packing pre-rendered screens and writing them.
void BM_PackAndWriteTextPages(benchmark::State &state)
{
    const Build build(state);
    const BuildSettings settings(build.sign, BuildSettings::CardWordOrder);
    const TextScrollPages rendered = build.render();
    TextMatrix matrix([&](const QString &, int, int, TVertAlignment) { return rendered; });
    for (auto _ : state)
        benchmark::DoNotOptimize(build.writeAcf(matrix));
    reportPerPage(state, state.iterations() * rendered.Pages.size());
}

BENCHMARK(BM_TextRegionToAcf)->ArgName("fullColour256")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTextPages)->ArgName("fullColour256")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackAndWriteTextPages)->ArgName("fullColour256")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

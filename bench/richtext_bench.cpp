// The card-file build of a text region renders every screen of its scroll
// line, and a picture-and-text item every page; both must stay cheap for long
// texts on the default 1024 × 128 sign. The texts change colour every eight
// characters, as pasted documents do: each colour run is a format of its own
// for the layout.
//
// BM_ScrollLayoutGrowth is the target: a 200-screen text takes at most 4.5
// times as long as a 50-screen one (layout and rendering, as a build does
// them), read as the median of the ratios of runs made back to back.
//
// BM_EstimateAgainstTheLayout: every layout is judged first
// (RichTextBudget), so the estimate of a long text at the sign's width must
// cost a small part of the layout it guards (target: a tenth at most).
#include "BenchSupport.h"
#include "LedText.h"
#include "RichTextBudget.h"
#include "uRtfMaker.h"

#include <benchmark/benchmark.h>

namespace {

using Bench::CharactersPerScreen;
using Bench::SignHeight;
using Bench::SignWidth;

int linesPerPage()
{
    return SignHeight / LedText::metrics(LedText::makeFont(QStringLiteral("宋体"), 24)).height();
}

// Scroll mode with line measurement, as the text matrix makes it; the page count.
qsizetype scrollPages(const QString &rtf)
{
    SafeRtfMaker maker(true, true, TColorFilter());
    maker.SetRtfText(rtf, SignWidth, SignHeight);
    return maker.GetAllScrollPages(vaCenter).size();
}

void reportPages(benchmark::State &state, qint64 pages)
{
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

void BM_ScrollPages(benchmark::State &state)
{
    const QString rtf = Bench::colouredChineseRtf(int(state.range(0)) * CharactersPerScreen);
    qint64 pages = 0;
    for (auto _ : state)
        pages += scrollPages(rtf);
    reportPages(state, pages);
}
BENCHMARK(BM_ScrollPages)->Arg(50)->Unit(benchmark::kMillisecond);

// 50 and 200 screens, one after the other in every repetition.
void BM_ScrollLayoutGrowth(benchmark::State &state)
{
    const QString short50 = Bench::colouredChineseRtf(50 * CharactersPerScreen);
    const QString long200 = Bench::colouredChineseRtf(200 * CharactersPerScreen);
    std::vector<double> times50;
    std::vector<double> times200;
    for (auto _ : state) {
        times50.push_back(Bench::timed([&] { benchmark::DoNotOptimize(scrollPages(short50)); }));
        times200.push_back(Bench::timed([&] { benchmark::DoNotOptimize(scrollPages(long200)); }));
    }
    state.counters["ms_50"] = Bench::median(times50) * 1e3;
    state.counters["ms_200"] = Bench::median(times200) * 1e3;
    state.counters["ratio_200_to_50"] = Bench::median(Bench::ratios(times200, times50));
}
BENCHMARK(BM_ScrollLayoutGrowth)->Iterations(5)->Unit(benchmark::kMillisecond);

// 20,000 characters in paragraphs of a line or two, laid out wrapped at the
// sign's width as a document item is, and estimated there.
void BM_EstimateAgainstTheLayout(benchmark::State &state)
{
    QString rtf = Bench::colouredChineseRtf(20'000);
    // A paragraph every 48 characters: before every sixth colour.
    for (qsizetype at = rtf.indexOf(QLatin1String("\\cf")), runs = 0; at >= 0;
         at = rtf.indexOf(QLatin1String("\\cf"), at + 8)) {
        if (++runs % 6 == 0)
            rtf.insert(at, QStringLiteral("\\par "));
    }
    std::vector<double> estimates;
    std::vector<double> layouts;
    for (auto _ : state) {
        RtfMaker maker(false, false);
        maker.GetEdit().SetRTF(rtf);
        estimates.push_back(Bench::timed([&] {
            benchmark::DoNotOptimize(RichTextBudget::EstimatedHeight(maker.GetEdit().document(), SignWidth));
        }));
        layouts.push_back(Bench::timed([&] { benchmark::DoNotOptimize(maker.Layout(SignWidth, SignHeight)); }));
    }
    state.counters["estimate_ms"] = Bench::median(estimates) * 1e3;
    state.counters["layout_ms"] = Bench::median(layouts) * 1e3;
    state.counters["estimate_to_layout"] = Bench::median(Bench::ratios(estimates, layouts));
}
BENCHMARK(BM_EstimateAgainstTheLayout)->Iterations(5)->Unit(benchmark::kMillisecond);

// Page mode, as the picture-text matrix makes a rich-text item's pages.
void BM_DocumentPages(benchmark::State &state)
{
    const int pageCount = int(state.range(0));
    const QString rtf = Bench::colouredChineseRtf(pageCount * linesPerPage() * CharactersPerScreen);
    qint64 pages = 0;
    for (auto _ : state) {
        RtfMaker maker(false, true);
        maker.GetEdit().SetRTF(rtf);
        maker.Layout(SignWidth, SignHeight);
        pages += maker.GetAllPages(vaCenter).size();
    }
    reportPages(state, pages);
}
BENCHMARK(BM_DocumentPages)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

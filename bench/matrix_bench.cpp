// A text region becomes its region file: the rich-text maker renders the
// screens of its scroll line, the matrix packs each screen into words, the
// region file writes them and the file goes to disk (as the USB export writes
// it). Every repetition renders the 50 screens of a 1024 × 128 region and
// then packs, writes and stores those very screens, so the two parts are
// measured on the same pages under the same load.
//
// The target: packing, writing and storing take at most 20 % of rendering on
// a full-colour sign with 256 grey levels (the median of the per-repetition
// shares, "pack_share"). "pack_ms" is the program's part (packing and
// writing the file in memory, share "pack_only_share"), "store_ms" the file
// system's (writing the file over the one of the repetition before, through
// the page cache).
//
// BM_RegionsConcurrently builds a display of eight equal text regions one
// region after another and with a thread per region, back to back in every
// repetition. The target on eight cores: "speedup" at least 4, the median of
// eleven repetitions. The program's helper threads live as long as it does,
// and only its first build after start finds them without fonts and heap:
// the median passes over that one build, which is reported alone as
// "first_concurrent_ms".
#include "ACFBinaryFile.h"
#include "BenchProject.h"
#include "BenchSupport.h"
#include "BuildContext.h"
#include "BufferManager.h"
#include "RCFBinaryFile.h"
#include "TextMatrix.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uMonitorInfo.h"
#include "uRtfMaker.h"
#include "uTextRegionInfo.h"

#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using Bench::SignHeight;
using Bench::SignWidth;

constexpr int Pages = 50;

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
        region->SetRtfText(Bench::colouredChineseRtf(Pages * Bench::CharactersPerScreen));
    }

    // Layout and the scroll screens through the colour filter, as the text matrix asks for them.
    TextScrollPages render(const BuildContext &context) const
    {
        SafeRtfMaker maker(true, true, context.ColorFilter());
        maker.SetRtfText(region->Rtf(), SignWidth, SignHeight);
        TextScrollPages layout;
        layout.Pages = maker.GetAllScrollPages(TVertAlignment(region->RtfInfo.VertAlignment()));
        layout.TrailingBlank = maker.GetTrailingBlankWidth();
        layout.LineHeight = maker.GetTextLineHeight();
        return layout;
    }

    // Packs the rendered screens and writes the region file: its bytes.
    QByteArray packAndWrite(const BuildContext &context, const TextScrollPages &rendered) const
    {
        TextMatrix matrix([&](const QString &, int, int, TVertAlignment, const TColorFilter &) { return rendered; });
        matrix.SetBuildContext(&context);
        const std::unique_ptr<BinaryMatrixInfo> info = matrix.MakeMatrixInfo(*region, colorCount, sign.GetScreenRect());
        TeleTextACFBinaryFile file(info.get());
        file.SetBigEndianWords(context.Files().BigEndianWords);
        return BufferManager::BufferToBytes(*file.MakeBuffer());
    }

    // Stores the file over the one of the repetition before.
    static void store(const QByteArray &bytes, const QString &fileName)
    {
        QFile out(fileName);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            throw std::runtime_error("the region file could not be written");
    }

    TMonitorInfo sign;
    int colorCount = 1;
    std::unique_ptr<TTextRegionInfo> region;
};

void BM_PackAndWriteShareOfRendering(benchmark::State &state)
{
    const Build build(state);
    const BuildContext context(build.sign, BuildContext::CardWordOrder);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("p0_r0.acf"));
    std::vector<double> rendering;
    std::vector<double> packing;
    std::vector<double> storing;
    std::vector<double> packingAndStoring;
    for (auto _ : state) {
        TextScrollPages rendered;
        rendering.push_back(Bench::timed([&] { rendered = build.render(context); }));
        QByteArray bytes;
        packing.push_back(Bench::timed([&] { bytes = build.packAndWrite(context, rendered); }));
        storing.push_back(Bench::timed([&] {
            Build::store(bytes, fileName);
            bytes = QByteArray();
        }));
        packingAndStoring.push_back(packing.back() + storing.back());
    }
    state.counters["render_ms"] = Bench::median(rendering) * 1e3;
    state.counters["pack_write_ms"] = Bench::median(packingAndStoring) * 1e3;
    state.counters["pack_share"] = Bench::median(Bench::ratios(packingAndStoring, rendering));
    // The two parts of it: packing and writing the region file in memory,
    // and storing the file.
    state.counters["pack_ms"] = Bench::median(packing) * 1e3;
    state.counters["store_ms"] = Bench::median(storing) * 1e3;
    state.counters["pack_only_share"] = Bench::median(Bench::ratios(packing, rendering));
}
BENCHMARK(BM_PackAndWriteShareOfRendering)
    ->ArgName("fullColour256")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// A 1024 × 128 one-colour display of eight 128 × 128 text regions, 50 screens each.
std::unique_ptr<TLedFactory> eightRegionDisplay()
{
    auto display = std::make_unique<TLedFactory>();
    display->MonitorInfo().Width = SignWidth;
    display->MonitorInfo().Height = SignHeight;
    Bench::addEightTextRegions(*display, Bench::colouredChineseRtf(Pages * Bench::RegionWidth / 32));
    return display;
}

void BM_RegionsConcurrently(benchmark::State &state)
{
    const std::unique_ptr<TLedFactory> display = eightRegionDisplay();
    std::vector<double> sequential;
    std::vector<double> concurrent;
    std::vector<double> concurrentCpu;
    for (auto _ : state) {
        sequential.push_back(Bench::timed([&] { RCFBinaryFile(*display, BuildContext::CardWordOrder, 1); }));
        const double cpuBefore = Bench::processCpuSeconds();
        concurrent.push_back(Bench::timed([&] { RCFBinaryFile(*display, BuildContext::CardWordOrder, 8); }));
        concurrentCpu.push_back(Bench::processCpuSeconds() - cpuBefore);
    }
    state.counters["cores"] = QThread::idealThreadCount();
    state.counters["sequential_ms"] = Bench::median(sequential) * 1e3;
    state.counters["concurrent_ms"] = Bench::median(concurrent) * 1e3;
    state.counters["speedup"] = Bench::median(Bench::ratios(sequential, concurrent));
    state.counters["first_concurrent_ms"] = concurrent.empty() ? 0 : concurrent.front() * 1e3;
    // The cores the concurrent build kept busy: the process's CPU time over the wall time.
    state.counters["cpu_per_wall"] = Bench::median(Bench::ratios(concurrentCpu, concurrent));
}
BENCHMARK(BM_RegionsConcurrently)->Iterations(11)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Typing into a long text starts its preview layout again at every key. The
// layout of the text before the edit is out of date at once: it has to end
// within moments, or every worker ends up busy with layouts nobody waits for
// and the new text's first page waits for a free worker.
//
// BM_TypingIntoALongText types one character into a text of 500,000
// characters while the layout of the text before is running, as the text
// region's preview does (TPreviewPages, the scroll pages the card gets).
// Counters, medians over the repetitions:
//   cancel_ms          from the edit until the older layout has ended
//                      (target: a few milliseconds, against whole_layout_ms)
//   first_page_ms      from the edit until the new text's first page is there
//   whole_layout_ms    one layout of the whole text alone, for scale
//   first_page_ratio   first_page_ms / whole_layout_ms (about 1: no older
//                      layout slows the new one down)
//   older_running      layouts of older texts still running when the new
//                      first page came (target: 0)
#include "BenchSupport.h"
#include "PreviewPages.h"
#include "uRtfMaker.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

using Bench::SignHeight;
using Bench::SignWidth;

constexpr int TextLength = 500'000;
// Paragraphs as a user types them: a line or two of the sign each.
constexpr int CharactersPerParagraph = 48;

QString longText(int characters, const QString &typed = {})
{
    const QString pool = QStringLiteral("欢迎光临本店今日特价商品优惠活动火热进行中敬请关注");
    QString body;
    body.reserve(characters * 8);
    for (int i = 0; i < characters; ++i) {
        if (i > 0 && i % CharactersPerParagraph == 0)
            body += QStringLiteral("\\par ");
        if (i % 8 == 0)
            body += QStringLiteral("\\cf%1 ").arg(1 + i / 8 % 3);
        body += QStringLiteral("\\u%1?").arg(qint16(pool[i % pool.size()].unicode()));
    }
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}"
                          "\\pard\\f0\\fs48 %1%2\\par}")
        .arg(body, typed);
}

// Makers running, and when the last of the older ones returned.
struct Running
{
    std::atomic<int> makers{0};
    std::atomic<std::int64_t> lastEndNs{0};
};

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The text region's page maker: its scroll pages, one after another.
TPreviewPages::PageMaker scrollPages(const QString &rtf, const std::shared_ptr<Running> &running)
{
    return [rtf, running](TPreviewPages::Sink &sink) {
        ++running->makers;
        struct Leave
        {
            Running &running;
            ~Leave()
            {
                running.lastEndNs = nowNs();
                --running.makers;
            }
        } leave{*running};
        RtfMaker maker(true, false);
        const int count = maker.SetRtfText(rtf, SignWidth, SignHeight);
        sink.SetPageCount(count);
        for (int page = 1; page <= count && !sink.Cancelled(); ++page)
            sink.AddPage(maker.GetScrollPage(page, vaCenter, true));
    };
}

double seconds(std::int64_t fromNs, std::int64_t toNs)
{
    return double(toNs - fromNs) * 1e-9;
}

void BM_TypingIntoALongText(benchmark::State &state)
{
    const QString before = longText(TextLength);
    const QString after = longText(TextLength, QStringLiteral("x"));
    const TPageSettings settings{QSize(SignWidth, SignHeight), 1, TColorFilter()};
    std::vector<double> cancel, firstPage, whole, ratio, older;
    for (auto _ : state) {
        whole.push_back(Bench::timed([&] {
            RtfMaker maker(true, false);
            benchmark::DoNotOptimize(maker.SetRtfText(after, SignWidth, SignHeight));
        }));

        auto running = std::make_shared<Running>();
        TPreviewPages pages({});
        pages.Start(scrollPages(before, running), settings, false);
        // The key comes while the layout before it is well under way.
        QThread::msleep(std::uint64_t(whole.back() * 1e3 / 3));
        const std::int64_t edit = nowNs();
        const int olderMakers = running->makers;
        pages.Start(scrollPages(after, running), settings, true);
        while (pages.Progress().Ready < 1 && pages.Error().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const std::int64_t arrived = nowNs();
        older.push_back(std::max(0, running->makers.load() - 1));
        // The older layout has ended once only the new one runs.
        while (running->makers > 1 || (olderMakers > 0 && running->lastEndNs < edit))
            QThread::usleep(100);
        cancel.push_back(olderMakers > 0 ? seconds(edit, running->lastEndNs) : 0);
        firstPage.push_back(seconds(edit, arrived));
        ratio.push_back(firstPage.back() / whole.back());
        pages.Clear();
        TPreviewPages::WaitForWorkers();
    }
    state.counters["cancel_ms"] = Bench::median(cancel) * 1e3;
    state.counters["first_page_ms"] = Bench::median(firstPage) * 1e3;
    state.counters["whole_layout_ms"] = Bench::median(whole) * 1e3;
    state.counters["first_page_ratio"] = Bench::median(ratio);
    state.counters["older_running"] = Bench::median(older);
}
BENCHMARK(BM_TypingIntoALongText)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

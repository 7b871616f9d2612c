// The card-file build of a text region renders every screen of its scroll
// line, and a picture-and-text item every page; both must stay cheap for long
// texts on the default 1024 × 128 sign. Each case reports pages per second,
// the layout included, as a build does it.
#include "LedText.h"
#include "uRtfMaker.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int SignWidth = 1024;
constexpr int SignHeight = 128;
// 宋体 at 24 points is 32 pixels wide: 32 characters fill a screen.
constexpr int CharactersPerScreen = SignWidth / 32;

int linesPerPage()
{
    return SignHeight / LedText::metrics(LedText::makeFont(QStringLiteral("宋体"), 24)).height();
}

QString chineseText(int characters)
{
    const QString pool = QStringLiteral("欢迎光临本店今日特价商品优惠活动火热进行中敬请关注");
    QString text;
    for (int i = 0; i < characters; ++i)
        text += pool[i % pool.size()];
    return text;
}

QString rtfOf(const QString &text)
{
    QString body;
    for (QChar c : text)
        body += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs48\\cf1 %1\\par}")
        .arg(body);
}

void reportPages(benchmark::State &state, qint64 pages)
{
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

// Scroll mode with line measurement, as the text matrix makes it.
void BM_ScrollPages(benchmark::State &state)
{
    const int screens = int(state.range(0));
    const QString rtf = rtfOf(chineseText(screens * CharactersPerScreen));
    qint64 pages = 0;
    for (auto _ : state) {
        SafeRtfMaker maker(true, true);
        maker.SetRtfText(rtf, SignWidth, SignHeight);
        pages += maker.GetAllScrollPages(vaCenter).size();
    }
    reportPages(state, pages);
}
BENCHMARK(BM_ScrollPages)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Page mode, as the picture-text matrix makes a rich-text item's pages.
void BM_DocumentPages(benchmark::State &state)
{
    const int pageCount = int(state.range(0));
    const QString rtf = rtfOf(chineseText(pageCount * linesPerPage() * CharactersPerScreen));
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

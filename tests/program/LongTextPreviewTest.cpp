// A long text or document is laid out for the preview on a worker thread:
// the preview holds every page the card gets, the region's thread goes on
// with its events meanwhile, and an edit or a deletion during the layout
// leaves nothing behind.
#include "ModelTestSupport.h"
#include "RichTextTestSupport.h"

#include "LayoutHold.h"
#include "PreviewPages.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "uAnimatorImage.h"
#include "uColorFilter.h"
#include "uPictureRegionInfo.h"
#include "uTextRegionInfo.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ModelTest;
using namespace RichTextTest;
using TestSupport::LayoutHold;
using TestSupport::waitUntil;

namespace {

constexpr QRgb OffRgb = 0x444444;

// Well over the 20,000 characters that the preview once stopped at: on a
// region 256 pixels wide, 8-pixel characters make 782 pages.
constexpr int LongTextLength = 25'000;
constexpr int RegionWidth = 256;
constexpr int RegionHeight = 24;

// Numbered words ("00000 00001 …") cut to `length` characters: no two
// pages of it look alike.
QString numberedText(int length, int first = 0)
{
    QString text;
    for (int n = first; text.size() < length; ++n)
        text += QStringLiteral("%1 ").arg(n, 5, 10, QLatin1Char('0'));
    text.truncate(length);
    return text;
}

const QString &longRtf()
{
    static const QString rtf = unifontRtf(numberedText(LongTextLength));
    return rtf;
}

class LongTextPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }
    // No test leaves a worker running into the next one.
    void TearDown() override { TPreviewPages::WaitForWorkers(); }

public:
    template <typename Kind>
    std::unique_ptr<Kind> makeRegion()
    {
        return makePlacedRegion<Kind>(m_views, RegionWidth, RegionHeight, 512, 64);
    }

    FakeCanvas &canvas() { return *m_views.last(); }

    QString documentFile(const QString &name, const QString &text)
    {
        const QString file = m_folder.projectFolder() + name;
        writeFile(file, unifontRtf(text).toLatin1());
        return file;
    }

    // What the canvas shows on each page of the region.
    QList<QImage> shownPages(TRegionInfo &region, FakeCanvas &regionCanvas)
    {
        QList<QImage> pages;
        for (int page = 1; page <= region.PageCount; ++page) {
            region.SetPage(page);
            pages.append(regionCanvas.Content.image().copy());
        }
        return pages;
    }

    static QList<QImage> images(const TLedBitmapDynArray &pages)
    {
        QList<QImage> result;
        for (const TLedBitmap &page : pages)
            result.append(page.image());
        return result;
    }

    static bool layoutDone(const TRegionInfo &region) { return !region.GetLayoutProgress().Running; }

protected:
    static TLedBitmapDynArray cardScrollPages(const QString &rtf, TVertAlignment alignment = vaCenter,
                                              int width = RegionWidth)
    {
        return TTextRegionInfo::MakeScrollPages(rtf, width, RegionHeight, alignment, GetColorFilter()).Pages;
    }

    TColorFilter::SettingsGuard m_twoColourSign{GetColorFilter(), {2, 0, 28}};
    FakeViews m_views;
    TestSupport::ScopedProgramFolder m_folder;
};

} // namespace

TEST_F(LongTextPreviewTest, ThePreviewHoldsEveryPageTheCardGets)
{
    struct Case
    {
        const char *name;
        // Gives the region its long content; the pages the card gets of it.
        std::function<std::unique_ptr<TRegionInfo>(LongTextPreviewTest &, TLedBitmapDynArray &card)> make;
    };
    const Case cases[] = {
        {"text region",
         [](LongTextPreviewTest &test, TLedBitmapDynArray &card) -> std::unique_ptr<TRegionInfo> {
             auto region = test.makeRegion<TTextRegionInfo>();
             region->SetRtfText(longRtf());
             card = cardScrollPages(longRtf());
             return region;
         }},
        {"rich-text item",
         [](LongTextPreviewTest &test, TLedBitmapDynArray &card) -> std::unique_ptr<TRegionInfo> {
             auto region = test.makeRegion<TPictureRegionInfo>();
             const QString file = test.documentFile(QStringLiteral("long.rtf"), numberedText(LongTextLength));
             TRtfRegion *item = region->AddItem(TRtfRegion::RichText, file, false, true);
             card = item->MakePages(RegionWidth, RegionHeight, GetColorFilter());
             return region;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLedBitmapDynArray card;
        std::unique_ptr<TRegionInfo> region = c.make(*this, card);
        FakeCanvas &regionCanvas = canvas();
        ASSERT_TRUE(waitUntil("the layout to end", [&] { return layoutDone(*region); }));

        ASSERT_GT(card.size(), 700);
        EXPECT_EQ(region->PageCount, card.size());
        const QList<QImage> shown = shownPages(*region, regionCanvas);
        EXPECT_TRUE(shown == images(card)) << "every page with the card's pixels";
        EXPECT_NE(colours(TLedBitmap(shown.last())), QSet<QRgb>{OffRgb}) << "the last page holds text";
    }
}

TEST_F(LongTextPreviewTest, TheThreadGoesOnWithItsEventsWhileTheLayoutRuns)
{
    LayoutHold hold(3);
    auto region = makeRegion<TTextRegionInfo>();
    FakeCanvas &regionCanvas = canvas();
    QList<TLayoutProgress> reported;
    region->OnLayoutProgress = [&](TRegionInfo *sender) { reported.append(sender->GetLayoutProgress()); };
    const TLedBitmapDynArray card = cardScrollPages(longRtf());

    region->SetRtfText(longRtf());
    bool queuedEventRan = false;
    QTimer::singleShot(0, [&] { queuedEventRan = true; });
    ASSERT_TRUE(waitUntil("the queued event and the second page", [&] { return queuedEventRan && region->PageCount == 2; }));

    // Pages 1 and 2 are there, the rest still to come: the canvas shows page 1.
    const TLayoutProgress progress = region->GetLayoutProgress();
    EXPECT_TRUE(progress.Running);
    EXPECT_EQ(progress.Ready, 2);
    EXPECT_EQ(progress.Expected, card.size());
    EXPECT_EQ(regionCanvas.Content.image(), card.at(0).image());
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last().Ready, 2);

    hold.release();
    ASSERT_TRUE(waitUntil("the layout to end", [&] { return layoutDone(*region); }));
    EXPECT_EQ(region->PageCount, card.size());
    EXPECT_FALSE(reported.last().Running) << "the end of the layout is reported";
    EXPECT_EQ(reported.last().Ready, card.size());
}

TEST_F(LongTextPreviewTest, ChangingOrDeletingTheRegionDuringItsLayoutLeavesNothingBehind)
{
    const QString &rtfA = longRtf();
    const QString rtfB = unifontRtf(numberedText(LongTextLength * 3 / 4, 50'000));
    struct Case
    {
        const char *name;
        // Acts on the region while its layout is held; false when it is gone.
        std::function<bool(std::unique_ptr<TTextRegionInfo> &)> act;
        // The pages the card gets of what the region holds afterwards.
        std::function<TLedBitmapDynArray()> card;
    };
    const Case cases[] = {
        {"new text",
         [&](std::unique_ptr<TTextRegionInfo> &region) {
             region->SetRtfText(rtfB);
             return true;
         },
         [&] { return cardScrollPages(rtfB); }},
        {"new alignment",
         [&](std::unique_ptr<TTextRegionInfo> &region) {
             region->RtfInfo.SetVertAlignment(vaBottom);
             region->Repaint();
             return true;
         },
         [&] { return cardScrollPages(rtfA, vaBottom); }},
        {"deleted",
         [&](std::unique_ptr<TTextRegionInfo> &region) {
             region.reset();
             return false;
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto hold = std::make_unique<LayoutHold>(3);
        auto region = makeRegion<TTextRegionInfo>();
        FakeCanvas &regionCanvas = canvas();
        region->SetRtfText(rtfA);
        ASSERT_TRUE(waitUntil("the second page", [&] { return region->PageCount == 2; }));
        // The count below is taken with the layout standing in the hold:
        // before, it may still be on its way to the third page.
        ASSERT_TRUE(waitUntil("the layout to wait before the third page", [&] { return hold->holding(); }));

        const bool kept = c.act(region);
        // Counted by the hold, which outlives the region: the region's own
        // callbacks go with it.
        const int pagesBefore = hold->pagesReached();
        hold->release();
        TPreviewPages::WaitForWorkers();
        QCoreApplication::processEvents();
        if (!kept) {
            EXPECT_EQ(hold->pagesReached(), pagesBefore)
                << "the layout of a region that is gone stops at the page it was making";
            continue;
        }
        hold.reset();
        ASSERT_TRUE(waitUntil("the layout to end", [&] { return layoutDone(*region); }));
        const TLedBitmapDynArray card = c.card();
        EXPECT_EQ(region->PageCount, card.size());
        EXPECT_TRUE(shownPages(*region, regionCanvas) == images(card)) << "only the new layout's pages";
    }
}

// The preview plays pages in the sign's order: it never starts again from
// page 1 while later pages are still being laid out, and a round that found
// no page starts once one arrives.
TEST_F(LongTextPreviewTest, ThePreviewWaitsForThePagesStillToCome)
{
    // Gives the region its long content with display mode `mode`; the card's first pages of it.
    using Make = std::function<std::unique_ptr<TRegionInfo>(LongTextPreviewTest &, int mode, QList<QImage> &card)>;
    const Make text = [](LongTextPreviewTest &test, int mode, QList<QImage> &card) -> std::unique_ptr<TRegionInfo> {
        auto region = test.makeRegion<TTextRegionInfo>();
        region->DisplayInfo().SetDisplayMode(mode);
        region->SetRtfText(longRtf());
        card = images(cardScrollPages(longRtf())).mid(0, 6);
        return region;
    };
    const Make document = [](LongTextPreviewTest &test, int mode, QList<QImage> &card) -> std::unique_ptr<TRegionInfo> {
        auto region = test.makeRegion<TPictureRegionInfo>();
        const QString file = test.documentFile(QStringLiteral("long.rtf"), numberedText(LongTextLength));
        TRtfRegion *item = region->AddItem(TRtfRegion::RichText, file, false, true);
        region->DisplayInfo().SetDisplayMode(mode);
        card = images(item->MakePages(RegionWidth, RegionHeight, GetColorFilter())).mid(0, 6);
        return region;
    };
    struct Case
    {
        const char *name;
        Make make;
        int displayMode;
        int heldBeforePage;
        // Ticks long enough to play the pages ready a few times over.
        int ticksWatched;
    };
    // Immediate display draws each page as a frame; moving in moves one
    // page in after the other (from below: a page's height of frames each)
    // and needs a page to start.
    const Case cases[] = {
        {"text, immediate, held before page 3", text, 1, 3, 8},
        {"text, moving in, held before page 1", text, 3, 1, 0},
        {"document, immediate, held before page 3", document, 1, 3, 8},
        {"document, moving in from below, held before page 3", document, 5, 3, 6 * RegionHeight},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LayoutHold hold(c.heldBeforePage);
        QList<QImage> card;
        std::unique_ptr<TRegionInfo> region = c.make(*this, c.displayMode, card);
        FakeCanvas &regionCanvas = canvas();
        ASSERT_TRUE(waitUntil("the pages before the held one",
                              [&] { return region->GetLayoutProgress().Ready == c.heldBeforePage - 1; }));
        region->SetPreviewing(true);

        // The numbers of the card's pages that frames showed whole, in order.
        QList<int> played;
        qsizetype framesSeen = 0;
        const auto pagesPlayed = [&] {
            for (; framesSeen < regionCanvas.Frames.size(); ++framesSeen) {
                const QImage frame = regionCanvas.Frames.at(framesSeen).image();
                const int page = int(card.indexOf(frame.convertToFormat(card.first().format()))) + 1;
                if (page > 0 && (played.isEmpty() || played.last() != page))
                    played.append(page);
            }
            return played;
        };
        const auto inOrder = [](const QList<int> &pages) {
            for (qsizetype i = 1; i < pages.size(); ++i) {
                if (pages.at(i) != pages.at(i - 1) + 1)
                    return false;
            }
            return true;
        };
        if (c.heldBeforePage > 1) {
            // The pages ready are played, then nothing but waiting.
            ASSERT_TRUE(waitUntil("the last page before the held one to play",
                                  [&] { return pagesPlayed().contains(c.heldBeforePage - 1); }));
            for (int tick = 0; tick < c.ticksWatched; ++tick)
                region->Animator().TimerTick();
            EXPECT_TRUE(inOrder(pagesPlayed())) << testing::PrintToString(played);
            EXPECT_EQ(played.last(), c.heldBeforePage - 1);
            if (c.displayMode == 1) {
                const QImage shown = regionCanvas.Frames.last().image();
                EXPECT_EQ(shown.convertToFormat(card.first().format()), card.at(c.heldBeforePage - 2))
                    << "the last page ready stays shown, not an unlit frame";
            }
        } else {
            QCoreApplication::processEvents();
            EXPECT_FALSE(region->Animator().Running) << "no round without a page";
            EXPECT_TRUE(regionCanvas.Frames.isEmpty());
        }

        hold.release();
        ASSERT_TRUE(waitUntil("the page after the held one to play",
                              [&] { return pagesPlayed().contains(c.heldBeforePage + 1); }));
        EXPECT_TRUE(inOrder(played)) << testing::PrintToString(played);
        EXPECT_EQ(played.first(), 1) << "from the first page on";
        region->SetPreviewing(false);
    }
}

// Short in characters, tall in pixels: 2,000 one-letter paragraphs at 72
// points. The window never lays out a text of that cost itself.
TEST_F(LongTextPreviewTest, AShortTextLaidOutTallIsLaidOutOnAWorker)
{
    const QString tall = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Unifont;}}\\f0\\fs144 ")
                         + QStringLiteral("x\\par\n").repeated(2'000) + QStringLiteral("}");
    ASSERT_LT(tall.size(), 16 * 1024);
    LayoutHold hold(1);
    auto region = makeRegion<TTextRegionInfo>();
    region->SetRtfText(tall);
    EXPECT_TRUE(region->GetLayoutProgress().Running) << "held on the worker, not laid out by the window";
    hold.release();
    ASSERT_TRUE(waitUntil("the layout to end", [&] { return layoutDone(*region); }));
}

/*
 * Checks that text regions and document items put on their canvas the same pixels that RtfMaker
 * yields when it is given the same text and size directly. A test builds a region on a fake
 * canvas, hands it RTF or a file item, and compares the canvas's content bitmap or the preview
 * frames with a reference maker's pages. Text regions are held against GetScrollPage, document
 * items against GetPage. Two tests make the pages on a worker thread and compare them with the
 * drawn ones, and others cover emptiness, broken input and pending or running layouts. Region and
 * reference share one colour filter, which the fixture sets before any region exists.
 */
#include "RegionKindsTestSupport.h"
#include "RichTextTestSupport.h"

#include "LayoutHold.h"
#include "QvError.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "RvfFile.h"
#include "TestSupport.h"
#include "uAnimatorImage.h"
#include "uColorFilter.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uPictureRegionInfo.h"
#include "uRtfMaker.h"
#include "uTextRegionInfo.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>


using namespace ModelTest;
using namespace RegionKindsTest;
using namespace RichTextTest;

namespace {

// Colours are compared without their alpha byte, so this is the grey that ScrollReference passes
// to its maker as 0xFF444444.
constexpr QRgb OffRgb = 0x444444;

// 18 Latin characters of 8 pixels: 144 pixels, three screens of 64 with 48
// pixels left blank on the last.
const QString LongLine = QString(18, QLatin1Char('A'));

// Three words of 64 pixels that wrap one per line at a width of 80: 48
// pixels of text, two pages of 32.
const QString ThreeLines = QStringLiteral("AAAAAAAA BBBBBBBB CCCCCCCC");

// A companion holding one plain paragraph.
void writeCompanion(const QString &documentFile, const QString &text)
{
    // The companion's text has to draw just like unifontRtf's: one test writes "ZZ" through here
    // and expects the pixels of a reference document that unifontRtf made from "ZZ". A change of
    // family, size or colour on one side breaks that comparison.
    QTextDocument document;
    QTextCharFormat format;
    format.setFontFamilies({QString::fromLatin1(TestSupport::PinnedFamily)});
    format.setFontPointSize(12);
    format.setForeground(QColor(255, 0, 0));
    QTextCursor(&document).insertText(text, format);
    // The suffix is added to the whole file name, so the companion of item.rtf is item.rtf.rvf.
    RvfFile::write(document, documentFile + QStringLiteral(".rvf"));
}

// Regions on fake canvases of a two-colour sign, with a program folder of
// their own. Every region stands at (0, 0) without border, so its content
// rectangle is its size, and its canvas's content bitmap is sized to match.
class RichTextRegionTest : public ::testing::Test
{
protected:
    // The widths, line heights and page counts below hold only for the pinned font, with 8 pixels
    // to a Latin character and 16 to a line, so its absence is reported before anything else.
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }

    template <typename Kind>
    std::unique_ptr<Kind> makeRegion(int width, int height)
    {
        // Making a region adds a view to m_views, and from then on canvas() and shown() mean the
        // new region's canvas.
        return makePlacedRegion<Kind>(m_views, width, height, 256, 64);
    }

    // Follows the newest view, whether makeRegion or a region's Clone brought it in. A test that
    // works with two regions must keep a reference to the first canvas before it makes the second.
    FakeCanvas &canvas() { return *m_views.last(); }
    const TLedBitmap &shown() { return canvas().Content; }

    QString documentFile(const QString &name, const QString &text)
    {
        const QString file = m_folder.projectFolder() + name;
        // toLatin1 loses characters beyond Latin-1, so the markup has to carry those as escapes
        // already.
        writeFile(file, unifontRtf(text).toLatin1());
        return file;
    }

    // Declared first, so it is set up before the views and the folder and destroyed after them.
    // The regions are locals of the tests and are gone before any of these members.
    TColorFilter::SettingsGuard m_twoColourSign{GetColorFilter(), {2, 0, 28}};
    FakeViews m_views;
    ScopedProgramFolder m_folder;
};

// The scroll maker as the text region uses it, on the same text and size.
struct ScrollReference
{
    // The first maker argument is true for scroll pages; the makers that stand for document items
    // pass false.
    ScrollReference(const QString &rtf, int width, int height) : maker(true, false)
    {
        maker.SetBackgroundColor(0xFF444444u);
        maker.SetRtfText(rtf, width, height);
    }
    RtfMaker maker;
};

} // namespace

// --- Text region -----------------------------------------------------------

TEST_F(RichTextRegionTest, ANewTextRegionShowsOnlyTheUnlitColour)
{
    // No text is set here. The region still counts one page, not zero, and fills it with the unlit
    // colour.
    auto region = makeRegion<TTextRegionInfo>(64, 16);
    region->Repaint();
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_EQ(colours(shown()), QSet<QRgb>{OffRgb});
}

TEST_F(RichTextRegionTest, TextRegionShowsTheMakersScrollPages)
{
    auto region = makeRegion<TTextRegionInfo>(64, 16);
    const QString rtf = unifontRtf(LongLine);
    region->SetRtfText(rtf);
    ScrollReference reference(rtf, 64, 16);

    ASSERT_EQ(region->PageCount, 3);
    // The 144 pixels of LongLine fall into pages of 64, 64 and 16 lit columns, which is why three
    // pages are expected.
    for (int page = 1; page <= 3; ++page) {
        region->SetPage(page);
        EXPECT_EQ(shown().image(), reference.maker.GetScrollPage(page, vaCenter, true).image()) << page;
    }
    // These two guard against a hollow match. The canvas must hold lit red, and page 3, which is
    // still shown, must differ from page 1; otherwise pages that were all blank or all alike would
    // pass the loop.
    EXPECT_TRUE(colours(shown()).contains(0xFF0000));
    EXPECT_NE(shown().image(), reference.maker.GetScrollPage(1, vaCenter, true).image());
}

TEST_F(RichTextRegionTest, TextRegionAlignsItsLineVertically)
{
    struct Case
    {
        TVertAlignment alignment;
        // With a 16-pixel line on 32 rows, the centre leaves (32 - 16) / 2 = 8 rows above the line
        // and the bottom leaves 32 - 16 = 16.
        int firstLitRow;
    };
    // One 16-pixel line on a 32-pixel page; upper half blocks light its top row.
    const Case cases[] = {{vaTop, 0}, {vaCenter, 8}, {vaBottom, 16}};
    auto region = makeRegion<TTextRegionInfo>(64, 32);
    // A letter has blank rows above its strokes. The upper half block lights the top row of its
    // cell, so the first lit row is the offset of the line itself.
    region->SetRtfText(unifontRtf(QString(4, QChar(0x2580))));
    for (const Case &c : cases) {
        // Only the alignment changes between the cases. The text is not set again, so Repaint
        // alone has to take up the new value.
        region->RtfInfo.SetVertAlignment(c.alignment);
        region->Repaint();
        EXPECT_EQ(firstLitRow(shown()), c.firstLitRow) << int(c.alignment);
    }
}

TEST_F(RichTextRegionTest, TextRegionPagesThroughItsPagesAndReportsEachLayout)
{
    auto region = makeRegion<TTextRegionInfo>(64, 16);
    int pageChanges = 0;
    // Hooked up before the text is set, so that the notification of the first layout is counted
    // too.
    region->OnPageChange = [&](TRegionInfo *) { ++pageChanges; };
    const QString rtf = unifontRtf(LongLine);
    region->SetRtfText(rtf);
    EXPECT_EQ(pageChanges, 1);
    ScrollReference reference(rtf, 64, 16);

    region->SetPage(3);
    // None of the three calls that follow may do anything: 0 and 4 lie outside the pages 1 to 3,
    // and 3 is already shown. Hence the page, the repaint count and the notification count all
    // stay as they are.
    const int repaints = canvas().Repaints;
    region->SetPage(0);
    region->SetPage(4);
    region->SetPage(3);
    EXPECT_EQ(region->Page, 3);
    EXPECT_EQ(canvas().Repaints, repaints);
    EXPECT_EQ(pageChanges, 1);

    // A new layout starts at page 1 again.
    region->UpdateContent(nullptr);
    EXPECT_EQ(pageChanges, 2);
    EXPECT_EQ(region->Page, 1);

    // The preview shows pages 1, 2, 3 and starts again.
    for (int page : {1, 2, 3, 1}) {
        const TLedBitmap frame = region->NextFrame();
        EXPECT_EQ(frame.image(), reference.maker.GetScrollPage(page, vaCenter, true).image()) << page;
    }
}

// A text read from its record (a project being opened) is not laid out until
// the region is first drawn, paged or previewed; then it shows the pixels of
// a region that laid the same text out at once.
TEST_F(RichTextRegionTest, ALoadedTextIsLaidOutWhenFirstDrawnAndShowsTheSamePixels)
{
    struct Case
    {
        const char *name;
        // Triggers the layout in one particular way and returns the picture that came of it,
        // either read back from the canvas or taken from the preview.
        std::function<QImage(TTextRegionInfo &, const TLedBitmap &shown)> draw;
    };
    // The first two cases draw on the canvas and read it back, so the bitmap must be passed by
    // reference and copied only after the drawing. The preview case asks for two frames and
    // compares the second, which shows that previewing goes on properly after the late layout.
    const Case cases[] = {
        {"drawn", [](TTextRegionInfo &r, const TLedBitmap &shown) { r.Repaint(); return shown.image(); }},
        {"paged", [](TTextRegionInfo &r, const TLedBitmap &shown) { r.SetPage(2); return shown.image(); }},
        {"previewed", [](TTextRegionInfo &r, const TLedBitmap &) { r.NextFrame(); return r.NextFrame().image(); }},
    };
    const QString rtf = unifontRtf(LongLine);
    for (const Case &c : cases) {
        auto atOnce = makeRegion<TTextRegionInfo>(64, 16);
        // Taken before Clone is called, because canvas() means the clone's canvas afterwards.
        FakeCanvas &atOnceCanvas = canvas();
        atOnce->RtfInfo.SetVertAlignment(vaBottom);
        atOnce->SetRtfText(rtf);
        const QImage expected = c.draw(*atOnce, atOnceCanvas.Content);

        // The clone stands in for a region read from its record: it carries the text, but its
        // layout is still to be done.
        const std::unique_ptr<TRegionInfo> copy = atOnce->Clone();
        auto &loaded = dynamic_cast<TTextRegionInfo &>(*copy);
        // makeRegion sizes the content bitmap for the regions it builds; the clone did not come
        // from there, so its bitmap is sized here.
        canvas().Content = TLedBitmap(64, 16);
        int pageChanges = 0;
        loaded.OnPageChange = [&](TRegionInfo *) { ++pageChanges; };
        EXPECT_TRUE(loaded.LayoutPending()) << c.name;
        // While the layout is pending the count is 1, although the text will fill three pages.
        EXPECT_EQ(loaded.PageCount, 1) << c.name;

        // The paged case depends on the layout being done before the page number is checked: page
        // 2 lies beyond the pending count of 1 and would otherwise be refused.
        EXPECT_EQ(c.draw(loaded, canvas().Content), expected) << c.name;
        EXPECT_FALSE(loaded.LayoutPending()) << c.name;
        EXPECT_EQ(loaded.PageCount, 3) << c.name;
        EXPECT_EQ(pageChanges, 1) << c.name << ": the window hears the page count once";
    }
}

TEST_F(RichTextRegionTest, TextRegionIsEmptyByTheMakersOwnTest)
{
    struct Case
    {
        const char *name;
        QString rtf;
        bool empty;
    };
    // Spaces do not count as content, whereas a picture does even with no text beside it.
    const Case cases[] = {
        {"no text", QString(), true},
        {"spaces only", unifontRtf(QStringLiteral("    ")), true},
        {"only a picture", pictureOnlyRtf(), false},
        {"text", unifontRtf(QStringLiteral("A")), false},
    };
    for (const Case &c : cases) {
        auto region = makeRegion<TTextRegionInfo>(64, 16);
        region->SetRtfText(c.rtf);
        EXPECT_EQ(region->IsEmpty(), c.empty) << c.name;
    }
}

TEST_F(RichTextRegionTest, AMakerErrorLeavesThePreviewBlankButReachesTheCardBuild)
{
    // An alignment byte that no alignment has, as a damaged file may hold.
    auto region = makeRegion<TTextRegionInfo>(64, 16);
    // The setter takes the raw number without complaint, so the error comes up only when pages are
    // made.
    region->RtfInfo.SetVertAlignment(7);
    region->SetRtfText(unifontRtf(LongLine));
    EXPECT_EQ(colours(shown()), QSet<QRgb>{OffRgb});
    // The two outlets report the failure differently: the canvas is filled with the unlit colour,
    // while the preview hands out a null frame.
    EXPECT_TRUE(region->NextFrame().isNull());

    // The same input given straight to MakeScrollPages must throw, so that a card is not built
    // from blank pages unnoticed. An empty message here would mean that nothing was thrown.
    const QString message = errorOf([&] {
        TTextRegionInfo::MakeScrollPages(region->Rtf(), 64, 16, TVertAlignment(region->RtfInfo.VertAlignment()),
                                         GetColorFilter());
    });
    EXPECT_FALSE(message.isEmpty());
}

TEST_F(RichTextRegionTest, WorkerThreadScrollPagesAreTheRegionsPages)
{
    auto region = makeRegion<TTextRegionInfo>(64, 24);
    region->RtfInfo.SetVertAlignment(vaBottom);
    region->SetRtfText(unifontRtf(LongLine, QColor(0, 255, 0)));
    TLedBitmapDynArray drawn;
    for (int page = 1; page <= region->PageCount; ++page) {
        region->SetPage(page);
        // shown() is the region's live bitmap, which the next SetPage draws over, so each page is
        // kept as a deep copy.
        drawn.append(TLedBitmap(shown().image().copy()));
    }

    TTextRegionInfo::ScrollPages made;
    // An exception that leaves a thread's function ends the whole process. It is carried over to
    // the test's thread instead and checked after the join.
    std::exception_ptr error;
    // Copied before the thread starts, so the worker does not reach for the shared filter itself.
    const TColorFilter filter = GetColorFilter();
    std::thread worker([&] {
        try {
            made = TTextRegionInfo::MakeScrollPages(region->Rtf(), 64, 24, vaBottom, filter);
        } catch (...) {
            error = std::current_exception();
        }
    });
    // Both made and error are written by the worker without a lock and may be read only after this
    // join.
    worker.join();

    ASSERT_FALSE(error);
    ASSERT_EQ(made.Pages.size(), 3);
    EXPECT_EQ(joined(made.Pages), joined(drawn));
    // Three pages of 64 make 192 pixels, of which the text fills 144. The line height below is
    // that of the text, 16, not the 24 of the page.
    EXPECT_EQ(made.TrailingBlank, 48);
    EXPECT_EQ(made.LineHeight, 16);
}

// --- Rich-text items of a picture-and-text region ----------------------------

TEST_F(RichTextRegionTest, RichTextItemShowsTheMakersPages)
{
    auto region = makeRegion<TPictureRegionInfo>(80, 32);
    const QString file = documentFile(QStringLiteral("item.rtf"), ThreeLines);
    int pageChanges = 0;
    region->OnPageChange = [&](TRegionInfo *) { ++pageChanges; };
    auto *item = static_cast<TRtfRtfRegion *>(region->AddItem(TRtfRegion::RichText, file, false, true));
    RtfMaker reference(false, false);
    // LoadRtfFile returns the page count. A second word on a line would need 64 + 8 + 64 = 136
    // pixels, more than the 80 there are, so the lines fall two on the first page and one on the
    // second.
    ASSERT_EQ(reference.LoadRtfFile(file, 80, 32), 2);

    EXPECT_EQ(region->PageCount, 2);
    EXPECT_EQ(pageChanges, 1);
    EXPECT_EQ(shown().image(), reference.GetPage(1, vaTop, true).image());
    region->SetPage(2);
    EXPECT_EQ(shown().image(), reference.GetPage(2, vaTop, true).image());
    const int topRow = firstLitRow(shown());

    // The half-full last page sits where the item's alignment puts it.
    item->RtfInfo.SetVertAlignment(vaBottom);
    region->Repaint();
    // The last page holds one line of 16 pixels on 32 rows, so going from top to bottom moves it
    // down by 16.
    EXPECT_EQ(firstLitRow(shown()), topRow + 16);
    EXPECT_EQ(shown().image(), reference.GetPage(2, vaBottom, true).image());
}

// A document shows as its display's sign lights the card's pages of it:
// through the sign's colour filter on every sign, a full-colour one too, in
// the colours of the sign's LEDs.
TEST_F(RichTextRegionTest, ADocumentShowsTheColoursItsSignLights)
{
    const struct
    {
        std::uint8_t colorMode;
        QRgb written;
        QSet<QRgb> shown;
    } cases[] = {
        {0, 0xFFFF00, {OffRgb, 0xFF0000}}, // yellow lights the one plane: red
        {1, 0xFFFF00, {OffRgb, 0xFFFF00}},
        {1, 0x1E3CC8, {OffRgb}},           // no palette colour near enough
        {2, 0x0000FF, {OffRgb, 0x0000FF}},
        {2, 0x1E3CC8, {OffRgb}},           // a colour no LED of the sign has
    };
    const QString file = m_folder.projectFolder() + QStringLiteral("coloured.rtf");
    for (const auto &c : cases) {
        writeFile(file, unifontRtf(QStringLiteral("Text"), QColor(c.written)).toLatin1());
        TLedFactory display;
        display.MonitorInfo().SetColorMode(c.colorMode);
        TProgramInfo *program = display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 256, 64));
        // The region finds its sign's colour mode through this pointer. The fixture's shared
        // filter is the same for every case, so the different results can come only from the
        // display.
        program->Display = &display;
        // The region joins the program before the item is added, because adding the item draws the
        // document at once and needs the sign by then.
        TRegionInfo *region = program->Regions().add(makeRegion<TPictureRegionInfo>(80, 32));
        static_cast<TPictureRegionInfo *>(region)->AddItem(TRtfRegion::RichText, file, false, true);
        EXPECT_EQ(colours(shown()), c.shown) << int(c.colorMode) << std::hex << ", " << c.written;
    }
}

TEST_F(RichTextRegionTest, RichTextItemPreviewsItsPagesThenTheNextItem)
{
    auto region = makeRegion<TPictureRegionInfo>(80, 32);
    const QString file = documentFile(QStringLiteral("item.rtf"), ThreeLines);
    region->AddItem(TRtfRegion::Picture, QStringLiteral("missing.bmp"), false, false);
    region->AddItem(TRtfRegion::RichText, file, false, true);
    RtfMaker reference(false, false);
    reference.LoadRtfFile(file, 80, 32);

    region->Page = 0; // where a preview round starts
    for (int page = 1; page <= 2; ++page)
        EXPECT_EQ(region->NextFrame().image(), reference.GetPage(page, vaTop, true).image()) << page;
    // After the document's last page the preview leaves item 1 and wraps round to item 0, the
    // picture. Its file is missing, so the frame is null.
    EXPECT_TRUE(region->NextFrame().isNull());
    EXPECT_EQ(region->CurrentIndex, 0);
}

// The immediate effect draws each page that the content hands it, but never
// the start picture that its round begins with: the first round shows page
// 1 all the same, as the sign does.
TEST_F(RichTextRegionTest, ImmediateDisplayPreviewsEveryPageFromTheFirst)
{
    const QString rtf = unifontRtf(LongLine);
    auto text = makeRegion<TTextRegionInfo>(64, 16);
    // Each canvas is kept right after its region is made, since the next makeRegion call moves
    // canvas() on.
    FakeCanvas &textCanvas = canvas();
    text->DisplayInfo().SetDisplayMode(1);
    text->SetRtfText(rtf);
    ScrollReference scroll(rtf, 64, 16);

    const QString file = documentFile(QStringLiteral("item.rtf"), ThreeLines);
    auto document = makeRegion<TPictureRegionInfo>(80, 32);
    FakeCanvas &documentCanvas = canvas();
    document->AddItem(TRtfRegion::RichText, file, false, true);
    document->DisplayInfo().SetDisplayMode(1);
    RtfMaker paged(false, false);
    ASSERT_EQ(paged.LoadRtfFile(file, 80, 32), 2);

    struct Case
    {
        const char *name;
        TRegionInfo &region;
        FakeCanvas &regionCanvas;
        // The expected frames in order. Their number is also the number of timer ticks given, so
        // each tick has to draw exactly one frame.
        QList<TLedBitmap> frames;
    };
    const Case cases[] = {
        {"text: pages 1 to 3, then 1 again", *text, textCanvas,
         {scroll.maker.GetScrollPage(1, vaCenter, true), scroll.maker.GetScrollPage(2, vaCenter, true),
          scroll.maker.GetScrollPage(3, vaCenter, true), scroll.maker.GetScrollPage(1, vaCenter, true)}},
        {"document: pages 1 and 2", *document, documentCanvas,
         {paged.GetPage(1, vaTop, true), paged.GetPage(2, vaTop, true)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.region.SetPreviewing(true);
        for (qsizetype i = 0; i < c.frames.size(); ++i)
            c.region.Animator().TimerTick();
        // Must be an ASSERT: the loop below indexes Frames by the expected count.
        ASSERT_EQ(c.regionCanvas.Frames.size(), c.frames.size());
        for (qsizetype i = 0; i < c.frames.size(); ++i) {
            const QImage expected = c.frames.at(i).image();
            // The canvas may keep its frames in another pixel format than the maker, and QImage's
            // comparison could take that for a difference. Converting first leaves only the pixels
            // to compare.
            EXPECT_EQ(c.regionCanvas.Frames.at(i).image().convertToFormat(expected.format()), expected) << i;
        }
        c.region.SetPreviewing(false);
    }
}

TEST_F(RichTextRegionTest, RichTextItemPrefersAReadableCompanion)
{
    struct Case
    {
        const char *name;
        // Empty: no companion; "damaged": bytes that are no companion.
        QString companion;
        int pages;
        QString shownText;
    };
    const Case cases[] = {
        {"no companion", QString(), 2, ThreeLines},
        {"readable companion", QStringLiteral("ZZ"), 1, QStringLiteral("ZZ")},
        {"damaged companion", QStringLiteral("damaged"), 2, ThreeLines},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = documentFile(QStringLiteral("item.rtf"), ThreeLines);
        const QString companion = file + QStringLiteral(".rvf");
        // The document has the same name in every round, so the companion of the round before
        // would still be beside it.
        QFile::remove(companion);
        // Tested first, since any other text that is not empty is written as a proper companion.
        // QByteArrayLiteral takes the length from the literal, so the zero bytes within it do not
        // cut it short.
        if (c.companion == QStringLiteral("damaged"))
            writeFile(companion, QByteArrayLiteral("QVRV\x01\x00\xFF\x00\x00\x00garbage"));
        else if (!c.companion.isEmpty())
            writeCompanion(file, c.companion);

        auto region = makeRegion<TPictureRegionInfo>(80, 32);
        region->AddItem(TRtfRegion::RichText, file, false, true);
        EXPECT_EQ(region->PageCount, c.pages);
        RtfMaker reference(false, false);
        // The reference document has a name of its own, so the companion under test cannot affect
        // it.
        reference.LoadRtfFile(documentFile(QStringLiteral("reference.rtf"), c.shownText), 80, 32);
        EXPECT_EQ(shown().image(), reference.GetPage(1, vaTop, true).image());
    }
}

TEST_F(RichTextRegionTest, AMissingDocumentShowsNothingOfTheDocumentBefore)
{
    auto region = makeRegion<TPictureRegionInfo>(80, 32);
    region->AddItem(TRtfRegion::RichText, documentFile(QStringLiteral("a.rtf"), ThreeLines), false, true);
    // Without lit pixels at this point, the blank canvas expected at the end would prove nothing.
    ASSERT_NE(colours(shown()), QSet<QRgb>{OffRgb});
    region->AddItem(TRtfRegion::RichText, m_folder.projectFolder() + QStringLiteral("gone.rtf"), false, true);
    EXPECT_EQ(colours(shown()), QSet<QRgb>{OffRgb});
}

TEST_F(RichTextRegionTest, PictureRegionEmptiness)
{
    const QString text = documentFile(QStringLiteral("text.rtf"), QStringLiteral("A"));
    const QString blank = documentFile(QStringLiteral("blank.rtf"), QString());
    const QString blankWithCompanion = documentFile(QStringLiteral("blank2.rtf"), QString());
    writeCompanion(blankWithCompanion, QStringLiteral("B"));
    const QString textWithDamagedCompanion = documentFile(QStringLiteral("text2.rtf"), QStringLiteral("A"));
    writeFile(textWithDamagedCompanion + QStringLiteral(".rvf"), QByteArrayLiteral("not a companion"));
    const QString missing = m_folder.projectFolder() + QStringLiteral("gone.rtf");

    struct Item
    {
        int kind;
        QString file;
    };
    struct Case
    {
        const char *name;
        QList<Item> items;
        bool empty;
    };
    // Documents are judged by what they hold, pictures by their mere presence: the same missing
    // file is empty as a document and not empty as a picture. One item with content is enough to
    // make the region count as filled, wherever it stands in the list.
    const Case cases[] = {
        {"no items", {}, true},
        {"a blank document", {{TRtfRegion::RichText, blank}}, true},
        {"a missing document", {{TRtfRegion::RichText, missing}}, true},
        {"a document with text", {{TRtfRegion::RichText, blank}, {TRtfRegion::RichText, text}}, false},
        {"text only in the companion", {{TRtfRegion::RichText, blankWithCompanion}}, false},
        {"a damaged companion before text", {{TRtfRegion::RichText, textWithDamagedCompanion}}, false},
        {"a picture and a blank document", {{TRtfRegion::Picture, missing}, {TRtfRegion::RichText, blank}}, false},
        {"a library picture", {{TRtfRegion::LibraryPicture, QStringLiteral("Sun_1_3")}}, false},
    };
    for (const Case &c : cases) {
        auto region = makeRegion<TPictureRegionInfo>(80, 32);
        for (const Item &item : c.items)
            region->AddItem(item.kind, item.file, false, false);
        EXPECT_EQ(region->IsEmpty(), c.empty) << c.name;
    }
}

TEST_F(RichTextRegionTest, WorkerThreadDocumentPagesAreTheRegionsPages)
{
    auto region = makeRegion<TPictureRegionInfo>(80, 32);
    const QString file = documentFile(QStringLiteral("item.rtf"), ThreeLines);
    auto *item = static_cast<TRtfRtfRegion *>(region->AddItem(TRtfRegion::RichText, file, false, false));
    item->RtfInfo.SetVertAlignment(vaCenter);
    // The alignment was set after the item had been added, so the item is loaded again before its
    // pages are collected.
    region->ReloadCurrentItem(true);
    TLedBitmapDynArray drawn;
    for (int page = 1; page <= region->PageCount; ++page) {
        region->SetPage(page);
        drawn.append(TLedBitmap(shown().image().copy()));
    }

    TLedBitmapDynArray made;
    const TColorFilter filter = GetColorFilter();
    // The worker uses an item that the region owns, so the region must outlive the join and is
    // left alone until then.
    std::thread worker([&] { made = item->MakePages(80, 32, filter); });
    worker.join();

    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(joined(made), joined(drawn));
}

// --- Hostile documents -------------------------------------------------------

TEST_F(RichTextRegionTest, AnItemNamingADeviceOrAFifoShowsNothingAtOnce)
{
    const QString fifo = m_folder.projectFolder() + QStringLiteral("fifo.rtf");
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString fifoCompanion = documentFile(QStringLiteral("text.rtf"), QStringLiteral("A"));
    ASSERT_TRUE(TestSupport::makeFifo(fifoCompanion + QStringLiteral(".rvf")));
    // /dev/zero never ends, and opening a FIFO to read normally waits for a writer. Reading either
    // as an ordinary file would make this test hang rather than fail.
    for (const QString &file : {QStringLiteral("/dev/zero"), fifo}) {
        auto region = makeRegion<TPictureRegionInfo>(80, 32);
        region->AddItem(TRtfRegion::RichText, file, false, true);
        EXPECT_EQ(colours(shown()), QSet<QRgb>{OffRgb}) << file.toStdString();
        EXPECT_TRUE(region->IsEmpty()) << file.toStdString();
    }
    // A companion that is no file gives way to the document.
    auto region = makeRegion<TPictureRegionInfo>(80, 32);
    region->AddItem(TRtfRegion::RichText, fifoCompanion, false, true);
    EXPECT_NE(colours(shown()), QSet<QRgb>{OffRgb});
}

// A document of a megabyte in one paragraph once held the window for minutes
// while the preview laid it out: it is laid out on a worker, and its pages
// show as they arrive.
TEST_F(RichTextRegionTest, AHugeDocumentIsLaidOutWhileTheRegionsThreadGoesOn)
{
    // The loop stops at exactly 1,000,000 characters, which is 125,000 words of eight characters
    // with the space.
    QString words;
    while (words.size() < 1'000'000)
        words += QStringLiteral("AAAAAAA ");
    const QString file = documentFile(QStringLiteral("huge.rtf"), words);

    // The hold has to be in place before AddItem starts the layout. The wait below asks for a
    // count of exactly 2, which a layout running freely could pass between two looks.
    TestSupport::LayoutHold hold(3);
    auto region = makeRegion<TPictureRegionInfo>(80, 32);
    region->AddItem(TRtfRegion::RichText, file, false, true);
    // Switching the preview on and off while the layout runs must neither wait for it nor end it,
    // hence the check for Running straight after.
    region->SetPreviewing(true);
    region->SetPreviewing(false);
    EXPECT_TRUE(region->GetLayoutProgress().Running);
    ASSERT_TRUE(TestSupport::waitUntil("the layout's second page", [&] { return region->PageCount == 2; }));

    // Words of 64 pixels, one a line, two lines a page: the first page as a
    // short document shows it.
    RtfMaker reference(false, false);
    // Forty characters are five words, so five lines on three pages. The first page is full, as it
    // is in the huge document, and can be compared with it.
    ASSERT_EQ(reference.SetRtfText(unifontRtf(words.left(40)), 80, 32), 3);
    region->SetPage(1);
    EXPECT_EQ(shown().image(), reference.GetPage(1, vaTop, true).image());
    // The expected count covers the whole document although only two pages have arrived: 125,000
    // lines at two a page make 62,500.
    EXPECT_EQ(region->GetLayoutProgress().Expected, 62'500);
}

// A text set by name alone (the command line's set-text) must look as the
// text it replaces: the first character's format and the first paragraph's,
// on every line of the new text.
TEST_F(RichTextRegionTest, ANewTextKeepsTheFormatOfTheFirstCharacterAndParagraph)
{
    auto region = makeRegion<TTextRegionInfo>(64, 16);
    QTextDocument old;
    QTextCursor cursor(&old);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    red.setFontPointSize(12);
    cursor.insertText(QStringLiteral("Ab"), red);
    // The second run has another size and no colour, so taking the format from the end of the old
    // text instead of its start would show.
    QTextCharFormat large;
    large.setFontPointSize(20);
    cursor.insertText(QStringLiteral("cd"), large);
    region->SetRtfText(RtfWriter::writeText(old));

    QTextDocument replaced;
    RtfReader::readText(region->RtfWithText(QStringLiteral("xy\nz")), replaced);

    EXPECT_EQ(replaced.toPlainText(), QStringLiteral("xy\nz"));
    for (QTextBlock block = replaced.begin(); block.isValid(); block = block.next()) {
        // The mask drops any vertical flags, which an alignment value may also hold.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter) << block.text().toStdString();
        // A block's length includes its closing paragraph mark, which is left out here.
        for (int position = block.position(); position < block.position() + block.length() - 1; ++position) {
            QTextCursor at(&replaced);
            // QTextCursor::charFormat describes the character before the cursor, so the cursor
            // goes one past the character being checked.
            at.setPosition(position + 1);
            EXPECT_EQ(at.charFormat().foreground().color(), QColor(255, 0, 0)) << position;
            EXPECT_EQ(at.charFormat().fontPointSize(), 12) << position;
        }
    }
}

// What a text region's one moving line cannot show.
TEST(TextRegionLineTest, TablesAndLineBreaksAreFound)
{
    struct Case
    {
        const char *name;
        std::function<void(QTextCursor &)> write;
        bool table;
        bool breaks;
    };
    // A closing paragraph mark with nothing after it is no break, but text in a second paragraph
    // is. The table case expects no break either, although inserting a table brings further blocks
    // into the document, so the two questions are answered apart.
    const Case cases[] = {
        {"one line", [](QTextCursor &c) { c.insertText(QStringLiteral("ab")); }, false, false},
        {"closing paragraph mark", [](QTextCursor &c) { c.insertText(QStringLiteral("ab")); c.insertBlock(); }, false,
         false},
        {"two paragraphs", [](QTextCursor &c) { c.insertText(QStringLiteral("ab")); c.insertBlock(); c.insertText(QStringLiteral("cd")); },
         false, true},
        {"line break inside a paragraph", [](QTextCursor &c) { c.insertText(QStringLiteral("ab") + QChar::LineSeparator + QStringLiteral("cd")); },
         false, true},
        {"table", [](QTextCursor &c) { c.insertTable(1, 1); }, true, false},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        QTextCursor cursor(&document);
        c.write(cursor);
        EXPECT_EQ(TTextRegionInfo::HoldsTable(document), c.table) << c.name;
        EXPECT_EQ(TTextRegionInfo::BreaksLines(document), c.breaks) << c.name;
    }
}

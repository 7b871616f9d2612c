#include "QvError.h"
#include "RichTextTestSupport.h"
#include "RtfTestSupport.h"
#include "RvfFile.h"
#include "TestSupport.h"
#include "uColorFilter.h"
#include "uRtfMaker.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <exception>
#include <thread>

using namespace RichTextTest;
using TestSupport::readFile;

namespace {

// The grey of an unlit LED, held without alpha because the colour sets in these tests are compared
// as plain 24-bit values.
constexpr QRgb OffRgb = 0x444444;

// Upper half blocks: the top 8 of a line's 16 rows are lit.
const QString HalfBlocks = QString(4, QChar(0x2580));

// Three paragraphs of half blocks: 48 pixels of text.
QString threeLinesRtf()
{
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                          "\\f0\\fs24\\cf1 \\u9600?\\u9600?\\par \\u9600?\\u9600?\\par \\u9600?\\u9600?\\par}");
}

// GoogleTest builds a new fixture for each test, so the guard member applies the two-colour
// settings again before every test body, ahead of SetUp.
class RtfMakerTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }

    // A two-colour sign without grey levels: red, yellow and green only.
    TColorFilter::SettingsGuard twoColourSign{GetColorFilter(), {2, 0, 28}};
};

// Takes the palette from the filter itself, so the expectation follows the filter's settings. The
// alpha byte is masked off to match OffRgb.
QSet<QRgb> allowedColours(const TColorFilter &filter)
{
    QSet<QRgb> allowed{OffRgb};
    for (const TLedColor &colour : filter.OutputPalette())
        allowed.insert(colour.GetArgb() & 0xFFFFFF);
    return allowed;
}

} // namespace

TEST_F(RtfMakerTest, EveryPageHoldsOnlyPaletteColoursAndTheUnlitColour)
{
    // Blueish and white are colours the two-colour sign cannot show, so they prove that text
    // colours are converted and not just passed through.
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
        "\\red0\\green255\\blue0;\\red30\\green60\\blue200;\\red255\\green255\\blue255;}\\f0\\fs24"
        "\\cf1 Red \\cf2 Yellow \\cf3 Green \\cf4 Blueish \\cf5 White \\cf0 Auto\\par}");
    const QSet<QRgb> allowed = allowedColours(GetColorFilter());

    RtfMaker scroll(true, false);
    // Equals OffRgb once alpha is dropped. The page maker below is given no background and must
    // still come out with the same grey.
    scroll.SetBackgroundColor(0xFF444444u);
    // At least two pages are required so that the check covers more than the first page.
    ASSERT_GE(scroll.SetRtfText(rtf, 64, 32), 2);
    RtfMaker pages(false, false);
    pages.GetEdit().SetRTF(rtf);
    ASSERT_GE(pages.Layout(64, 32), 2);

    for (const TLedBitmapDynArray &list : {scroll.GetAllScrollPages(vaCenter), pages.GetAllPages(vaCenter)}) {
        QSet<QRgb> seen;
        for (const TLedBitmap &page : list)
            seen += colours(page);
        // With a set as its argument, contains is a subset test: every colour seen must be
        // allowed, but not every allowed colour has to appear.
        EXPECT_TRUE(allowed.contains(seen));
        EXPECT_TRUE(seen.contains(0xFFFF00)) << "yellow text gives yellow LEDs";
    }
}

TEST_F(RtfMakerTest, YellowStaysYellowOnAFullColourSign)
{
    // Lies over the fixture's guard for this test only. As a local it is destroyed before the
    // fixture's member, so the two guards end in reverse order.
    TColorFilter::SettingsGuard fullColour(GetColorFilter(), {3, 0, 28});
    RtfMaker maker(true, false);
    maker.SetRtfText(unifontRtf(QStringLiteral("Yellow"), QColor(255, 255, 0)), 64, 16);
    EXPECT_EQ(colours(maker.GetScrollPage(1, vaTop, true)), (QSet<QRgb>{0xFFFF00, 0x000000 | OffRgb}));
}

TEST_F(RtfMakerTest, AMakerGivenAFilterFollowsItAndNotTheSharedOne)
{
    // The shared filter is the two-colour sign's, which has no magenta.
    TColorFilter fullColour;
    fullColour.applySettings({3, 0, 28});
    RtfMaker maker(true, false);
    // The filter is handed over before the text is set and the page drawn. The preview maker
    // further down gets none, so the same magenta text must lose its colour there.
    maker.SetColorFilter(fullColour);
    maker.SetRtfText(unifontRtf(QStringLiteral("Magenta"), QColor(255, 0, 255)), 64, 16);
    EXPECT_EQ(colours(maker.GetScrollPage(1, vaTop, true)), (QSet<QRgb>{0xFF00FF, OffRgb}));
    RtfMaker preview(true, false);
    preview.SetRtfText(unifontRtf(QStringLiteral("Magenta"), QColor(255, 0, 255)), 64, 16);
    EXPECT_FALSE(colours(preview.GetScrollPage(1, vaTop, true)).contains(0xFF00FF));
}

TEST_F(RtfMakerTest, YellowAsBlueIsNeverLeftOnTheSharedFilter)
{
    // A copy by value, so a change that drawing left behind on the shared filter would show as a
    // difference at the end.
    const TLedColorList before = GetColorFilter().SourcePalette();
    RtfMaker maker(true, false);
    maker.SetRtfText(unifontRtf(QStringLiteral("Yellow"), QColor(255, 255, 0)), 64, 16);
    maker.GetAllScrollPages(vaTop);
    EXPECT_EQ(GetColorFilter().SourcePalette(), before);
}

TEST_F(RtfMakerTest, WithoutColourConversionOnlyBlackBecomesUnlit)
{
    RtfMaker maker(true, false);
    maker.SetRtfText(unifontRtf(QStringLiteral("Blueish"), QColor(30, 60, 200)), 64, 16);
    // With conversion off, (30, 60, 200) comes through exactly as 0x1E3CC8, although the
    // two-colour sign has no such colour.
    EXPECT_EQ(colours(maker.GetScrollPage(1, vaTop, false)), (QSet<QRgb>{0x1E3CC8, OffRgb}));
}

TEST_F(RtfMakerTest, PageNumbersOutOfRangeGiveNil)
{
    RtfMaker scroll(true, false);
    ASSERT_EQ(scroll.SetRtfText(unifontRtf(QString(18, 'A')), 80, 16), 2);
    RtfMaker pages(false, false);
    pages.GetEdit().SetRTF(threeLinesRtf());
    ASSERT_EQ(pages.Layout(80, 32), 2);
    // Pages count from 1 and both makers have two, so -1 and 0 lie below the range and 3 is the
    // first number above it.
    for (int pageNo : {-1, 0, 3}) {
        EXPECT_TRUE(scroll.GetScrollPage(pageNo, vaTop, true).isNull()) << pageNo;
        EXPECT_TRUE(scroll.GetPage(pageNo, vaTop, true).isNull()) << pageNo;
        EXPECT_TRUE(pages.GetPage(pageNo, vaTop, true).isNull()) << pageNo;
    }
}

TEST_F(RtfMakerTest, PageModeAlignsAPartlyFilledPage)
{
    struct Case
    {
        TVertAlignment alignment;
        // Half blocks light the top row of their line, so the first lit row is also the offset of
        // the line. The page has 32 - 16 = 16 spare rows: top uses 0 of them, centre 8 and bottom
        // all 16.
        int firstLitOfLastPage;
    };
    // The last page holds one 16-pixel line on a 32-pixel page; other
    // alignment values count as bottom. A full page is never moved.
    const Case cases[] = {{vaTop, 0}, {vaCenter, 8}, {vaBottom, 16}, {TVertAlignment(7), 16}};
    RtfMaker maker(false, false);
    maker.GetEdit().SetRTF(threeLinesRtf());
    ASSERT_EQ(maker.Layout(80, 32), 2);
    // One maker serves all alignments in turn, so an offset left over from an earlier call would
    // show up in the next case.
    for (const Case &c : cases) {
        EXPECT_EQ(firstLitRow(maker.GetPage(2, c.alignment, true)), c.firstLitOfLastPage) << int(c.alignment);
        EXPECT_EQ(firstLitRow(maker.GetPage(1, c.alignment, true)), 0) << int(c.alignment);
    }
    const TLedBitmap bottom = maker.GetPage(2, vaBottom, true);
    // The 16 rows above the line moved to the bottom must be filled with the unlit grey, not left
    // black.
    EXPECT_EQ(colours(TLedBitmap(bottom.image().copy(0, 0, 80, 16))), QSet<QRgb>{OffRgb});
}

TEST_F(RtfMakerTest, EmptyDocumentHasNoPages)
{
    RtfMaker pages(false, false);
    EXPECT_EQ(pages.Layout(80, 32), 0);
    EXPECT_TRUE(pages.GetAllPages(vaTop).isEmpty());
    RtfMaker scroll(true, true);
    EXPECT_EQ(scroll.SetRtfText(QString(), 80, 32), 0);
    EXPECT_TRUE(scroll.GetAllScrollPages(vaCenter).isEmpty());
    // Asking for the blank width must also work when there was nothing to measure.
    EXPECT_EQ(scroll.GetTrailingBlankWidth(), 0);
}

// Blanks alone count as empty, while a picture without any text counts as content.
TEST_F(RtfMakerTest, Emptiness)
{
    struct Case
    {
        const char *name;
        QString rtf;
        bool empty;
    };
    const Case cases[] = {
        {"nothing", QString(), true},
        {"spaces", unifontRtf(QStringLiteral("    ")), true},
        {"text", unifontRtf(QStringLiteral("A")), false},
        {"only a picture", pictureOnlyRtf(), false},
    };
    for (const Case &c : cases) {
        RtfMaker maker(true, false);
        maker.SetRtfText(c.rtf, 80, 32);
        EXPECT_EQ(maker.IsEmpty(), c.empty) << c.name;
    }
    // No Layout call is made here: IsEmpty has to follow the edit's present content, both after
    // SetRTF and after Clear.
    RtfMaker pages(false, false);
    pages.GetEdit().SetRTF(pictureOnlyRtf());
    EXPECT_FALSE(pages.IsEmpty());
    pages.GetEdit().Clear();
    EXPECT_TRUE(pages.IsEmpty());
}

TEST_F(RtfMakerTest, MeasuredScrollPagesEqualUnmeasuredOnes)
{
    // Three lines at the page width, two screens: the measured layout keeps
    // the two screens' records, so centring happens over the same strip.
    const QString rtf = unifontRtf(QStringLiteral("AAAAAA BBBBBB CCCC"), QColor(255, 0, 0), QStringLiteral("\\qc"));
    // The second constructor argument turns measuring on. It may add the blank width and line
    // height, but must not change a single pixel of the joined pages.
    RtfMaker measured(true, true);
    RtfMaker plain(true, false);
    ASSERT_EQ(measured.SetRtfText(rtf, 80, 32), 2);
    ASSERT_EQ(plain.SetRtfText(rtf, 80, 32), 2);
    EXPECT_EQ(measured.GetTrailingBlankWidth(), 16);
    EXPECT_EQ(measured.GetTextLineHeight(), 16);
    EXPECT_EQ(joined(measured.GetAllScrollPages(vaCenter)), joined(plain.GetAllScrollPages(vaCenter)));
}

TEST_F(RtfMakerTest, WorkerThreadMakesTheSamePagesAsADirectCall)
{
    const QString scrollRtf = unifontRtf(chinese(21) + QStringLiteral(" LED"), QColor(0, 255, 0));
    RtfMaker scroll(true, true);
    scroll.SetRtfText(scrollRtf, 96, 24);
    const TLedBitmapDynArray expectedScroll = scroll.GetAllScrollPages(vaCenter);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("item.rtf"));
    writeFile(file, threeLinesRtf().toLatin1());
    RtfMaker pages(false, true);
    pages.LoadRtfFile(file, 80, 32);
    const TLedBitmapDynArray expectedPages = pages.GetAllPages(vaBottom);

    TLedBitmapDynArray workerScroll, workerPages;
    int blank = -1, lineHeight = -1;
    // Copied on this thread before the worker starts, so the worker's makers are handed their
    // filter and give the same colours as the direct calls.
    const TColorFilter filter = GetColorFilter();
    // The lambda writes its results into this function's locals by reference. They may be read
    // only after join, which also keeps the folder and its file in place while the worker loads
    // them.
    std::thread worker([&] {
        SafeRtfMaker scrollMaker(true, true, filter);
        scrollMaker.SetRtfText(scrollRtf, 96, 24);
        workerScroll = scrollMaker.GetAllScrollPages(vaCenter);
        blank = scrollMaker.GetTrailingBlankWidth();
        lineHeight = scrollMaker.GetTextLineHeight();
        SafeRtfMaker pageMaker(false, true, filter);
        pageMaker.LoadRtfFile(file, 80, 32, 128, true);
        workerPages = pageMaker.GetAllPages(vaBottom);
    });
    worker.join();

    // The fixed page counts keep the comparisons from passing on two empty lists.
    ASSERT_EQ(workerScroll.size(), 4);
    EXPECT_EQ(joined(workerScroll), joined(expectedScroll));
    EXPECT_EQ(blank, scroll.GetTrailingBlankWidth());
    EXPECT_EQ(lineHeight, 16);
    ASSERT_EQ(workerPages.size(), 2);
    EXPECT_EQ(joined(workerPages), joined(expectedPages));
}

TEST_F(RtfMakerTest, AnErrorInsideTheMakerReachesTheCaller)
{
    // An exception that leaves a thread's function ends the program, so it is caught in the worker
    // and carried over to this thread.
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            SafeRtfMaker maker(true, true, TColorFilter());
            maker.SetRtfText(unifontRtf(QStringLiteral("Hello")), 80, 16);
            // 5 is no valid alignment and is meant to raise the error here, unlike GetPage in page
            // mode, which treats an unknown value as bottom.
            maker.GetAllScrollPages(TVertAlignment(5));
        } catch (...) {
            error = std::current_exception();
        }
    });
    worker.join();
    // Must stop the test when nothing was caught, since rethrowing a null exception_ptr is
    // undefined.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), QvError);
}

TEST_F(RtfMakerTest, MissingFileGivesNoPagesAndNoError)
{
    QTemporaryDir folder;
    for (bool scrollMode : {true, false}) {
        RtfMaker maker(scrollMode, true);
        EXPECT_EQ(maker.LoadRtfFile(folder.filePath(QStringLiteral("gone.rtf")), 80, 32), 0) << scrollMode;
    }
}

TEST_F(RtfMakerTest, PageModePrefersTheCompanion)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("item.rtf"));
    writeFile(file, unifontRtf(QStringLiteral("from the RTF file")).toLatin1());

    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("from the companion "));
    cursor.insertImage(QImage(QSize(6, 6), QImage::Format_RGB32));
    // The companion's name is the whole file name plus .rvf, so item.rtf goes with item.rtf.rvf.
    // The two files hold different texts, which shows which one was loaded.
    RvfFile::write(document, file + QStringLiteral(".rvf"));

    RtfMaker pages(false, false);
    pages.LoadRtfFile(file, 160, 32);
    // The picture appears in the plain text as the object replacement character U+FFFC.
    EXPECT_EQ(pages.GetEdit().GetText(), QStringLiteral("from the companion ") + QChar(0xFFFC));
    // Scroll mode reads only the file itself.
    RtfMaker scroll(true, false);
    scroll.LoadRtfFile(file, 160, 32);
    EXPECT_EQ(scroll.GetEdit().GetText(), QStringLiteral("from the RTF file"));
}

TEST_F(RtfMakerTest, UnreadableCompanionFallsBackToTheRtf)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("item.rtf"));
    writeFile(file, unifontRtf(QStringLiteral("from the RTF file")).toLatin1());
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("companion"));
    const QString companion = file + QStringLiteral(".rvf");
    RvfFile::write(document, companion);
    const QByteArray good = readFile(companion);
    // Pins the start of the file: the letters QVRV, then the version as two bytes, low byte first.
    // The edits below depend on these offsets: the version at 4, the length at 6 and the content
    // from 10.
    ASSERT_EQ(good.left(6), TestSupport::hex("51 56 52 56 01 00"));

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    QByteArray newerVersion = good;
    newerVersion[4] = 3;
    QByteArray damaged = good;
    // Flips one bit in the third content byte. The file's size and header stay right, so only a
    // check of the content can notice it.
    damaged[12] = char(damaged[12] ^ 0x20);
    QByteArray longer = good;
    longer[6] = char(longer[6] + 1);
    const Case cases[] = {
        {"another program's", QByteArrayLiteral("-8 1 3\n0 0 1 0 0 0\ncompanion")},
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() - 3)},
        {"newer version", newerVersion},
        {"damaged", damaged},
        {"length past the end", longer},
        {"RTF inside, not ours", QByteArrayLiteral("QVRV\x01\x00\x05\x00\x00\x00hello") + QByteArray(2, '\0')},
    };
    for (const Case &c : cases) {
        writeFile(companion, c.bytes);
        QTextDocument probe;
        // Reading is tried directly first, so a failing case shows whether the reader accepted bad
        // bytes or the maker did not fall back.
        EXPECT_FALSE(RvfFile::read(companion, probe)) << c.name;
        RtfMaker maker(false, false);
        maker.LoadRtfFile(file, 160, 32);
        EXPECT_EQ(maker.GetEdit().GetText(), QStringLiteral("from the RTF file")) << c.name;
    }
}

TEST(RvfFile, RoundTripKeepsTextFormatsAndPictures)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("宋体")});
    format.setFontPointSize(12);
    format.setForeground(QColor(0, 255, 0));
    cursor.insertText(QStringLiteral("欢迎 welcome"), format);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    // The image format refers to its picture only by name, so the picture must be a resource of
    // the document under that same name.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), picture);
    QTextImageFormat image;
    image.setName(QStringLiteral("p"));
    image.setWidth(3);
    image.setHeight(2);
    cursor.insertImage(image);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("doc.rtf.rvf"));
    RvfFile::write(document, name);
    QTextDocument back;
    ASSERT_TRUE(RvfFile::read(name, back));
    EXPECT_EQ(back.toPlainText(), document.toPlainText());
    QTextCursor probe(&back);
    // charFormat describes the character before the cursor, so position 1 gives the format of the
    // first character.
    probe.setPosition(1);
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(0, 255, 0));
    EXPECT_EQ(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
    // characterCount includes the final paragraph separator, so one less is the end of the text,
    // just behind the picture.
    probe.setPosition(back.characterCount() - 1);
    const QTextImageFormat backImage = probe.charFormat().toImageFormat();
    ASSERT_TRUE(backImage.isValid());
    // Looks the picture up under the name found in the document read back, so the test does not
    // require the name "p" to survive.
    const QImage backPicture = back.resource(QTextDocument::ImageResource, QUrl(backImage.name())).value<QImage>();
    EXPECT_EQ(backPicture.size(), QSize(3, 2));
    EXPECT_EQ(backPicture.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
}

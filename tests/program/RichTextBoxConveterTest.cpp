#include "EasyOleRichEdit.h"
#include "QvError.h"
#include "RichTextFormatter.h"
#include "RichTextTestSupport.h"
#include "RtfTestSupport.h"
#include "TestSupport.h"

#include <QTextTable>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace RichTextTest;

namespace {

// Unifont's upper half block fills the top 8 rows of its 8 × 16 cell, so lit
// rows show exactly where a line was placed.
const QString Blocks = QString(3, QChar(0x2580));

struct LitRows
{
    int first = -1;
    int last = -1;
};

LitRows litRows(const TLedBitmap &image, QRgb background)
{
    LitRows rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.image().pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                if (rows.first < 0)
                    rows.first = y;
                rows.last = y;
                break;
            }
        }
    }
    return rows;
}

const QString PageTooLarge = QStringLiteral("页面图像太大，无法生成！");

// The message of the QvError that paging raised; what any other exception
// says, so that one escaping the converter fails the test instead of ending it.
QString errorOfPaging(const std::function<void()> &action)
{
    try {
        return TestSupport::errorOf(action);
    } catch (const std::exception &error) {
        return QStringLiteral("not a QvError: ") + QString::fromLocal8Bit(error.what());
    }
}

class ConveterTest : public ::testing::Test
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }

    TEasyOleRichEdit edit;
    TRichTextBoxConveter converter;
};

struct ScrollCase
{
    const char *name;
    QString rtf;
    int width;
    int lines;   // wrapped at the width
    int screens; // of the single line
    int blank;
};

// One line of many runs, each a format of its own, with tabs, a picture, a
// stretch of smaller text and every decoration among them.
QString manyRunsRtf(const QStringList &words, const QString &paragraph = QString())
{
    const QString decorations[] = {"", "\\ul ", "", "\\cb2 ", "", "\\strike ", "", "\\expndtw40 ", "", "\\b "};
    QString body;
    for (int i = 0; i < 120; ++i) {
        QString run = QStringLiteral("\\cf%1 ").arg(1 + i % 3) + decorations[i % 10];
        if (i >= 40 && i < 80)
            run += QStringLiteral("\\fs16 ");
        if (i % 17 == 8)
            run += QStringLiteral("\\tab ");
        if (i == 50)
            run += QStringLiteral("{\\pict\\pngblip\\picw4\\pich4\\picwgoal150\\pichgoal120 %1}")
                       .arg(QString::fromLatin1(RtfTestSupport::pngHex(RtfTestSupport::sampleImage())));
        body += QLatin1Char('{') + run + words[i % words.size()] + QLatin1Char('}');
    }
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;"
                          "\\red0\\green255\\blue0;\\red255\\green255\\blue0;}\\pard%1\\f0\\fs24 %2\\par}")
        .arg(paragraph, body);
}

} // namespace

TEST_F(ConveterTest, ScrollScreensAndTrailingBlank)
{
    const ScrollCase cases[] = {
        // 144 pixels of text span two screens of 80, 16 pixels stay empty.
        {"18 Latin", unifontRtf(QString(18, 'A')), 80, 2, 2, 16},
        // 80 pixels fill one screen exactly.
        {"5 Chinese", unifontRtf(chinese(5)), 80, 1, 1, 0},
        {"fits one screen", unifontRtf(QStringLiteral("Hello")), 80, 1, 1, 40},
        // Word wrapping wastes line ends: three lines, but the 128-pixel line spans two screens.
        {"wrapped words", unifontRtf(QStringLiteral("AAAAAA BBBBBB CCCC")), 80, 3, 2, 16},
        // One character is one line at any width: its own width counts.
        {"one character", unifontRtf(QStringLiteral("W")), 80, 1, 1, 72},
        // Two paragraphs never become one line: the line count stays, nothing is blank.
        {"two paragraphs",
         QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}\\f0\\fs24 AAAAAAAAAAAA\\par BB\\par}"), 80, 3, 3, 0},
        {"empty", QString(), 80, 0, 0, 0},
    };
    for (const ScrollCase &c : cases) {
        edit.SetRTF(c.rtf);
        EXPECT_EQ(converter.Paginate(edit, c.width, true, 32), c.lines) << c.name;
        EXPECT_EQ(converter.PaginateSingleLine(edit, c.width, 32), c.screens) << c.name;
        EXPECT_EQ(int(converter.Pages.size()), c.screens) << c.name;
        int tallest = 0;
        EXPECT_EQ(converter.MeasureTrailingBlank(edit, c.width, 32, tallest), c.blank) << c.name;
        EXPECT_EQ(tallest, c.screens > 0 ? 16 : 0) << c.name;
        EXPECT_FALSE(converter.Probing) << c.name;
    }
}

TEST_F(ConveterTest, WidthOrHeightNotPositiveGivesNoPages)
{
    edit.SetRTF(unifontRtf(QStringLiteral("Hello")));
    EXPECT_EQ(converter.Paginate(edit, 0, true, 32), 0);
    EXPECT_EQ(converter.Paginate(edit, 80, false, -1), 0);
    EXPECT_EQ(converter.PaginateSingleLine(edit, -5, 32), 0);
}

TEST_F(ConveterTest, PagesOfWrappedTextHoldWholeLinesAndAtLeastOne)
{
    // 5 lines of 10 characters at width 80, 16 pixels each.
    edit.SetRTF(unifontRtf(QString(50, 'A')));
    ASSERT_EQ(converter.Paginate(edit, 80, false, 40), 3);
    const int expected[][4] = {{1, 0, 20, 32}, {2, 20, 40, 32}, {3, 40, 50, 16}};
    for (int i = 0; i < 3; ++i) {
        const TRtfPageInfo &page = converter.Pages[std::size_t(i)];
        EXPECT_EQ(page.PageNo, expected[i][0]);
        EXPECT_EQ(page.StartPos, expected[i][1]);
        EXPECT_EQ(page.EndPos, expected[i][2]);
        EXPECT_EQ(page.Height, expected[i][3]);
        EXPECT_EQ(page.SingleLine, 0);
    }
    // A page lower than a line still takes one line.
    EXPECT_EQ(converter.Paginate(edit, 80, false, 10), 5);
}

TEST_F(ConveterTest, TablesBreakBetweenRows)
{
    const QString row = QStringLiteral("\\trowd\\trgaph60\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx900"
                                       "\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx1800\\pard\\intbl R%1A\\cell R%1B\\cell\\row ");
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}\\f0\\fs24 Top\\par ");
    for (int r = 1; r <= 6; ++r)
        rtf += row.arg(r);
    edit.SetRTF(rtf + QStringLiteral("\\pard After\\par}"));
    QTextFrame *root = edit.document().rootFrame();
    QTextTable *table = nullptr;
    for (QTextFrame *frame : root->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows(), 6);

    QSet<int> rowStarts;
    for (int r = 0; r < table->rows(); ++r)
        rowStarts.insert(table->cellAt(r, 0).firstPosition());
    const int pages = converter.Paginate(edit, 130, false, 40);
    ASSERT_GE(pages, 3);
    for (const TRtfPageInfo &page : converter.Pages) {
        const bool atRow = rowStarts.contains(page.StartPos);
        const bool outsideTable = page.StartPos < table->firstPosition() || page.StartPos > table->lastPosition();
        const bool atParagraph = outsideTable && edit.document().findBlock(page.StartPos).position() == page.StartPos;
        EXPECT_TRUE(page.StartPos == 0 || atRow || atParagraph) << page.PageNo;
        EXPECT_LE(page.Height, 40) << page.PageNo;
    }
    // A page lower than a row still takes one.
    EXPECT_EQ(converter.Paginate(edit, 130, false, 4), 8);
}

TEST_F(ConveterTest, VerticalOffsetOfScrollScreens)
{
    struct Case
    {
        TVertAlignment alignment;
        int height;
        int firstLit;
        int lastLit;
    };
    const Case cases[] = {
        {vaTop, 32, 0, 7},
        {vaCenter, 32, 8, 15},
        {vaBottom, 32, 16, 23},
        // A line taller than the screen: (11 − 16) / 2 = −2, toward zero.
        {vaCenter, 11, 0, 5},
        {vaBottom, 11, 0, 2},
    };
    edit.SetRTF(unifontRtf(Blocks));
    for (const Case &c : cases) {
        ASSERT_EQ(converter.PaginateSingleLine(edit, 80, c.height), 1);
        const TLedBitmap page = converter.GetScrollPage(edit, 80, c.alignment, 1, c.height);
        const LitRows rows = litRows(page, converter.BackgroundColor);
        EXPECT_EQ(rows.first, c.firstLit) << int(c.alignment) << " " << c.height;
        EXPECT_EQ(rows.last, c.lastLit) << int(c.alignment) << " " << c.height;
    }
}

TEST_F(ConveterTest, UnknownAlignmentRaises)
{
    edit.SetRTF(unifontRtf(Blocks));
    converter.PaginateSingleLine(edit, 80, 32);
    EXPECT_THROW(converter.GetScrollPage(edit, 80, TVertAlignment(3), 1, 32), QvError);
    converter.Paginate(edit, 80, false, 32);
    EXPECT_THROW(converter.GetPage(edit, 80, TVertAlignment(9), 1, 32), QvError);
}

TEST_F(ConveterTest, PageNumbersOutsideTheRecordsGiveNil)
{
    edit.SetRTF(unifontRtf(QString(18, 'A')));
    ASSERT_EQ(converter.PaginateSingleLine(edit, 80, 32), 2);
    for (int pageNo : {-1, 0, 3, 1000}) {
        EXPECT_TRUE(converter.GetScrollPage(edit, 80, vaTop, pageNo, 32).isNull()) << pageNo;
        EXPECT_TRUE(converter.GetPage(edit, 80, vaTop, pageNo, 32).isNull()) << pageNo;
    }
    EXPECT_FALSE(converter.GetScrollPage(edit, 80, vaTop, 2, 32).isNull());
}

TEST_F(ConveterTest, ScrollScreensSideBySideAreTheWholeStrip)
{
    struct Case
    {
        const char *name;
        QString rtf;
        TVertAlignment alignment;
    };
    const Case cases[] = {
        {"Chinese", unifontRtf(chinese(23)), vaCenter},
        {"Latin with spacing", unifontRtf(QStringLiteral("Quorvel LED sign, line one")), vaBottom},
        {"centred", unifontRtf(QStringLiteral("AAAAAA BBBBBB CCCC"), QColor(0, 255, 0), QStringLiteral("\\qc")), vaTop},
        // Each paragraph is a line of its own; both fit the screen's height.
        {"two paragraphs",
         QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                        "\\f0\\fs16\\cf1 first paragraph of text\\par second\\par}"),
         vaTop},
        {"decorated",
         QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;"
                        "\\red0\\green255\\blue0;}\\f0\\fs24\\cf1 plain \\ul underlined\\ulnone  \\cb2 shaded\\cb0  "
                        "\\strike struck\\strike0  {\\expndtw40 spaced} {\\fs18 small} \\b bold\\b0  "
                        "{\\pict\\pngblip\\picw4\\pich4\\picwgoal150\\pichgoal120 %1} end\\par}")
             .arg(QString::fromLatin1(RtfTestSupport::pngHex(RtfTestSupport::sampleImage()))),
         vaCenter},
    };
    for (const Case &c : cases) {
        edit.SetRTF(c.rtf);
        const int screens = converter.PaginateSingleLine(edit, 80, 24);
        ASSERT_GE(screens, 2) << c.name;
        TLedBitmapDynArray pages;
        for (int pageNo = 1; pageNo <= screens; ++pageNo)
            pages.append(converter.GetScrollPage(edit, 80, c.alignment, pageNo, 24));

        // The strip as one render: the whole line over every screen at once.
        TLedBitmap strip(screens * 80, 24);
        strip.image().fill(converter.BackgroundColor);
        TFormatRange range;
        range.Surface = &strip.image();
        const int offset = c.alignment == vaTop ? 0 : c.alignment == vaCenter ? (24 - 16) / 2 : 24 - 16;
        range.Rect = QRect(0, offset, screens * 80, 24 - offset);
        edit.FormatRange(range, true);

        EXPECT_EQ(joined(pages), strip.image()) << c.name;
        EXPECT_GT(colours(strip).size(), 1) << c.name;
    }
}

// A justified line is drawn from the whole line (its spaces may stretch), any
// other line of many runs from parts of it laid out alone. A scroll line is
// never stretched: both ways must give the same screens, pixel for pixel.
TEST_F(ConveterTest, ALongLineDrawnInPartsEqualsItDrawnWhole)
{
    const auto screens = [this](const QString &rtf) {
        edit.SetRTF(rtf);
        TLedBitmapDynArray pages;
        for (int pageNo = 1, count = converter.PaginateSingleLine(edit, 80, 24); pageNo <= count; ++pageNo)
            pages.append(converter.GetScrollPage(edit, 80, vaCenter, pageNo, 24));
        return joined(pages);
    };
    const QStringList cases[] = {
        {"ab ", "c", " de", "fgh", "  ", "i j", "e\\u173?"}, // a soft hyphen where a part ends
        {"Quorvel ", "\\u27426?\\u36814?", "x", "\\u20809? "},
        {"ab ", "c "}, // underlined spaces where a part ends
        {"ab", "\\u1488?\\u1489? ", "\\u1490? 12 ", "\\u1491?"}, // right to left in places
    };
    for (const QStringList &words : cases) {
        const QImage whole = screens(manyRunsRtf(words, QStringLiteral("\\qj")));
        const QImage parts = screens(manyRunsRtf(words));
        EXPECT_GT(whole.width(), 30 * 80) << words.join('|').toStdString();
        EXPECT_EQ(parts, whole) << words.join('|').toStdString();
        EXPECT_GE(colours(TLedBitmap(parts)).size(), 4) << words.join('|').toStdString();
    }
}

TEST_F(ConveterTest, ScreensWhoseStripWouldPassTheLargestWidthAreRefused)
{
    // Five paragraphs are five lines at any width; five screens of this
    // width would be a strip wider than any image can be.
    const QString paragraphs = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}\\f0\\fs24 A\\par B\\par C\\par D\\par E}");
    constexpr int Wide = 536'870'928;
    edit.SetRTF(paragraphs);
    EXPECT_EQ(errorOfPaging([&] { converter.PaginateSingleLine(edit, Wide, 16); }), PageTooLarge);
    int tallest = 0;
    EXPECT_EQ(errorOfPaging([&] { converter.MeasureTrailingBlank(edit, Wide, 16, tallest); }), PageTooLarge);
    EXPECT_EQ(errorOfPaging([&] { converter.PaginateSingleLine(edit, std::numeric_limits<int>::max(), 16); }),
              PageTooLarge);

    // The same text at a width whose strip fits is paged as always.
    EXPECT_EQ(converter.PaginateSingleLine(edit, 100'000, 16), 5);
}

TEST_F(ConveterTest, TrailingBlankIsLeftByTheNarrowestWidthOfOneLine)
{
    // Texts whose one line needs more or less than its glyphs' advances:
    // slanted and heavier glyphs reach past them, spaces at the end do not
    // count. The line height is the tallest font's, wherever its run is.
    const struct
    {
        const char *name;
        QString rtf;
        int tallest;
    } cases[] = {
        {"upright", unifontRtf(QStringLiteral("Wide line of text WW")), 16},
        {"slanted", unifontRtf(QStringLiteral("{\\i Wide slanted line fff}")), 16},
        {"slanted end only", unifontRtf(QStringLiteral("Upright then {\\i slanted f}")), 16},
        {"bold and slanted", unifontRtf(QStringLiteral("{\\b\\i Heavy WWWW jjjj fff}")), 16},
        {"spaced", unifontRtf(QStringLiteral("{\\expndtw60 Spaced out letters}")), 16},
        {"trailing spaces", unifontRtf(QStringLiteral("Words then spaces     ")), 16},
        {"Chinese and Latin", unifontRtf(chinese(7) + QStringLiteral(" and f")), 16},
        {"taller run last", unifontRtf(QStringLiteral("Small {\\cf0 small} small {\\fs48 Big}")), 32},
    };
    constexpr int Width = 72;
    for (const auto &c : cases) {
        edit.SetRTF(c.rtf);
        int narrowest = 1;
        while (converter.Paginate(edit, narrowest, true, 32) != 1)
            ++narrowest;
        const int screens = converter.PaginateSingleLine(edit, Width, 32);
        ASSERT_GT(screens, 1) << c.name;
        int tallest = 0;
        EXPECT_EQ(converter.MeasureTrailingBlank(edit, Width, 32, tallest), screens * Width - narrowest) << c.name;
        EXPECT_EQ(tallest, c.tallest) << c.name;
    }
}

// The search for the narrowest width of one line skips the layouts of the
// widths a text is known to wrap at. What is known must never say a text
// wraps where its layout keeps it on one line, and for a plain line it must
// be known just below the line's own width, or the layouts are not spared.
TEST_F(ConveterTest, KnownToWrapOnlyWhereTheLayoutWraps)
{
    const QString table = QStringLiteral("\\trowd\\cellx2400\\pard\\intbl Cell of a table\\cell\\row\\pard");
    const struct
    {
        const char *name;
        QString rtf;
        bool knownJustBelow;
    } cases[] = {
        {"upright", unifontRtf(QStringLiteral("Wide line of text WW")), true},
        // Its last glyph reaches past its advance: only a layout tells.
        {"slanted end", unifontRtf(QStringLiteral("Upright then {\\i slanted fff}")), false},
        {"colour runs", manyRunsRtf({QStringLiteral("ab"), chinese(2), QStringLiteral("c d")}), true},
        {"Chinese", unifontRtf(chinese(12)), true},
        {"leading spaces", unifontRtf(QStringLiteral("      Spaces then words")), true},
        // Spaces at the end count in the width but may reach past the room.
        {"trailing spaces", unifontRtf(QStringLiteral("Words then spaces     ")), false},
        {"indented", unifontRtf(QStringLiteral("Indented line of text"), QColor(255, 0, 0), QStringLiteral("\\li160\\ri80")),
         true},
        {"one character among spaces", unifontRtf(QStringLiteral("   W   ")), false},
        {"a tab and one character", unifontRtf(QStringLiteral("\\tab W")), false},
        {"hanging first line", unifontRtf(QStringLiteral("Hanging line of text"), QColor(255, 0, 0), QStringLiteral("\\li0\\fi-320")),
         false},
        {"table", unifontRtf(table), false},
    };
    constexpr int Wide = 4000;
    for (const auto &c : cases) {
        edit.SetRTF(c.rtf);
        RichTextFormatter &formatter = edit.Formatter();
        const int natural = std::max(formatter.firstLineWidth(Wide), 4);
        for (int width = natural - 12; width <= natural + 1; ++width) {
            if (!formatter.knownToWrap(width))
                continue;
            TEasyOleRichEdit fresh;
            fresh.SetRTF(c.rtf);
            TRichTextBoxConveter laidOut;
            EXPECT_GT(laidOut.Paginate(fresh, width, true, 32), 1) << c.name << " at " << width;
        }
        EXPECT_EQ(formatter.knownToWrap(natural - 1), c.knownJustBelow) << c.name;
        EXPECT_FALSE(formatter.knownToWrap(Wide)) << c.name;
    }
}

// The searches halve where the description steps by page widths: a long
// word-wrapped text is one line at hundreds of widths. They must find what
// stepping finds, also where a strip width is not a multiple of the page.
TEST_F(ConveterTest, ScrollSearchesFindWhatSteppingByPageWidthsFinds)
{
    QString words;
    for (int n = 0; n < 90; ++n)
        words += QStringLiteral("w%1 ").arg(n % 7 == 0 ? QStringLiteral("ide") : QString::number(n));
    const struct
    {
        const char *name;
        QString rtf;
        int width;
    } cases[] = {
        {"wrapped words", unifontRtf(words.trimmed()), 80},
        {"wrapped words, odd page", unifontRtf(words.trimmed()), 77},
        {"slanted words", unifontRtf(QStringLiteral("{\\i ") + words.trimmed() + QStringLiteral(" f}")), 64},
        {"Chinese", unifontRtf(chinese(40)), 48},
        {"two paragraphs", QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}\\f0\\fs24 ") + words
                               + QStringLiteral("\\par BB\\par}"),
         80},
    };
    for (const auto &c : cases) {
        edit.SetRTF(c.rtf);
        TEasyOleRichEdit stepped;
        stepped.SetRTF(c.rtf);
        TRichTextBoxConveter reference;
        const auto oneLine = [&](int width) { return width > 0 && reference.Paginate(stepped, width, true, 32) == 1; };
        const int lines = reference.Paginate(stepped, c.width, true, 32);
        ASSERT_GT(lines, 1) << c.name;
        int width = (lines - 1) * c.width;
        while (oneLine(width))
            width -= c.width;
        const int screens = (width + c.width) / c.width;
        int narrowest = (lines - 1) * c.width;
        if (oneLine(narrowest)) {
            do
                narrowest -= c.width;
            while (oneLine(narrowest));
        }
        narrowest += c.width;
        if (oneLine(narrowest)) {
            do
                --narrowest;
            while (oneLine(narrowest));
            ++narrowest;
        }

        EXPECT_EQ(converter.PaginateSingleLine(edit, c.width, 32), screens) << c.name;
        int tallest = 0;
        EXPECT_EQ(converter.MeasureTrailingBlank(edit, c.width, 32, tallest), std::max(0, screens * c.width - narrowest))
            << c.name;
    }
}

/*
 * Builds RTF from a list of paragraphs, lays it out with RtfMaker as one scrolling line and scans
 * the resulting pages pixel by pixel. The number of screens and the blank at the end are worked
 * out from a fixed glyph width, so SetUp first checks that the pinned font is there. Each case
 * runs with the maker's second constructor flag off and on, and both must give the same screens.
 */
#include "TestSupport.h"
#include "uColorFilter.h"
#include "uRtfMaker.h"

#include <QStringList>
#include <gtest/gtest.h>

// A subtitle of several paragraphs is one line on the sign: its screens are
// the screens that line spans, and none of them is dark.
namespace {

constexpr QRgb OffRgb = 0x444444;
constexpr int Width = 320;
constexpr int Height = 128;
constexpr int GlyphWidth = 8; // Unifont at 12 pt: 16 pixels high
constexpr int LineHeight = 16;

QString paragraphsRtf(const QStringList &paragraphs, bool finalMark)
{
    // The space after a control word such as \cf1 or \par only ends that word in RTF, so it adds
    // no blank to the text.
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                 "\\f0\\fs24\\cf1 ");
    rtf += paragraphs.join(QStringLiteral("\\par "));
    return rtf + (finalMark ? QStringLiteral("\\par}") : QStringLiteral("}"));
}

struct LitRows
{
    int first = -1;
    int last = -1;
};

// Grey background and black both count as dark. first is set once and last moves down with each
// lit row; a fully dark page leaves both at -1.
LitRows litRows(const QImage &page)
{
    LitRows rows;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb colour = page.pixel(x, y) & 0xFFFFFF;
            if (colour != OffRgb && colour != 0) {
                rows.first = rows.first < 0 ? y : rows.first;
                rows.last = y;
                break;
            }
        }
    }
    return rows;
}

struct SubtitleCase
{
    const char *name;
    QStringList paragraphs;
    bool finalMark;
};

void PrintTo(const SubtitleCase &c, std::ostream *out)
{
    *out << c.name;
}

class SubtitleParagraphsTest : public ::testing::TestWithParam<SubtitleCase>
{
protected:
    void SetUp() override { TestSupport::expectPinnedFontAvailable(); }

    TColorFilter::SettingsGuard m_oneColourSign{GetColorFilter(), {1, 0, 28}};
};

TEST_P(SubtitleParagraphsTest, TheParagraphsFollowEachOtherOnOneLineAndEveryScreenShowsSome)
{
    const QStringList &paragraphs = GetParam().paragraphs;
    // One space between paragraphs.
    const int lineWidth = GlyphWidth * int(paragraphs.join(QLatin1Char(' ')).size());
    // Rounds up: three paragraphs of 24 letters and two spaces are 74 * 8 = 592 pixels, which need
    // 2 screens and leave 640 - 592 = 48 blank.
    const int screens = (lineWidth + Width - 1) / Width;
    for (const bool measured : {false, true}) {
        RtfMaker maker(true, measured);
        maker.SetBackgroundColor(0xFF444444u);
        ASSERT_EQ(maker.SetRtfText(paragraphsRtf(paragraphs, GetParam().finalMark), Width, Height), screens);
        if (measured)
            EXPECT_EQ(maker.GetTrailingBlankWidth(), screens * Width - lineWidth);
        const TLedBitmapDynArray pages = maker.GetAllScrollPages(vaCenter);
        ASSERT_EQ(pages.size(), screens);
        for (int pageNo = 1; pageNo <= screens; ++pageNo) {
            const LitRows rows = litRows(pages[pageNo - 1].image());
            // Must stop here: a dark page has -1 - -1 = 0, which would pass the height check
            // below.
            ASSERT_GE(rows.first, 0) << "screen " << pageNo << " is dark";
            EXPECT_LT(rows.last - rows.first, LineHeight) << "screen " << pageNo << " holds more than one line";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SubtitleParagraphsTest,
    ::testing::Values(
        SubtitleCase{"OneParagraph", {QStringLiteral("line one")}, true},
        SubtitleCase{"TwoParagraphs", {QStringLiteral("line one"), QStringLiteral("line two")}, true},
        SubtitleCase{"ThreeParagraphs", {QStringLiteral("line one"), QStringLiteral("line two"), QStringLiteral("line three")},
                     true},
        SubtitleCase{"ThreeParagraphsWithoutFinalMark",
                     {QStringLiteral("line one"), QStringLiteral("line two"), QStringLiteral("line three")}, false},
        SubtitleCase{"ThreeLongParagraphs", {QString(24, QLatin1Char('A')), QString(24, QLatin1Char('B')),
                                             QString(24, QLatin1Char('C'))},
                     true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

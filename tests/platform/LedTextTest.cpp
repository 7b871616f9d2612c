#include "LedText.h"
#include "TestSupport.h"

#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

TEST(LedText, PinnedTestFontIsInstalled)
{
    TestSupport::expectPinnedFontAvailable();
}

TEST(LedText, MapsStoredWindowsNamesToInstalledFamilies)
{
    struct Case
    {
        QString stored;
        QString family;
    };
    const Case cases[] = {
        {QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("新宋体"), QStringLiteral("AR PL UMing CN")},
        {QStringLiteral("黑体"), QStringLiteral("WenQuanYi Zen Hei")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Unifont"), QStringLiteral("Unifont")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LedText::resolveFamily(c.stored), c.family) << c.stored.toStdString();
        EXPECT_EQ(LedText::actualFamily(LedText::makeFont(c.stored, 12)), c.family)
            << "family not installed: " << c.family.toStdString();
    }
}

TEST(LedText, PointsBecomePixelsAt96Dpi)
{
    EXPECT_EQ(LedText::pointsToPixels(12), 16);
    EXPECT_EQ(LedText::pointsToPixels(9), 12);
    EXPECT_EQ(LedText::pointsToPixels(11), 15); // 14.67 rounds up
    EXPECT_EQ(LedText::pointsToPixels(10), 13); // 13.33 rounds down
}

TEST(LedText, DrawsTextWithoutIntermediateColours)
{
    TestSupport::expectPinnedFontAvailable();
    QImage image = LedText::makeImage(64, 16);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        LedText::preparePainter(painter);
        QFont font = TestSupport::pinnedFont(16);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        painter.drawText(0, LedText::metrics(font).ascent(), QStringLiteral("Ab显示"));
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_EQ(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 0, 0)}));
}

TEST(LedText, UnifontMeasuresOnItsSixteenPixelGrid)
{
    TestSupport::expectPinnedFontAvailable();
    const QFontMetrics m = LedText::metrics(TestSupport::pinnedFont(16));
    EXPECT_EQ(m.horizontalAdvance(QStringLiteral("A")), 8);
    EXPECT_EQ(m.horizontalAdvance(QStringLiteral("显")), 16);
    EXPECT_EQ(m.height(), 16);
}

TEST(LedText, ImagesAre96Dpi)
{
    const QImage image = LedText::makeImage(4, 4);
    EXPECT_EQ(image.logicalDpiX(), 96);
    EXPECT_EQ(image.logicalDpiY(), 96);
}

namespace {

// The separate bands of lit pixel rows: each horizontal stroke of 一, 二
// and 三 makes one.
int litBands(const QImage &image)
{
    int bands = 0;
    bool previousLit = false;
    for (int y = 0; y < image.height(); ++y) {
        bool lit = false;
        for (int x = 0; x < image.width() && !lit; ++x)
            lit = (image.pixel(x, y) & 0xFFFFFF) != 0;
        if (lit && !previousLit)
            ++bands;
        previousLit = lit;
    }
    return bands;
}

QImage drawnAlone(const QFont &font, const QString &text)
{
    const QSize extent = LedText::textExtent(font, text);
    QImage image = LedText::makeImage(extent.width() + 8, extent.height() + 8);
    image.fill(Qt::black);
    QPainter painter(&image);
    LedText::preparePainter(painter);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    LedText::drawTextAt(painter, 4, 4, text);
    return image;
}

} // namespace

// Small text keeps every stroke, in the faces that imports write, whether
// the face draws the Chinese glyphs itself or they come from a fallback.
TEST(LedText, SmallGlyphsKeepEveryStroke)
{
    const std::pair<QString, int> glyphs[] = {{QStringLiteral("一"), 1}, {QStringLiteral("二"), 2},
                                              {QStringLiteral("三"), 3}};
    const QString storedNames[] = {QStringLiteral("Courier New"), QStringLiteral("Arial"),
                                   QStringLiteral("Times New Roman"), QStringLiteral("宋体"), QStringLiteral("黑体")};
    // The Latin faces lack Chinese: fontconfig falls back to this one.
    ASSERT_EQ(LedText::actualFamily(QFont(QStringLiteral("WenQuanYi Zen Hei"))), QStringLiteral("WenQuanYi Zen Hei"));
    for (const QString &stored : storedNames) {
        ASSERT_EQ(LedText::actualFamily(LedText::makeFont(stored, 10)), LedText::resolveFamily(stored))
            << "family not installed for " << stored.toStdString();
        for (int points = 9; points <= 12; ++points) {
            const QFont font = LedText::makeFont(stored, points);
            for (const auto &[glyph, strokes] : glyphs)
                EXPECT_EQ(litBands(drawnAlone(font, glyph)), strokes)
                    << stored.toStdString() << ' ' << points << " pt " << glyph.toStdString();
            // Next to Latin text, drawn in one call, as a line of a region is.
            const QImage line = drawnAlone(font, QStringLiteral("一") + QStringLiteral("_"));
            EXPECT_EQ(litBands(line.copy(0, 0, 4 + LedText::textExtent(font, QStringLiteral("一")).width(), line.height())),
                      1)
                << stored.toStdString() << ' ' << points << " pt beside Latin";
        }
    }
}

// No installed family has a character of CJK extension H (Unifont draws
// nearly everything else): Qt draws a box for it, and the box stays in the
// run of the text around it.
constexpr char32_t NoFamilyHasIt = 0x31350;

TEST(LedText, ACharacterNoFamilyHasIsOneRunOfTheFont)
{
    const QFont font = LedText::makeFont(QStringLiteral("宋体"), 24);
    const QString text = QStringLiteral("a") + QString::fromUcs4(&NoFamilyHasIt, 1) + QStringLiteral("b");
    const QList<LedText::FontRun> runs = LedText::fontRuns(font, text);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].length, text.size());
}

// A line can reach as far as any font that draws a character of it: a
// Chinese character in a Latin font comes from a Chinese family, a character
// no family has is a box of the font's size.
TEST(LedText, TextMeasuresReachAsFarAsTheFontsThatDrawIt)
{
    QFont latin(QStringLiteral("Liberation Sans"));
    latin.setPixelSize(100);
    const LedText::TextMeasures own = LedText::measureText(latin, LedText::Dpi, {U'a'});
    const LedText::TextMeasures chinese = LedText::measureText(latin, LedText::Dpi, {U'a', U'字'});
    EXPECT_GT(chinese.extent.ascent + chinese.extent.descent + chinese.extent.leading,
              own.extent.ascent + own.extent.descent + own.extent.leading);
    EXPECT_GE(chinese.advances.value(U'字'), 99.0);
    const LedText::TextMeasures boxed = LedText::measureText(latin, LedText::Dpi, {NoFamilyHasIt});
    EXPECT_GE(boxed.extent.ascent, 100.0);
    EXPECT_GE(boxed.advances.value(NoFamilyHasIt), 100.0);
}

// What is measured once is kept: a text measured after its characters were
// measured one by one reaches as far as each of them did, fallback families
// and boxes included.
TEST(LedText, TextMeasuresOfKeptCharactersReachAsFarAsWhenMeasuredAlone)
{
    QFont latin(QStringLiteral("Liberation Sans"));
    latin.setPixelSize(77);
    const QList<char32_t> characters{U'a', U'字', NoFamilyHasIt};
    LedText::FontExtent reach;
    QHash<char32_t, qreal> advances;
    for (const char32_t character : characters) {
        const LedText::TextMeasures alone = LedText::measureText(latin, LedText::Dpi, {character});
        reach.include(alone.extent);
        advances.insert(character, alone.advances.value(character));
    }
    const LedText::TextMeasures together = LedText::measureText(latin, LedText::Dpi, characters);
    EXPECT_DOUBLE_EQ(together.extent.ascent, reach.ascent);
    EXPECT_DOUBLE_EQ(together.extent.descent, reach.descent);
    EXPECT_DOUBLE_EQ(together.extent.leading, reach.leading);
    EXPECT_EQ(together.advances, advances);
}

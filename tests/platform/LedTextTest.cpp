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

#include "LedText.h"
#include "RtfWriter.h"
#include "uColorFilter.h"
#include "uRtfMaker.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

// Small rich text keeps every stroke on the sign's pages, in the faces that
// Word imports write, whether a face draws the Chinese glyphs itself or they
// come from a fallback.
namespace {

constexpr QRgb OffRgb = 0x444444;

// The separate bands of lit pixel rows: each horizontal stroke of 一, 二
// and 三 makes one.
int litBands(const QImage &image)
{
    int bands = 0;
    bool previousLit = false;
    for (int y = 0; y < image.height(); ++y) {
        bool lit = false;
        for (int x = 0; x < image.width() && !lit; ++x) {
            const QRgb colour = image.pixel(x, y) & 0xFFFFFF;
            lit = colour != OffRgb && colour != 0;
        }
        if (lit && !previousLit)
            ++bands;
        previousLit = lit;
    }
    return bands;
}

QString rtfOf(const QString &family, int points, const QString &text)
{
    QTextDocument document;
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    format.setForeground(QColor(255, 0, 0));
    QTextCursor(&document).insertText(text, format);
    return RtfWriter::writeText(document);
}

struct StrokeCase
{
    QString family; // as a document stores it
    int points;
};

void PrintTo(const StrokeCase &c, std::ostream *out)
{
    *out << c.family.toStdString() << ' ' << c.points << " pt";
}

class SmallTextStrokesTest : public ::testing::TestWithParam<StrokeCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LedText::drawnFamily(GetParam().family), LedText::resolveFamily(GetParam().family))
            << "family not installed";
        // The Latin faces lack Chinese: fontconfig falls back to this one.
        ASSERT_EQ(LedText::actualFamily(QFont(QStringLiteral("WenQuanYi Zen Hei"))),
                  QStringLiteral("WenQuanYi Zen Hei"));
    }

    static constexpr std::pair<const char16_t *, int> Glyphs[] = {{u"一", 1}, {u"二", 2}, {u"三", 3}};

    TColorFilter::SettingsGuard m_oneColourSign{GetColorFilter(), {1, 0, 28}};
};

TEST_P(SmallTextStrokesTest, PagesKeepEveryStroke)
{
    for (const auto &[glyph, strokes] : Glyphs) {
        RtfMaker maker(false, false);
        ASSERT_EQ(maker.SetRtfText(rtfOf(GetParam().family, GetParam().points, QString::fromUtf16(glyph)), 64, 32), 1);
        EXPECT_EQ(litBands(maker.GetPage(1, vaTop, true).image()), strokes) << QString::fromUtf16(glyph).toStdString();
    }
}

TEST_P(SmallTextStrokesTest, ScrollScreensKeepEveryStroke)
{
    for (const auto &[glyph, strokes] : Glyphs) {
        // Beside Latin text of the same run, as a subtitle holds it.
        RtfMaker maker(true, true);
        const QString text = QStringLiteral("  ") + QString::fromUtf16(glyph);
        ASSERT_EQ(maker.SetRtfText(rtfOf(GetParam().family, GetParam().points, text), 64, 32), 1);
        EXPECT_EQ(litBands(maker.GetScrollPage(1, vaTop, true).image()), strokes)
            << QString::fromUtf16(glyph).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, SmallTextStrokesTest, ::testing::ValuesIn([] {
                             std::vector<StrokeCase> cases;
                             for (const QString family :
                                  {QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Liberation Serif"), QStringLiteral("宋体"), QStringLiteral("黑体")})
                                 for (int points = 9; points <= 12; ++points)
                                     cases.push_back({family, points});
                             return cases;
                         }()));

} // namespace

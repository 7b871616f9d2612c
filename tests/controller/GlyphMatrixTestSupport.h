#pragma once

#include "BuildContext.h"
#include "CardFileTestSupport.h"

#include "LedText.h"
#include "MatrixBase.h"
#include "MatrixWords.h"
#include "TestSupport.h"
#include "uBinaryMatrixInfo.h"
#include "uMonitorInfo.h"
#include "uRegionInfo.h"

#include <QPainter>

#include <memory>

// Helpers of the tests of the clock, dial, timing and temperature makers:
// regions in the pinned font, and the images the tests expect, sketched with
// the platform's text drawing at positions worked out by hand.
namespace GlyphMatrixTest {

inline constexpr std::uint32_t OffArgb = 0xFF444444;
inline constexpr std::int32_t WinRed = 0x0000FF;
inline constexpr std::int32_t WinGreen = 0x00FF00;

// Unifont at 12 points is 16 pixels: digits and Latin letters 8 wide,
// Chinese characters 16 wide, every line 16 high.
inline TLedFontRecord unifont(std::int32_t color = WinRed)
{
    TLedFontRecord font;
    font.Name = QString::fromLatin1(TestSupport::PinnedFamily);
    font.Size = 12;
    font.Color = color;
    return font;
}

// A region of `Kind` at (x, y), width × height, in a 256 × 128 program area,
// in the pinned font.
template <typename Kind>
std::unique_ptr<Kind> regionAt(int x, int y, int width, int height)
{
    TRegionBaseInfo place;
    place.Name = QStringLiteral("R1");
    place.SetX(x);
    place.SetY(y);
    place.SetWidth(width);
    place.SetHeight(height);
    auto region = std::make_unique<Kind>(nullptr, &place, nullptr, 256, 128);
    region->SetFont(unifont());
    return region;
}

// An unlit image with texts written on it.
class Sketch
{
public:
    explicit Sketch(QSize size) : m_image(LedText::makeImage(size.width(), size.height()))
    {
        m_image.fill(OffArgb);
    }

    // `text` in the pinned font, its cell's top-left corner at `at`.
    Sketch &text(QPoint at, const QString &text, QRgb color = qRgb(255, 0, 0))
    {
        QPainter painter(&m_image);
        LedText::preparePainter(painter);
        const QFont font = TestSupport::pinnedFont(16);
        painter.setFont(font);
        painter.setPen(QColor(color));
        painter.drawText(at.x(), at.y() + LedText::metrics(font).ascent(), text);
        return *this;
    }

    const QImage &image() const { return m_image; }
    // The words of the image for a one-colour sign.
    TUInt16DynArray words(const TMonitorInfo &sign) const
    {
        return PackMatrixWords(TLedBitmap(m_image), OffArgb, BuildContext(sign, BuildContext::CardWordOrder).WordLayout(1));
    }

private:
    QImage m_image;
};

// The description `matrix` makes of `region` for a one-colour sign.
template <typename Info>
std::unique_ptr<Info> describe(IMatrix &matrix, DataBase &region, const TMonitorInfo &sign)
{
    const BuildContext build(sign, BuildContext::CardWordOrder);
    matrix.SetBuildContext(&build);
    std::unique_ptr<BinaryMatrixInfo> info = matrix.MakeMatrixInfo(region, 1, sign.GetScreenRect());
    matrix.SetBuildContext(nullptr);
    auto *kind = dynamic_cast<Info *>(info.get());
    EXPECT_NE(kind, nullptr);
    info.release();
    return std::unique_ptr<Info>(kind);
}

// Pairs of card words, as the descriptions store positions.
template <std::size_t N>
std::vector<int> asInts(const std::array<std::uint16_t, N> &words)
{
    return std::vector<int>(words.begin(), words.end());
}

} // namespace GlyphMatrixTest

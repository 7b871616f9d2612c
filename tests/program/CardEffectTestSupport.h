#pragma once

#include "TestSupport.h"
#include "uDynamicEffect.h"
#include "uFlashTextRegionInfo.h"

#include <gtest/gtest.h>

#include <memory>

// Helpers of the tests of the card-side effects: flash-text regions in the
// pinned font and what a script adds up to.
namespace CardEffectTest {

inline constexpr std::int32_t WinRed = 0x0000FF;
inline constexpr QRgb Red = 0xFFFF0000;
inline constexpr QRgb Unlit = 0xFF444444;

// Unifont at 12 points is 16 pixels: Latin letters 8 wide, every line 16 high.
inline TLedFontRecord unifont()
{
    TLedFontRecord font;
    font.Name = QString::fromLatin1(TestSupport::PinnedFamily);
    font.Size = 12;
    font.Color = WinRed;
    return font;
}

// A flash-text region at (0, 0), width × height, in a program area of
// areaWidth × 128, showing `text` in the pinned font with effect `style`.
inline std::unique_ptr<TFlashTextRegionInfo> flashText(const QString &text, int style, int width = 64,
                                                      int height = 32, int areaWidth = 256)
{
    TRegionBaseInfo place;
    place.Name = QStringLiteral("F1");
    place.SetX(0);
    place.SetY(0);
    place.SetWidth(width);
    place.SetHeight(height);
    auto region = std::make_unique<TFlashTextRegionInfo>(nullptr, &place, nullptr, areaWidth, 128);
    region->SetFont(unifont());
    region->SetText(text);
    region->DisplayInfo().SetDisplayStyle(style);
    return region;
}

// A glyph of width × height, lit in red except for an unlit first column.
inline TLedBitmap glyphOf(int width, int height)
{
    TLedBitmap glyph(width, height, TLedBitmap::Format::Argb32);
    glyph.image().fill(Red);
    for (int y = 0; y < height; ++y)
        glyph.image().setPixel(0, y, Unlit);
    return glyph;
}

// Where the element is after all its steps, from its start.
inline QPoint wayOf(const ScriptElement &element)
{
    QPoint way;
    for (const ScriptLocus &locus : element.Loci)
        way += QPoint(locus.StepX, locus.StepY) * locus.frames();
    return way;
}

// The sizes of the icons an element shows, frame by frame, from frame 0.
inline QList<QSize> iconSizesOf(const DynamicEffect &effect, const ScriptElement &element)
{
    QList<QSize> sizes{effect.Frames.at(element.Icon).size()};
    for (const ScriptLocus &locus : element.Loci) {
        if (locus.IconSwitch)
            sizes.append(effect.Frames.at(locus.Icon).size());
    }
    return sizes;
}

} // namespace CardEffectTest

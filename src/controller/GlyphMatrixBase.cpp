/*
 * Gives the region-drawing matrix makers their common conversions: rectangles and numbers narrowed
 * to card fields, and images turned into words with the clock maker's off colour as background.
 * Conversions that can fail on a region's values run through inRegion, so the error tells the user
 * which region to change.
 */
#include "GlyphMatrixBase.h"

#include "BuildContext.h"
#include "MessageText.h"
#include "QvError.h"
#include "uClockMaker.h"
#include "uDataStruct.h"
#include "uTimerRegionInfo.h"


// Keeps the original message as the second part of the new one, behind the region's name.
QvError GlyphMatrixBase::regionError(const TRegionInfo &region, const QvError &error)
{
    return MessageError("Comm.RegionCardData", "区域“%s”：%s", {region.GetName(), error.message()});
}

GlyphMatrixBase::GlyphTable GlyphMatrixBase::makeGlyphTable(const QStringList &texts, const TLedFontRecord &font,
                                                            std::int32_t color, int colorCount) const
{
    return glyphTableOf(ClockMaker::MakeGlyphSet(texts, font, color), colorCount);
}

GlyphMatrixBase::GlyphTable GlyphMatrixBase::glyphTableOf(const TGlyphSet &glyphs, int colorCount) const
{
    return {glyphs.Box, FramesToWordLists(glyphs.Images, ClockMaker::OffColor(), colorCount)};
}

RECTANGULARPARADCB GlyphMatrixBase::regionRect(const TRegionInfo &region)
{
    return cardRect(region, region.GetRect());
}

RECTANGULARPARADCB GlyphMatrixBase::cardRect(const TRegionInfo &region, const TLedRect &rect)
{
    return inRegion(region, [&] { return InitRectangularPara(rect.X, rect.Y, rect.Width, rect.Height); });
}

// Callers may ignore the size and use this as a check: a border that takes up the whole width or
// height raises the error.
QSize GlyphMatrixBase::contentSize(const TRegionInfo &region)
{
    const TLedRect content = GetRegionContentRect(region);
    if (content.Width <= 0 || content.Height <= 0)
        throw MessageError("Comm.RegionContentEmpty", "区域“%s”的边框内没有显示内容的空间。", {region.GetName()});
    return content.GetSize();
}

// The fourth byte is fixed at 0. Hour and minute are range-checked; the type is passed on as it
// is.
std::array<std::uint8_t, 4> GlyphMatrixBase::deltaOf(const TTimerRegionInfo &region)
{
    return {region.DeltType(), regionByte(region, region.DeltHour(), "DeltHour"),
            regionByte(region, region.DeltMinute(), "DeltMinute"), 0};
}

std::uint8_t GlyphMatrixBase::regionByte(const TRegionInfo &region, std::int64_t value, const char *field)
{
    return inRegion(region, [&] { return narrowCardByte(value, field); });
}

std::uint16_t GlyphMatrixBase::regionWord(const TRegionInfo &region, std::int64_t value, const char *field)
{
    return inRegion(region, [&] { return narrowCardWord(value, field); });
}

GlyphMatrixBase::PartImage GlyphMatrixBase::partImage(const TRegionInfo &region, const TLedBitmap &image,
                                                      int colorCount, const char *widthField,
                                                      const char *heightField) const
{
    // A part without an image is valid: it yields zero width, zero height and no words. Otherwise
    // the width is checked before the height, so it is named first when both are too large.
    if (image.isNull())
        return {};
    return {regionWord(region, image.width(), widthField), regionWord(region, image.height(), heightField),
            wordsOf(image, colorCount)};
}

TUInt16DynArray GlyphMatrixBase::wordsOf(const TLedBitmap &image, int colorCount) const
{
    return BitmapToWords(image, ClockMaker::OffColor(), colorCount);
}


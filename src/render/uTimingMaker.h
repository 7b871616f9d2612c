#pragma once

#include "uClockMaker.h"
#include "uDataDefines.h"

#include <QPoint>
#include <QSize>
#include <QStringList>

class QPainter;
class TTimingRegionInfo;

// The layout of a region's value parts for the card: the images of the
// fixed text and of the value line either side by side or stacked (the
// region's TwoLine) and centred on its content area, always 5 pixels apart.
// The timing and the temperature maker are this one family; they differ in the
// region class and in the texts they fetch.
template <typename Region>
class ValuePartMaker
{
public:
    static constexpr int Gap = 5;

    ValuePartMaker() = delete;

    static PartLayout LayoutOf(const Region &region)
    {
        return PartLayout(region.TwoLine() != 0, Gap, PartLayout::ContentWidth(region));
    }
    static void AddBitmapExtent(const TLedBitmap &bitmap, int &width, int &height, const Region &region, bool isLast)
    {
        if (!bitmap.isNull())
            AddExtent(bitmap.size(), width, height, region, isLast);
    }
    static void AddExtent(QSize size, int &width, int &height, const Region &region, bool isLast)
    {
        LayoutOf(region).AddExtent(size, width, height, isLast);
    }
    // The image at the layout's next place; no position for a null image.
    static std::optional<QPoint> DrawBitmap(const TLedBitmap &bitmap, int &offset, const Region &region,
                                            QPainter &painter, int x0, int y0)
    {
        return LayoutOf(region).Draw(bitmap, offset, painter, x0, y0);
    }
    // Where DrawBitmap would put an image of `size`, advancing the offset alike.
    static QPoint PlaceExtent(QSize size, int &offset, const Region &region, int x0, int y0)
    {
        return LayoutOf(region).Place(size, offset, x0, y0);
    }
    // The images' widths added up and the last one's height; null images
    // are skipped.
    static void MeasureBitmaps(int &width, int &height, const TLedBitmapDynArray &bitmaps)
    {
        for (const TLedBitmap &bitmap : bitmaps) {
            if (bitmap.isNull())
                continue;
            width += bitmap.width();
            height = bitmap.height();
        }
    }
};

// A count-down or count-up timer's parts.
class TimingMaker : public ValuePartMaker<TTimingRegionInfo>
{
public:
    // Number and unit label of days, hours, minutes and seconds, in this
    // order; the entries of units the region does not show are empty.
    static QStringList GetTexts(TTimingRegionInfo &region);
};

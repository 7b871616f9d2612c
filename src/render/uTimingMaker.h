#pragma once

#include "uClockMaker.h"
#include "uDataDefines.h"

#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <array>

class TTimingRegionInfo;

// A region's fixed text and value line laid out on its content area: the
// background, which holds only the fixed text, and where the value line
// begins (the card's origin of the digits), inside the area.
struct TValueLayout
{
    TLedBitmap Background;
    QPoint LineOrigin;
};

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

    // The fixed text and the value line (the images of `line` one after
    // another) laid out and centred on a content area of `content`; `filter`
    // is the one of the region's sign.
    static TValueLayout LayOut(const Region &region, QSize content, const TLedBitmapDynArray &line,
                               const TColorFilter &filter)
    {
        QSize lineSize(0, 0);
        MeasureBitmaps(lineSize.rwidth(), lineSize.rheight(), line);
        const TLedBitmap fixedText =
            ClockMaker::MakeFixedText(region.Font(), region.EnabledText(), region.Text(), filter);
        int width = 0;
        int height = 0;
        // The gap after the fixed text counts even without a line after it.
        AddBitmapExtent(fixedText, width, height, region, false);
        if (lineSize.width() > 0 && lineSize.height() > 0)
            AddExtent(lineSize, width, height, region, true);
        TValueLayout layout{ClockMaker::MakeBlank(content), {}};
        QPainter painter(&layout.Background.image());
        const int left = (content.width() - width) / 2;
        const int top = (content.height() - height) / 2;
        int offset = 0;
        DrawBitmap(fixedText, offset, region, painter, left, top);
        layout.LineOrigin = PartLayout::ClippedToArea(PlaceExtent(lineSize, offset, region, left, top), content);
        return layout;
    }
};

// A unit of a timer's value line: its number, how many digits its place
// holds, the place (blank, as wide as those digits) and its label. A hidden
// unit has none of them.
struct TTimingUnit
{
    bool Shown = false;
    QString Number;
    int Places = 0;
    TLedBitmap Place;
    TLedBitmap Label;
};
using TTimingUnits = std::array<TTimingUnit, 4>;

// A count-down or count-up timer's parts. The card writes each shown number
// from the digit glyphs into its place and shows the unit labels after them.
class TimingMaker : public ValuePartMaker<TTimingRegionInfo>
{
public:
    // Digits of a number place at least.
    static constexpr int NumberDigits = 2;

    // Number and unit label of days, hours, minutes and seconds, in this
    // order; the entries of units the region does not show are empty.
    static QStringList GetTexts(TTimingRegionInfo &region);
    // Days, hours, minutes and seconds as the card lays them out, with
    // places of digits of `digitBox`. The first shown number holds the whole
    // span and is laid out with all the digits it has (two at least), so that
    // a count of 100 days or more is centred too; every later one has a place
    // for the largest number it can show (two digits at least): minutes below
    // days with the hours hidden reach 1439.
    static TTimingUnits GetUnits(TTimingRegionInfo &region, QSize digitBox, const TColorFilter &filter);
    // The value line: the place and the label of each shown unit.
    static TLedBitmapDynArray LineOf(const TTimingUnits &units);
    // The timer as the sign shows it, over the whole of `bitmap` (the size of
    // the region's content area); `filter` is the one of the region's sign.
    // A number shorter than its place ends where the place ends, next to its
    // label.
    static void Draw(TTimingRegionInfo &region, TLedBitmap &bitmap, const TColorFilter &filter);
};

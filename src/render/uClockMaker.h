#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"

#include <QDateTime>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class QPainter;
class TClockRegionInfo;
class TRegionInfo;

// The parts of a clock, timing or temperature content placed one after
// another with a gap between them: side by side on one line, or stacked, each
// part centred on the width of the region's content area (inside its border).
class PartLayout
{
public:
    PartLayout(bool stacked, int gap, int contentWidth);

    bool Stacked() const { return m_stacked; }

    // Adds a part of `part`'s size to the layout's size: stacked, the height
    // grows; side by side, the width grows and the height becomes the part's.
    // The gap follows every part but the last.
    void AddExtent(QSize part, int &width, int &height, bool isLast) const;
    // Where a part of `part`'s size goes at `offset` from (left, top); the
    // offset moves past the part and the gap.
    QPoint Place(QSize part, int &offset, int left, int top) const;
    // Draws `part` where Place puts it; nothing and no position for a null part.
    std::optional<QPoint> Draw(const TLedBitmap &part, int &offset, QPainter &painter, int left, int top) const;

    // The width of the region's content area.
    static int ContentWidth(const TRegionInfo &region);

private:
    bool m_stacked;
    int m_gap;
    int m_contentWidth;
};

// Measures short texts and draws them into glyph images without
// antialiasing, on the colour of an unlit LED, so that every pixel is either
// the text's colour or unlit; and places the parts of a clock. The clock,
// timing and temperature card data are made of such glyphs.
class ClockMaker
{
public:
    ClockMaker() = delete;

    // The font a record describes, set up for LED drawing.
    static QFont FontOf(const TLedFontRecord &font);

    // The pixel size of `text` on one line: the sum of its advances (plus the
    // italic overhang of its last character) by the line height.
    static QSize MeasureText(const QString &text, const TLedFontRecord &font);
    static QSize MeasureTextWithFont(const QString &text, const QFont &font);

    // A glyph image exactly the size of `text` in `color` (a Windows colour
    // value); null for an empty text. A text that measures no width gets an
    // image half as wide as high, mapped to the sign's palette by `filter`,
    // the one of the region's display.
    static TLedBitmap MakeTextBitmap(const TLedFontRecord &font, std::int32_t color, const QString &text,
                                     const TColorFilter &filter = GetColorFilter());
    // A glyph image of `size` with `text` centred on it; null when the text
    // is only white space or the size is empty.
    static TLedBitmap MakeTextBitmapOfSize(QSize size, const TLedFontRecord &font, std::int32_t color,
                                           const QString &text);

    // The date, week day and time of `moment` as the region formats them;
    // a part the region does not show is empty.
    static std::array<QString, 3> GetClockTexts(const TClockRegionInfo &region, const QDateTime &moment);

    // The clock's parts: one per line when MultiLine, else side by side,
    // FieldSpace pixels apart.
    static PartLayout LayoutOf(const TClockRegionInfo &region);
    static void MeasurePart(const TLedBitmap &part, int &width, int &height, const TClockRegionInfo &region,
                            bool isLast);
    static std::optional<QPoint> DrawPart(const TLedBitmap &part, int &offset, const TClockRegionInfo &region,
                                          QPainter &painter, int left, int top);

    // Draws `glyph` at (x, 0) and moves x past it; nothing for a null glyph.
    static void AppendBitmap(const TLedBitmap &glyph, int &x, QPainter &painter);

    // An image of `size` filled with the colour of an unlit LED.
    static TLedBitmap MakeBlank(QSize size, TLedBitmap::Format format = TLedBitmap::Format::Rgb24);
    // The colour of an unlit LED.
    static TLedColor OffColor();
};

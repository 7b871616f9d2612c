#pragma once

#include "MatrixBase.h"
#include "QvError.h"
#include "uClockMaker.h"
#include "uDataStruct.h"

#include <QPainter>
#include <QSize>
#include <QStringList>

#include <array>

class TTimerRegionInfo;
struct TLedFontRecord;

// What the clock, dial, timing, temperature and flash-text makers share. The
// card draws these regions itself from parts: a background, glyph tables and
// where the glyphs go, or a flash text's script. Nothing here depends on the moment of the build, so the same
// region always becomes the same data; and a maker keeps no state between
// calls, so regions can be made at the same time on several threads.
class GlyphMatrixBase : public MatrixBase
{
protected:
    // A glyph table: the box every glyph is drawn centred in, and the words
    // of each glyph.
    struct GlyphTable
    {
        QSize Box;
        TUInt16DynArrays Glyphs;
    };

    // The box is the size of the widest text (the first of equally wide ones);
    // each text is drawn in `color` centred in an image of the box's size.
    GlyphTable makeGlyphTable(const QStringList &texts, const TLedFontRecord &font, std::int32_t color,
                              int colorCount) const;
    // The table's box into a record's four size bytes (DigitalsInfo or
    // DateTimeCharactersInfo) and its glyphs.
    template <typename Record>
    static void storeGlyphTable(const GlyphTable &table, Record &record, const TRegionInfo &region)
    {
        record.GlyphWidth = record.GlyphWidth2 = regionByte(region, table.Box.width(), "GlyphWidth");
        record.GlyphHeight = record.GlyphHeight2 = regionByte(region, table.Box.height(), "GlyphHeight");
        record.Glyphs = table.Glyphs;
    }

    // The region's rectangle on the sign.
    static RECTANGULARPARADCB regionRect(const TRegionInfo &region);
    // A rectangle inside the region's content area.
    static RECTANGULARPARADCB cardRect(const TRegionInfo &region, const TLedRect &rect);
    // The size of the region's content area; raises an error naming the
    // region when its border leaves no room for content.
    static QSize contentSize(const TRegionInfo &region);
    // The time difference: sign (1 add, 0 subtract), hours, minutes, 0.
    static std::array<std::uint8_t, 4> deltaOf(const TTimerRegionInfo &region);

    // What `make` returns; an error it raises is raised again naming the region.
    template <typename Make>
    static auto inRegion(const TRegionInfo &region, Make make)
    {
        try {
            return make();
        } catch (const QvError &error) {
            throw regionError(region, error);
        }
    }
    static QvError regionError(const TRegionInfo &region, const QvError &error);

    // A value as a byte or 16-bit word of a card field, or an error naming
    // the region and the field when it would wrap.
    static std::uint8_t regionByte(const TRegionInfo &region, std::int64_t value, const char *field);
    static std::uint16_t regionWord(const TRegionInfo &region, std::int64_t value, const char *field);
    // A glyph position clipped to an image of `size`, as two card words.
    static std::array<std::uint16_t, 2> clippedPosition(QPoint position, QSize size);

    // The words of an image through the unlit colour.
    TUInt16DynArray wordsOf(const TLedBitmap &image, int colorCount) const;

    // "0" … "9".
    static const QStringList &digitTexts();
    // The region's fixed text in its font's colour; null when it is not shown.
    TLedBitmap fixedTextOf(const TLedFontRecord &font, std::uint8_t enabledText, const QString &text) const;

    // A part image the card places itself (the timing's strip, the
    // temperature's unit): its size and words; all 0 and none for no image.
    struct PartImage
    {
        std::uint16_t Width = 0;
        std::uint16_t Height = 0;
        TUInt16DynArray Words;
    };
    PartImage partImage(const TRegionInfo &region, const TLedBitmap &image, int colorCount, const char *widthField,
                        const char *heightField) const;

    // The fixed text and the value line (the images in `line` one after
    // another) laid out by `Maker` (TimingMaker or TempretureMaker) and
    // centred on the content area: the background, which holds only the
    // fixed text, and the digits' origin, where the card writes the line.
    template <typename Maker, typename Region, typename Info>
    void layOutValueLine(const Region &region, QSize content, const TLedBitmapDynArray &line, int colorCount,
                         Info &info) const
    {
        QSize lineSize(0, 0);
        Maker::MeasureBitmaps(lineSize.rwidth(), lineSize.rheight(), line);
        const TLedBitmap fixedText = fixedTextOf(region.Font(), region.EnabledText(), region.Text());
        const bool hasLine = lineSize.width() > 0 && lineSize.height() > 0;
        int width = 0;
        int height = 0;
        // The gap after the fixed text counts even without a line after it.
        Maker::AddBitmapExtent(fixedText, width, height, region, false);
        if (hasLine)
            Maker::AddExtent(lineSize, width, height, region, true);
        TLedBitmap image = ClockMaker::MakeBlank(content);
        QPoint origin;
        {
            QPainter painter(&image.image());
            const int left = (content.width() - width) / 2;
            const int top = (content.height() - height) / 2;
            int offset = 0;
            Maker::DrawBitmap(fixedText, offset, region, painter, left, top);
            origin = Maker::PlaceExtent(lineSize, offset, region, left, top);
        }
        info.Background = wordsOf(image, colorCount);
        const std::array<std::uint16_t, 2> clipped = clippedPosition(origin, content);
        info.Digits.OriginX = clipped[0];
        info.Digits.OriginY = clipped[1];
    }
};

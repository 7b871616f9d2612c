/*
 * Draws short texts as glyph images on the unlit colour and works out where the parts of a
 * composed content go. A text passes from its font record through measuring to one centred drawing
 * routine, which starts from a blank image. Layout takes two passes: the caller first sums the
 * parts' extents, then draws them with a running offset. Both passes derive the same layout from
 * the region, so direction and gap agree. The running sizes and offsets live in the caller's
 * variables and have to be initialised there.
 */
#include "uClockMaker.h"

#include "LedText.h"
#include "uColorFilter.h"
#include "uCommonFunctions.h"
#include "uSystemConfigHandler.h"
#include "uTimerRegionInfo.h"

#include <QPainter>

#include <algorithm>

// --- PartLayout --------------------------------------------------------------

PartLayout::PartLayout(bool stacked, int gap, int contentWidth)
    : m_stacked(stacked), m_gap(gap), m_contentWidth(contentWidth)
{
}

void PartLayout::AddExtent(QSize part, int &width, int &height, bool isLast) const
{
    // Side by side with a gap of 4, parts 20 and 30 wide bring the width to 24 and then 54.
    // Stacked, the width is left alone, because each part is centred on the content width instead.
    const int gap = isLast ? 0 : m_gap;
    if (m_stacked) {
        height += part.height() + gap;
    } else {
        width += part.width() + gap;
        height = part.height();
    }
}

QPoint PartLayout::Place(QSize part, int &offset, int left, int top) const
{
    // When stacked, left is ignored: a part 21 wide on a content width of 64 starts at x = 21. A
    // part wider than the content gets a negative x, so it overhangs both sides. The offset takes
    // the gap after the last part too, so it ends one gap beyond the measured total.
    QPoint position;
    if (m_stacked) {
        position = QPoint((m_contentWidth - part.width()) / 2, top + offset);
        offset += part.height() + m_gap;
    } else {
        position = QPoint(left + offset, top);
        offset += part.width() + m_gap;
    }
    return position;
}

std::optional<QPoint> PartLayout::Draw(const TLedBitmap &part, int &offset, QPainter &painter, int left,
                                       int top) const
{
    // A null part leaves the offset alone, so the next part takes its place without an extra gap.
    if (part.isNull())
        return std::nullopt;
    const QPoint position = Place(part.size(), offset, left, top);
    painter.drawImage(position, part.image());
    return position;
}

int PartLayout::ContentWidth(const TRegionInfo &region)
{
    return region.GetContentRect().Width;
}

QPoint PartLayout::ClippedToArea(QPoint position, QSize area)
{
    // The inner max keeps the upper bound at 0 for an empty extent, since std::clamp requires its
    // bounds in order. With an extent of 64, −3 becomes 0 and 70 becomes 63.
    const auto clip = [](int value, int extent) { return std::clamp(value, 0, std::max(0, extent - 1)); };
    return {clip(position.x(), area.width()), clip(position.y(), area.height())};
}

// --- ClockMaker --------------------------------------------------------------

namespace {

QPainter &prepared(QPainter &painter, const QFont &font, std::int32_t color)
{
    // Returns the painter it was given, so the setup can stand inside the drawing call's argument
    // list.
    LedText::preparePainter(painter);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(TLedColor::Create(color).Argb));
    return painter;
}

// `text` centred on an image of `size` cleared with the unlit colour.
TLedBitmap centredText(QSize size, const QFont &font, std::int32_t color, const QString &text)
{
    TLedBitmap image = ClockMaker::MakeBlank(size, TLedBitmap::Format::Argb32);
    QPainter painter(&image.image());
    LedText::drawTextCentred(prepared(painter, font, color), QRect(QPoint(0, 0), size), text);
    return image;
}

} // namespace

QFont ClockMaker::FontOf(const TLedFontRecord &font)
{
    return LedText::makeFont(font.Name, font.Size, font.Bold != 0, font.Italic != 0, font.Underline != 0);
}

QSize ClockMaker::MeasureTextWithFont(const QString &text, const QFont &font)
{
    const QSize extent = LedText::textExtent(font, text);
    return {extent.width() + GetItalicOverhang(text, font), extent.height()};
}

QSize ClockMaker::MeasureText(const QString &text, const TLedFontRecord &font)
{
    return MeasureTextWithFont(text, FontOf(font));
}

TLedBitmap ClockMaker::MakeTextBitmapOfSize(QSize size, const TLedFontRecord &font, std::int32_t color,
                                            const QString &text)
{
    // White space is rejected here although it has a width; MakeGlyphSet relies on the null result
    // to put a blank in its place.
    if (text.trimmed().isEmpty() || size.isEmpty())
        return {};
    return centredText(size, FontOf(font), color, text);
}

TGlyphSet ClockMaker::MakeGlyphSet(const QStringList &texts, const TLedFontRecord &font, std::int32_t color)
{
    TGlyphSet set;
    // The box has to be final before any glyph is drawn, hence two loops. It is the whole size of
    // the widest text, height included; among equal widths the first one wins. The first text sets
    // it unconditionally, even when it measures no width.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QSize size = MeasureText(texts.at(i), font);
        if (i == 0 || size.width() > set.Box.width())
            set.Box = size;
    }
    for (const QString &text : texts) {
        const TLedBitmap glyph = MakeTextBitmapOfSize(set.Box, font, color, text);
        // The card takes one glyph per entry, white space too.
        set.Images.append(glyph.isNull() ? MakeBlank(set.Box) : glyph);
    }
    return set;
}

const QStringList &ClockMaker::DigitTexts()
{
    // Built once, on the first call, and the language makes that initialisation thread-safe. Each
    // digit's text sits at the index of its value.
    static const QStringList digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return digits;
}

TLedBitmap ClockMaker::MakeFixedText(const TLedFontRecord &font, std::uint8_t enabledText, const QString &text,
                                     const TColorFilter &filter)
{
    // Only the value 1 enables the text; any other number counts as off.
    if (enabledText != 1 || text.isEmpty())
        return {};
    return MakeTextBitmap(font, font.Color, text, filter);
}

TLedBitmap ClockMaker::MakeTextBitmap(const TLedFontRecord &font, std::int32_t color, const QString &text,
                                      const TColorFilter &filter)
{
    if (text.isEmpty())
        return {};
    const QFont qfont = FontOf(font);
    QSize size = MeasureTextWithFont(text, qfont);
    // The usual path ends here without touching the filter.
    if (size.width() > 0)
        return centredText(size, qfont, color, text);

    // Nothing to measure (characters without advance): a half-square image,
    // its colours mapped to the sign's palette by a private copy of the
    // filter, whose switch is this call's alone.
    size.setWidth((size.height() + 1) / 2);
    // Rounding up gives a height of 15 a width of 8, and a height of 1 still one column.
    TColorFilter glyphFilter = filter;
    const TColorFilter::YellowAsBlueGuard yellowAsBlue(glyphFilter);
    return glyphFilter.ConvertImage(centredText(size, qfont, color, text), false, false);
}

std::array<QString, 3> ClockMaker::GetClockTexts(const TClockRegionInfo &region, const QDateTime &moment)
{
    // The order date, week day, time is fixed, and a hidden part keeps its slot as an empty
    // string, so the indexes do not shift.
    return {region.ShowDate() == 1 ? region.FormatDate(moment) : QString(),
            region.ShowWeek() == 1 ? region.FormatWeek(moment) : QString(),
            region.ShowTime() == 1 ? region.FormatTime(moment) : QString()};
}

PartLayout ClockMaker::LayoutOf(const TClockRegionInfo &region)
{
    return PartLayout(region.MultiLine() != 0, region.FieldSpace(), PartLayout::ContentWidth(region));
}

void ClockMaker::MeasurePart(const TLedBitmap &part, int &width, int &height, const TClockRegionInfo &region,
                             bool isLast)
{
    // A null part adds neither extent nor gap, in step with DrawPart. The caller should therefore
    // judge isLast among the parts that exist: if the final one is null, the gap added after its
    // predecessor stays in the total.
    if (!part.isNull())
        LayoutOf(region).AddExtent(part.size(), width, height, isLast);
}

std::optional<QPoint> ClockMaker::DrawPart(const TLedBitmap &part, int &offset, const TClockRegionInfo &region,
                                           QPainter &painter, int left, int top)
{
    return LayoutOf(region).Draw(part, offset, painter, left, top);
}

void ClockMaker::AppendBitmap(const TLedBitmap &glyph, int &x, QPainter &painter)
{
    if (glyph.isNull())
        return;
    // Glyphs join without a gap: widths 6 and 8 from x = 0 land at 0 and 6 and leave x at 14.
    painter.drawImage(x, 0, glyph.image());
    x += glyph.width();
}

TLedBitmap ClockMaker::MakeBlank(QSize size, TLedBitmap::Format format)
{
    TLedBitmap image(size.width(), size.height(), format);
    image.image().fill(OffColor().Argb);
    return image;
}

TLedColor ClockMaker::OffColor()
{
    // The colour filter's OffColor, taken from the constant it is made of:
    // regions built on several threads at once read no shared object.
    return TLedColor::Create(GetLedOffColor());
}

#include "RegionKindSupport.h"

#include "AnsiCodec.h"
#include "ByteStream.h"
#include "LanguageHandler.h"
#include "uSystemConfigHandler.h"

namespace RegionKind {

void WriteLengthText(ByteWriter &writer, const QString &text)
{
    const QByteArray encoded = AnsiCodec::encode(text);
    writer.i32(std::int32_t(encoded.size()));
    writer.bytes(encoded);
}

QString ReadLengthText(ByteReader &reader)
{
    const qsizetype length = reader.checkedCount(reader.i32());
    return AnsiCodec::decode(reader.bytes(length));
}

void WriteFontAndText(ByteWriter &writer, const TLedFontRecord &font, const QString &text)
{
    font.write(writer);
    WriteLengthText(writer, text);
}

void ReadFontAndText(ByteReader &reader, TLedFontRecord &font, QString &text)
{
    font = TLedFontRecord::read(reader);
    text = CutAtZero(ReadLengthText(reader));
}

qsizetype AnsiLength(const QString &text)
{
    return AnsiCodec::encode(text).size();
}

QString CutAtZero(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

TLedFontRecord DefaultFont()
{
    const TLanguageHandler &language = TLanguageHandler::Instance();
    TLedFontRecord font;
    font.Name = language.GetDefaultFontName().left(TLedFontRecord::NameUnits);
    font.Size = language.GetDefaultFontSize();
    font.Color = 255;
    return font;
}

TLedColorLists RedColorLists(int lines, int perLine)
{
    return TLedColorLists(lines, TLedColorList(perLine, TLedColor::Create(255)));
}

void SetLineColor(TLedColorLists &colors, int line, int item, std::int32_t color)
{
    if (line >= 0 && line < colors.size() && item >= 0 && item < colors[line].size())
        colors[line][item] = TLedColor::Create(color);
}

void FillUnlit(TLedBitmap &bitmap)
{
    if (!bitmap.isNull())
        bitmap.image().fill(TLedColor::Create(GetLedOffColor()).Argb);
}

QSize ContentSize(const TRegionInfo &region)
{
    if (IRegionCanvas *canvas = region.Canvas())
        return canvas->contentBitmap().size();
    return region.GetContentRect().GetSize();
}

void DrawValueText(TLedBitmap &bitmap, QString text, bool fixedTextShown, const TLedColorLists &colors,
                   bool twoLine, const TLedFontRecord &font)
{
    constexpr int ValueSpacing = 5;
    if (!fixedTextShown)
        text.prepend(QLatin1Char('\n'));
    DrawRegionText(bitmap, text, colors, twoLine, ValueSpacing, font);
}

TLedBitmap RenderFrame(TRegionInfo &region)
{
    const QSize size = ContentSize(region);
    if (region.FrameBitmap.size() != size)
        region.FrameBitmap = TLedBitmap(size.width(), size.height());
    region.DrawContent(region.FrameBitmap);
    return TLedBitmap(region.FrameBitmap.image().copy());
}

void GoToPage(TRegionInfo &region, int page)
{
    if (page == region.Page || page < 1 || page > region.PageCount)
        return;
    region.Page = page;
    region.Repaint();
}

void DrawRegionText(TLedBitmap &, const QString &, const TLedColorLists &, bool, int, const TLedFontRecord &)
{
}

} // namespace RegionKind

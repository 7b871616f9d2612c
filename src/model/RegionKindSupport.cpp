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

void DrawRegionText(TLedBitmap &, const QString &, const TLedColorLists &, bool, int, const TLedFontRecord &)
{
}

} // namespace RegionKind

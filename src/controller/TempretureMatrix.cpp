/*
 * Builds the card's data for a temperature region: border, unit image, value line and glyph table,
 * each put into one info object. The unit is drawn first because both its stored image and the
 * layout of the value line need the bitmap. The data size is computed last, once the other parts
 * are in place.
 */
#include "TempretureMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uTempretureBinaryMatrixInfo.h"
#include "uTempretureMaker.h"
#include "uTempretureRegionInfo.h"

std::unique_ptr<BinaryMatrixInfo> TempretureMatrix::MakeMatrixInfo(DataBase &source, int colorCount,
                                                                   const TLedRect &)
{
    constexpr std::uint16_t Fahrenheit = 32768;
    TTempretureRegionInfo &region = *ClassCast<TTempretureRegionInfo>(&source);
    auto info = std::make_unique<TempretureBinaryMatrixInfo>();
    info->Rect = regionRect(region);
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);
    const QSize content = contentSize(region);

    const QStringList texts = TempretureMaker::GetTexts(region);
    const TLedBitmap unit = ClockMaker::MakeTextBitmap(region.Font(), region.UnitColor(), texts.value(1), context().ColorFilter());
    info->Flags = region.Mode() == 1 ? Fahrenheit : 0;
    const PartImage unitImage = partImage(region, unit, colorCount, "UnitWidth", "UnitHeight");
    info->UnitWidth = unitImage.Width;
    info->UnitHeight = unitImage.Height;
    info->UnitImage = unitImage.Words;
    layOutValueLine<TempretureMaker>(region, content, {unit}, colorCount, *info);

    QStringList glyphs = ClockMaker::DigitTexts();
    // These follow the digits, and the card's glyph order depends on it: "." comes at index 10 and
    // "-" at 11.
    glyphs << QStringLiteral(".") << QStringLiteral("-");
    storeGlyphTable(makeGlyphTable(glyphs, region.Font(), region.NumberColor(), colorCount), info->Digits, region);
    info->DataSize = info->computeDataSize();
    return info;
}

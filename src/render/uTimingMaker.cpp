/*
 * Turns a timer region into an image of numbers and unit labels. Draw makes the digit glyphs,
 * GetUnits sizes a blank place for each shown number, LineOf strings places and labels together,
 * and LayOut centres that line beside or below the fixed text. Draw then walks the same units
 * again and paints the digits into their places, so both passes must use the same digit box.
 */
#include "uTimingMaker.h"

#include "uTimerRegionInfo.h"

#include <algorithm>

namespace {

// How many digits a unit's place holds.
int placesOf(const TTimingRegionInfo &region, int unit, const QString &number, bool first)
{
    if (first)
        return std::max<int>(TimingMaker::NumberDigits, int(number.size()));
    // Without a known largest number the place falls back to two digits; a largest number of 1439
    // gives four.
    const std::optional<std::int64_t> largest = region.LargestNumber(unit);
    return std::max<int>(TimingMaker::NumberDigits, largest ? int(QString::number(*largest).size()) : 0);
}

} // namespace

QStringList TimingMaker::GetTexts(TTimingRegionInfo &region)
{
    QStringList parts;
    region.GetDisplayText(&parts);
    return parts;
}

TTimingUnits TimingMaker::GetUnits(TTimingRegionInfo &region, QSize digitBox, const TColorFilter &filter)
{
    const QStringList texts = GetTexts(region);
    const std::uint8_t shown[TTimingRegionInfo::UnitCount] = {region.ShowDay(), region.ShowHour(),
                                                              region.ShowMinute(), region.ShowSecond()};
    TTimingUnits units;
    bool first = true;
    for (int i = 0; i < TTimingRegionInfo::UnitCount; ++i) {
        TTimingUnit &unit = units[std::size_t(i)];
        unit.Shown = shown[i] == 1;
        if (!unit.Shown)
            continue;
        // Hidden units keep their two entries in the list, so the index depends on i alone:
        // minutes, i = 2, are entries 4 and 5. value() gives an empty string past the end.
        unit.Number = texts.value(2 * i);
        unit.Places = placesOf(region, i, unit.Number, first);
        unit.Place = ClockMaker::MakeBlank(QSize(unit.Places * digitBox.width(), digitBox.height()));
        unit.Label = ClockMaker::MakeTextBitmap(region.Font(), region.UnitColor(), texts.value(2 * i + 1), filter);
        first = false;
    }
    return units;
}

TLedBitmapDynArray TimingMaker::LineOf(const TTimingUnits &units)
{
    TLedBitmapDynArray line;
    for (const TTimingUnit &unit : units) {
        if (unit.Shown)
            line << unit.Place << unit.Label;
    }
    return line;
}

void TimingMaker::Draw(TTimingRegionInfo &region, TLedBitmap &bitmap, const TColorFilter &filter)
{
    const TGlyphSet digits = ClockMaker::MakeGlyphSet(ClockMaker::DigitTexts(), region.Font(), region.NumberColor());
    const TTimingUnits units = GetUnits(region, digits.Box, filter);
    const TValueLayout layout = LayOut(region, bitmap.size(), LineOf(units), filter);
    QPainter painter(&bitmap.image());
    painter.drawImage(0, 0, layout.Background.image());
    int x = layout.LineOrigin.x();
    const int y = layout.LineOrigin.y();
    for (const TTimingUnit &unit : units) {
        if (!unit.Shown)
            continue;
        // Digits are aligned to the right: a one-digit number in a two-digit place starts one
        // digit width in.
        int digitX = x + unit.Place.width() - int(unit.Number.size()) * digits.Box.width();
        for (const QChar digit : unit.Number) {
            painter.drawImage(digitX, y, digits.Images.value(digit.digitValue()).image());
            digitX += digits.Box.width();
        }
        // Advancing by the place and not by the digits drawn keeps the label where LayOut measured
        // it.
        x += unit.Place.width();
        if (!unit.Label.isNull())
            painter.drawImage(x, y, unit.Label.image());
        x += unit.Label.width();
    }
}

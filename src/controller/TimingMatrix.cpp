/*
 * Builds the card's description of a timing region: the target moment, a background, a strip of
 * unit labels and the digit glyphs. One pass over the four units, day to second, makes a blank
 * number place and a label bitmap for each shown one. These bitmaps are used twice: makeStrip
 * joins them into the strip, and `line` hands them to layOutValueLine, which also needs the first
 * number's place. The size is computed last, from the filled description.
 */
#include "TimingMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uDataConverts.h"
#include "uTimerRegionInfo.h"
#include "uTimingBinaryMatrixInfo.h"
#include "uTimingMaker.h"

#include <algorithm>

namespace {

constexpr int UnitCount = 4;
// Bits 15 to 12 stand for day, hour, minute and second. One index reads this table,
// LabelWidthFields and the `shown` array, so a change of order must be made in all three.
constexpr std::uint16_t UnitFlags[UnitCount] = {32768, 16384, 8192, 4096};
const char *const LabelWidthFields[UnitCount] = {"DayLabelWidth", "HourLabelWidth", "MinuteLabelWidth",
                                                 "SecondLabelWidth"};

// A shown unit's number place and label.
struct Unit
{
    bool Shown = false;
    TLedBitmap Number;
    TLedBitmap Label;
};

// The target's month to second; each part fits its byte.
void putTarget(TimingBinaryMatrixInfo &info, const TSplitDateTime &target)
{
    info.TargetMonth = std::uint8_t(target.Month);
    info.TargetDay = std::uint8_t(target.Day);
    info.TargetWeekDay = std::uint8_t(target.WeekDay);
    info.TargetHour = std::uint8_t(target.Hour);
    info.TargetMinute = std::uint8_t(target.Minute);
    info.TargetSecond = std::uint8_t(target.Second);
}

// The strip: the labels of the shown units, each after the place of its
// number except the first one's, which the card writes before the strip.
TLedBitmap makeStrip(const std::array<Unit, UnitCount> &units)
{
    int width = 0;
    int height = 0;
    for (const Unit &unit : units) {
        if (!unit.Shown)
            continue;
        // A width of 0 marks the first shown unit, whose number place is left out. With labels 16
        // wide and places 20 wide, two units give 16 + 20 + 16 = 52. A wide first number therefore
        // never widens the strip.
        width += (width > 0 ? unit.Number.width() : 0) + unit.Label.width();
        height = unit.Label.height();
    }
    // With no unit shown both measures stay 0, and an empty bitmap is returned before a painter is
    // opened on it.
    if (width <= 0 || height <= 0)
        return {};
    TLedBitmap strip = ClockMaker::MakeBlank(QSize(width, height));
    QPainter painter(&strip.image());
    int x = 0;
    for (const Unit &unit : units) {
        if (!unit.Shown)
            continue;
        // The same first-unit test as in the measuring loop; if the two differed, the labels would
        // no longer fill the measured width.
        if (x > 0)
            ClockMaker::AppendBitmap(unit.Number, x, painter);
        ClockMaker::AppendBitmap(unit.Label, x, painter);
    }
    return strip;
}

} // namespace

std::unique_ptr<BinaryMatrixInfo> TimingMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    TTimingRegionInfo &region = *ClassCast<TTimingRegionInfo>(&source);
    auto info = std::make_unique<TimingBinaryMatrixInfo>();
    info->Rect = regionRect(region);
    const TSplitDateTime target = SplitTimingTarget(region);
    info->TargetYear = regionWord(region, target.Year, "TargetYear");
    putTarget(*info, target);
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);
    const QSize content = contentSize(region);
    const GlyphTable digits = makeGlyphTable(digitTexts(), region.Font(), region.NumberColor(), colorCount);

    // The texts alternate number and label, two for each unit whether shown or not: the hour's are
    // at 2 and 3.
    const QStringList texts = TimingMaker::GetTexts(region);
    const std::uint8_t shown[UnitCount] = {region.ShowDay(), region.ShowHour(), region.ShowMinute(),
                                           region.ShowSecond()};
    std::array<Unit, UnitCount> units;
    TLedBitmapDynArray line;
    for (int i = 0; i < UnitCount; ++i) {
        Unit &unit = units[std::size_t(i)];
        unit.Shown = shown[i] == 1;
        if (!unit.Shown)
            continue;
        // Each unit adds its own bit at most once, so the sum equals a bitwise or: day and minute
        // give 32768 + 8192 = 40960.
        info->Flags += UnitFlags[i];
        // The card writes the first number with all its digits before the
        // strip: a count of 100 days or more is wider than two digits.
        const int places = line.isEmpty() ? std::max<int>(NumberDigits, int(texts.value(2 * i).size())) : NumberDigits;
        // Only the width matters here, as the place stays blank. With a digit box 8 wide, "5" and
        // "42" both take 16 pixels as the first number, while "120" takes 24.
        unit.Number = ClockMaker::MakeBlank(QSize(places * digits.Box.width(), digits.Box.height()));
        unit.Label = ClockMaker::MakeTextBitmap(region.Font(), region.UnitColor(), texts.value(2 * i + 1),
                                                context().ColorFilter());
        info->LabelWidths[std::size_t(i)] = regionByte(region, unit.Label.width(), LabelWidthFields[i]);
        line << unit.Number << unit.Label;
    }

    const PartImage strip = partImage(region, makeStrip(units), colorCount, "StripWidth", "StripHeight");
    info->StripWidth = strip.Width;
    info->StripHeight = strip.Height;
    info->Strip = strip.Words;
    layOutValueLine<TimingMaker>(region, content, line, colorCount, *info);
    storeGlyphTable(digits, info->Digits, region);
    info->DataSize = info->computeDataSize();
    return info;
}

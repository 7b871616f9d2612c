#include "TimingMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "uDataConverts.h"
#include "uTimerRegionInfo.h"
#include "uTimingBinaryMatrixInfo.h"
#include "uTimingMaker.h"

namespace {

constexpr std::uint16_t UnitFlags[TTimingRegionInfo::UnitCount] = {32768, 16384, 8192, 4096};
const char *const LabelWidthFields[TTimingRegionInfo::UnitCount] = {"DayLabelWidth", "HourLabelWidth",
                                                                    "MinuteLabelWidth", "SecondLabelWidth"};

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
TLedBitmap makeStrip(const TTimingUnits &units)
{
    int width = 0;
    int height = 0;
    for (const TTimingUnit &unit : units) {
        if (!unit.Shown)
            continue;
        width += (width > 0 ? unit.Place.width() : 0) + unit.Label.width();
        height = unit.Label.height();
    }
    if (width <= 0 || height <= 0)
        return {};
    TLedBitmap strip = ClockMaker::MakeBlank(QSize(width, height));
    QPainter painter(&strip.image());
    int x = 0;
    for (const TTimingUnit &unit : units) {
        if (!unit.Shown)
            continue;
        if (x > 0)
            ClockMaker::AppendBitmap(unit.Place, x, painter);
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
    const GlyphTable digits = makeGlyphTable(ClockMaker::DigitTexts(), region.Font(), region.NumberColor(), colorCount);
    const TTimingUnits units = TimingMaker::GetUnits(region, digits.Box, context().ColorFilter());
    for (int i = 0; i < TTimingRegionInfo::UnitCount; ++i) {
        const TTimingUnit &unit = units[std::size_t(i)];
        if (!unit.Shown)
            continue;
        info->Flags += UnitFlags[i];
        info->LabelWidths[std::size_t(i)] = regionByte(region, unit.Label.width(), LabelWidthFields[i]);
    }

    const PartImage strip = partImage(region, makeStrip(units), colorCount, "StripWidth", "StripHeight");
    info->StripWidth = strip.Width;
    info->StripHeight = strip.Height;
    info->Strip = strip.Words;
    layOutValueLine<TimingMaker>(region, content, TimingMaker::LineOf(units), colorCount, *info);
    storeGlyphTable(digits, info->Digits, region);
    info->DataSize = info->computeDataSize();
    return info;
}

#include "ClockMatrix.h"

#include "BuildContext.h"
#include "ClassCast.h"
#include "ClockLayout.h"
#include "uClockBinaryMatrixInfo.h"
#include "uTimerRegionInfo.h"

namespace {

std::uint16_t flagsOf(const TClockRegionInfo &region)
{
    constexpr std::uint16_t DateShown = 61440, WeekShown = 2048, TimeShown = 1536, Seconds = 256, Always = 64;
    std::uint16_t flags = Always;
    if (region.ShowDate() == 1)
        flags += DateShown;
    if (region.ShowWeek() == 1)
        flags += WeekShown;
    if (region.ShowTime() == 1)
        flags += TimeShown;
    if (ClockLayout::ShowsSeconds(region))
        flags += Seconds;
    return flags;
}

// Each position as two card words; 0, 0 where there is none.
template <std::size_t Words, std::size_t Count>
void putPositions(std::array<std::uint16_t, Words> &words, const std::array<std::optional<QPoint>, Count> &positions)
{
    static_assert(Words == 2 * Count);
    for (std::size_t i = 0; i < Count; ++i) {
        if (positions[i]) {
            words[2 * i] = std::uint16_t(positions[i]->x());
            words[2 * i + 1] = std::uint16_t(positions[i]->y());
        }
    }
}

} // namespace

std::unique_ptr<BinaryMatrixInfo> ClockMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TClockRegionInfo &region = *ClassCast<TClockRegionInfo>(&source);
    auto info = std::make_unique<ClockBinaryMatrixInfo>();
    info->Rect = regionRect(region);
    info->Flags = flagsOf(region);
    info->Delta = deltaOf(region);
    const QSize size = contentSize(region);
    MakeBorderPattern(region.FlashBorder(), *info, colorCount);

    const ClockLayout layout(region, size, context().ColorFilter());
    putPositions(info->DatePositions, layout.DatePositions());
    putPositions(info->WeekPosition, std::array<std::optional<QPoint>, 1>{layout.WeekPosition()});
    putPositions(info->TimePositions, layout.TimePositions());
    info->Background = wordsOf(layout.Background(), colorCount);
    storeGlyphTable(glyphTableOf(layout.DateGlyphs(), colorCount), info->DateGlyphs, region);
    storeGlyphTable(glyphTableOf(layout.WeekGlyphs(), colorCount), info->WeekGlyphs, region);
    storeGlyphTable(glyphTableOf(layout.TimeGlyphs(), colorCount), info->TimeGlyphs, region);
    info->DataSize = info->computeDataSize();
    return info;
}

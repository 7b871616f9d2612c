/*
 * Fills a clock's rectangle with range-checked values and sums its body size: 90 fixed bytes plus
 * two for each word of background, glyphs and border.
 */
#include "uClockBinaryMatrixInfo.h"

#include "MatrixBase.h"

ClockBinaryMatrixInfo::ClockBinaryMatrixInfo(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    Rect = InitRectangularPara(x, y, width, height);
}

std::int64_t ClockBinaryMatrixInfo::computeDataSize() const
{
    return 90 + MatrixBase::GetWordListSize(Background) + MatrixBase::GetWordListsSize(DateGlyphs.Glyphs) +
           MatrixBase::GetWordListsSize(WeekGlyphs.Glyphs) + MatrixBase::GetWordListsSize(TimeGlyphs.Glyphs) +
           MatrixBase::GetWordListsSize(BorderPages);
}

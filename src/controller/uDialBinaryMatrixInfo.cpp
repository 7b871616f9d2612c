/*
 * Adds up the data size of a dial from a fixed 32, its background, the hand and border pages and
 * 12 for each hand rectangle.
 */
#include "uDialBinaryMatrixInfo.h"

#include "MatrixBase.h"

std::int64_t DialBinaryMatrixInfo::computeDataSize() const
{
    const std::int64_t rects = HourRects.size() + MinuteRects.size() + SecondRects.size();
    return 32 + MatrixBase::GetWordListSize(Background) + 12 * rects + MatrixBase::GetWordListsSize(HourPages) +
           MatrixBase::GetWordListsSize(MinutePages) + MatrixBase::GetWordListsSize(SecondPages) +
           MatrixBase::GetWordListsSize(BorderPages);
}

/*
 * Adds up the data size of a timer: a fixed 58 plus images, glyphs and border pages.
 */
#include "uTimingBinaryMatrixInfo.h"

#include "MatrixBase.h"

std::int64_t TimingBinaryMatrixInfo::computeDataSize() const
{
    return 58 + MatrixBase::GetWordListSize(Background) + MatrixBase::GetWordListSize(Strip) +
           MatrixBase::GetWordListsSize(Digits.Glyphs) + MatrixBase::GetWordListsSize(BorderPages);
}

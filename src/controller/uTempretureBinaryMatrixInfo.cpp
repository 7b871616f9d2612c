/*
 * Adds up the data size of a temperature read-out: a fixed 46 plus images, glyphs and border
 * pages.
 */
#include "uTempretureBinaryMatrixInfo.h"

#include "MatrixBase.h"

std::int64_t TempretureBinaryMatrixInfo::computeDataSize() const
{
    return 46 + MatrixBase::GetWordListSize(Background) + MatrixBase::GetWordListSize(UnitImage) +
           MatrixBase::GetWordListsSize(Digits.Glyphs) + MatrixBase::GetWordListsSize(BorderPages);
}

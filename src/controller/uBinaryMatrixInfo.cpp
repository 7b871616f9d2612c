/*
 * Computes the base body size: ten fixed bytes plus the border's words.
 */
#include "uBinaryMatrixInfo.h"

#include "MatrixBase.h"

std::int64_t BinaryMatrixInfo::computeDataSize() const
{
    return MatrixBase::GetWordListsSize(BorderPages) + 10;
}

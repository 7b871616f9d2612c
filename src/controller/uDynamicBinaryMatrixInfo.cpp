#include "uDynamicBinaryMatrixInfo.h"

#include "MatrixBase.h"

std::int64_t DynamicBinaryMatrixInfo::lociCount() const
{
    std::int64_t count = 0;
    for (const QList<LOCUSPARADCB> &steps : Loci)
        count += steps.size();
    return count;
}

std::int64_t DynamicBinaryMatrixInfo::scriptSize() const
{
    return MatrixBase::GetWordListsSize(IconPages) + 12 * std::int64_t(Elements.size()) +
           8 * std::int64_t(Icons.size()) + 8 * lociCount();
}

std::int64_t DynamicBinaryMatrixInfo::computeDataSize() const
{
    return scriptSize() + MatrixBase::GetWordListsSize(BorderPages) + 34;
}

std::int64_t DynamicBinaryMatrixInfo::computeBackgroundDataSize() const
{
    return scriptSize() + 18;
}

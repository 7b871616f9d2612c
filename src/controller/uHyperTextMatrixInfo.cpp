/*
 * Adds up the data size of a paged region, counting 12 + 8 per page for its two records.
 */
#include "uHyperTextMatrixInfo.h"

#include "MatrixBase.h"

std::int64_t HyperTextMatrixInfo::computeDataSize() const
{
    const std::int64_t pages = Pages.size();
    return MatrixBase::GetWordListsSize(Pages) + 12 * pages + 8 * pages + MatrixBase::GetWordListsSize(BorderPages) +
           34;
}

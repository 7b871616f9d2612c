/*
 * Describes a program by its moving border alone: the caller gets a new description holding the
 * border's pattern, with the data size computed afterwards.
 */
#include "ProgramMatrix.h"

#include "ClassCast.h"
#include "uBinaryMatrixInfo.h"
#include "uDataConverts.h"
#include "uProgramInfo.h"

std::unique_ptr<BinaryMatrixInfo> ProgramMatrix::MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &)
{
    const TProgramInfo &program = *ClassCast<TProgramInfo>(&source);
    auto info = std::make_unique<BinaryMatrixInfo>();
    MakeBorderPattern(GetProgramBorder(program), *info, colorCount);
    info->DataSize = info->computeDataSize();
    return info;
}

#pragma once

#include "MatrixBase.h"

// The maker of a program's description (mtProgram): it holds only the
// program's moving border, whose pages the program file carries.
class ProgramMatrix : public MatrixBase
{
public:
    // `source` is the program; `rect` stays unused (a program's Rect is 0).
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};

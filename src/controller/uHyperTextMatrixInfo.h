#pragma once

#include "MatrixWords.h"
#include "uBinaryMatrixInfo.h"

#include <QList>

// The pages of a text or picture-and-text region, each with how it is shown
// (SHOWPARADCB) and its used size (SHOWPARAEXDCB); the three lists run in
// step, one entry per page.
class HyperTextMatrixInfo : public BinaryMatrixInfo
{
public:
    QList<SHOWPARADCB> ShowParas;
    MatrixPages Pages;
    QList<SHOWPARAEXDCB> ShowParaExs;

    // W(Pages) + 12 × pages + 8 × pages + W(BorderPages) + 34.
    std::int64_t computeDataSize() const override;
};

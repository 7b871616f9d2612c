#pragma once

#include "uBinaryMatrixInfo.h"

#include <QList>

#include <array>

// A watch dial: the dial background and, per hand, one image for each of its
// positions with the rectangle it goes to.
class DialBinaryMatrixInfo : public BinaryMatrixInfo
{
public:
    // Time difference: sign (1 add, 0 subtract), hours, minutes, 0.
    std::array<std::uint8_t, 4> Delta{};
    QList<RECTANGULARPARADCB> HourRects;
    QList<RECTANGULARPARADCB> MinuteRects;
    QList<RECTANGULARPARADCB> SecondRects;
    TUInt16DynArray Background;
    TUInt16DynArrays HourPages;
    TUInt16DynArrays MinutePages;
    TUInt16DynArrays SecondPages;

    // 32 + W(Background) + 12 × (hour + minute + second rectangles) + W of
    // the three hand page lists + W(BorderPages).
    std::int64_t computeDataSize() const override;
};

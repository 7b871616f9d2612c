#pragma once

#include "uBinaryMatrixInfo.h"

// A temperature read-out: the background with the fixed text, the unit image
// and the digit glyphs "0" to "9", "." and "-".
class TempretureBinaryMatrixInfo : public BinaryMatrixInfo
{
public:
    // Stored as × 10 in the file; always 0.
    std::uint16_t Reserved = 0;
    // 32768 for Fahrenheit, else 0.
    std::uint16_t Flags = 0;
    DigitalsInfo Digits;
    TUInt16DynArray Background;
    std::uint16_t UnitWidth = 0;
    std::uint16_t UnitHeight = 0;
    TUInt16DynArray UnitImage;

    // 46 + W(Background) + W(UnitImage) + W(digit glyphs) + W(BorderPages):
    // exactly the body its file writes.
    std::int64_t computeDataSize() const override;
};

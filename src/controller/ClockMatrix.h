#pragma once

#include "GlyphMatrixBase.h"

// The maker of mtClock. The card draws the date, week day and time itself, so
// a clock region (TClockRegionInfo) becomes its ClockLayout: a background
// holding the fixed text and the separators with blank cells where the digits
// and the week day go, the positions of those cells, and three glyph tables:
// the digits in the date colour, the week-day names and the digits in the
// time colour.
class ClockMatrix : public GlyphMatrixBase
{
public:
    // Raises the invalid-cast error for a source that is not a clock region;
    // `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};

#pragma once

#include "GlyphMatrixBase.h"

// The maker of mtTiming. The card counts a timing region (TTimingRegionInfo)
// down or up itself: the region becomes a background with the fixed text, a
// strip of the unit labels with blank places between them for the numbers,
// the digit glyphs, where the line of numbers and labels begins, and the
// target moment.
//
// Every number place is two digit glyph boxes wide, whatever the numbers are
// at the moment of the build, so that the same region always becomes the
// same data.
class TimingMatrix : public GlyphMatrixBase
{
public:
    // Digits of a number place.
    static constexpr int NumberDigits = 2;

    // Raises the invalid-cast error for a source that is not a timing
    // region; `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};

#pragma once

#include "GlyphMatrixBase.h"

// The maker of mtTiming. The card counts a timing region (TTimingRegionInfo)
// down or up itself: the region becomes a background with the fixed text, a
// strip of the unit labels with blank places between them for the numbers,
// the digit glyphs, where the line of numbers and labels begins, and the
// target moment.
//
// The places of the numbers in the strip are two digit glyph boxes wide,
// whatever the numbers are at the moment of the build. The first number,
// which the card writes before the strip, is laid out with the digits it has
// then (two at least), so that a count of 100 days or more is centred too;
// the moment changes the data only through that number of digits.
class TimingMatrix : public GlyphMatrixBase
{
public:
    // Digits of a number place at least.
    static constexpr int NumberDigits = 2;

    // Raises the invalid-cast error for a source that is not a timing
    // region; `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;
};

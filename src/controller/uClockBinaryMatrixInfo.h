#pragma once

#include "uBinaryMatrixInfo.h"

#include <array>

// One glyph table of the clock: the glyph box (the makers store its width in
// both width bytes and its height in both height bytes) and one page per glyph.
class DateTimeCharactersInfo
{
public:
    std::uint8_t GlyphWidth = 0;
    std::uint8_t GlyphHeight = 0;
    std::uint8_t GlyphWidth2 = 0;
    std::uint8_t GlyphHeight2 = 0;
    TUInt16DynArrays Glyphs;
};

// A digital clock: a background with the fixed texts, and three glyph tables
// (date digits "0" to "9", week days Sunday to Saturday, time digits "0" to
// "9") that the card places at the positions given here.
class ClockBinaryMatrixInfo : public BinaryMatrixInfo
{
public:
    ClockBinaryMatrixInfo() = default;
    // Also fills Rect.
    ClockBinaryMatrixInfo(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

    std::uint16_t Reserved1 = 0;
    std::uint16_t Reserved2 = 0;
    // Time difference: sign (1 add, 0 subtract), hours, minutes, 0.
    std::array<std::uint8_t, 4> Delta{};
    // 61440 date shown, 2048 week day, 1536 time, 256 seconds, always 64.
    std::uint16_t Flags = 0;
    DateTimeCharactersInfo DateGlyphs;
    DateTimeCharactersInfo WeekGlyphs;
    DateTimeCharactersInfo TimeGlyphs;
    // Year-high X, Y, year-low X, Y, month X, Y, day X, Y (content-area pixels).
    std::array<std::uint16_t, 8> DatePositions{};
    std::array<std::uint16_t, 2> WeekPosition{};
    // Hour X, Y, minute X, Y, second X, Y.
    std::array<std::uint16_t, 6> TimePositions{};
    TUInt16DynArray Background;

    // 90 + W(Background) + W of the three glyph tables + W(BorderPages).
    std::int64_t computeDataSize() const override;
};

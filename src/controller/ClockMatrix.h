#pragma once

#include "GlyphMatrixBase.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class ClockBinaryMatrixInfo;
class TClockRegionInfo;

// The maker of mtClock. The card draws the date, week day and time itself, so
// a clock region (TClockRegionInfo) becomes a background holding the fixed
// text and the separators ("/", ":", "年" …) at their places with blank cells
// where the digits and the week day go, the positions of those cells, and
// three glyph tables: the digits in the date colour, the week-day names and
// the digits in the time colour.
//
// The layout depends only on the region: every digit cell is as wide as the
// digit glyph box (the widest digit), the week day takes one cell as wide as
// the widest name, and the texts are laid out for a fixed moment whose every
// number field has two digits.
class ClockMatrix : public GlyphMatrixBase
{
public:
    // The characters drawn into the background; every other character of a
    // clock text is a cell the card fills.
    static const QStringList &Separators();
    // The moment whose texts the layout is made of.
    static QDateTime LayoutMoment();

    // Raises the invalid-cast error for a source that is not a clock region;
    // `rect` is not used.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(DataBase &source, int colorCount, const TLedRect &rect) override;

private:
    struct CellWidths
    {
        int Date = 0;
        int Week = 0;
        int Time = 0;
    };

    void layOutParts(QSize size, const TClockRegionInfo &region, int colorCount, const CellWidths &cellWidths,
                     ClockBinaryMatrixInfo &info) const;
};

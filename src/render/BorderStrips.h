#pragma once

#include "uDataDefines.h"

#include <QString>

// The flash-border strips, a program resource: two families of 61 strips,
// "wb1_<height>_<index>" for one-colour borders (kind 1) and
// "wb2_<height>_<index>" for flashing borders (kind 2). Each strip is 64 pixels
// wide and as high as the border is thick; the index fixes the height. A border
// scrolls its strip along each side, so every pattern repeats within 64 pixels.
//
// The strips are drawn on request in the exact colours of the one- and
// two-colour palettes (red, yellow, green) with black gaps, so the colour filter
// of every colour mode keeps them as they are.
namespace BorderStrips {

inline constexpr int Width = 64;
inline constexpr int CountPerFamily = 61;

// The thickness of the strips with this index: 1 for 0 … 7, up to 8 for
// 56 … 60; 0 for an index outside 0 … 60.
int heightOfIndex(int index);

// The resource name of strip `index`: from the "wb1" family for kind 1, from
// "wb2" for any other kind; empty for an index outside 0 … 60.
QString resourceName(int kind, int index);

// The strip with this resource name, looked up without regard to case; a null
// bitmap when there is no such strip (a wrong height for the index, an index
// outside 0 … 60, another family).
TLedBitmap load(const QString &name);

// The strip of entry `index` of a kind's table (resourceName); a null bitmap
// when there is none. What a region's or program's flash border shows.
TLedBitmap bitmap(int kind, int index);

// The strips of a border's four sides, in the order the card data and the
// canvas use: as stored, turned by 180°, by 270° and by 90° clockwise.
TLedBitmapDynArray fourSides(const TLedBitmap &strip);

} // namespace BorderStrips

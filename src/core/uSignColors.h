#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"
#include "uQuorvelHelper.h"

class TMonitorInfo;

// What a sign shows of the pictures made for it: the preview's one truth with
// the card. A card build of the sign maps its pages through the sign's colour
// filter (Filter, set as the build sets its own) and then lights, for every
// pixel but the unlit colour, the LEDs of the sign's colour planes: on a
// one-colour sign all of them in red; on a two- or full-colour sign those of a
// palette colour in that colour, and none for any other colour; with grey
// levels each plane at the level its channel gets through the sign's gamma,
// none where every level is 0. Show gives each pixel the colour of the LEDs
// the card lights for it.
class TSignColors
{
public:
    // No sign known: the shared filter, and every colour shown as drawn.
    TSignColors();
    explicit TSignColors(const TMonitorInfo &sign);

    const TColorFilter &Filter() const { return m_filter; }

    // `image`, as the card would be given it, the way the sign shows it, in
    // 24-bit RGB; its pixels are reused when nothing else shares them. A
    // null image stays null.
    TLedBitmap Show(TLedBitmap image) const;
    // A flash border's strip as the card takes it, through the filter at its
    // high threshold, the way the sign shows it.
    TLedBitmap ShowBorderStrip(const TLedBitmap &strip) const;

private:
    QRgb shown(QRgb rgb) const;
    QRgb shownOnPalette(QRgb rgb, const TLedColorList &palette) const;
    QRgb shownAtLevels(QRgb rgb) const;

    TColorFilter m_filter;
    bool m_signKnown = false;
    // The sign's colour planes: its colour mode + 1.
    int m_colorCount = 0;
    // With grey levels: each channel's level through the sign's gamma.
    const QuorvelHelper::GammaTable *m_levels = nullptr;
    int m_levelMask = 0;
};

/*
 * Computes the colours a sign's LEDs show for a picture, pixel by pixel. The constructor takes the
 * filter, the number of colour planes and the grey levels from the sign; Show then sends each new
 * colour through shown, which picks the grey-level or the palette rule. ShowBorderStrip runs the
 * strip through the filter first and then takes the same path. Without a sign, Show returns the
 * image unchanged.
 */
#include "uSignColors.h"

#include "QvError.h"
#include "uMonitorInfo.h"

#include <algorithm>

namespace {

constexpr QRgb RgbMask = 0xFFFFFF;
constexpr QRgb Opaque = 0xFF000000;
// A card has at most three colour planes: red, green, blue.
constexpr int MaxPlanes = 3;

QRgb rgbOf(const TLedColor &color)
{
    return color.Argb & RgbMask;
}

} // namespace

TSignColors::TSignColors() : m_filter(GetColorFilter())
{
}

TSignColors::TSignColors(const TMonitorInfo &sign)
    : m_filter(sign.ColorFilterSettings()), m_signKnown(true), m_colorCount(sign.ColorMode() + 1)
{
    const int levels = sign.GreyLevelCount();
    if (levels <= 0)
        return;
    // 16 levels give 15, which is both the highest level in the gamma table and the bit mask
    // applied to it. A single level gives 0, and shown then uses the palettes as if there were no
    // grey levels.
    m_levelMask = levels - 1;
    try {
        m_levels = &QuorvelHelper::GetGammaTable(m_levelMask, sign.Gamma);
    } catch (const QvError &) {
        // A gamma no card build takes: the build says so; meanwhile each
        // channel shows as drawn.
        m_levels = nullptr;
    }
}

TLedBitmap TSignColors::Show(TLedBitmap image) const
{
    if (!m_signKnown || image.isNull())
        return image;
    QImage &pixels = image.image();
    // The loop below rewrites pixels in place as 32-bit QRgb values, so any other layout must be
    // converted first.
    if (pixels.format() != QImage::Format_RGB32 && pixels.format() != QImage::Format_ARGB32)
        pixels = pixels.convertToFormat(QImage::Format_ARGB32);
    const QRgb off = rgbOf(m_filter.OffColor());
    // Remembers the last colour and its result, so a run of equal pixels is worked out once. The
    // starting pair is valid because the unlit colour maps to itself.
    QRgb lastIn = off;
    QRgb lastOut = Opaque | off;
    for (int y = 0; y < pixels.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // A transparent pixel shows what lies under it: unlit LEDs.
            const QRgb rgb = qAlpha(row[x]) == 0 ? off : row[x] & RgbMask;
            if (rgb != lastIn) {
                lastIn = rgb;
                lastOut = Opaque | shown(rgb);
            }
            row[x] = lastOut;
        }
    }
    // Each pixel was written opaque, so the buffer can be relabelled without converting it.
    pixels.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

TLedBitmap TSignColors::ShowBorderStrip(const TLedBitmap &strip) const
{
    if (strip.isNull())
        return strip;
    return Show(m_filter.ConvertAtHighThreshold(strip));
}

QRgb TSignColors::shown(QRgb rgb) const
{
    const QRgb off = rgbOf(m_filter.OffColor());
    // Tested before the other rules because the unlit colour may have non-zero channels, which
    // would otherwise count as lit.
    if (rgb == off)
        return off;
    if (m_levelMask > 0)
        return shownAtLevels(rgb);
    switch (m_colorCount) {
    // On a one-colour sign any colour but the unlit one lights red, whatever its hue.
    case 1: return rgbOf(QuorvelHelper::GetSingleColors().first());
    case 2: return shownOnPalette(rgb, QuorvelHelper::GetDoubleColors());
    case 3: return shownOnPalette(rgb, QuorvelHelper::GetFullColors());
    default: return off;
    }
}

QRgb TSignColors::shownOnPalette(QRgb rgb, const TLedColorList &palette) const
{
    const bool lit =
        std::any_of(palette.begin(), palette.end(), [rgb](const TLedColor &color) { return rgbOf(color) == rgb; });
    return lit ? rgb : rgbOf(m_filter.OffColor());
}

QRgb TSignColors::shownAtLevels(QRgb rgb) const
{
    // Plane c carries channel c (red, green, blue); a channel without a
    // plane, or whose level is 0, lights nothing.
    const int channels[MaxPlanes] = {qRed(rgb), qGreen(rgb), qBlue(rgb)};
    int shownChannels[MaxPlanes] = {0, 0, 0};
    bool lit = false;
    for (int c = 0; c < std::min(m_colorCount, MaxPlanes); ++c) {
        // With mask 15 and gamma 1, channel value 16 gives 0.94, cut to level 0, and stays dark;
        // 20 gives 1.18, so level 1. Without a table the channel value itself decides.
        const int level = m_levels ? (*m_levels)[std::size_t(channels[c])] & m_levelMask : channels[c];
        if (level > 0) {
            // The level only decides whether the plane is lit; the colour shown keeps the channel
            // value as drawn.
            shownChannels[c] = channels[c];
            lit = true;
        }
    }
    return lit ? qRgb(shownChannels[0], shownChannels[1], shownChannels[2]) & RgbMask : rgbOf(m_filter.OffColor());
}

#pragma once

#include "uDataDefines.h"

// What the display being built decides about the colour filter: its colour
// count (colour mode + 1), grey code (0 none, 1 for 32 levels, 2 for 256) and
// distance threshold.
struct TColorFilterSettings
{
    int ColorCount = 1;
    int GreyLevel = 0;
    int Threshold = 28;
};

// Maps rendered pixels to the colours a sign can light. For a sign without grey
// levels each pixel becomes the nearest palette colour when it is near enough
// in hue, else the colour of an unlit LED; with grey levels colours pass
// unchanged. Black always becomes the unlit colour in ConvertImage.
class TColorFilter
{
public:
    TColorFilter();
    // A filter set to a display's colour count, grey code and threshold.
    explicit TColorFilter(const TColorFilterSettings &settings);

    // colorCount: 0..2 → red, yellow, green; 3 → the seven full colours; any
    // other value keeps the palettes. greyLevel > 0 turns the mapping off.
    void SetColorMode(int colorCount, int greyLevel);
    void applySettings(const TColorFilterSettings &settings);

    // While enabled: true raises the threshold to 150 (pictures snap to the
    // palette more readily than text), false restores it. Prefer
    // HighThresholdGuard, which also nests.
    void SetHighThreshold(bool value);
    // While enabled on a single- or double-colour sign: true compares against
    // blue instead of yellow (and still outputs yellow), false undoes it.
    // Prefer YellowAsBlueGuard, which also nests.
    void SetYellowAsBlue(bool value);

    // The palette colour for `color`, or OffColor when none is near enough;
    // `color` itself while the filter is disabled.
    TLedColor FindNearestColor(const TLedColor &color) const;

    // A new 24-bit RGB copy of image with every pixel mapped. onlyBlack maps
    // pure black to OffColor and leaves every other pixel; replaceYellow (on a
    // limited palette) treats pure yellow as blue first.
    TLedBitmap ConvertImage(const TLedBitmap &image, bool replaceYellow, bool onlyBlack) const;
    // The same result, reusing the pixels of image when nothing else shares
    // them: a page made for this call needs no second buffer.
    TLedBitmap ConvertImage(TLedBitmap &&image, bool replaceYellow, bool onlyBlack) const;
    // A picture or a border strip mapped at the high threshold, where
    // pictures snap to the palette more readily than text; this filter
    // itself is not changed.
    TLedBitmap ConvertAtHighThreshold(TLedBitmap image) const;

    const TLedColor &BlackColor() const { return m_blackColor; }
    // The colour of an unlit LED, RGB(68, 68, 68).
    const TLedColor &OffColor() const { return m_offColor; }
    int Threshold() const { return m_threshold; }
    void SetThreshold(int value) { m_threshold = value; }
    bool Enabled() const { return m_enabled; }
    bool LimitedPalette() const { return m_limitedPalette; }
    const TLedColorList &SourcePalette() const { return m_sourcePalette; }
    const TLedColorList &OutputPalette() const { return m_outputPalette; }

    // Filters that map every pixel alike.
    bool operator==(const TColorFilter &) const = default;

    // The high threshold for the guard's lifetime.
    class HighThresholdGuard
    {
    public:
        explicit HighThresholdGuard(TColorFilter &filter);
        ~HighThresholdGuard();
        HighThresholdGuard(const HighThresholdGuard &) = delete;
        HighThresholdGuard &operator=(const HighThresholdGuard &) = delete;

    private:
        TColorFilter &m_filter;
        int m_savedThreshold;
    };

    // Yellow compared as blue for the guard's lifetime.
    class YellowAsBlueGuard
    {
    public:
        explicit YellowAsBlueGuard(TColorFilter &filter);
        ~YellowAsBlueGuard();
        YellowAsBlueGuard(const YellowAsBlueGuard &) = delete;
        YellowAsBlueGuard &operator=(const YellowAsBlueGuard &) = delete;

    private:
        TColorFilter &m_filter;
        TLedColorList m_savedPalette;
        TLedColorList m_changedPalette;
    };

    // The settings of the display being built for the guard's lifetime.
    class SettingsGuard;

private:
    QRgb mapPixel(QRgb rgb, bool replaceYellow) const;
    // Maps every pixel of source into target, which has its size and may be
    // source itself.
    void mapPixels(const QImage &source, QImage &target, bool replaceYellow, bool onlyBlack) const;

    TLedColor m_blackColor;
    TLedColor m_offColor;
    TLedColorList m_sourcePalette;
    TLedColor m_savedYellow;
    TLedColorList m_outputPalette;
    int m_threshold = 28;
    int m_savedThreshold = 0;
    bool m_enabled = false;
    bool m_limitedPalette = false;
};

// The filter as it was comes back when the guard ends, so a build never
// depends on the display selected last.
class TColorFilter::SettingsGuard
{
public:
    SettingsGuard(TColorFilter &filter, const TColorFilterSettings &settings);
    ~SettingsGuard();
    SettingsGuard(const SettingsGuard &) = delete;
    SettingsGuard &operator=(const SettingsGuard &) = delete;

private:
    TColorFilter &m_filter;
    TColorFilter m_saved;
};

// The one filter of the process, made on first use.
TColorFilter &GetColorFilter();

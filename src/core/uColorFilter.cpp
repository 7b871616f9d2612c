#include "uColorFilter.h"

#include "LedText.h"
#include "uQuorvelHelper.h"

#include <QColorSpace>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int HighThreshold = 150;
constexpr std::int32_t PureBlue = 0xFF0000;
constexpr QRgb RgbMask = 0xFFFFFF;
constexpr QRgb PureYellowRgb = 0xFFFF00;
constexpr QRgb PureBlueRgb = 0x0000FF;

// Scales the angle between two hue directions to the distance unit of the
// threshold.
constexpr double AngleScale = 324.68;

QRgb rgbOf(const TLedColor &color)
{
    return qRgb(color.GetRed(), color.GetGreen(), color.GetBlue()) & RgbMask;
}

struct Rgb
{
    int r, g, b;

    int mean() const { return std::max(1, (r + g + b) / 3); }
};

Rgb channels(const TLedColor &color)
{
    return {color.GetRed(), color.GetGreen(), color.GetBlue()};
}

// The distance of a pixel to a palette entry: the angle between their hue
// directions (each colour centred on its mean level), weighted by how far
// their brightness differs. Infinite when the hue of a grey cannot be compared.
double distance(const Rgb &pixel, const TLedColor &pixelColor, const TLedColor &entryColor)
{
    const Rgb entry = channels(entryColor);
    const int t = entry.mean();
    const int v = pixel.mean();
    const double weight = std::pow(2.0, double(std::max(t, v)) / double(std::min(t, v)) - 1.0);

    const double er = entry.r - t, eg = entry.g - t, eb = entry.b - t;
    const double pr = pixel.r - v, pg = pixel.g - v, pb = pixel.b - v;
    double c = std::sqrt(er * er + eg * eg + eb * eb) * std::sqrt(pr * pr + pg * pg + pb * pb);
    double d = er * pr + eg * pg + eb * pb;
    if (c == 0) {
        if (entryColor.Argb != pixelColor.Argb)
            return std::numeric_limits<double>::infinity();
        c = d = 1e-10;
    }
    // Rounding can push the cosine of parallel directions just past 1.
    const double cosine = std::clamp(d / c, -1.0, 1.0);
    return (std::acos(cosine) * AngleScale + 0.01) * weight;
}

bool isPixelFormat(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

// An image that only its holder sees and that carries nothing a new image
// lacks, so converting it in place gives what a copy would.
bool isPlainOwnImage(const QImage &image)
{
    return !image.isNull() && image.isDetached() && isPixelFormat(image) && image.devicePixelRatio() == 1.0
           && !image.colorSpace().isValid() && image.offset().isNull() && image.textKeys().isEmpty();
}

// Maps each colour once through `map`. Text changes colour often, so the
// recent colours sit in a small direct-mapped cache in front of the table of
// all of them. A key above 24 bits marks an empty slot.
template <typename Map>
class ColourCache
{
public:
    explicit ColourCache(Map map) : m_map(map) {}

    // Out of line, so the pixel loop keeps its run in registers.
    [[gnu::noinline]] QRgb operator()(QRgb rgb)
    {
        Entry &entry = m_recent[(rgb * 0x9E3779B1u) >> (32 - RecentBits)];
        if (entry.in != rgb) {
            auto found = m_mapped.constFind(rgb);
            if (found == m_mapped.constEnd())
                found = m_mapped.insert(rgb, m_map(rgb));
            entry = {rgb, *found};
        }
        return entry.out;
    }

private:
    struct Entry
    {
        QRgb in = ~0u;
        QRgb out = 0;
    };
    static constexpr int RecentBits = 6;

    Map m_map;
    std::array<Entry, 1 << RecentBits> m_recent{};
    QHash<QRgb, QRgb> m_mapped;
};

} // namespace

TColorFilter::TColorFilter()
    : m_blackColor(TLedColor::Create(0)),
      m_offColor(TLedColor::FromRgb(68, 68, 68)),
      m_sourcePalette(QuorvelHelper::GetSingleColors()),
      m_outputPalette(QuorvelHelper::GetSingleColors())
{
}

TColorFilter::TColorFilter(const TColorFilterSettings &settings) : TColorFilter()
{
    applySettings(settings);
}

void TColorFilter::SetColorMode(int colorCount, int greyLevel)
{
    if (unsigned(colorCount) <= 2) {
        m_sourcePalette = m_outputPalette = QuorvelHelper::GetDoubleColors();
    } else if (colorCount == 3) {
        m_sourcePalette = m_outputPalette = QuorvelHelper::GetFullColors();
    }
    m_enabled = greyLevel <= 0;
    m_limitedPalette = m_enabled && colorCount < 3;
}

void TColorFilter::applySettings(const TColorFilterSettings &settings)
{
    SetColorMode(settings.ColorCount, settings.GreyLevel);
    m_threshold = settings.Threshold;
}

void TColorFilter::SetHighThreshold(bool value)
{
    if (!m_enabled)
        return;
    if (value) {
        m_savedThreshold = m_threshold;
        m_threshold = HighThreshold;
    } else {
        m_threshold = m_savedThreshold;
    }
}

void TColorFilter::SetYellowAsBlue(bool value)
{
    if (!m_enabled || !m_limitedPalette || m_sourcePalette.size() < 2)
        return;
    if (value) {
        m_savedYellow = m_sourcePalette[1];
        m_sourcePalette[1] = TLedColor::Create(PureBlue);
    } else {
        m_sourcePalette[1] = m_savedYellow;
    }
}

TLedColor TColorFilter::FindNearestColor(const TLedColor &color) const
{
    if (!m_enabled)
        return color;
    Rgb pixel = channels(color);
    if (pixel.r == 0 && pixel.g == 0 && pixel.b == 0)
        pixel.r = 1;

    double best = std::numeric_limits<double>::max();
    qsizetype bestIndex = -1;
    for (qsizetype i = 0; i < m_sourcePalette.size(); ++i) {
        const double e = distance(pixel, color, m_sourcePalette[i]);
        if (e < best) {
            best = e;
            bestIndex = i;
        }
    }
    if (bestIndex >= 0 && bestIndex < m_outputPalette.size() && best < m_threshold)
        return m_outputPalette[bestIndex];
    return m_offColor;
}

QRgb TColorFilter::mapPixel(QRgb rgb, bool replaceYellow) const
{
    if (rgb == rgbOf(m_blackColor))
        return rgbOf(m_offColor);
    if (replaceYellow && m_enabled && m_limitedPalette && rgb == PureYellowRgb)
        rgb = PureBlueRgb;
    return rgbOf(FindNearestColor(TLedColor::FromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))));
}

TLedBitmap TColorFilter::ConvertImage(const TLedBitmap &image, bool replaceYellow, bool onlyBlack) const
{
    const QImage &original = image.image();
    const QImage source = isPixelFormat(original) ? original : original.convertToFormat(QImage::Format_ARGB32);
    QImage result = LedText::makeImage(source.width(), source.height());
    mapPixels(source, result, replaceYellow, onlyBlack);
    return TLedBitmap(std::move(result));
}

TLedBitmap TColorFilter::ConvertImage(TLedBitmap &&image, bool replaceYellow, bool onlyBlack) const
{
    QImage &pixels = image.image();
    if (!isPlainOwnImage(pixels))
        return ConvertImage(std::as_const(image), replaceYellow, onlyBlack);
    // The image then looks as a new one from ConvertImage would.
    pixels.reinterpretAsFormat(QImage::Format_RGB32);
    LedText::setDpi(pixels);
    mapPixels(pixels, pixels, replaceYellow, onlyBlack);
    return TLedBitmap(std::move(pixels));
}

TLedBitmap TColorFilter::ConvertAtHighThreshold(TLedBitmap image) const
{
    TColorFilter filter = *this;
    filter.SetHighThreshold(true);
    return filter.ConvertImage(std::move(image), false, false);
}

void TColorFilter::mapPixels(const QImage &source, QImage &target, bool replaceYellow, bool onlyBlack) const
{
    const QRgb offRgb = rgbOf(m_offColor);
    ColourCache mapped([&](QRgb rgb) {
        if (onlyBlack)
            return rgb == 0 ? offRgb : rgb;
        return mapPixel(rgb, replaceYellow);
    });

    QRgb lastIn = 0, lastOut = mapped(0);
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        // Each pixel is read before it is written: target may be source.
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = in[x] & RgbMask;
            if (rgb != lastIn) {
                lastIn = rgb;
                lastOut = mapped(rgb);
            }
            out[x] = 0xFF000000u | lastOut;
        }
    }
}

TColorFilter::HighThresholdGuard::HighThresholdGuard(TColorFilter &filter)
    : m_filter(filter), m_savedThreshold(filter.m_threshold)
{
    filter.SetHighThreshold(true);
}

TColorFilter::HighThresholdGuard::~HighThresholdGuard()
{
    m_filter.m_threshold = m_savedThreshold;
}

TColorFilter::YellowAsBlueGuard::YellowAsBlueGuard(TColorFilter &filter)
    : m_filter(filter), m_savedPalette(filter.m_sourcePalette)
{
    filter.SetYellowAsBlue(true);
    m_changedPalette = filter.m_sourcePalette;
}

TColorFilter::YellowAsBlueGuard::~YellowAsBlueGuard()
{
    // A colour mode set meanwhile made new palettes; those stay.
    if (m_filter.m_sourcePalette == m_changedPalette)
        m_filter.m_sourcePalette = m_savedPalette;
}

TColorFilter::SettingsGuard::SettingsGuard(TColorFilter &filter, const TColorFilterSettings &settings)
    : m_filter(filter), m_saved(filter)
{
    filter.applySettings(settings);
}

TColorFilter::SettingsGuard::~SettingsGuard()
{
    m_filter = m_saved;
}

TColorFilter &GetColorFilter()
{
    static TColorFilter filter;
    return filter;
}

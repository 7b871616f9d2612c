/*
 * Provides shared palettes, bit packing, power-of-two arithmetic and gamma conversion as static
 * functions. The palettes, gamma tables and GPRS settings are function-local statics, made on
 * first use and handed out by reference, so callers share one object. GammaRevise takes levels 0
 * to 255 from the table that GetGammaTable fills through the file-local gammaRevise, and calls
 * that function directly for other values. Input outside a helper's domain is mostly raised as
 * QvError.
 */
#include "uQuorvelHelper.h"

#include "QvError.h"
#include "uGprsColonySettingsInfo.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace {

TLedColorList makePalette(std::initializer_list<std::int32_t> windowsColors)
{
    TLedColorList palette;
    for (std::int32_t color : windowsColors)
        palette.append(TLedColor::Create(color));
    return palette;
}

// The byte order is blue, green, red from high to low, so 0x0000FF is red and 0xFF0000 is blue.
constexpr std::int32_t Red = 0x0000FF, Yellow = 0x00FFFF, Green = 0x00FF00, Blue = 0xFF0000, Magenta = 0xFF00FF,
                       Cyan = 0xFFFF00, White = 0xFFFFFF;

constexpr int HighestExponent = 30; // 2^31 does not fit a signed 32-bit value

// In long double throughout, truncated before any rounding to double.
int gammaRevise(int value, int max, float gamma)
{
    const long double level = std::pow(static_cast<long double>(value) / 255.0L, static_cast<long double>(gamma));
    // With value 128, gamma 1 and max 15 the product is about 7.53, which gives 7.
    const long double scaled = std::trunc(level * max);
    // Converting an out-of-range floating value to int is undefined. The negated test also catches
    // NaN, which fails both comparisons, as when a negative value meets a fractional gamma.
    if (!(scaled >= std::numeric_limits<int>::min() && scaled <= std::numeric_limits<int>::max()))
        throw QvError(QStringLiteral("Invalid gamma revision: value %1, gamma %2, max %3").arg(value).arg(gamma).arg(max));
    return int(scaled);
}

} // namespace

const TLedColorList &QuorvelHelper::GetSingleColors()
{
    static const TLedColorList palette = makePalette({Red});
    return palette;
}

const TLedColorList &QuorvelHelper::GetDoubleColors()
{
    static const TLedColorList palette = makePalette({Red, Yellow, Green});
    return palette;
}

const TLedColorList &QuorvelHelper::GetFullColors()
{
    static const TLedColorList palette = makePalette({Red, Yellow, Green, Blue, Magenta, Cyan, White});
    return palette;
}

int QuorvelHelper::RoundUpTo16(int value)
{
    // 17 becomes 17 - 1 + 16 = 32, while 0 and 32 stay as they are.
    return value % 16 == 0 ? value : value - value % 16 + 16;
}

QByteArray QuorvelHelper::BitsToBytes(const TBitArray &bits)
{
    if (bits.size() % 8 != 0)
        throw QvError(QStringLiteral("Bit count %1 is not a multiple of 8").arg(bits.size()));
    QByteArray bytes(qsizetype(bits.size() / 8), '\0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Bit 10 sets mask 0x80 >> 2 = 0x20 in byte 1. Clear bits need no write because the bytes
        // start at zero.
        if (bits[i])
            bytes[qsizetype(i / 8)] = char(bytes[qsizetype(i / 8)] | (0x80 >> (i % 8)));
    }
    return bytes;
}

int QuorvelHelper::Log2(int value)
{
    // Zero and negative values match no shift and so reach the throw.
    for (int exponent = 0; exponent <= HighestExponent; ++exponent) {
        if ((1 << exponent) == value)
            return exponent;
    }
    throw QvError(QStringLiteral("Log2: %1 is not a power of two").arg(value));
}

int QuorvelHelper::Pow2(int exponent)
{
    if (exponent < 0)
        return 0;
    if (exponent > HighestExponent)
        throw QvError(QStringLiteral("Pow2: exponent %1 is out of range").arg(exponent));
    return 1 << exponent;
}

int QuorvelHelper::GammaRevise(int value, int max, float gamma)
{
    // The table has entries for 0 to 255 only, so other values must not be used as an index.
    if (value < 0 || value > 255)
        return gammaRevise(value, max, gamma);
    return GetGammaTable(max, gamma)[std::size_t(value)];
}

const QuorvelHelper::GammaTable &QuorvelHelper::GetGammaTable(int max, float gamma)
{
    // Keyed by the exact bits of the gamma. Tables are never dropped, so the
    // returned references stay valid.
    static std::mutex lock;
    // Bits order cleanly as a map key even for NaN, which as a float would break the map's
    // ordering.
    static std::map<std::pair<std::uint32_t, int>, GammaTable> tables;
    std::uint32_t gammaBits;
    std::memcpy(&gammaBits, &gamma, sizeof gammaBits);

    // Held while a new table is filled, so another thread asking for the same pair cannot see it
    // half done.
    std::lock_guard guard(lock);
    auto [entry, made] = tables.try_emplace({gammaBits, max});
    if (made) {
        try {
            for (int value = 0; value < 256; ++value)
                entry->second[std::size_t(value)] = gammaRevise(value, max, gamma);
        } catch (...) {
            // A half-filled entry left here would be returned as finished by the next call.
            tables.erase(entry);
            throw;
        }
    }
    return entry->second;
}

GprsColonySettingsInfo &QuorvelHelper::GetGprsColonySettings()
{
    static GprsColonySettingsInfo settings;
    return settings;
}

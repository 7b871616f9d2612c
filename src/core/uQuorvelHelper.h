#pragma once

#include "uDataDefines.h"

#include <QByteArray>

#include <array>

class GprsColonySettingsInfo;

// The fixed palettes of the three colour modes and the numeric helpers that
// turn pixels into the card's bit planes.
class QuorvelHelper
{
public:
    QuorvelHelper() = delete;

    // Entries are addressed by index, so their order is fixed:
    // single: red; double: red, yellow, green; full: red, yellow, green, blue,
    // magenta, cyan, white. Each call returns the same shared list.
    static const TLedColorList &GetSingleColors();
    static const TLedColorList &GetDoubleColors();
    static const TLedColorList &GetFullColors();

    // The width of a matrix row in bits: value raised to a multiple of 16.
    static int RoundUpTo16(int value);

    // Packs bits eight to a byte, the first bit of each group into the most
    // significant bit. Raises when the bit count is not a multiple of 8.
    static QByteArray BitsToBytes(const TBitArray &bits);

    // The exponent e with 2^e = value; raises when value is not a power of two
    // (1 … 2^30).
    static int Log2(int value);
    // 2^exponent; 0 for a negative exponent; raises above 30.
    static int Pow2(int exponent);

    // trunc((value / 255)^gamma × max): the grey code of a colour level 0..255.
    // Exact for every gamma: the result never depends on earlier calls.
    static int GammaRevise(int value, int max, float gamma);
    // The 256 results of GammaRevise for one (gamma, max), made once per pair
    // and kept; a builder that converts many pixels looks the table up once.
    using GammaTable = std::array<int, 256>;
    static const GammaTable &GetGammaTable(int max, float gamma);

    // The GPRS server settings of the group window, one for the process;
    // used on the GUI thread only.
    static GprsColonySettingsInfo &GetGprsColonySettings();
};

#pragma once

#include "uDataDefines.h"

#include <QString>

#include <cstdint>

// How one sign takes its matrix data: the bit planes of an image packed into
// 16-bit words.
//
// A row of a plane is the image width rounded up to 16 bits; the bits of the
// padding columns stay 0. The planes follow one another (plane c starts at
// bit c × height × row bits). With grey levels each colour sample is a level
// 0 … levels − 1 through the sign's gamma:
// - most cards take one block of planes per level bit, least significant bit
//   first;
// - model "M7" takes one byte per sample, the level in its top bits.
// Word i is made of bytes 2i and 2i + 1 of the bit stream (first bit = most
// significant bit of byte 0): byte 2i is the low byte, except for "M7", where
// it is the high byte.
struct MatrixWordLayout
{
    // The card model whose words take the first byte as high byte and whose
    // grey samples are bytes.
    static constexpr const char *ByteSampleModel = "M7";

    // Colour planes: 1, 2 or 3 (other counts light no bit).
    int ColorCount = 1;
    // 32 or 256; any other value: one bit per LED and plane.
    int GreyLevels = 0;
    float Gamma = 1.0f;
    // The card's model is ByteSampleModel.
    bool ByteSamples = false;

    static bool isByteSampleModel(const QString &model) { return model == QLatin1String(ByteSampleModel); }
    bool hasGreyLevels() const { return GreyLevels == 32 || GreyLevels == 256; }
    // Bits per colour sample: 5 and 8 for 32 and 256 levels, else 1.
    int sampleBits() const;
    // The number of words an image of this size becomes.
    qsizetype wordCount(int width, int height) const;
};

// The words of one image. A pixel whose ARGB value is `offArgb` lights
// nothing. Without grey levels a pixel lights the planes of its palette
// colour (any colour but the off colour on a one-colour sign; red, yellow,
// green on a two-colour sign; the seven full colours on a full-colour sign);
// any other colour lights nothing. With grey levels plane c takes the level of
// the pixel's red, green or blue value.
TUInt16DynArray PackMatrixWords(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout);

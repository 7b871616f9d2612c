#pragma once

#include "uDataDefines.h"

#include <QList>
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
// The same words stored at `to`, which has room for them at any byte, each
// high byte first when `bigEndian`, else low byte first.
void PackMatrixWords(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout, char *to,
                     bool bigEndian);

// One page of matrix data: its words, or the image they are packed from when
// the page is stored. The pages of a large region on a sign with grey levels
// are tens of megabytes: packed as the card file is written, they go straight
// to their place in it, with no list of words in between.
class MatrixPage
{
public:
    MatrixPage() = default;
    // A page of these words (implicit: a list of words is a page).
    MatrixPage(TUInt16DynArray words);
    // The page of PackMatrixWords(image, offArgb, layout), packed when stored.
    MatrixPage(const TLedBitmap &image, std::uint32_t offArgb, const MatrixWordLayout &layout);

    // The number of words.
    qsizetype size() const { return m_size; }
    TUInt16DynArray Words() const;
    // Writes the words at `to`, which has room for them at any byte, each
    // high byte first when `bigEndian`, else low byte first.
    void Store(char *to, bool bigEndian) const;

private:
    TUInt16DynArray m_words;
    // Null for a page given as words.
    TLedBitmap m_image;
    std::uint32_t m_offArgb = 0;
    MatrixWordLayout m_layout;
    qsizetype m_size = 0;
};

using MatrixPages = QList<MatrixPage>;

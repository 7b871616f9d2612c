#pragma once

#include "MatrixWords.h"

#include <QImage>

class ByteReader;
class TMonitorInfo;

// How the matrix words of a card file light a sign's LEDs: the words' layout
// (planes, grey levels, sample form of the card's model) and the order of
// their bytes in the file.
struct CardPictureFormat
{
    MatrixWordLayout Words;
    bool BigEndianWords = false;

    // The sign's format, for words stored high byte first when `bigEndianWords`.
    static CardPictureFormat of(const TMonitorInfo &sign, bool bigEndianWords);
};

// Pictures of what a card shows, one pixel per LED, read back from the words
// a card file holds: the inverse of PackMatrixWords. A lit LED takes its
// colour (a grey level scaled to 0 … 255 in its plane's channel: red, green,
// blue; a one-colour sign is red), an unlit LED is black.
namespace CardPicture {

// The colour of an LED whose planes hold these levels (0 or 1 without grey
// levels, else 0 … levels − 1).
QRgb ledColor(const MatrixWordLayout &layout, const int *planeLevels);

// The picture of `width` × `height` LEDs whose words start at the reader's
// position; the reader ends after them. Raises the reader's error when the
// file holds fewer words.
QImage read(ByteReader &reader, int width, int height, const CardPictureFormat &format);

// Draws the lit LEDs of `picture` over `target` with its top left at `at`;
// unlit LEDs leave the target as it is, as the card lays glyphs and hands
// over a background. Parts outside the target are cut off.
void overlay(QImage &target, const QImage &picture, QPoint at);

} // namespace CardPicture

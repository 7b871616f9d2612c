#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A picture as its file holds it (BMP, JPEG, PNG, GIF, TIFF, WebP, … whatever
// an installed image plugin reads), in a file or in memory. Nothing is decoded
// until frames are made, and frames are decoded one after another, so an
// animation never has to fit in memory as a whole.
class PictureSource
{
public:
    static PictureSource FromFile(const QString &fileName);
    // The bytes of a picture file (a picture library stream); `name` names
    // the picture in errors.
    static PictureSource FromData(const QByteArray &data, const QString &name);

    const QString &Name() const { return m_name; }
    bool InMemory() const { return m_inMemory; }
    const QByteArray &Data() const { return m_data; }

private:
    QString m_name;
    QByteArray m_data;
    bool m_inMemory = false;
};

// Brings pictures to the exact pixel size of a region's content and through
// the colour filter: the preview of picture-and-text items and their card data
// are made here alike, so the sign shows what the preview showed.
//
// Scaling keeps no aspect ratio and blends nothing: target pixel d of D takes
// source pixel ⌊(d + ½)·S / D⌋ of S on each axis. The picture is drawn over
// the unlit-LED colour, so transparent pixels light nothing. Colours are then
// mapped at the filter's high threshold (pictures snap to the sign's palette
// more readily than text); the shared filter itself is never changed.
//
// The frames of an animation are composed as it plays: a frame that covers
// part of the picture, or has transparent pixels, lands on the one before.
// Frames are numbered from 1. A file that is not a picture (nor a regular
// file: a device or a FIFO), and a picture too large to decode or larger
// than MaxPictureFileSize, raise QvError naming the file.
class ImageMaker
{
public:
    // Through `filter`: the filter of the display the pictures are for (the
    // preview's and the card build's alike).
    ImageMaker(int width, int height, const TColorFilter &filter = GetColorFilter());

    // The target size in pixels.
    int Width;
    int Height;

    // A decoded picture scaled and filtered.
    TLedBitmap MakeImage(const QImage &image) const;
    // The picture's first frame, scaled and filtered.
    TLedBitmap MakeImage(const PictureSource &image) const;
    TLedBitmap MakeImageFromFile(const QString &fileName) const;

    // 1 for a still picture.
    static int GetFrameCount(const PictureSource &image);
    static int GetFrameCountFromFile(const QString &fileName);

    // Null for a frame number ≤ 0 or beyond the last frame.
    TLedBitmap MakeFrame(const PictureSource &image, int frameNo) const;
    TLedBitmap MakeFrameFromFile(const QString &fileName, int frameNo) const;

    // Every frame in order. An animation whose data breaks off after some
    // frames gives the frames before the break.
    TLedBitmapDynArray MakeAllFrames(const PictureSource &image) const;
    TLedBitmapDynArray MakeAllFramesFromFile(const QString &fileName) const;

    // The source pixel that target pixel `target` of `targetSize` takes from
    // `sourceSize` pixels.
    static int SourcePixel(int target, int targetSize, int sourceSize);
    // `image` as 32-bit ARGB of width × height by that rule, alpha kept.
    static QImage ScaleNearest(const QImage &image, int width, int height);

private:
    TLedBitmap makeFiltered(const QImage &image, const QString &name) const;

    TColorFilter m_filter;
};

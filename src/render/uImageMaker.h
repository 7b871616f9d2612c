#pragma once

#include "uColorFilter.h"
#include "uDataDefines.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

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
    // The file-name patterns ("*.bmp", "*.png", …) of every format read
    // here: those of the installed image plugins, in lower case and sorted.
    static QStringList FilePatterns();

    const QString &Name() const { return m_name; }
    bool InMemory() const { return m_inMemory; }
    const QByteArray &Data() const { return m_data; }

private:
    QString m_name;
    QByteArray m_data;
    bool m_inMemory = false;
};

// What the program decodes at most, judged from a picture's header before
// any of its pixels are decoded, so that no picture can exhaust memory or
// keep the window busy for long.
namespace PictureLimits {

// One picture, or the screen an animation's frames are composed on.
inline constexpr qint64 MaxPixels = 25'000'000;
inline constexpr int MaxSide = 10'000;
// All frames of an animation together, each frame counted at the larger of
// its screen and the size it is shown at: every frame is decoded over the
// screen, and the card data keeps each one at the shown size.
inline constexpr qint64 MaxAnimationPixels = 50'000'000;
// A card counts an animation's pages in 16 bits.
inline constexpr int MaxFrames = 65'535;

// Whether a picture of `size` may be decoded.
bool Fits(QSize size);

} // namespace PictureLimits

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
// file: a device or a FIFO), a file larger than MaxPictureFileSize, and a
// picture or an animation beyond PictureLimits raise QvError naming the file
// and the limit.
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
    friend class PictureFrames;
    TLedBitmap makeFiltered(const QImage &image, const QString &name) const;

    TColorFilter m_filter;
};

// The frames of one picture as an ImageMaker makes them, decoded one at a
// time when they are asked for: an animation is never held whole. Frames are
// decoded forward from the last one asked for; an earlier frame starts the
// decoding again from the first. The picture's file is open only while a
// frame is being made, and only as long as it is the file first opened.
class PictureFrames
{
public:
    // `animated`: every frame of the picture, else its first alone. What
    // cannot be read, or is too large, raises QvError here, before any pixel
    // is decoded.
    PictureFrames(const ImageMaker &maker, const PictureSource &source, bool animated);
    ~PictureFrames();
    PictureFrames(const PictureFrames &) = delete;
    PictureFrames &operator=(const PictureFrames &) = delete;

    // As the picture's header or frame index says, until decoding finds the
    // data breaking off: then the frames before the break.
    int Count() const { return m_count; }
    // Frame `frameNo` (from 1) scaled and filtered; null outside 1 … Count().
    // A first frame that cannot be decoded raises QvError.
    TLedBitmap Frame(int frameNo);
    // Every frame from the first, up to where the data breaks off.
    TLedBitmapDynArray All();

    // The first frame as the picture stores it, neither scaled nor filtered
    // (for a document that keeps pictures at their own size); raises QvError
    // as Frame does.
    static QImage ReadStill(const PictureSource &source);

private:
    class Decoder;
    void restart();
    TLedBitmap decodeFrame(int frameNo);

    ImageMaker m_maker;
    PictureSource m_source;
    bool m_animated;
    std::unique_ptr<Decoder> m_decoder;
    int m_count = 0;
    // The frame last made, kept for the next call that asks for it again.
    int m_madeNo = 0;
    TLedBitmap m_made;
};

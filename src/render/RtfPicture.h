#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

// One picture of an RTF document (a \pict group) as the reader gathers it,
// and the image it stands for. Sizes are bounded: a picture whose data or
// image would be too large gives no image, never a huge allocation.
struct RtfPicture
{
    enum class Kind { Unknown, Png, Jpeg, Dib, Ddb, Metafile };

    Kind kind = Kind::Unknown;
    int width = 0;      // \picw: pixels of a bitmap, 0.01 mm of a metafile
    int height = 0;     // \pich
    int goalWidth = 0;  // \picwgoal: drawn size in twips, 0 = natural size
    int goalHeight = 0; // \pichgoal
    int scaleX = 100;   // \picscalex, percent
    int scaleY = 100;
    int bitsPerPixel = 1; // \wbmbitspixel of a device-dependent bitmap
    int widthBytes = 0;   // \wbmwidthbytes

    void addHexDigit(char digit);
    void addByte(char byte);

    // PNG, JPEG and bitmaps decoded; metafiles, which cannot be drawn here,
    // become a grey box of their size. Null when the data is not readable.
    QImage decode() const;
    // The pixels that decode() would hold, read from the data's header
    // without decoding; 0 when it would give no image.
    qint64 decodedPixels() const;

    // The size to draw `image` at, in pixels: the goal size (or the image's)
    // times the scale, kept to whole twips.
    QSizeF drawnSize(const QImage &image) const;

private:
    QByteArray m_data;
    int m_highNibble = -1;
    bool m_tooLarge = false;

    QImage decodeDdb() const;
    QImage placeholder() const;
    QSize placeholderSize() const;
    QSize decodedSize() const;
};

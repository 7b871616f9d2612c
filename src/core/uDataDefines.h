#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <cstdint>

// The small value types that every layer passes around.

// The image type of all rendering. It wraps a QImage and has value semantics
// (QImage shares its pixels until one copy is written to), so lists of images
// are plain QList<TLedBitmap>. "24-bit RGB" images are held as Format_RGB32,
// which QPainter draws into fastest; alpha images as Format_ARGB32.
class TLedBitmap
{
public:
    enum class Format { Rgb24, Argb32 };

    TLedBitmap() = default;
    // A 96-dpi image of the given size; its pixels are not initialised.
    TLedBitmap(int width, int height, Format format = Format::Rgb24);
    explicit TLedBitmap(QImage image);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    bool isNull() const { return m_image.isNull(); }
    bool hasAlpha() const { return m_image.format() == QImage::Format_ARGB32; }

    // The pixel at (x, y) as 0xAARRGGBB (alpha 255 for RGB images).
    std::uint32_t pixelArgb(int x, int y) const { return m_image.pixel(x, y); }

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }

    // Exchanges the underlying images of two bitmaps.
    void swap(TLedBitmap &other) noexcept { m_image.swap(other.m_image); }

private:
    QImage m_image;
};

using TLedBitmapDynArray = QList<TLedBitmap>;

int GetImageWidth(const TLedBitmap &image);
int GetImageHeight(const TLedBitmap &image);
QSize GetImageSize(const TLedBitmap &image);

// A colour in both of its forms: the Windows colour value (red in the low byte,
// green in byte 1, blue in byte 2) and 32-bit ARGB.
struct TLedColor
{
    std::int32_t Color = 0;
    std::uint32_t Argb = 0;

    // From a Windows colour value; system colour constants are kept as they are.
    static TLedColor Create(std::int32_t windowsColor);
    static TLedColor FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    // Alpha is kept in Argb and dropped from Color.
    static TLedColor FromArgb(std::uint32_t argb);
    static TLedColor FromImagePixel(const TLedBitmap &image, int x, int y);

    std::uint32_t GetArgb() const { return Argb; }
    std::uint8_t GetRed() const { return std::uint8_t(Color & 0xFF); }
    std::uint8_t GetGreen() const { return std::uint8_t((Color >> 8) & 0xFF); }
    std::uint8_t GetBlue() const { return std::uint8_t((Color >> 16) & 0xFF); }

    friend bool operator==(const TLedColor &, const TLedColor &) = default;
};

using TLedColorList = QList<TLedColor>;

// A Windows rectangle: Right and Bottom as the platform stores them.
struct TWinRect
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TWinRect &, const TWinRect &) = default;
};

// A rectangle given by origin and size.
struct TLedRect
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    static TLedRect Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // Width = Right − Left + 1: the given Right and Bottom count as inside.
    static TLedRect FromRect(const TWinRect &rect);
    // (X, Y, X + Width, Y + Height): Right and Bottom lie outside.
    TWinRect ToRect() const;

    QPoint GetTopLeft() const { return {X, Y}; }
    QPoint GetTopRight() const { return {X + Width, Y}; }
    QPoint GetBottomRight() const { return {X + Width, Y + Height}; }
    QPoint GetBottomLeft() const { return {X, Y + Height}; }
    QSize GetSize() const { return {Width, Height}; }

    // True when the two rectangles share at least one pixel.
    bool IntersectsWith(const TLedRect &other) const;

    friend bool operator==(const TLedRect &, const TLedRect &) = default;
};

using TLedRectDynArray = QList<TLedRect>;

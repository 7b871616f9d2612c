#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class ByteReader;
class ByteWriter;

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

using TUInt16DynArray = QList<std::uint16_t>;
// Pages of matrix data: one packed bit matrix (a list of words) per page or glyph.
using TUInt16DynArrays = QList<TUInt16DynArray>;
using TPointDynArray = QList<QPoint>;
using TAnsiCharDynArray = QByteArray;

// Replaces the content of `image` by a 32-bit ARGB copy in which every pixel of
// the given colour (red, green and blue compared, alpha ignored) is fully
// transparent white.
void MakeColorTransparent(TLedBitmap &image, const TLedColor &color);

// One bit of a bit plane, held in a byte.
using TBit = std::uint8_t;

// A list of bits; packed into bytes most significant bit first by
// QuorvelHelper::BitsToBytes.
class TBitArray : public std::vector<TBit>
{
public:
    using std::vector<TBit>::vector;

    // Stores 1 or 0 at index; an index outside the list is ignored.
    void SetBit(qsizetype index, bool value);
};

// The 171-byte font record that the clock, watch, timing, flash-text and
// temperature regions embed in the project file:
//   0 name, 80 UTF-16 code units zero-filled | 160 size in points, int32 |
//   164 colour, Windows colour value, int32 | 168 bold | 169 italic | 170 underline.
// The colour is not part of a QFont, so it travels beside it.
struct TLedFontRecord
{
    static constexpr int NameUnits = 80;
    static constexpr int ByteSize = 171;

    QString Name; // at most NameUnits code units
    std::int32_t Size = 0;
    std::int32_t Color = 0;
    std::uint8_t Bold = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;

    // The face name is kept as the font names it (a stored Windows name such as
    // 宋体, not the installed family) and cut at 80 code units.
    static TLedFontRecord FromFont(const QFont &font, std::int32_t color);
    // Sets face name, point size and the three styles of `font` and returns the
    // colour in `color`; other properties of the font stay as they were. A size
    // that is not positive leaves the font's size alone.
    void ToFont(QFont &font, std::int32_t &color) const;

    void write(ByteWriter &writer) const;
    static TLedFontRecord read(ByteReader &reader);

    friend bool operator==(const TLedFontRecord &, const TLedFontRecord &) = default;
};

// The digit glyph table of the timing and temperature content.
struct DigitalsInfo
{
    // The size of the largest glyph; the builders store the width in both width
    // bytes and the height in both height bytes.
    std::uint8_t GlyphWidth = 0;
    std::uint8_t GlyphHeight = 0;
    std::uint8_t GlyphWidth2 = 0;
    std::uint8_t GlyphHeight2 = 0;
    // Where the card writes the digits.
    std::uint16_t OriginX = 0;
    std::uint16_t OriginY = 0;
    // One packed bit matrix per glyph, "0" to "9" (temperature adds "." and "-").
    // Empty until the matrix builder fills it.
    TUInt16DynArrays Glyphs;
};

// An event that stays signalled until it is reset. A transport waits on it for
// a card's reply while the reply may be delivered through the waiting thread's
// own event loop (the serial port reports there), so WaitOne keeps that loop
// serviced instead of blocking the thread.
class ManualResetEvent
{
public:
    explicit ManualResetEvent(bool initialState = false);
    ManualResetEvent(const ManualResetEvent &) = delete;
    ManualResetEvent &operator=(const ManualResetEvent &) = delete;

    void Set();
    void Reset();

    // True as soon as the event is signalled; false once more than timeoutMs
    // milliseconds have passed. Processes the calling thread's pending events
    // before each look at the event, so an already signalled event still lets
    // them run once; a negative timeout looks once.
    bool WaitOne(int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

/*
 * Basic value types for pictures, colours, rectangles, bits and fonts, and an event that threads
 * can wait on. Pictures are held in a 32-bit pixel format, which lets MakeColorTransparent walk
 * whole rows as QRgb values. Colours carry a Windows value and an ARGB value side by side, so each
 * factory fills both. Font records are written and read field by field in one order. The event
 * guards its flag with a mutex and wakes waiters through a condition variable.
 */
#include "uDataDefines.h"

#include "ByteStream.h"
#include "LedText.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

TLedBitmap::TLedBitmap(int width, int height, Format format)
    : m_image(LedText::makeImage(width, height, format == Format::Argb32))
{
}

TLedBitmap::TLedBitmap(QImage image) : m_image(std::move(image))
{
    // Images in other formats are converted, keeping an alpha channel if there is one. A null
    // image has nothing to convert.
    if (!m_image.isNull() && m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32)
        m_image = m_image.convertToFormat(m_image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    LedText::setDpi(m_image);
}

int GetImageWidth(const TLedBitmap &image)
{
    return image.width();
}

int GetImageHeight(const TLedBitmap &image)
{
    return image.height();
}

QSize GetImageSize(const TLedBitmap &image)
{
    return image.size();
}

TLedColor TLedColor::Create(std::int32_t windowsColor)
{
    const auto c = std::uint32_t(windowsColor);
    // A Windows colour has red in its lowest byte, ARGB has blue there: 0x0000FF becomes the
    // opaque red 0xFFFF0000.
    const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return {windowsColor, 0xFF000000u | (r << 16) | (g << 8) | b};
}

TLedColor TLedColor::FromRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return {std::int32_t(r | (g << 8) | (b << 16)), 0xFF000000u | (std::uint32_t(r) << 16) | (g << 8) | b};
}

TLedColor TLedColor::FromArgb(std::uint32_t argb)
{
    const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // The Windows value has no room for alpha, so it survives only in the ARGB half.
    return {std::int32_t(r | (g << 8) | (b << 16)), argb};
}

TLedColor TLedColor::FromImagePixel(const TLedBitmap &image, int x, int y)
{
    return FromArgb(image.pixelArgb(x, y));
}

TLedRect TLedRect::Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    return {x, y, width, height};
}

TLedRect TLedRect::FromRect(const TWinRect &rect)
{
    // Right and Bottom count as inside the rectangle here: Left 0 and Right 9 give a width of 10.
    return {rect.Left, rect.Top, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1};
}

TWinRect TLedRect::ToRect() const
{
    // Right and Bottom lie one past the last pixel here: X 0 with Width 10 gives Right 10.
    return {X, Y, X + Width, Y + Height};
}

bool TLedRect::IntersectsWith(const TLedRect &other) const
{
    // A true overlap test: rectangles that only touch along an edge share no
    // pixel, and crossing rectangles (no corner inside the other) do.
    if (Width <= 0 || Height <= 0 || other.Width <= 0 || other.Height <= 0)
        return false;
    // The sums are made in 64 bits because X + Width can exceed 32. For X 0, Width 10 against X
    // 10, left and right are both 10, so there is no overlap.
    const std::int64_t left = std::max<std::int64_t>(X, other.X);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(X) + Width, std::int64_t(other.X) + other.Width);
    const std::int64_t top = std::max<std::int64_t>(Y, other.Y);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(Y) + Height, std::int64_t(other.Y) + other.Height);
    return left < right && top < bottom;
}

void MakeColorTransparent(TLedBitmap &image, const TLedColor &color)
{
    constexpr QRgb TransparentWhite = 0x00FFFFFF;
    // Alpha is left out of the comparison, so a half-transparent pixel of the key colour is
    // cleared too.
    const QRgb key = color.Argb & 0xFFFFFF;
    const QImage source = image.image().convertToFormat(QImage::Format_ARGB32);
    QImage result = LedText::makeImage(source.width(), source.height(), true);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const bool keyed = (in[x] & 0xFFFFFF) == key;
            // Pixels that were already fully transparent get the same value, whatever colour they
            // carried.
            out[x] = keyed || qAlpha(in[x]) == 0 ? TransparentWhite : in[x];
        }
    }
    image = TLedBitmap(std::move(result));
}

void TBitArray::SetBit(qsizetype index, bool value)
{
    // An index outside the array is ignored; the array never grows here.
    if (index >= 0 && index < qsizetype(size()))
        (*this)[std::size_t(index)] = value ? 1 : 0;
}

TLedFontRecord TLedFontRecord::FromFont(const QFont &font, std::int32_t color)
{
    TLedFontRecord record;
    record.Name = font.family().left(NameUnits);
    // A font sized in pixels has no point size; convert back at 96 dpi.
    record.Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pixelSize() * 72.0 / LedText::Dpi);
    record.Color = color;
    record.Bold = font.bold() ? 1 : 0;
    record.Italic = font.italic() ? 1 : 0;
    record.Underline = font.underline() ? 1 : 0;
    return record;
}

void TLedFontRecord::ToFont(QFont &font, std::int32_t &color) const
{
    font.setFamily(Name);
    // A size of zero or less leaves the font's current size, as setPointSize needs a positive
    // value.
    if (Size > 0)
        font.setPointSize(Size);
    font.setBold(Bold != 0);
    font.setItalic(Italic != 0);
    font.setUnderline(Underline != 0);
    color = Color;
}

void TLedFontRecord::write(ByteWriter &writer) const
{
    // Nothing marks the fields in the stream, so read must take them in exactly this order.
    writer.fixedUtf16(Name, NameUnits);
    writer.i32(Size);
    writer.i32(Color);
    writer.u8(Bold);
    writer.u8(Italic);
    writer.u8(Underline);
}

TLedFontRecord TLedFontRecord::read(ByteReader &reader)
{
    TLedFontRecord record;
    record.Name = reader.fixedUtf16(NameUnits);
    record.Size = reader.i32();
    record.Color = reader.i32();
    record.Bold = reader.u8();
    record.Italic = reader.u8();
    record.Underline = reader.u8();
    return record;
}

ManualResetEvent::ManualResetEvent(bool initialState) : m_signalled(initialState)
{
}

void ManualResetEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    // Notifying after the lock is released lets a woken thread take the mutex at once. The flag
    // stays set until Reset, so later waiters pass as well.
    m_changed.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool ManualResetEvent::WaitOne(int timeoutMs)
{
    // A thread with an event loop must get back to it often enough to deliver
    // the input it is waiting for; a thread without one can simply block.
    constexpr std::chrono::milliseconds EventLoopSlice{1};
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool hasEventLoop = QAbstractEventDispatcher::instance() != nullptr;
        // Events run before the mutex is taken: a handler called from here may call Set, which
        // locks the same mutex and would deadlock.
        if (hasEventLoop)
            QCoreApplication::processEvents();
        std::unique_lock lock(m_mutex);
        // The flag is tested before the time, so an event already set succeeds even with a timeout
        // of 0 or less.
        if (m_signalled)
            return true;
        const qint64 remaining = qint64(timeoutMs) - clock.elapsed();
        if (remaining < 0)
            return false;
        // At 0 ms remaining the wait is still 1 ms, which keeps the loop from spinning until the
        // clock moves on.
        const std::chrono::milliseconds wait =
            hasEventLoop ? EventLoopSlice : std::chrono::milliseconds(std::max<qint64>(remaining, 1));
        // The result is not needed: the next pass tests the flag again under the lock, then the
        // time.
        m_changed.wait_for(lock, wait, [this] { return m_signalled; });
    }
}

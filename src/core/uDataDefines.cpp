#include "uDataDefines.h"

#include "LedText.h"

TLedBitmap::TLedBitmap(int width, int height, Format format)
    : m_image(LedText::makeImage(width, height, format == Format::Argb32))
{
}

TLedBitmap::TLedBitmap(QImage image) : m_image(std::move(image))
{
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
    return {rect.Left, rect.Top, rect.Right - rect.Left + 1, rect.Bottom - rect.Top + 1};
}

TWinRect TLedRect::ToRect() const
{
    return {X, Y, X + Width, Y + Height};
}

bool TLedRect::IntersectsWith(const TLedRect &other) const
{
    // A true overlap test: rectangles that only touch along an edge share no
    // pixel, and crossing rectangles (no corner inside the other) do.
    if (Width <= 0 || Height <= 0 || other.Width <= 0 || other.Height <= 0)
        return false;
    const std::int64_t left = std::max<std::int64_t>(X, other.X);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(X) + Width, std::int64_t(other.X) + other.Width);
    const std::int64_t top = std::max<std::int64_t>(Y, other.Y);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(Y) + Height, std::int64_t(other.Y) + other.Height);
    return left < right && top < bottom;
}

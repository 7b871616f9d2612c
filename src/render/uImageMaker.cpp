#include "uImageMaker.h"

#include "LanguageHandler.h"
#include "LedText.h"
#include "QvError.h"
#include "SafeFile.h"
#include "uColorFilter.h"
#include "uCommonFunctions.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

[[noreturn]] void raiseNotReadable(const QString &name)
{
    throw QvError(TLanguageHandler::Instance().FormatMessage(
        QStringLiteral("Comm.PictureNotReadable"), QStringLiteral("“%s”不是可以读取的图片文件。"), {name}));
}

[[noreturn]] void raiseTooLarge(const QString &name)
{
    throw QvError(TLanguageHandler::Instance().FormatMessage(QStringLiteral("Comm.PictureTooLarge"),
                                                             QStringLiteral("图片“%s”太大，无法载入。"), {name}));
}

// Whether a decoded image of `size` would pass the readers' allocation limit.
bool fitsAllocationLimit(const QSize &size)
{
    if (!size.isValid())
        return true;
    const std::int64_t limitBytes = std::int64_t(QImageReader::allocationLimit()) * 1024 * 1024;
    return limitBytes <= 0 || std::int64_t(size.width()) * size.height() * 4 <= limitBytes;
}

// The frames of one picture, decoded one after another. The image plugins
// compose an animation's frames themselves (each frame over the one before,
// as the frame's disposal says), so every frame comes out whole.
class FrameReader
{
public:
    explicit FrameReader(const PictureSource &source) : m_name(source.Name())
    {
        if (source.InMemory()) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(source.Data());
            m_device = std::move(buffer);
        } else {
            // A device or a FIFO could be endless or block the reader forever.
            if (!SafeFile::isRegularFile(m_name))
                raiseNotReadable(m_name);
            if (QFileInfo(m_name).size() > MaxPictureFileSize)
                raiseTooLarge(m_name);
            m_device = std::make_unique<QFile>(m_name);
        }
        if (!m_device->open(QIODevice::ReadOnly))
            raiseNotReadable(m_name);
        m_reader.setDevice(m_device.get());
        // Pictures are shown as stored: no turn by the camera's orientation.
        m_reader.setAutoTransform(false);
        if (!m_reader.canRead())
            raiseNotReadable(m_name);
        if (!fitsAllocationLimit(declaredSize()))
            raiseTooLarge(m_name);
        m_count = std::max(1, m_reader.imageCount());
    }

    int count() const { return m_count; }

    // The next frame; null after the last one, or where an animation's data
    // breaks off after its first frame.
    QImage next()
    {
        if (m_read >= m_count)
            return {};
        QImage frame;
        if (!m_reader.read(&frame) || frame.isNull()) {
            if (m_read == 0)
                raiseNotReadable(m_name);
            m_count = m_read;
            return {};
        }
        ++m_read;
        return frame;
    }

private:
    // The size the header gives. A GIF's frames are composed on its logical
    // screen, which its reader does not report (only the first frame's size).
    QSize declaredSize()
    {
        if (m_reader.format() != "gif")
            return m_reader.size();
        const qint64 position = m_device->pos();
        m_device->seek(0);
        const QByteArray header = m_device->read(10);
        m_device->seek(position);
        if (header.size() < 10)
            return {};
        const auto word = [&header](int at) { return quint8(header[at]) | quint8(header[at + 1]) << 8; };
        return QSize(word(6), word(8));
    }

    QString m_name;
    std::unique_ptr<QIODevice> m_device;
    QImageReader m_reader;
    int m_count = 0;
    int m_read = 0;
};

// The source pixel of every target pixel on one axis.
std::vector<int> sourcePixels(int targetSize, int sourceSize)
{
    std::vector<int> pixels(std::size_t(std::max(0, targetSize)));
    for (int d = 0; d < targetSize; ++d)
        pixels[std::size_t(d)] = ImageMaker::SourcePixel(d, targetSize, sourceSize);
    return pixels;
}

} // namespace

PictureSource PictureSource::FromFile(const QString &fileName)
{
    PictureSource source;
    source.m_name = fileName;
    return source;
}

PictureSource PictureSource::FromData(const QByteArray &data, const QString &name)
{
    PictureSource source;
    source.m_name = name;
    source.m_data = data;
    source.m_inMemory = true;
    return source;
}

ImageMaker::ImageMaker(int width, int height, const TColorFilter &filter)
    : Width(width), Height(height), m_filter(filter)
{
}

int ImageMaker::SourcePixel(int target, int targetSize, int sourceSize)
{
    return int((2 * std::int64_t(target) + 1) * sourceSize / (2 * std::int64_t(targetSize)));
}

QImage ImageMaker::ScaleNearest(const QImage &image, int width, int height)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage scaled = LedText::makeImage(width, height, true);
    if (scaled.isNull())
        return scaled;
    if (source.isNull()) {
        scaled.fill(Qt::transparent);
        return scaled;
    }
    const std::vector<int> columns = sourcePixels(width, source.width());
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(SourcePixel(y, height, source.height())));
        auto *out = reinterpret_cast<QRgb *>(scaled.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = in[columns[std::size_t(x)]];
    }
    return scaled;
}

TLedBitmap ImageMaker::makeFiltered(const QImage &image, const QString &name) const
{
    if (Width <= 0 || Height <= 0)
        throw QvError(QStringLiteral("A picture cannot be scaled to %1 × %2 pixels").arg(Width).arg(Height));
    QImage canvas = LedText::makeImage(Width, Height);
    const QImage scaled = ScaleNearest(image, Width, Height);
    if (canvas.isNull() || scaled.isNull())
        raiseTooLarge(name);
    canvas.fill(m_filter.OffColor().Argb);
    {
        QPainter painter(&canvas);
        LedText::preparePainter(painter);
        painter.drawImage(0, 0, scaled);
    }
    return m_filter.ConvertAtHighThreshold(TLedBitmap(std::move(canvas)));
}

TLedBitmap ImageMaker::MakeImage(const QImage &image) const
{
    return makeFiltered(image, QStringLiteral("%1 × %2").arg(image.width()).arg(image.height()));
}

TLedBitmap ImageMaker::MakeImage(const PictureSource &image) const
{
    return MakeFrame(image, 1);
}

TLedBitmap ImageMaker::MakeImageFromFile(const QString &fileName) const
{
    return MakeImage(PictureSource::FromFile(fileName));
}

int ImageMaker::GetFrameCount(const PictureSource &image)
{
    return FrameReader(image).count();
}

int ImageMaker::GetFrameCountFromFile(const QString &fileName)
{
    return GetFrameCount(PictureSource::FromFile(fileName));
}

TLedBitmap ImageMaker::MakeFrame(const PictureSource &image, int frameNo) const
{
    FrameReader reader(image);
    if (frameNo <= 0 || frameNo > reader.count())
        return {};
    QImage frame;
    for (int i = 0; i < frameNo; ++i) {
        frame = reader.next();
        if (frame.isNull())
            return {};
    }
    return makeFiltered(frame, image.Name());
}

TLedBitmap ImageMaker::MakeFrameFromFile(const QString &fileName, int frameNo) const
{
    return MakeFrame(PictureSource::FromFile(fileName), frameNo);
}

TLedBitmapDynArray ImageMaker::MakeAllFrames(const PictureSource &image) const
{
    FrameReader reader(image);
    TLedBitmapDynArray frames;
    for (QImage frame = reader.next(); !frame.isNull(); frame = reader.next())
        frames.append(makeFiltered(frame, image.Name()));
    return frames;
}

TLedBitmapDynArray ImageMaker::MakeAllFramesFromFile(const QString &fileName) const
{
    return MakeAllFrames(PictureSource::FromFile(fileName));
}

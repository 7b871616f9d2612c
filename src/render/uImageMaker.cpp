#include "uImageMaker.h"

#include "LanguageHandler.h"
#include "Mebibytes.h"
#include "MessageText.h"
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
    throw MessageError("Comm.PictureNotReadable", "“%s”不是可以读取的图片文件。", {name});
}

// A pixel count in the unit the language counts large numbers in: Chinese
// says 2500万 (ten thousands) where English says 25 million.
int inPixelUnits(qint64 pixels)
{
    bool ok = false;
    const qint64 unit = MessageText("Comm.PixelCountUnit", "10000").toLongLong(&ok);
    return int(pixels / (ok && unit > 0 ? unit : 10'000));
}

[[noreturn]] void raiseTooLarge(const QString &name, QSize size)
{
    throw MessageError("Comm.PictureTooLarge", "图片“%s”太大（%d × %d像素）：一幅图片最多%d万像素，每边最多%d像素。",
                          {name, size.width(), size.height(), inPixelUnits(PictureLimits::MaxPixels),
                           PictureLimits::MaxSide});
}

[[noreturn]] void raiseFileTooLarge(const QString &name)
{
    throw MessageError("Comm.PictureFileTooLarge", "图片文件“%s”太大：最大%d MB。", {name, WholeMiB(MaxPictureFileSize)});
}

[[noreturn]] void raiseAnimationTooLarge(const QString &name, int frames, QSize frameSize)
{
    throw MessageError("Comm.AnimationTooLarge", "动画“%s”太大（%d帧，每帧%d × %d像素）：一个动画的所有帧合计最多%d万像素。",
                          {name, frames, frameSize.width(), frameSize.height(),
                           inPixelUnits(PictureLimits::MaxAnimationPixels)});
}

qint64 pixelsOf(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

// A format whose header gives no size (MNG, for one) is held to the same
// bound by Qt's limit on a decoded image, in whole MiB of 32-bit pixels.
// The limit is the process's: set once, before any picture is read.
[[maybe_unused]] const bool decodedImagesBounded = [] {
    QImageReader::setAllocationLimit(int(WholeMiB(PictureLimits::MaxPixels * 4)));
    return true;
}();

// The source pixel of every target pixel on one axis.
std::vector<int> sourcePixels(int targetSize, int sourceSize)
{
    std::vector<int> pixels(std::size_t(std::max(0, targetSize)));
    for (int d = 0; d < targetSize; ++d)
        pixels[std::size_t(d)] = ImageMaker::SourcePixel(d, targetSize, sourceSize);
    return pixels;
}

} // namespace

// The frames of one picture, decoded one after another. The image plugins
// compose an animation's frames themselves (each frame over the one before,
// as the frame's disposal says), so every frame comes out whole. Everything
// that bounds the work is judged here from the header and the frame index,
// before any pixel is decoded.
class PictureFrames::Decoder
{
public:
    Decoder(const PictureSource &source, QSize shownSize, bool animated) : m_name(source.Name())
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
                raiseFileTooLarge(m_name);
            m_device = std::make_unique<QFile>(m_name);
        }
        if (!m_device->open(QIODevice::ReadOnly))
            raiseNotReadable(m_name);
        m_reader.setDevice(m_device.get());
        // Pictures are shown as stored: no turn by the camera's orientation.
        m_reader.setAutoTransform(false);
        if (!m_reader.canRead())
            raiseNotReadable(m_name);
        const QSize screen = declaredSize();
        if (!PictureLimits::Fits(screen))
            raiseTooLarge(m_name, screen);
        // A GIF's frames are counted by walking its blocks, without decoding them.
        m_count = animated ? std::max(1, m_reader.imageCount()) : 1;
        const QSize frameSize = pixelsOf(shownSize) > pixelsOf(screen) ? shownSize : screen;
        if (m_count > 1 && m_count * pixelsOf(frameSize) > PictureLimits::MaxAnimationPixels)
            raiseAnimationTooLarge(m_name, m_count, frameSize);
    }

    int count() const { return m_count; }
    // How many frames were decoded.
    int position() const { return m_read; }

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
    // screen, which its reader does not report (only the first frame's
    // extent, which stands in for a screen of no size).
    QSize declaredSize()
    {
        const QSize reported = m_reader.size();
        if (m_reader.format() != "gif")
            return reported;
        const qint64 position = m_device->pos();
        m_device->seek(0);
        const QByteArray header = m_device->read(10);
        m_device->seek(position);
        if (header.size() < 10)
            return reported;
        const auto word = [&header](int at) { return quint8(header[at]) | quint8(header[at + 1]) << 8; };
        return QSize(word(6), word(8)).expandedTo(reported);
    }

    QString m_name;
    std::unique_ptr<QIODevice> m_device;
    QImageReader m_reader;
    int m_count = 0;
    int m_read = 0;
};

bool PictureLimits::Fits(QSize size)
{
    return !size.isValid() ||
           (size.width() <= MaxSide && size.height() <= MaxSide && pixelsOf(size) <= MaxPixels);
}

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
        raiseTooLarge(name, QSize(Width, Height));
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
    return PictureFrames(*this, image, false).Frame(1);
}

TLedBitmap ImageMaker::MakeImageFromFile(const QString &fileName) const
{
    return MakeImage(PictureSource::FromFile(fileName));
}

int ImageMaker::GetFrameCount(const PictureSource &image)
{
    return PictureFrames(ImageMaker(0, 0), image, true).Count();
}

int ImageMaker::GetFrameCountFromFile(const QString &fileName)
{
    return GetFrameCount(PictureSource::FromFile(fileName));
}

TLedBitmap ImageMaker::MakeFrame(const PictureSource &image, int frameNo) const
{
    return PictureFrames(*this, image, true).Frame(frameNo);
}

TLedBitmap ImageMaker::MakeFrameFromFile(const QString &fileName, int frameNo) const
{
    return MakeFrame(PictureSource::FromFile(fileName), frameNo);
}

TLedBitmapDynArray ImageMaker::MakeAllFrames(const PictureSource &image) const
{
    return PictureFrames(*this, image, true).All();
}

TLedBitmapDynArray ImageMaker::MakeAllFramesFromFile(const QString &fileName) const
{
    return MakeAllFrames(PictureSource::FromFile(fileName));
}

// ---------------------------------------------------------------- frames

PictureFrames::PictureFrames(const ImageMaker &maker, const PictureSource &source, bool animated)
    : m_maker(maker), m_source(source), m_animated(animated)
{
    restart();
    m_count = m_decoder->count();
}

PictureFrames::~PictureFrames() = default;

void PictureFrames::restart()
{
    m_decoder = std::make_unique<Decoder>(m_source, QSize(m_maker.Width, m_maker.Height), m_animated);
}

QImage PictureFrames::ReadStill(const PictureSource &source)
{
    return Decoder(source, QSize(), false).next();
}

TLedBitmapDynArray PictureFrames::All()
{
    TLedBitmapDynArray frames;
    for (int frameNo = 1; frameNo <= m_count; ++frameNo) {
        TLedBitmap frame = Frame(frameNo);
        if (frame.isNull())
            break;
        frames.append(std::move(frame));
    }
    return frames;
}

TLedBitmap PictureFrames::Frame(int frameNo)
{
    if (frameNo <= 0 || frameNo > m_count)
        return {};
    if (frameNo == m_madeNo)
        return m_made;
    if (frameNo <= m_decoder->position())
        restart();
    QImage frame;
    while (m_decoder->position() < frameNo) {
        frame = m_decoder->next();
        if (frame.isNull()) {
            m_count = m_decoder->position();
            return {};
        }
    }
    m_made = m_maker.makeFiltered(frame, m_source.Name());
    m_madeNo = frameNo;
    return m_made;
}

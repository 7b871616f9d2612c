#include "uImageMaker.h"

#include "Mebibytes.h"
#include "MessageText.h"
#include "LedText.h"
#include "QvError.h"
#include "SafeFile.h"
#include "uColorFilter.h"
#include "uCommonFunctions.h"
#include "GifWork.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>

#include <memory>
#include <optional>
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
                       {name, size.width(), size.height(), inPixelUnits(PictureLimits::MaxPixels), PictureLimits::MaxSide});
}

[[noreturn]] void raiseFileTooLarge(const QString &name)
{
    throw MessageError("Comm.PictureFileTooLarge", "图片文件“%s”太大：最大%d MB。", {name, WholeMiB(MaxPictureFileSize)});
}

[[noreturn]] void raiseAnimationTooLarge(const QString &name, int frames, QSize frameSize)
{
    throw MessageError("Comm.AnimationTooLarge", "动画“%s”太大（%d帧，每帧%d × %d像素）：一个动画的所有帧合计最多%d万像素。",
                       {name, frames, frameSize.width(), frameSize.height(), inPixelUnits(PictureLimits::MaxAnimationPixels)});
}

[[noreturn]] void raiseTooManyFrames(const QString &name, int frames)
{
    throw MessageError("Comm.AnimationTooManyFrames", "动画“%s”的帧太多（至少%d帧）：一个动画最多%d帧。",
                       {name, frames, PictureLimits::MaxFrames});
}

[[noreturn]] void raiseTooMuchWork(const QString &name)
{
    throw MessageError("Comm.PictureTooMuchWork", "图片“%s”已损坏：它的数据解码后远多于它的帧的像素（一个动画的所有帧合计最多%d百万像素）。",
                       {name, int(PictureLimits::MaxAnimationPixels / 1'000'000)});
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

// A picture file read through a descriptor that is open only while frames
// are decoded: a region keeps its frames, and with them the decoder's place
// in the file, for its whole life, and a project has many regions. Every
// open judges the file through the descriptor that then reads it, and reading
// stops when the name no longer names the file first opened.
class PictureFile : public QIODevice
{
public:
    explicit PictureFile(QString name) : m_name(std::move(name)) {}

    // Opens the file the first time; false when it is not one to read.
    bool openFirst()
    {
        m_file = SafeFile::openRegular(m_name);
        const auto identity = m_file ? SafeFile::identityOf(*m_file) : std::nullopt;
        if (!identity)
            return false;
        m_identity = *identity;
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Closes the descriptor; the next read opens the file again.
    void release() { m_file.reset(); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_identity.size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_file && !reopen())
            return -1;
        if (m_file->pos() != pos() && !m_file->seek(pos()))
            return -1;
        return m_file->read(data, maxSize);
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool reopen()
    {
        m_file = SafeFile::openRegular(m_name);
        if (m_file && SafeFile::identityOf(*m_file) == m_identity)
            return true;
        m_file.reset();
        return false;
    }

    QString m_name;
    std::unique_ptr<QFile> m_file;
    SafeFile::Identity m_identity;
};

} // namespace

// The frames of one picture, decoded one after another. The image plugins
// compose an animation's frames themselves (each frame over the one before,
// as the frame's disposal says), so every frame comes out whole. Everything
// that bounds the work is judged here from the header, the frame index and,
// for a GIF, what its codes expand to, before any pixel is decoded.
class PictureFrames::Decoder
{
public:
    Decoder(const PictureSource &source, QSize shownSize, bool animated) : m_name(source.Name())
    {
        if (source.InMemory()) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(source.Data());
            buffer->open(QIODevice::ReadOnly);
            m_device = std::move(buffer);
        } else {
            // A device or a FIFO could be endless or block the reader forever.
            auto file = std::make_unique<PictureFile>(m_name);
            if (!file->openFirst())
                raiseNotReadable(m_name);
            if (file->size() > MaxPictureFileSize)
                raiseFileTooLarge(m_name);
            m_file = file.get();
            m_device = std::move(file);
        }
        m_reader.setDevice(m_device.get());
        // Pictures are shown as stored: no turn by the camera's orientation.
        m_reader.setAutoTransform(false);
        if (!m_reader.canRead())
            raiseNotReadable(m_name);
        const QSize screen = declaredSize();
        if (!PictureLimits::Fits(screen))
            raiseTooLarge(m_name, screen);
        if (m_reader.format() == "gif")
            judgeGifWork(animated);
        // A GIF's frames are counted by walking its blocks, without decoding them.
        m_count = animated ? std::max(1, m_reader.imageCount()) : 1;
        if (m_count > PictureLimits::MaxFrames)
            raiseTooManyFrames(m_name, m_count);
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

    // Closes the picture's file until the next frame is asked for.
    void release()
    {
        if (m_file)
            m_file->release();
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

    // The frames are counted before any is decoded, and the decoding work of
    // those to be decoded is bounded by their area: the decoder's work
    // follows the codes, which may expand to thousands of pixels each.
    void judgeGifWork(bool animated)
    {
        const int frames = animated ? PictureLimits::MaxFrames : 1;
        const GifWork::Measure work = GifWork::measure(*m_device, frames, frames);
        if (animated && work.frames > PictureLimits::MaxFrames)
            raiseTooManyFrames(m_name, work.frames);
        if (work.overrun || work.pixels > PictureLimits::MaxAnimationPixels)
            raiseTooMuchWork(m_name);
    }

    QString m_name;
    std::unique_ptr<QIODevice> m_device;
    PictureFile *m_file = nullptr;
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

QStringList PictureSource::FilePatterns()
{
    QStringList patterns;
    for (const QByteArray &suffix : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix).toLower());
    patterns.removeDuplicates();
    patterns.sort();
    return patterns;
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
    m_decoder->release();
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

TLedBitmap PictureFrames::Frame(int frameNo)
{
    // However the frame ends, the file stays closed until the next one is asked for.
    const auto release = qScopeGuard([this] { m_decoder->release(); });
    return decodeFrame(frameNo);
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

TLedBitmap PictureFrames::decodeFrame(int frameNo)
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

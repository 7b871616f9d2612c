#include "TestPictures.h"
#include "TestSupport.h"
#include "uColorFilter.h"
#include "uCommonFunctions.h"
#include "uImageMaker.h"

#include "QvError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include <fcntl.h>
#include <unistd.h>


using namespace TestPictures;

namespace {

// Six colours that a sign with grey levels shows as they are.
constexpr QRgb A = 0xFF102030, B = 0xFF405060, C = 0xFF708090, D = 0xFFA0B0C0, E = 0xFFD0E0F0, F = 0xFF112233;

std::vector<std::vector<QRgb>> pixelsOf(const TLedBitmap &bitmap)
{
    std::vector<std::vector<QRgb>> rows(std::size_t(bitmap.height()));
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            rows[std::size_t(y)].push_back(bitmap.pixelArgb(x, y));
    return rows;
}

// Pictures in a folder of their own, under the colour filter of a sign
// that shows every colour as it is (grey levels), put back afterwards.
class ImageMakerTest : public ::testing::Test
{
protected:
    QString file(const char *name, const QByteArray &content)
    {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        TestSupport::writeFile(path, content);
        return path;
    }

    // A 4 × 4 animation: red, then a green 2 × 2 frame at (1, 1) whose
    // top-right pixel is transparent, then a blue pixel at (0, 0).
    QString threeFrameGif()
    {
        return file("three.gif", gif(QSize(4, 4), {0xFF000000, Red, Green, Blue},
                                     {solidFrame(QSize(4, 4), 1), {QRect(1, 1, 2, 2), {2, 0, 2, 2}, 0},
                                      {QRect(0, 0, 1, 1), {3}}}));
    }

    QTemporaryDir m_folder;
    TColorFilter::SettingsGuard m_colors{GetColorFilter(), {3, 1, 28}};
};

} // namespace

// Target pixel d of D takes source pixel ⌊(d + ½)·S / D⌋: on 7 columns of 3,
// 0 0 1 1 1 2 2; on 5 rows of 2, 0 0 1 1 1.
TEST_F(ImageMakerTest, ScalesByTheNearestNeighbourRule)
{
    const QImage source = imageOf({{A, B, C}, {D, E, F}});
    const std::vector<std::vector<QRgb>> expected = {
        {A, A, B, B, B, C, C}, {A, A, B, B, B, C, C}, {D, D, E, E, E, F, F},
        {D, D, E, E, E, F, F}, {D, D, E, E, E, F, F},
    };
    EXPECT_EQ(pixelsOf(ImageMaker(7, 5).MakeImage(source)), expected);
    // Shrunk to one pixel, the picture keeps its middle one.
    EXPECT_EQ(pixelsOf(ImageMaker(1, 1).MakeImage(source)), (std::vector<std::vector<QRgb>>{{E}}));
}

TEST_F(ImageMakerTest, ALargePictureComesOutAtTheRegionsSizeInItsOwnPixels)
{
    QImage source(128, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            source.setPixel(x, y, qRgb(x + 1, y + 1, 200));
    const TLedBitmap made = ImageMaker(64, 32).MakeImage(source);
    ASSERT_EQ(made.size(), QSize(64, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(made.pixelArgb(x, y), qRgb(2 * x + 2, 4 * y + 2 + 1, 200)) << x << ", " << y;
}

TEST_F(ImageMakerTest, TransparentPixelsLightNothing)
{
    const TLedBitmap made = ImageMaker(2, 1).MakeImage(imageOf({{qRgba(0, 0, 0, 0), A}}));
    EXPECT_EQ(pixelsOf(made), (std::vector<std::vector<QRgb>>{{Unlit, A}}));
    EXPECT_FALSE(made.hasAlpha());
}

// The high threshold is the maker's own: a picture's orange snaps to red,
// while the shared filter keeps its threshold for the text drawn after it.
TEST_F(ImageMakerTest, PicturesSnapToThePaletteAtTheHighThresholdAlone)
{
    const TColorFilter::SettingsGuard twoColours(GetColorFilter(), {2, 0, 28});
    const QRgb orange = qRgb(255, 50, 0);
    EXPECT_EQ(ImageMaker(1, 1).MakeImage(imageOf({{orange}})).pixelArgb(0, 0), Red);
    EXPECT_EQ(GetColorFilter().Threshold(), 28);
    EXPECT_EQ(GetColorFilter().FindNearestColor(TLedColor::FromRgb(255, 50, 0)).Argb, Unlit);
}

TEST_F(ImageMakerTest, AnimationFramesAreComposedOverThePreviousFrame)
{
    const QString three = threeFrameGif();
    const ImageMaker maker(4, 4);
    EXPECT_EQ(ImageMaker::GetFrameCountFromFile(three), 3);
    const std::vector<std::vector<QRgb>> second = {
        {Red, Red, Red, Red}, {Red, Green, Red, Red}, {Red, Green, Green, Red}, {Red, Red, Red, Red}};
    EXPECT_EQ(pixelsOf(maker.MakeFrameFromFile(three, 2)), second);

    const TLedBitmapDynArray all = maker.MakeAllFramesFromFile(three);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(pixelsOf(all[0]), std::vector<std::vector<QRgb>>(4, std::vector<QRgb>(4, Red)));
    EXPECT_EQ(pixelsOf(all[1]), second);
    std::vector<std::vector<QRgb>> third = second;
    third[0][0] = Blue;
    EXPECT_EQ(pixelsOf(all[2]), third);
    EXPECT_EQ(pixelsOf(maker.MakeImageFromFile(three)), pixelsOf(all[0]));
}

TEST_F(ImageMakerTest, FrameNumbersOutsideTheAnimationGiveNothing)
{
    const QString three = threeFrameGif();
    const QString still = file("still.png", encode(imageOf({{A}}), "PNG"));
    const ImageMaker maker(2, 2);
    const struct
    {
        QString file;
        int frameNo;
        bool made;
    } cases[] = {{three, 0, false}, {three, -1, false}, {three, 3, true}, {three, 4, false},
                 {still, 1, true},  {still, 2, false},  {still, 0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(!maker.MakeFrameFromFile(c.file, c.frameNo).isNull(), c.made) << c.file.toStdString() << c.frameNo;
    EXPECT_EQ(ImageMaker::GetFrameCountFromFile(still), 1);
    EXPECT_EQ(maker.MakeAllFramesFromFile(still).size(), 1);
}

TEST_F(ImageMakerTest, PicturesInMemoryReadLikeFiles)
{
    const PictureSource picture = PictureSource::FromData(encode(imageOf({{A, B}}), "BMP"), QStringLiteral("lib_1_2"));
    EXPECT_EQ(pixelsOf(ImageMaker(4, 1).MakeImage(picture)), (std::vector<std::vector<QRgb>>{{A, A, B, B}}));
    EXPECT_EQ(ImageMaker::GetFrameCount(picture), 1);
}

TEST_F(ImageMakerTest, WhatCannotBeReadRaisesAnErrorNamingTheFile)
{
    const QString text = file("notes.png", "this is no picture");
    const QString missing = m_folder.filePath(QStringLiteral("gone.bmp"));
    // The headers promise far more than may be decoded; neither holds the pixels.
    const QString huge = file("huge.gif", gif(QSize(65535, 65535), {Red, Green}, {solidFrame(QSize(1, 1), 1)}));
    const QString square = file("square.png", pngHeader(QSize(8000, 8000)));
    const QString wide = file("wide.png", pngHeader(QSize(12000, 10)));
    const auto tooLarge = [](const QString &name, int width, int height) {
        return QStringLiteral("图片“%1”太大（%2 × %3像素）：一幅图片最多2500万像素，每边最多10000像素。")
            .arg(name)
            .arg(width)
            .arg(height);
    };
    const ImageMaker maker(8, 8);
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        {text, QStringLiteral("“%1”不是可以读取的图片文件。").arg(text)},
        {missing, QStringLiteral("“%1”不是可以读取的图片文件。").arg(missing)},
        {huge, tooLarge(huge, 65535, 65535)},
        {square, tooLarge(square, 8000, 8000)},
        {wide, tooLarge(wide, 12000, 10)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeImageFromFile(c.file); }), c.message);
        EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeAllFramesFromFile(c.file); }), c.message);
        EXPECT_EQ(TestSupport::errorOf([&] { ImageMaker::GetFrameCountFromFile(c.file); }), c.message);
    }
}

// A format whose reader tells no size before it decodes is held to the same
// bound: 26 million pixels are not decoded.
TEST_F(ImageMakerTest, APictureThatTellsNoSizeIsBoundAlike)
{
    const QString sizeless = file("sizeless.mng", mngHeader(QSize(26'000, 1'000)));
    EXPECT_EQ(TestSupport::errorOf([&] { ImageMaker(8, 8).MakeImageFromFile(sizeless); }),
              QStringLiteral("“%1”不是可以读取的图片文件。").arg(sizeless));
    const QString small = file("small.mng", mngHeader(QSize(100, 10)));
    EXPECT_EQ(ImageMaker(8, 8).MakeImageFromFile(small).size(), QSize(8, 8));
}

TEST_F(ImageMakerTest, DevicesFifosAndOversizedFilesAreRefusedAtOnce)
{
    const QString fifo = m_folder.filePath(QStringLiteral("fifo.gif"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString device = m_folder.filePath(QStringLiteral("zero.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // A sound picture with zeros after it, refused for its size alone (sparse, it takes no room).
    const QString oversized = file("big.bmp", encode(imageOf({{A, B}}), "BMP"));
    ASSERT_TRUE(QFile::resize(oversized, MaxPictureFileSize + 1));
    const ImageMaker maker(8, 8);
    for (const QString &name : {fifo, device}) {
        EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeImageFromFile(name); }),
                  QStringLiteral("“%1”不是可以读取的图片文件。").arg(name));
    }
    EXPECT_EQ(TestSupport::errorOf([&] { ImageMaker::GetFrameCountFromFile(oversized); }),
              QStringLiteral("图片文件“%1”太大：最大64 MB。").arg(oversized));
}

// A few hundred kilobytes that would take minutes or gigabytes to decode are
// refused from the header and the frame index, whichever frame is asked for.
TEST_F(ImageMakerTest, AnAnimationBeyondTheBoundIsRefusedBeforeItsFramesAreDecoded)
{
    const QString largeScreen = file("screen.gif", manyFrameGif(QSize(4096, 4096), 10'000));
    const QString smallScreen = file("small.gif", manyFrameGif(QSize(16, 16), 10'000));
    const auto tooLarge = [](const QString &name, int width, int height) {
        return QStringLiteral("动画“%1”太大（10000帧，每帧%2 × %3像素）：一个动画的所有帧合计最多5000万像素。")
            .arg(name)
            .arg(width)
            .arg(height);
    };
    const struct
    {
        const char *what;
        QString file;
        QSize shown;
        QString message;
    } cases[] = {
        {"frames decoded over a large screen", largeScreen, QSize(64, 32), tooLarge(largeScreen, 4096, 4096)},
        {"frames kept at a large region's size", smallScreen, QSize(1024, 256), tooLarge(smallScreen, 1024, 256)},
    };
    for (const auto &c : cases) {
        const ImageMaker maker(c.shown.width(), c.shown.height());
        ASSERT_EQ(TestSupport::errorOf([&] { maker.MakeFrameFromFile(c.file, 1); }), c.message) << c.what;
        EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeAllFramesFromFile(c.file); }), c.message) << c.what;
    }
    // Its first frame alone is a picture like any other.
    EXPECT_EQ(ImageMaker(64, 32).MakeImageFromFile(largeScreen).size(), QSize(64, 32));

    // Within the bound every frame is there: 10,000 × 16 × 16 pixels.
    const ImageMaker within(16, 16);
    EXPECT_EQ(within.MakeFrameFromFile(smallScreen, 10'000).pixelArgb(0, 0), Green);
    EXPECT_EQ(within.MakeFrameFromFile(smallScreen, 9'999).pixelArgb(0, 0), Red);
}

// Frames come one at a time as they are asked for, and alike in any order.
TEST_F(ImageMakerTest, FramesAskedForOneByOneAreTheFramesMadeTogether)
{
    const QString three = threeFrameGif();
    const ImageMaker maker(4, 4);
    const TLedBitmapDynArray all = maker.MakeAllFramesFromFile(three);
    ASSERT_EQ(all.size(), 3);
    PictureFrames frames(maker, PictureSource::FromFile(three), true);
    EXPECT_EQ(frames.Count(), 3);
    for (int frameNo : {3, 1, 2, 2, 3, 1})
        EXPECT_EQ(pixelsOf(frames.Frame(frameNo)), pixelsOf(all[frameNo - 1])) << frameNo;
    EXPECT_TRUE(frames.Frame(4).isNull());
    EXPECT_TRUE(frames.Frame(0).isNull());

    PictureFrames still(maker, PictureSource::FromFile(three), false);
    EXPECT_EQ(still.Count(), 1) << "a picture that is not shown animated has its first frame alone";
    EXPECT_EQ(pixelsOf(still.Frame(1)), pixelsOf(all[0]));
}

TEST_F(ImageMakerTest, ATargetWithoutPixelsIsAnError)
{
    EXPECT_FALSE(TestSupport::errorOf([] { ImageMaker(0, 4).MakeImage(imageOf({{A}})); }).isEmpty());
    EXPECT_FALSE(TestSupport::errorOf([] { ImageMaker(4, -1).MakeImage(imageOf({{A}})); }).isEmpty());
}

namespace {

// How many descriptors of this process are open on `fileName`.
int descriptorsOpenOn(const QString &fileName)
{
    const QString target = QFileInfo(fileName).canonicalFilePath();
    int open = 0;
    const QDir::Filters every = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    for (const QFileInfo &link : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(every))
        if (link.symLinkTarget() == target)
            ++open;
    return open;
}

} // namespace

// Each code of a GIF may stand for thousands of pixels, which the decoder
// produces even when they fall outside the frame: a 1 × 1 frame cost 14 s of
// CPU per megabyte. The codes' expansion is counted before decoding and
// bounded by the frame's area; frames are counted before any is decoded.
TEST_F(ImageMakerTest, AGifWhoseDecodingWorkIsBeyondItsFramesIsRefusedBeforeDecoding)
{
    const QString longCodes = file("long-codes.gif", longCodesGif(1000));
    const QString manyFrames = file("many-frames.gif", manyFrameGif(QSize(1, 1), PictureLimits::MaxFrames + 1));
    const QString tooMuchWork =
        QStringLiteral("图片“%1”已损坏：它的数据解码后远多于它的帧的像素（一个动画的所有帧合计最多50百万像素）。")
            .arg(longCodes);
    const QString tooManyFrames =
        QStringLiteral("动画“%1”的帧太多（至少65536帧）：一个动画最多65535帧。").arg(manyFrames);
    const ImageMaker maker(1, 1);
    EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeImageFromFile(longCodes); }), tooMuchWork);
    EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeAllFramesFromFile(longCodes); }), tooMuchWork);
    EXPECT_EQ(TestSupport::errorOf([&] { ImageMaker::GetFrameCountFromFile(manyFrames); }), tooManyFrames);
    EXPECT_EQ(TestSupport::errorOf([&] { maker.MakeAllFramesFromFile(manyFrames); }), tooManyFrames);
    // Shown still, only its first frame is decoded.
    EXPECT_EQ(maker.MakeImageFromFile(manyFrames).size(), QSize(1, 1));
}

// The count follows the decoder through every code width and the table's
// resets: sound GIFs whose codes fill the table many times are decoded.
TEST_F(ImageMakerTest, SoundGifsThatFillTheCodeTableAreDecoded)
{
    GifFrame noise = solidFrame(QSize(300, 200), 0);
    std::uint32_t state = 12345;
    for (std::uint8_t &pixel : noise.pixels) {
        state = state * 1103515245 + 12345;
        pixel = std::uint8_t(state >> 16) & 3;
    }
    GifFrame part{QRect(5, 5, 100, 50), {noise.pixels.begin(), noise.pixels.begin() + 100 * 50}};
    const QString noisy = file("noise.gif", gif(QSize(300, 200), {Red, Green, Blue, Yellow}, {noise, part}));
    EXPECT_EQ(ImageMaker::GetFrameCountFromFile(noisy), 2);
    EXPECT_EQ(ImageMaker(300, 200).MakeAllFramesFromFile(noisy).size(), 2);
}

// A picture judged by name and then opened by name may be another file by
// then: a FIFO swapped in between kept the export blocked in open() for
// ever. The file is opened without blocking and judged through that open
// descriptor. (Before, some of 60 tries blocked.)
TEST_F(ImageMakerTest, APictureSwappedWithAFifoNeverBlocks)
{
    const QString target = m_folder.filePath(QStringLiteral("swapped.png"));
    const QString png = file("still.png", encode(imageOf({{A, B}}), "PNG"));
    const QString fifo = m_folder.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            for (const QString &name : {png, fifo}) {
                ::rename(QFile::encodeName(name).constData(), QFile::encodeName(target).constData());
                ::rename(QFile::encodeName(target).constData(), QFile::encodeName(name).constData());
            }
        }
    });
    auto reading = std::async(std::launch::async, [&] {
        for (int i = 0; i < 300; ++i) {
            try {
                ImageMaker(2, 1).MakeImageFromFile(target);
            } catch (const QvError &) {
                // Missing, or a FIFO: refused at once.
            }
        }
    });
    const bool finished = reading.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    stop = true;
    swapper.join();
    if (!finished) {
        // Lets the reader blocked in open() go: a writer arrives and leaves.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_TRUE(finished) << "a reader stayed blocked opening the FIFO";
}

// A region keeps its picture's frames for its whole life, and a project has
// many regions: the file is open only while a frame is made.
TEST_F(ImageMakerTest, FramesKeepNoDescriptorOpenBetweenFrames)
{
    const QString three = threeFrameGif();
    const ImageMaker maker(4, 4);
    const TLedBitmapDynArray all = maker.MakeAllFramesFromFile(three);
    {
        QFile held(three);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        ASSERT_EQ(descriptorsOpenOn(three), 1) << "the count sees a file held open";
    }
    PictureFrames frames(maker, PictureSource::FromFile(three), true);
    EXPECT_EQ(descriptorsOpenOn(three), 0) << "after counting the frames";
    EXPECT_EQ(pixelsOf(frames.Frame(2)), pixelsOf(all[1]));
    EXPECT_EQ(descriptorsOpenOn(three), 0) << "after a frame";
    EXPECT_EQ(pixelsOf(frames.Frame(3)), pixelsOf(all[2])) << "the decoding goes on where it was";
    EXPECT_EQ(descriptorsOpenOn(three), 0);
}

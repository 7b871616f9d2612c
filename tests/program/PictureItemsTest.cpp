#include "RegionKindsTestSupport.h"
#include "RichTextTestSupport.h"

#include "TestPictures.h"
#include "TestSupport.h"
#include "uColorFilter.h"
#include "uImageMaker.h"
#include "uPictureRegionInfo.h"
#include "uResourceHelper.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace ModelTest;
using namespace RegionKindsTest;
using namespace RichTextTest;
using namespace TestPictures;

namespace {

// Three words of 64 pixels that wrap one per line at a width of 80: one
// line of 16 pixels on each of three pages.
const QString ThreeLines = QStringLiteral("AAAAAAAA BBBBBBBB CCCCCCCC");

bool allUnlit(const TLedBitmap &image)
{
    return colours(image) == QSet<QRgb>{Unlit & 0xFFFFFF};
}

// The mark of a picture that cannot be drawn: a red frame round the content
// and its two diagonals, on unlit LEDs.
::testing::AssertionResult isPlaceholder(const TLedBitmap &image)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "no image";
    if (colours(image) != QSet<QRgb>{Unlit & 0xFFFFFF, Red & 0xFFFFFF})
        return ::testing::AssertionFailure() << "colours other than red and unlit";
    const int right = image.width() - 1, bottom = image.height() - 1;
    for (int x = 0; x <= right; ++x)
        for (int y : {0, bottom})
            if (image.pixelArgb(x, y) != Red)
                return ::testing::AssertionFailure() << "no frame at " << x << ", " << y;
    for (int y = 0; y <= bottom; ++y)
        for (int x : {0, right})
            if (image.pixelArgb(x, y) != Red)
                return ::testing::AssertionFailure() << "no frame at " << x << ", " << y;
    // Half-way down, each diagonal crosses the middle of its half.
    const int middle = bottom / 2, across = right * middle / bottom;
    for (int x : {across, right - across}) {
        if (image.pixelArgb(x, middle) != Red && image.pixelArgb(x + 1, middle) != Red &&
            image.pixelArgb(x - 1, middle) != Red)
            return ::testing::AssertionFailure() << "no diagonal near " << x << ", " << middle;
    }
    if (image.pixelArgb(right / 2, 2) != Unlit)
        return ::testing::AssertionFailure() << "lit between the lines";
    return ::testing::AssertionSuccess();
}

// Picture-and-text regions of 80 × 16 at (0, 0) on fake canvases of a
// two-colour sign, with files in a program folder of their own.
class PictureItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::expectPinnedFontAvailable();
        region = makeRegion(80, 16);
    }

    std::unique_ptr<TPictureRegionInfo> makeRegion(int width, int height)
    {
        TRegionBaseInfo place;
        place.SetX(0);
        place.SetY(0);
        place.SetWidth(width);
        place.SetHeight(height);
        auto made = std::make_unique<TPictureRegionInfo>(&m_views.Panel, &place, nullptr, 256, 128);
        m_views.last()->Content = TLedBitmap(width, height);
        made->OnMissingFile = [this](TPictureRegionInfo *, const QString &fileName) { missingReports.append(fileName); };
        return made;
    }

    const TLedBitmap &shown() { return m_views.last()->Content; }

    QString projectFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_folder.projectFolder() + name;
        writeFile(path, content);
        return path;
    }
    QString document(const QString &name, const QString &text) { return projectFile(name, unifontRtf(text).toLatin1()); }
    // A picture of the content size, yellow with a red top-left pixel.
    QString picture(const QString &name, QSize size = QSize(80, 16))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Yellow);
        image.setPixel(0, 0, Red);
        return projectFile(name, encode(image, "PNG"));
    }
    QString missing(const QString &name) const { return m_folder.projectFolder() + name; }

    TColorFilter::SettingsGuard m_twoColourSign{GetColorFilter(), {2, 0, 28}};
    FakeViews m_views;
    ScopedProgramFolder m_folder;
    QStringList missingReports;
    std::unique_ptr<TPictureRegionInfo> region;
};

} // namespace

// Nothing of a three-page document may stay when the item shown next has
// lost its file: one unlit page, and one report of the file, however often
// the item comes back.
TEST_F(PictureItemsTest, AMissingDocumentShowsOneUnlitPageAndIsReportedOnce)
{
    region->AddItem(TRtfRegion::RichText, document(QStringLiteral("A.rtf"), ThreeLines), false, true);
    const QString deleted = missing(QStringLiteral("B.rtf"));
    region->AddItem(TRtfRegion::RichText, deleted, false, false);
    region->SetCurrentIndex(0);
    ASSERT_EQ(region->PageCount, 3);
    region->SetPage(3);
    ASSERT_FALSE(allUnlit(shown()));

    region->SetCurrentIndex(1);
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_EQ(region->Page, 1);
    EXPECT_TRUE(allUnlit(shown()));
    EXPECT_EQ(missingReports, QStringList{deleted});

    region->SetCurrentIndex(0);
    region->SetCurrentIndex(1);
    EXPECT_EQ(missingReports.size(), 1);
}

TEST_F(PictureItemsTest, AMissingPictureShowsOneMarkedPage)
{
    region->AddItem(TRtfRegion::Picture, picture(QStringLiteral("p.png")), false, true);
    ASSERT_FALSE(allUnlit(shown()));
    const QString deleted = missing(QStringLiteral("gone.gif"));
    region->AddItem(TRtfRegion::Gif, deleted, false, true);
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_TRUE(isPlaceholder(shown()));
    EXPECT_EQ(missingReports, QStringList{deleted});
}

TEST_F(PictureItemsTest, DeletingTheCurrentItemShowsTheItemNowCurrent)
{
    region->AddItem(TRtfRegion::RichText, document(QStringLiteral("A.rtf"), ThreeLines), false, false);
    const QString b = picture(QStringLiteral("B.png"));
    region->AddItem(TRtfRegion::Picture, b, false, false);
    region->SetCurrentIndex(0);
    ASSERT_EQ(region->PageCount, 3);

    region->DeleteCurrentItem();
    EXPECT_EQ(region->CurrentIndex, 0);
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_EQ(shown().image(), ImageMaker(80, 16).MakeImageFromFile(b).image());
    EXPECT_EQ(shown().pixelArgb(0, 0), Red);
    EXPECT_EQ(shown().pixelArgb(1, 0), Yellow);

    region->DeleteCurrentItem();
    EXPECT_EQ(region->CurrentIndex, -1);
    EXPECT_TRUE(allUnlit(shown()));
}

TEST_F(PictureItemsTest, APictureIsScaledToTheContent)
{
    const QString file = picture(QStringLiteral("small.png"), QSize(8, 4));
    region->AddItem(TRtfRegion::Picture, file, false, true);
    // Scaled ten times across and four times down: the red pixel becomes
    // a block of 10 × 4.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(shown().pixelArgb(x, y), x < 10 && y < 4 ? Red : Yellow) << x << ", " << y;
}

// Two frames over a red picture: a green one, then one whose pixels are
// transparent but for its last, yellow.
TEST_F(PictureItemsTest, AGifShowsAndPreviewsItsFramesThenTheNextItem)
{
    const QSize size(80, 16);
    GifFrame clear = solidFrame(size, 0);
    clear.transparentIndex = 0;
    clear.pixels.back() = 3;
    const QString file = projectFile(QStringLiteral("anim.gif"),
                                     gif(size, {0, Red, Green, Yellow}, {solidFrame(size, 1), solidFrame(size, 2), clear}));
    region->AddItem(TRtfRegion::Gif, file, false, true);
    region->AddItem(TRtfRegion::Picture, picture(QStringLiteral("next.png")), false, false);
    region->SetCurrentIndex(0);
    ASSERT_EQ(region->PageCount, 3);
    EXPECT_EQ(colours(shown()), QSet<QRgb>{Red & 0xFFFFFF});
    region->SetPage(3);
    EXPECT_EQ(shown().pixelArgb(0, 0), Green);
    EXPECT_EQ(shown().pixelArgb(79, 15), Yellow);

    region->Page = 0; // where a preview round starts
    const QRgb firstPixels[] = {Red, Green, Green};
    for (QRgb pixel : firstPixels)
        EXPECT_EQ(region->NextFrame().pixelArgb(0, 0), pixel);
    EXPECT_TRUE(region->NextFrame().isNull());
    EXPECT_EQ(region->CurrentIndex, 1);
    EXPECT_EQ(region->PageCount, 1);
}

// A region keeps its picture's frames while the item stays: a file replaced
// under the same name went on showing the picture that was replaced.
TEST_F(PictureItemsTest, APictureReplacedUnderItsNameIsShownAnew)
{
    const QString file = picture(QStringLiteral("replaced.png"));
    region->AddItem(TRtfRegion::Picture, file, false, true);
    ASSERT_EQ(shown().pixelArgb(0, 0), Red);

    QImage green(QSize(40, 8), QImage::Format_RGB32);
    green.fill(Green);
    projectFile(QStringLiteral("replaced.png"), encode(green, "PNG"));
    region->Repaint();
    EXPECT_EQ(colours(shown()), QSet<QRgb>{Green & 0xFFFFFF});
}

// What cannot be drawn is marked in the preview, and its reason reported
// once however often the preview comes back to it.
TEST_F(PictureItemsTest, APictureThatCannotBeDrawnShowsTheMarkAndItsReasonOnce)
{
    QStringList errors;
    region->OnPictureError = [&](TPictureRegionInfo *, const QString &reason) { errors.append(reason); };
    const struct
    {
        const char *what;
        std::uint8_t kind;
        QString file;
        QString reason;
    } cases[] = {
        {"no picture", TRtfRegion::Picture, projectFile(QStringLiteral("notes.png"), "no picture"),
         QStringLiteral("“%1”不是可以读取的图片文件。")},
        {"too large a picture", TRtfRegion::Picture, projectFile(QStringLiteral("huge.png"), pngHeader(QSize(8000, 8000))),
         QStringLiteral("图片“%1”太大（8000 × 8000像素）：一幅图片最多2500万像素，每边最多10000像素。")},
        {"too large an animation", TRtfRegion::Gif,
         projectFile(QStringLiteral("many.gif"), manyFrameGif(QSize(4096, 4096), 10'000)),
         QStringLiteral("动画“%1”太大（10000帧，每帧4096 × 4096像素）：一个动画的所有帧合计最多5000万像素。")},
    };
    region->AddItem(TRtfRegion::Picture, picture(QStringLiteral("sound.png")), false, false);
    for (const auto &c : cases)
        region->AddItem(c.kind, c.file, false, false);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < int(std::size(cases)); ++i) {
            region->SetCurrentIndex(0);
            ASSERT_FALSE(allUnlit(shown()));
            region->SetCurrentIndex(i + 1);
            EXPECT_EQ(region->PageCount, 1) << cases[i].what;
            EXPECT_TRUE(isPlaceholder(shown())) << cases[i].what;
            region->Page = 0;
            EXPECT_TRUE(isPlaceholder(region->NextFrame())) << cases[i].what;
        }
    }
    QStringList expected;
    for (const auto &c : cases)
        expected.append(c.reason.arg(c.file));
    EXPECT_EQ(errors, expected);
    EXPECT_TRUE(missingReports.isEmpty());
}

// The shipped picture library: the item shows the picture its reference
// names, at its own 128 × 128 pixels on a sign that shows every colour.
class LibraryItemTest : public PictureItemsTest
{
protected:
    void SetUp() override
    {
        PictureItemsTest::SetUp();
        ResourceHelper::setProgramFolder(TestSupport::appDir());
        region = makeRegion(128, 128);
    }
    void TearDown() override { ResourceHelper::setProgramFolder(QString()); }

    // The frames of library picture `index` of `category`, decoded here;
    // black lights no LED.
    static QList<QImage> libraryFrames(quint8 category, int index)
    {
        QByteArray stream;
        EXPECT_EQ(ResourceHelper::LoadLibraryPicture(category, index, stream), 1);
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QList<QImage> frames;
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
            frame = frame.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    if (frame.pixel(x, y) == 0xFF000000)
                        frame.setPixel(x, y, Unlit);
            frames.append(frame);
        }
        return frames;
    }

    TColorFilter::SettingsGuard m_allColours{GetColorFilter(), {3, 1, 28}};
};

TEST_F(LibraryItemTest, AStillPictureByCategoryAndIndex)
{
    const QList<QImage> expected = libraryFrames(3, 7);
    ASSERT_EQ(expected.size(), 1);
    ASSERT_NE(expected[0], libraryFrames(3, 8)[0]) << "neighbouring pictures differ";
    region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Clouds_3_7"), false, true);
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_EQ(shown().image().convertToFormat(QImage::Format_RGB32), expected[0]);
}

TEST_F(LibraryItemTest, AnAnimatedPictureByCategoryAndIndexPlaysItsFrames)
{
    const QList<QImage> expected = libraryFrames(9, 4);
    ASSERT_GT(expected.size(), 1);
    region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Fire_9_4"), false, true);
    ASSERT_EQ(region->PageCount, expected.size());
    for (int page = 1; page <= region->PageCount; ++page) {
        region->SetPage(page);
        EXPECT_EQ(shown().image().convertToFormat(QImage::Format_RGB32), expected[page - 1]) << page;
    }
}

/*
 * Checks how text regions and picture-and-text regions become card pages: the packed words, the
 * entry with display mode, speed and stay time, and the used width and height. TextMatrixPages
 * hands the matrix a function that returns prepared pages, so the arithmetic is tested without
 * fonts; its last test runs the real rich text layout. TeleTextMatrixItems sends files and library
 * pictures through the region's item list, whose items give their pages in list order. Both
 * fixtures hold the sign, the build context and the region as members, and a test adjusts the
 * region before make() builds from it.
 */
#include "ACFBinaryFile.h"
#include "BuildContext.h"
#include "CardFileTestSupport.h"
#include "TeleTextMatrix.h"
#include "TextMatrix.h"
#include "TypeMatrixPickerManager.h"
#include "uHyperTextMatrixInfo.h"
#include "uMonitorInfo.h"
#include "TestPictures.h"
#include "uImageMaker.h"
#include "uPictureRegionInfo.h"
#include "uResourceHelper.h"
#include "uTextRegionInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The colour of an unlit LED in the prepared pages. It is not black, yet it must pack to zero
// bits.
constexpr std::uint32_t OffArgb = 0xFF444444;

// A red text in the pinned font, 16 pixels high.
const QString RedTextRtf = QStringLiteral(
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 AB\\par}");

TLedBitmap page(int width, int height, std::uint32_t argb = OffArgb)
{
    TLedBitmap image(width, height);
    image.image().fill(argb);
    return image;
}

// Makes a region at the given place on a 256 × 128 sign. The place goes through a TRegionBaseInfo
// because the region's constructor takes its position and size from one.
template <typename Region>
std::unique_ptr<Region> regionAt(int x, int y, int width, int height)
{
    TRegionBaseInfo place;
    place.SetX(x);
    place.SetY(y);
    place.SetWidth(width);
    place.SetHeight(height);
    return std::make_unique<Region>(nullptr, &place, nullptr, 256, 128);
}

std::unique_ptr<HyperTextMatrixInfo> asText(std::unique_ptr<BinaryMatrixInfo> info)
{
    auto *text = dynamic_cast<HyperTextMatrixInfo *>(info.get());
    EXPECT_NE(text, nullptr);
    // Ownership moves from the base pointer to the cast one: release() gives the object up without
    // deleting it, and the returned pointer becomes its only owner.
    info.release();
    return std::unique_ptr<HyperTextMatrixInfo>(text);
}

std::vector<int> usedWidths(const HyperTextMatrixInfo &info)
{
    std::vector<int> widths;
    for (const SHOWPARAEXDCB &used : info.ShowParaExs)
        widths.push_back(used.UsedWidth);
    return widths;
}

// A one-colour sign and a text region (8, 4, 64, 32) whose layout the test
// hands in, recording what the matrix asked for.
class TextMatrixPages : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        region = regionAt<TTextRegionInfo>(8, 4, 64, 32);
        region->SetRtfText(QStringLiteral("{\\rtf1 text}"));
        region->DisplayInfo().SetDisplayMode(5);
        region->DisplayInfo().SetSpeed(3);
        // The card's stay time counts five for each unit set here, so 2 is expected as 10 in the
        // page entries.
        region->DisplayInfo().SetStayTime(2);
    }

    std::unique_ptr<HyperTextMatrixInfo> make(int colorCount = 1)
    {
        // Stands in for the rich text layout: it notes the arguments for the test to check and
        // returns the pages prepared by layOut(). It captures the fixture, which outlives the
        // matrix made here.
        TextMatrix matrix([this](const QString &rtf, int width, int height, TVertAlignment vertAlignment,
                                 const TColorFilter &filter) {
            askedRtf = rtf;
            askedSize = QSize(width, height);
            askedVertAlignment = vertAlignment;
            askedFilter = &filter;
            return layout;
        });
        matrix.SetBuildContext(&build);
        return asText(matrix.MakeMatrixInfo(*region, colorCount, sign.GetScreenRect()));
    }

    // `count` pages of the content size with `blank` pixels after the text.
    void layOut(int count, int blank, int lineHeight = 16)
    {
        // Starting from an empty layout keeps the pages of an earlier case out when a test calls
        // this in a loop.
        layout = {};
        for (int i = 0; i < count; ++i)
            layout.Pages.append(page(64, 32, i == 0 ? 0xFFFF0000 : OffArgb));
        layout.TrailingBlank = blank;
        layout.LineHeight = lineHeight;
    }

    TMonitorInfo sign;
    // Must stay below `sign`: members are constructed in the order of declaration, and the context
    // is built from the sign.
    BuildContext build{sign, BuildContext::CardWordOrder};
    std::unique_ptr<TTextRegionInfo> region;
    TextScrollPages layout;
    QString askedRtf;
    QSize askedSize;
    TVertAlignment askedVertAlignment = vaTop;
    // Kept as an address only, to check that the very filter of the build was passed and not an
    // equal one.
    const TColorFilter *askedFilter = nullptr;
};

} // namespace

TEST_F(TextMatrixPages, UsedWidthLeavesOutTheBlankWhereTheAlignmentPutsIt)
{
    // The blank is 10 pixels on pages 64 wide. Left-aligned text has it on the last page (54),
    // right-aligned text on the first (54), and centred text has half at each end (64 − 5 = 59). A
    // single centred page loses just one half, and an unknown alignment such as 7 leaves every
    // page at full width.
    const struct
    {
        std::uint8_t alignment;
        int pages;
        std::vector<int> widths;
    } cases[] = {
        {taLeftJustify, 3, {64, 64, 54}},  {taRightJustify, 3, {54, 64, 64}}, {taCenter, 3, {59, 64, 59}},
        {taCenter, 1, {59}},               {taLeftJustify, 1, {54}},          {taRightJustify, 1, {54}},
        {7, 3, {64, 64, 64}},
    };
    for (const auto &c : cases) {
        region->RtfInfo.SetAlignment(c.alignment);
        layOut(c.pages, 10);
        EXPECT_EQ(usedWidths(*make()), c.widths) << "alignment " << int(c.alignment) << ", " << c.pages << " pages";
    }
}

TEST_F(TextMatrixPages, UsedHeightIsTheBottomOfACentredTextLine)
{
    const struct
    {
        int lineHeight;
        // The line is centred in 32 rows and its bottom is counted from the top: 16 gives (32 +
        // 16) / 2 = 24, and 5 gives 18 after rounding down. Without a positive line height the
        // whole page counts. A line taller than the page is not capped: 40 gives 36.
        int usedHeight;
    } cases[] = {{16, 24}, {32, 32}, {5, 18}, {0, 32}, {-1, 32}, {40, 36}};
    for (const auto &c : cases) {
        layOut(1, 0, c.lineHeight);
        EXPECT_EQ(make()->ShowParaExs.at(0).UsedHeight, c.usedHeight) << "line height " << c.lineHeight;
    }
}

TEST_F(TextMatrixPages, PagesCarryTheRegionsEntryAndItsWords)
{
    // Differs from the vaTop that askedVertAlignment starts with, so an alignment that is not
    // passed on fails the test.
    region->RtfInfo.SetVertAlignment(vaBottom);
    layOut(3, 10);
    const auto info = make();
    EXPECT_EQ(askedRtf, region->Rtf());
    EXPECT_EQ(askedSize, QSize(64, 32));
    EXPECT_EQ(askedVertAlignment, vaBottom);
    EXPECT_EQ(askedFilter, &build.ColorFilter()) << "the pages go through the build's filter";

    EXPECT_EQ(info->Rect.X, 8);
    EXPECT_EQ(info->Rect.Y, 4);
    EXPECT_EQ(info->Rect.Width, 64);
    EXPECT_EQ(info->Rect.Height, 32);
    ASSERT_EQ(info->ShowParas.size(), 3);
    for (const SHOWPARADCB &show : info->ShowParas) {
        EXPECT_EQ(show.PageOffset, 0);
        EXPECT_EQ(show.DisplayMode, 5);
        EXPECT_EQ(show.Speed, 3);
        EXPECT_EQ(show.StayTime, 10);
    }
    // 64 × 32 pixels, one plane: 128 words; only the first page is lit.
    ASSERT_EQ(info->Pages.size(), 3);
    EXPECT_EQ(info->Pages[0].Words(), TUInt16DynArray(128, 0xFFFF));
    EXPECT_EQ(info->Pages[1].Words(), TUInt16DynArray(128, 0));
    // Three pages of 128 two-byte words make 768 bytes. The 36 bytes are three page records of 12
    // bytes each, and the sum is 862.
    EXPECT_EQ(info->DataSize, 3 * 256 + 36 + 24 + 34);
}

TEST_F(TextMatrixPages, ThreePagesOfSixtyFourWordsMakeADescriptionOf478Bytes)
{
    region = regionAt<TTextRegionInfo>(0, 0, 64, 16);
    layout = {};
    for (int i = 0; i < 3; ++i)
        layout.Pages.append(page(64, 16));
    // 64 × 16 pixels are 64 words or 128 bytes a page: 3 * 128 + 36 + 24 + 34 = 478.
    EXPECT_EQ(make()->DataSize, 478);
}

TEST_F(TextMatrixPages, ABorderNarrowsTheContentAndAddsItsPages)
{
    region->FlashBorder().SetColorIndex(9);
    region->FlashBorder().SetEnabled(true);
    const int b = region->FlashBorder().GetBorderWidth();
    layOut(1, 0);
    const auto info = make(2);
    // The border takes its thickness from both sides, so the text is laid out for a smaller area
    // while the border strip itself keeps the region's full width of 64.
    EXPECT_EQ(askedSize, QSize(64 - 2 * b, 32 - 2 * b));
    EXPECT_EQ(info->Border.Width, 64);
    EXPECT_EQ(info->Border.Height, b);
    ASSERT_EQ(info->BorderPages.size(), 4);
    EXPECT_EQ(info->DataSize, info->computeDataSize());
}

TEST_F(TextMatrixPages, AStayTimeTooLongForTheCardFailsTheBuild)
{
    // 52 * 5 = 260 no longer fits the byte of the entry, while 51 would give 255. The message has
    // to name the field and the scaled value.
    region->DisplayInfo().SetStayTime(52);
    layOut(1, 0);
    try {
        make();
        ADD_FAILURE() << "a stay time of 260 was accepted";
    } catch (const QvError &error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("StayTime")) &&
                    error.message().contains(QLatin1String("260")))
            << error.message().toStdString();
    }
}

TEST_F(TextMatrixPages, OnlyTextRegionsAreTaken)
{
    // A picture region is a valid region but not a text region, so the cast inside the matrix
    // fails before anything is laid out.
    auto pictures = regionAt<TPictureRegionInfo>(0, 0, 64, 16);
    TextMatrix matrix;
    matrix.SetBuildContext(&build);
    expectQvError([&] { matrix.MakeMatrixInfo(*pictures, 1, sign.GetScreenRect()); },
                  QStringLiteral("Invalid class typecast"));
}

TEST_F(TextMatrixPages, TheRichTextMakerLaysOutTheRegionsText)
{
    TestSupport::expectPinnedFontAvailable();
    region = regionAt<TTextRegionInfo>(0, 0, 64, 16);
    region->SetRtfText(RedTextRtf);
    // The manager chooses the matrix for mtText, so this runs the way a build does, without the
    // fixture's layout function.
    const auto info = asText(TypeMatrixPickerManager(build).MakeMatrixInfo(mtText, *region));

    ASSERT_FALSE(info->Pages.isEmpty());
    bool lit = false;
    for (const MatrixPage &page : info->Pages) {
        const TUInt16DynArray words = page.Words();
        // 64 × 16 pixels in one plane are 1024 bits, or 64 words.
        EXPECT_EQ(words.size(), 64);
        lit = lit || words != TUInt16DynArray(64, 0);
    }
    EXPECT_TRUE(lit);
    // Two 8-pixel glyphs leave a blank after them on the last page.
    EXPECT_LT(info->ShowParaExs.last().UsedWidth, 64);
    EXPECT_EQ(info->ShowParaExs.last().UsedHeight, 16);

    // The file gets a plain pointer, so `info` keeps ownership and has to live as long as the file
    // is used.
    TeleTextACFBinaryFile file(info.get());
    // The buffer is the description preceded by the 10-byte file header.
    EXPECT_EQ(file.MakeBuffer()->Size(), info->DataSize + 10);
}

// A picture-and-text region (0, 0, 64, 32) on a one-colour sign, with the
// shipped picture library.
class TeleTextMatrixItems : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        // The library pictures are looked up from the program folder, which the tests point at the
        // application's own directory.
        ResourceHelper::setProgramFolder(TestSupport::appDir());
        region = regionAt<TPictureRegionInfo>(0, 0, 64, 32);
        region->SetName(QStringLiteral("图文1"));
    }
    // The folder is set through a static function and would otherwise carry over into the tests
    // that follow.
    void TearDown() override { ResourceHelper::setProgramFolder(QString()); }

    // Writes into the fixture's temporary directory, so the returned path is good until the test
    // ends and the directory is removed.
    QString fileWith(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        TestSupport::writeFile(path, content);
        return path;
    }

    // A red picture of the content size with one unlit pixel.
    QString redPicture()
    {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        // One unlit corner pixel shows where the first pixel lands in the packed words, which a
        // plain red picture could not.
        image.setPixel(0, 0, qRgb(0, 0, 0));
        return fileWith(QStringLiteral("red.png"), TestPictures::encode(image, "PNG"));
    }

    // Five frames of the content size, red and black by turns.
    QString fiveFrameGif()
    {
        const QSize size(64, 32);
        QList<TestPictures::GifFrame> frames;
        // Even frames take palette entry 1, red, and odd ones entry 0, black, so neighbouring
        // frames can be told apart by their words.
        for (int i = 0; i < 5; ++i)
            frames.append(TestPictures::solidFrame(size, i % 2 == 0 ? 1 : 0));
        return fileWith(QStringLiteral("five.gif"), TestPictures::gif(size, {0xFF000000, 0xFFFF0000}, frames));
    }

    std::unique_ptr<HyperTextMatrixInfo> make()
    {
        matrix.SetBuildContext(&build);
        return asText(matrix.MakeMatrixInfo(*region, 1, sign.GetScreenRect()));
    }

    // Nothing is written under this name, so the path lies in an existing directory but leads to
    // no file.
    QString missingFile() const { return m_files.filePath(QStringLiteral("deleted.rtf")); }

    TMonitorInfo sign;
    BuildContext build{sign, BuildContext::CardWordOrder};
    TeleTextMatrix matrix;
    std::unique_ptr<TPictureRegionInfo> region;

private:
    QTemporaryDir m_files;
};

// Left out, an item would leave the card a page short of what the window
// shows, and the send would say it succeeded: the build stops, naming it.
TEST_F(TeleTextMatrixItems, AnItemThatGivesNoPageFailsTheBuildNamingIt)
{
    const QString deleted = missingFile();
    const struct
    {
        int kind;
        QString fileName;
        QString error;
    } cases[] = {
        {TRtfRegion::RichText, deleted, QStringLiteral("区域“图文1”的文件“%1”不存在。").arg(deleted)},
        {TRtfRegion::Picture, deleted, QStringLiteral("区域“图文1”的文件“%1”不存在。").arg(deleted)},
        {TRtfRegion::Gif, deleted, QStringLiteral("区域“图文1”的文件“%1”不存在。").arg(deleted)},
        // Category 3 has 77 pictures: the library delivers no 501st.
        {TRtfRegion::LibraryPicture, QStringLiteral("Clouds_3_500"),
         QStringLiteral("区域“图文1”的图库图片“Clouds_3_500”无法载入。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        region->Items.clear();
        // A good picture comes first, so the test fails if the build goes on with the one page it
        // could make.
        region->AddItem(TRtfRegion::Picture, redPicture(), false, false);
        region->AddItem(c.kind, c.fileName, false, false);
        expectQvError([&] { make(); }, c.error);
    }
}

TEST_F(TeleTextMatrixItems, RichTextItemsGivePagesWithTheItemsEntry)
{
    TestSupport::expectPinnedFontAvailable();
    TRtfRegion *item = region->AddItem(TRtfRegion::RichText, fileWith(QStringLiteral("a.rtf"), RedTextRtf.toLatin1()),
                                       false, false);
    // The values are display mode, stay time and speed, in that order; the card's entry has speed
    // before stay time, and the stay time of 2 becomes 10.
    item->Settings = {7, 2, 4};
    const auto info = make();
    ASSERT_FALSE(info->Pages.isEmpty());
    for (qsizetype i = 0; i < info->Pages.size(); ++i) {
        EXPECT_EQ(info->Pages[i].size(), 128);
        EXPECT_EQ(info->ShowParas[i].DisplayMode, 7);
        EXPECT_EQ(info->ShowParas[i].Speed, 4);
        EXPECT_EQ(info->ShowParas[i].StayTime, 10);
        // Unlike the pages of a text region, those of an item count as used over the whole content
        // area, with no blank left out.
        EXPECT_EQ(info->ShowParaExs[i].UsedWidth, 64);
        EXPECT_EQ(info->ShowParaExs[i].UsedHeight, 32);
    }
    EXPECT_NE(info->Pages[0].Words(), TUInt16DynArray(128, 0));
    EXPECT_EQ(info->DataSize, info->computeDataSize());
}

// The frames of a GIF enter at once and stay for the GIF item's own speed,
// whichever item the window shows at the time of the build.
TEST_F(TeleTextMatrixItems, GifFramesStayForTheItemsOwnSpeed)
{
    region->AddItem(TRtfRegion::Gif, fiveFrameGif(), false, false)->Settings = {9, 5, 3};
    region->AddItem(TRtfRegion::Picture, redPicture(), false, false)->Settings = {4, 2, 7};
    // The region's display info now shows the picture's speed. Without this the test could not
    // tell whether the frames took the GIF's own 3 or the shown item's 7.
    ASSERT_EQ(region->DisplayInfo().GetSpeed(), 7);

    const auto info = make();
    ASSERT_EQ(info->Pages.size(), 6);
    TeleTextACFBinaryFile file(info.get());
    const QByteArray bytes = contentOf(*file.MakeBuffer());
    // The page records follow the region's 44 bytes, 12 bytes each; bytes 4
    // to 7 of one: display mode, reserved, speed, stay time.
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(bytes.mid(44 + 12 * page + 4, 4), TestSupport::hex("01 00 00 03")) << "frame " << page;
    // The sixth record follows five of 12 bytes, so its entry starts at 44 + 60 + 4 = 108. Stay
    // time 2 is written as 0A, five times the value, whereas the GIF's speed 3 went into the
    // frames' stay time unscaled.
    EXPECT_EQ(bytes.mid(44 + 12 * 5 + 4, 4), TestSupport::hex("04 00 07 0A")) << "the picture";

    // Red frames light every LED, black ones none.
    EXPECT_EQ(info->Pages[0].Words(), TUInt16DynArray(128, 0xFFFF));
    EXPECT_EQ(info->Pages[1].Words(), TUInt16DynArray(128, 0));
    // The picture's unlit pixel (0, 0) is the first bit of the low byte.
    EXPECT_EQ(info->Pages[5].Words()[0], 0xFF7F);
    EXPECT_EQ(info->Pages[5].Words()[1], 0xFFFF);
    for (const SHOWPARAEXDCB &used : info->ShowParaExs) {
        EXPECT_EQ(used.UsedWidth, 64);
        EXPECT_EQ(used.UsedHeight, 32);
    }
}

// Library pictures are 128 × 128: each page is scaled to the content area;
// an animated category gives one page per frame with the frames' entry.
TEST_F(TeleTextMatrixItems, LibraryPicturesGivePagesOfTheContentArea)
{
    region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Clouds_3_7"), false, false)->Settings = {5, 1, 2};
    region->AddItem(TRtfRegion::LibraryPicture, QStringLiteral("Fire_9_4"), false, false)->Settings = {5, 1, 6};
    QByteArray stream;
    ASSERT_EQ(ResourceHelper::LoadLibraryPicture(9, 4, stream), 1);
    // The number of frames is taken from the library picture itself, so the expected page count
    // follows the shipped file.
    const int frames = ImageMaker::GetFrameCount(PictureSource::FromData(stream, QStringLiteral("Fire_9_4")));
    // With a single frame the test would not reach the entry meant for animations.
    ASSERT_GT(frames, 1);

    const auto info = make();
    ASSERT_EQ(info->Pages.size(), 1 + frames);
    EXPECT_EQ(info->ShowParas[0].DisplayMode, 5);
    EXPECT_EQ(info->ShowParas[0].StayTime, 5);
    // Page 0 belongs to the still picture. The frames ignore the item's mode 5 and stay time 1:
    // they enter with mode 1 and speed 0 and stay for the item's speed, 6.
    for (int i = 1; i <= frames; ++i) {
        EXPECT_EQ(info->ShowParas[i].DisplayMode, 1);
        EXPECT_EQ(info->ShowParas[i].Speed, 0);
        EXPECT_EQ(info->ShowParas[i].StayTime, 6);
    }
    for (qsizetype i = 0; i < info->Pages.size(); ++i) {
        EXPECT_EQ(info->Pages[i].size(), 128);
        EXPECT_EQ(info->ShowParaExs[i].UsedWidth, 64);
        EXPECT_EQ(info->ShowParaExs[i].UsedHeight, 32);
    }
}

TEST_F(TeleTextMatrixItems, AFileThatIsNoPictureFailsTheBuildNamingIt)
{
    // The file exists and is named like a GIF, so the failure comes from its content, not from a
    // missing file.
    const QString notes = fileWith(QStringLiteral("notes.gif"), "GIF? no");
    region->AddItem(TRtfRegion::Gif, notes, false, false);
    expectQvError([&] { make(); }, QStringLiteral("“%1”不是可以读取的图片文件。").arg(notes));
}

// A border as thick as half the region leaves no content area: a clear
// error, for text regions as for picture-and-text regions.
TEST_F(TeleTextMatrixItems, ARegionWithoutContentAreaFailsTheBuild)
{
    // One region is 16 pixels wide and the other 16 high, so between them the cases use up the
    // width and the height; the other side still has 64 − 2 × 8 = 48 pixels left.
    auto pictures = regionAt<TPictureRegionInfo>(0, 0, 16, 64);
    pictures->AddItem(TRtfRegion::Picture, redPicture(), false, false);
    auto text = regionAt<TTextRegionInfo>(0, 0, 64, 16);
    text->SetRtfText(RedTextRtf);
    TextMatrix textMatrix;
    const struct
    {
        TRegionInfo *region;
        IMatrix *matrix;
    } cases[] = {{pictures.get(), &matrix}, {text.get(), &textMatrix}};
    for (const auto &c : cases) {
        c.region->SetName(QStringLiteral("窄"));
        // Strips 56 … 60 are 8 pixels thick: 16 − 2 × 8 leaves nothing.
        c.region->FlashBorder().SetColorIndex(56);
        c.region->FlashBorder().SetEnabled(true);
        // If the strip had another thickness, some content area could remain and the expected
        // error would not be due.
        ASSERT_EQ(c.region->FlashBorder().GetBorderWidth(), 8);
        c.matrix->SetBuildContext(&build);
        expectQvError([&] { c.matrix->MakeMatrixInfo(*c.region, 1, sign.GetScreenRect()); },
                      QStringLiteral("区域“窄”的边框和区域一样宽，没有显示内容的地方。"));
    }
}

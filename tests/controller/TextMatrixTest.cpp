#include "ACFBinaryFile.h"
#include "BuildContext.h"
#include "CardFileTestSupport.h"
#include "TeleTextMatrix.h"
#include "TextMatrix.h"
#include "TypeMatrixPickerManager.h"
#include "uHyperTextMatrixInfo.h"
#include "uMonitorInfo.h"
#include "uPictureRegionInfo.h"
#include "uTextRegionInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
        region->DisplayInfo().SetStayTime(2);
    }

    std::unique_ptr<HyperTextMatrixInfo> make(int colorCount = 1)
    {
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
        layout = {};
        for (int i = 0; i < count; ++i)
            layout.Pages.append(page(64, 32, i == 0 ? 0xFFFF0000 : OffArgb));
        layout.TrailingBlank = blank;
        layout.LineHeight = lineHeight;
    }

    TMonitorInfo sign;
    BuildContext build{sign, BuildContext::CardWordOrder};
    std::unique_ptr<TTextRegionInfo> region;
    TextScrollPages layout;
    QString askedRtf;
    QSize askedSize;
    TVertAlignment askedVertAlignment = vaTop;
    const TColorFilter *askedFilter = nullptr;
};

} // namespace

TEST_F(TextMatrixPages, UsedWidthLeavesOutTheBlankWhereTheAlignmentPutsIt)
{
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
        int usedHeight;
    } cases[] = {{16, 24}, {32, 32}, {5, 18}, {0, 32}, {-1, 32}, {40, 36}};
    for (const auto &c : cases) {
        layOut(1, 0, c.lineHeight);
        EXPECT_EQ(make()->ShowParaExs.at(0).UsedHeight, c.usedHeight) << "line height " << c.lineHeight;
    }
}

TEST_F(TextMatrixPages, PagesCarryTheRegionsEntryAndItsWords)
{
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
    EXPECT_EQ(info->Pages[0], TUInt16DynArray(128, 0xFFFF));
    EXPECT_EQ(info->Pages[1], TUInt16DynArray(128, 0));
    EXPECT_EQ(info->DataSize, 3 * 256 + 36 + 24 + 34);
}

TEST_F(TextMatrixPages, ThreePagesOfSixtyFourWordsMakeADescriptionOf478Bytes)
{
    region = regionAt<TTextRegionInfo>(0, 0, 64, 16);
    layout = {};
    for (int i = 0; i < 3; ++i)
        layout.Pages.append(page(64, 16));
    EXPECT_EQ(make()->DataSize, 478);
}

TEST_F(TextMatrixPages, ABorderNarrowsTheContentAndAddsItsPages)
{
    region->FlashBorder().SetColorIndex(9);
    region->FlashBorder().SetEnabled(true);
    const int b = region->FlashBorder().GetBorderWidth();
    layOut(1, 0);
    const auto info = make(2);
    EXPECT_EQ(askedSize, QSize(64 - 2 * b, 32 - 2 * b));
    EXPECT_EQ(info->Border.Width, 64);
    EXPECT_EQ(info->Border.Height, b);
    ASSERT_EQ(info->BorderPages.size(), 4);
    EXPECT_EQ(info->DataSize, info->computeDataSize());
}

TEST_F(TextMatrixPages, AStayTimeTooLongForTheCardFailsTheBuild)
{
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
    const auto info = asText(TypeMatrixPickerManager(build).MakeMatrixInfo(mtText, *region));

    ASSERT_FALSE(info->Pages.isEmpty());
    bool lit = false;
    for (const TUInt16DynArray &words : info->Pages) {
        EXPECT_EQ(words.size(), 64);
        lit = lit || words != TUInt16DynArray(64, 0);
    }
    EXPECT_TRUE(lit);
    // Two 8-pixel glyphs leave a blank after them on the last page.
    EXPECT_LT(info->ShowParaExs.last().UsedWidth, 64);
    EXPECT_EQ(info->ShowParaExs.last().UsedHeight, 16);

    TeleTextACFBinaryFile file(info.get());
    EXPECT_EQ(file.MakeBuffer()->Size(), info->DataSize + 10);
}

// A picture-and-text region (0, 0, 64, 32) on a one-colour sign.
class TeleTextMatrixItems : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        region = regionAt<TPictureRegionInfo>(0, 0, 64, 32);
    }

    QString fileWith(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    std::unique_ptr<HyperTextMatrixInfo> make()
    {
        matrix.SetBuildContext(&build);
        return asText(matrix.MakeMatrixInfo(*region, 1, sign.GetScreenRect()));
    }

    QString missingFile() const { return m_files.filePath(QStringLiteral("deleted.rtf")); }

    TMonitorInfo sign;
    BuildContext build{sign, BuildContext::CardWordOrder};
    TeleTextMatrix matrix;
    std::unique_ptr<TPictureRegionInfo> region;

private:
    QTemporaryDir m_files;
};

TEST_F(TeleTextMatrixItems, ItemsWhoseFileIsMissingGiveNoPage)
{
    region->AddItem(TRtfRegion::RichText, missingFile(), false, false);
    region->AddItem(TRtfRegion::Picture, missingFile(), false, false);
    region->AddItem(TRtfRegion::Gif, missingFile(), false, false);
    const auto info = make();
    EXPECT_TRUE(info->Pages.isEmpty());
    EXPECT_EQ(info->DataSize, 34);
}

TEST_F(TeleTextMatrixItems, RichTextItemsGivePagesWithTheItemsEntry)
{
    TestSupport::expectPinnedFontAvailable();
    TRtfRegion *item = region->AddItem(TRtfRegion::RichText, fileWith(QStringLiteral("a.rtf"), RedTextRtf.toLatin1()),
                                       false, false);
    item->Settings = {7, 2, 4};
    const auto info = make();
    ASSERT_FALSE(info->Pages.isEmpty());
    for (qsizetype i = 0; i < info->Pages.size(); ++i) {
        EXPECT_EQ(info->Pages[i].size(), 128);
        EXPECT_EQ(info->ShowParas[i].DisplayMode, 7);
        EXPECT_EQ(info->ShowParas[i].Speed, 4);
        EXPECT_EQ(info->ShowParas[i].StayTime, 10);
        EXPECT_EQ(info->ShowParaExs[i].UsedWidth, 64);
        EXPECT_EQ(info->ShowParaExs[i].UsedHeight, 32);
    }
    EXPECT_NE(info->Pages[0], TUInt16DynArray(128, 0));
    EXPECT_EQ(info->DataSize, info->computeDataSize());
}

TEST_F(TeleTextMatrixItems, PictureItemsAreNotMadeYet)
{
    region->SetName(QStringLiteral("图文1"));
    region->AddItem(TRtfRegion::Picture, fileWith(QStringLiteral("a.bmp"), "BM"), false, false);
    expectQvError([&] { make(); }, QStringLiteral("图文区域“图文1”的第 1 项是图片，暂不能生成控制卡数据。"));
}

#include "CardFileTestSupport.h"

#include "../support/CardFilePictures.h"
#include "ByteStream.h"
#include "CardPicture.h"
#include "RegionPages.h"
#include "UsbExport.h"
#include "uFlashTextRegionInfo.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uTextRegionInfo.h"

namespace {

using namespace CardFilePictures;

struct LayoutCase
{
    const char *name;
    int colors;
    int greyLevels;
    bool byteSamples;
    bool bigEndian;
};

void PrintTo(const LayoutCase &layout, std::ostream *os)
{
    *os << layout.name;
}

class CardPictureRoundTrip : public ::testing::TestWithParam<LayoutCase>
{
};

// Reading words back is packing undone, for every layout and word order, on
// a width that leaves padding in every row: each LED gets the colour the
// card makes of its levels, an off LED black.
TEST_P(CardPictureRoundTrip, ReadsBackWhatWasPacked)
{
    const LayoutCase &c = GetParam();
    MatrixWordLayout layout;
    layout.ColorCount = c.colors;
    layout.GreyLevels = c.greyLevels;
    layout.Gamma = 1.0f;
    layout.ByteSamples = c.byteSamples;
    const QRgb off = qRgb(0, 0, 0);
    // Colours the sign takes: any on one colour, the palette on two and on
    // full colour; with grey levels every channel full or empty.
    const QList<QRgb> colours = c.colors == 2 && c.greyLevels == 0
                                    ? QList<QRgb>{qRgb(255, 0, 0), qRgb(255, 255, 0), off, qRgb(0, 255, 0)}
                                    : QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), off,
                                                  qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255),
                                                  qRgb(255, 255, 255)};
    const auto colourAt = [&](int x, int y) { return colours[(x + y) % colours.size()]; };
    TLedBitmap image(21, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 21; ++x)
            image.image().setPixel(x, y, colourAt(x, y));

    QByteArray bytes(2 * layout.wordCount(21, 3), '\0');
    PackMatrixWords(image, off, layout, bytes.data(), c.bigEndian);
    ByteReader reader(bytes, QStringLiteral("short"));
    const QImage picture = CardPicture::read(reader, 21, 3, {layout, c.bigEndian});
    EXPECT_TRUE(reader.atEnd());

    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 21; ++x) {
            const QRgb colour = colourAt(x, y);
            // A one-colour sign lights red; the others light their planes'
            // channels: red, then green, then blue.
            const QRgb expected = c.colors == 1 ? (colour == off ? off : qRgb(255, 0, 0))
                                                : qRgb(qRed(colour), qGreen(colour), c.colors > 2 ? qBlue(colour) : 0);
            EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CardPictureRoundTrip,
    ::testing::Values(LayoutCase{"OneColour", 1, 0, false, false}, LayoutCase{"TwoColours", 2, 0, false, true},
                      LayoutCase{"FullColour", 3, 0, false, false}, LayoutCase{"Grey32", 3, 32, false, true},
                      LayoutCase{"Grey256", 3, 256, false, false}, LayoutCase{"ByteSamples32", 3, 32, true, true},
                      LayoutCase{"ByteSamples256", 3, 256, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CardPicture, WordsCutShortRaiseTheReadersError)
{
    MatrixWordLayout layout;
    ByteReader reader(QByteArray(7, '\0'), QStringLiteral("p0_r0.acf: the card file ends early"));
    try {
        CardPicture::read(reader, 20, 2, {layout, false});
        ADD_FAILURE() << "8 bytes of words were read from 7";
    } catch (const QvError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("p0_r0.acf: the card file ends early"));
    }
}

// The render reads the files it is given: a dynamic background, drawn at
// random by every build, shows at its start under the regions of the very
// files that are read.
class RegionPagesOfABuild : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        TMonitorInfo &sign = display.MonitorInfo();
        sign.Width = 160;
        sign.Height = 32;
        sign.SetScanSetIndex(0);
        sign.ControlCardInfo().SetModel(QStringLiteral("M8"));
    }

    TLedFactory display;
};

// Each build draws its own script, whose start may lie off the sign: builds
// are compared until one lights the sign.
TEST_F(RegionPagesOfABuild, TheDynamicBackgroundIsTheOneOfTheFilesRead)
{
    TProgramInfo &program = *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 160, 32));
    program.SetDynamicBackgroundEnabled(true);
    const QDateTime moment(QDate(2026, 1, 2), QTime(3, 4, 5));
    const CardPictureFormat format = CardPictureFormat::of(display.MonitorInfo(), false);
    bool lit = false;
    for (int build = 0; build < 20 && !lit; ++build) {
        const QByteArray rcx = UsbExport(display).Build().LittleEndianRcf;
        const QList<ProgramPictures> programs = RegionPages::read(rcx, format, QSize(160, 32), moment);
        const QMap<QString, QImage> expected = expectedPictures(rcx, {1, 0, false}, QSize(160, 32), moment);
        ASSERT_EQ(programs.size(), 1);
        ASSERT_TRUE(expected.contains(QStringLiteral("p1.png")));
        ASSERT_EQ(firstDifference(programs[0].Sign, expected[QStringLiteral("p1.png")]).toStdString(), "")
            << "build " << build;
        lit = litLeds(programs[0].Sign) > 0;
    }
    EXPECT_TRUE(lit) << "no build's background lit the sign at its start";
}

TEST_F(RegionPagesOfABuild, AContainerCutShortNamesTheFile)
{
    TProgramInfo &program = *display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 160, 32));
    TRegionBaseInfo place;
    place.SetWidth(80);
    place.SetHeight(16);
    auto flash = std::make_unique<TFlashTextRegionInfo>(nullptr, &place, nullptr, 160, 32);
    flash->SetText(QStringLiteral("GO"));
    program.Regions().add(std::move(flash));
    const QByteArray rcx = UsbExport(display).Build().LittleEndianRcf;
    const CardPictureFormat format = CardPictureFormat::of(display.MonitorInfo(), false);
    EXPECT_NO_THROW(RegionPages::read(rcx, format, QSize(160, 32), {}));
    for (const qsizetype cut : {qsizetype(5), rcx.size() - 40}) {
        try {
            RegionPages::read(rcx.left(cut), format, QSize(160, 32), {});
            ADD_FAILURE() << "a container of " << cut << " bytes was read";
        } catch (const QvError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral(".rcf")) || error.message().contains(QStringLiteral(".acf")))
                << error.message().toStdString();
        }
    }
}

} // namespace

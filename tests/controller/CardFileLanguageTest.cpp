// The card files of one project made with each shipped language chosen: what
// the sign shows is the project's, not the window's language.
#include "GlyphMatrixTestSupport.h"

#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "ShippedLanguage.h"
#include "uLedFactory.h"
#include "uModelClock.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include <QMap>

using namespace GlyphMatrixTest;

namespace {

// Holds one display with a single 512 × 64 program that a test fills with regions. Both language
// builds then run on the same objects, so a difference between their files can only come from the
// build.
class CardFileLanguage : public CardFileTest
{
protected:
    void SetUp() override
    {
        CardFileTest::SetUp();
        TestSupport::expectPinnedFontAvailable();
        TMonitorInfo &sign = display.MonitorInfo();
        sign.Width = 512;
        sign.Height = 64;
        sign.ControlCardInfo().SetModel(QStringLiteral("M8"));
        sign.SetScanSetIndex(0);
        // The display takes over the program; the pointer kept here is borrowed and lasts only
        // while the display holds it.
        program = display.Programs().add(std::make_unique<TProgramInfo>(nullptr, 512, 64));
    }

    template <typename Kind>
    Kind &add(int x, int y, int width, int height)
    {
        // The unchecked cast holds because the region just handed over was created as a Kind.
        return static_cast<Kind &>(*program->Regions().add(regionAt<Kind>(x, y, width, height)));
    }

    // Every file of the display by name: the sign-parameter file and the
    // members in both word orders, as the USB export writes them.
    QMap<QString, QByteArray> cardFiles()
    {
        QMap<QString, QByteArray> files;
        files.insert(QStringLiteral("ALL.scf"), contentOf(*SCFBinaryFile(display.MonitorInfo(), false).MakeBuffer()));
        const RCFBinaryFile content(display, BuildContext::BothWordOrders);
        // Names, Members and SecondMembers run in parallel. Joining both word orders under one
        // name lets a difference in either of them show.
        for (qsizetype i = 0; i < content.Names().size(); ++i) {
            const std::size_t member = std::size_t(i);
            files.insert(content.Names().at(i), contentOf(*content.Members().at(member))
                                                    + contentOf(*content.SecondMembers().at(member)));
        }
        return files;
    }

    TLedFactory display;
    TProgramInfo *program = nullptr;
};

} // namespace

TEST_F(CardFileLanguage, TheSameProjectGivesTheSameCardFilesInEveryShippedLanguage)
{
    // A Thursday.
    const ModelClock::Source previousClock =
        ModelClock::Install([] { return QDateTime(QDate(2024, 3, 7), QTime(10, 20, 30)); });
    // The three clocks end at x 96, 192 and 288, where the temperature and timer regions begin, so
    // no region overlaps another.
    for (std::uint8_t weekFormat : {0, 1, 2})
        add<TClockRegionInfo>(96 * weekFormat, 0, 96, 64).SetWeekFormat(weekFormat);
    auto &temperature = add<TTempretureRegionInfo>(288, 32, 96, 32);
    temperature.SetMode(2);
    auto &timer = add<TTimingRegionInfo>(288, 0, 160, 32);
    timer.SetDestDateTime(45400.5);
    TRegionBaseInfo place;
    place.SetX(384);
    place.SetY(32);
    place.SetWidth(128);
    place.SetHeight(32);
    auto text = std::make_unique<TTextRegionInfo>(nullptr, &place, nullptr, 512, 64);
    text->SetRtfText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Unifont;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                    "\\f0\\fs24\\cf1 Open 9 to 5\\par}"));
    program->Regions().add(std::move(text));

    QMap<QString, QByteArray> english;
    {
        // The block ends this language before the next one is loaded; the project itself is not
        // rebuilt in between.
        const TestSupport::ScopedShippedLanguage language(1033);
        ASSERT_TRUE(language.loaded());
        english = cardFiles();
    }
    QMap<QString, QByteArray> chinese;
    {
        const TestSupport::ScopedShippedLanguage language(2052);
        ASSERT_TRUE(language.loaded());
        chinese = cardFiles();
    }
    ModelClock::Install(previousClock);

    // QMap returns its keys sorted, so equal lists mean equal sets of names. The loop needs this,
    // since value() gives an empty array for a name that one map lacks.
    ASSERT_EQ(english.keys(), chinese.keys());
    // Six regions are three clocks, the temperature, the timer and the text. A repeated name would
    // overwrite its entry in the map and lower this count.
    EXPECT_EQ(english.size(), 1 + 2 + 6) << "the sign file, the program list and program file, six regions";
    for (const QString &name : english.keys()) {
        // The timing unit labels are texts of the window's language.
        if (name == timer.AcfFileName)
            EXPECT_NE(english.value(name), chinese.value(name)) << "the timer's labels";
        else
            EXPECT_EQ(english.value(name), chinese.value(name)) << name.toStdString();
    }
}

/*
 * Creates temperature, flash text and text regions and checks what they show and when they report
 * a change. The temperature tests set mode, correction and colours, then read the text and the
 * colour lists that go with it. The text region tests count change and page-change reports while
 * the text comes from a setter or from a fake editor.
 */
#include "RegionKindsTestSupport.h"

#include "uFlashTextRegionInfo.h"
#include "uTempretureRegionInfo.h"
#include "uTextRegionInfo.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace RegionKindsTest;
using namespace ModelTest;

namespace {

// Makes `locale` the default for the object's lifetime.
class ScopedLocale
{
public:
    // m_saved is default-constructed before this body runs, so it holds the default locale that
    // was in force until now, and the destructor can put it back.
    explicit ScopedLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

struct TempretureCase
{
    const char *name;
    std::uint8_t mode;
    float delt;
    const char *value;
    const char *unit;
};

class TempretureTextTest : public ::testing::TestWithParam<TempretureCase>
{
};

} // namespace

// The card's digit glyphs hold only ".", so the value never takes the
// locale's decimal comma.
TEST_P(TempretureTextTest, SampleValueWithOneDecimalAndThePoint)
{
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    // Without a decimal comma in force, the point in the values below would prove nothing.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    auto region = makeKind<TTempretureRegionInfo>();
    region->SetMode(GetParam().mode);
    region->SetDelt(GetParam().delt);
    QStringList parts;
    const QString value = QString::fromUtf8(GetParam().value);
    const QString unit = QString::fromUtf8(GetParam().unit);
    EXPECT_EQ(region->GetDisplayText(&parts), value + QLatin1Char('\t') + unit);
    EXPECT_EQ(parts, (QStringList{value, unit}));
}

// The sample is 20.0 in mode 0 and 68.0 in modes 1 and 2. The correction is added to the number as
// shown: 68.0 - 2.5 = 65.5, not 20 - 2.5 = 17.5 converted afterwards. Mode 2 keeps the 68.0 and
// changes only the unit.
INSTANTIATE_TEST_SUITE_P(Values, TempretureTextTest,
                         ::testing::Values(TempretureCase{"NewRegion", 0, 0.0f, "20.0", "℃"},
                                           TempretureCase{"FahrenheitCorrected", 1, -2.5f, "65.5", "℉"},
                                           TempretureCase{"OtherMode", 2, 0.3f, "68.3", "度"},
                                           TempretureCase{"TenthStep", 0, 0.1f, "20.1", "℃"},
                                           TempretureCase{"BelowZero", 0, -100.0f, "-80.0", "℃"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TempretureText, FixedTextOnItsOwnLineInTheFontColour)
{
    auto region = makeKind<TTempretureRegionInfo>();
    region->SetNumberColor(0x11);
    region->SetUnitColor(0x22);
    TLedFontRecord font = region->Font();
    font.Color = 0x33;
    region->SetFont(font);
    region->SetText(QStringLiteral("室温"));
    EXPECT_EQ(region->GetDisplayText(), QStringLiteral("20.0\t℃"));
    // The fixed text is set but not enabled, so neither its words nor the font colour 0x33 may
    // appear.
    EXPECT_EQ(region->Colors[0][0].Color, 255);

    region->SetEnabledText(1);
    region->SetTwoLine(1);
    EXPECT_EQ(region->GetDisplayText(), QStringLiteral("室温\n20.0\t℃"));
    EXPECT_EQ(region->Colors[0][0].Color, 0x33);
    EXPECT_EQ(region->Colors[1][0].Color, 0x11);
    EXPECT_EQ(region->Colors[1][1].Color, 0x22);
}

TEST(TempretureAndFlashTextSetters, ReportAndRepaintOnlyOnChange)
{
    using R = TTempretureRegionInfo;
    using F = TFlashTextRegionInfo;
    expectSettersReportAndRepaint(
        {"Tempreture", maker<R>(),
         {setter<R>("SetText", [](R &r) { r.SetText("x"); }),
          setter<R>("SetEnabledText", [](R &r) { r.SetEnabledText(1); }),
          setter<R>("SetDelt", [](R &r) { r.SetDelt(0.5f); }),
          setter<R>("SetMode", [](R &r) { r.SetMode(1); }),
          setter<R>("SetNumberColor", [](R &r) { r.SetNumberColor(1); }),
          setter<R>("SetUnitColor", [](R &r) { r.SetUnitColor(1); }),
          setter<R>("SetTwoLine", [](R &r) { r.SetTwoLine(1); }),
          setter<R>("SetFont", [](R &r) { r.SetFont(r.Font()); }, false)}});
    expectSettersReportAndRepaint({"FlashText", maker<F>(),
                                   {setter<F>("SetText", [](F &r) { r.SetText("x"); }),
                                    setter<F>("SetFont", [](F &r) { r.SetFont(r.Font()); }, false)}});
}

// --- Flash text and text -------------------------------------------------

TEST(FlashTextFrames, PagesRepeatFromTheFirst)
{
    // With three pages, page 4 is the first one again, so the next frame is page 2.
    auto region = makeKind<TFlashTextRegionInfo>();
    region->PageCount = 3;
    region->Page = 4;
    region->NextFrame();
    EXPECT_EQ(region->Page, 2);
}

TEST(TextRegion, ANewRegionHasOnePageAndIsEmpty)
{
    auto region = makeKind<TTextRegionInfo>();
    EXPECT_EQ(region->PageCount, 1);
    EXPECT_EQ(region->Page, 1);
    EXPECT_TRUE(region->IsEmpty());
    EXPECT_EQ(region->RtfInfo.Alignment(), taLeftJustify);
    EXPECT_EQ(region->RtfInfo.VertAlignment(), vaCenter);
    EXPECT_EQ(region->GetDataSize(), 165);
}

namespace {

// The getters return public fields, so a test can change what the editor holds between two
// UpdateContent calls.
class FakeEditor : public IRichTextEditor
{
public:
    QString GetRTF() const override { return Rtf; }
    QString GetPlainText() const override { return Plain; }
    QString Rtf, Plain;
};

} // namespace

TEST(TextRegion, TextChangesAreReportedAndPaginatedAgain)
{
    auto region = makeKind<TTextRegionInfo>();
    ChangeCounter changes;
    region->SetOnChange(changes.handler());
    int pageChanges = 0;
    region->OnPageChange = [&](TRegionInfo *) { ++pageChanges; };

    // No plain text comes with this call, so PlainText gives the RTF itself until an editor
    // supplies the real one.
    region->SetRtfText(QStringLiteral("{\\rtf1 a}"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(pageChanges, 1);
    EXPECT_EQ(region->PlainText(), region->Rtf());
    EXPECT_FALSE(region->IsEmpty());

    // The same text from the editor: no change, but laid out again.
    FakeEditor editor;
    editor.Rtf = region->Rtf();
    editor.Plain = QStringLiteral("a");
    region->UpdateContent(&editor);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(pageChanges, 2);
    EXPECT_EQ(region->PlainText(), QStringLiteral("a"));

    // New RTF from the editor counts as a change, unlike the update above, which brought only a
    // new plain text.
    editor.Rtf = QStringLiteral("{\\rtf1 b}");
    region->UpdateContent(&editor);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(region->Rtf(), editor.Rtf);

    // The layout options report as the region.
    region->RtfInfo.SetVertAlignment(vaBottom);
    EXPECT_EQ(changes.count, 3);
}

TEST(TextRegion, PagesOutsideTheRangeChangeNothing)
{
    auto region = makeKind<TTextRegionInfo>();
    // 0 and 2 lie just outside the single page of a new region, and SetPage ignores both.
    region->SetPage(0);
    region->SetPage(2);
    EXPECT_EQ(region->Page, 1);
    // Writing the field directly passes by SetPage's range check. NextFrame then goes on at 2, as
    // if from page 1, and not at 6.
    region->Page = 5;
    region->NextFrame();
    EXPECT_EQ(region->Page, 2);
}

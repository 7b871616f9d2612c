/*
 * Exercises TLedFactory as the root of a project: the sign's settings, its programs and their
 * regions. The tests build a display in memory with makeDisplay and addRegion, change it or ask it
 * a question, and then look at the regions, the change count or the returned message. Limits and
 * overlap rules depend on the card model, which the fixtures' Environment has to supply before a
 * display is built. The later tests cover cloning, where documents on disk are copied too, and
 * reading a display from a binary record, both sound and damaged.
 */
#include "ModelTestSupport.h"
#include "ProjectRecords.h"
#include "ProjectTestSupport.h"

#include "uLedFactory.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using namespace ModelTest;
using namespace ProjectTest;

namespace {

// A display of the fixture table's model with empty programs of the sign's size.
std::unique_ptr<TLedFactory> makeDisplay(const char *model = "M8", int programs = 1, int width = 128, int height = 32)
{
    auto display = std::make_unique<TLedFactory>();
    display->MonitorInfo().Width = width;
    display->MonitorInfo().Height = height;
    // The model name selects the limits that the tests below expect: "M8" allows 4 programs of 6
    // regions, and a name the table lacks allows none.
    display->MonitorInfo().ControlCardInfo().SetModel(QString::fromLatin1(model));
    for (int i = 0; i < programs; ++i) {
        TProgramInfo *program = display->Programs().add(std::make_unique<TProgramInfo>(nullptr, width, height));
        // Numbered from 1, because the overlap messages quote these names.
        program->SetName(QStringLiteral("节目%1").arg(i + 1));
    }
    return display;
}

// Adds a region and returns a pointer for the test to use; the program's list holds the object, so
// the pointer must not outlive the program. The cast is unchecked and relies on makeRegion giving
// a FakeRegion for each kind passed in.
FakeRegion *addRegion(TProgramInfo &program, RegionType kind, const TLedRect &rect)
{
    auto *region = static_cast<FakeRegion *>(program.Regions().add(makeRegion(kind, program.Width(), program.Height())));
    region->BaseInfo().SetWidth(rect.Width);
    region->BaseInfo().SetHeight(rect.Height);
    region->BaseInfo().SetX(rect.X);
    region->BaseInfo().SetY(rect.Y);
    // The count already includes the new region, so the first one is called 区域1. The overlap
    // messages are compared with these names.
    region->SetName(QStringLiteral("区域%1").arg(program.Regions().count()));
    return region;
}

class LedFactoryTest : public ::testing::Test
{
protected:
    // Declared before kinds, so it is set up first and torn down last.
    Environment environment;
    ScopedFakeKinds kinds;
};

} // namespace

TEST_F(LedFactoryTest, TheCurrentProgramFallsBackToTheFirstOutsideTheList)
{
    // With an empty list there is no first program to fall back to, so the result is null.
    auto display = makeDisplay("M8", 0);
    EXPECT_EQ(display->GetCurrentProgram(), nullptr);
    display = makeDisplay("M8", 2);
    display->CurrentProgramIndex = 1;
    EXPECT_EQ(display->GetCurrentProgram(), display->Programs().GetItem(1));
    display->CurrentProgramIndex = 5;
    EXPECT_EQ(display->GetCurrentProgram(), display->Programs().GetItem(0));
    display->CurrentProgramIndex = -1;
    EXPECT_EQ(display->GetCurrentProgram(), display->Programs().GetItem(0));
}

TEST_F(LedFactoryTest, OnlyTheCurrentProgramPreviews)
{
    auto display = makeDisplay("M8", 2);
    display->CurrentProgramIndex = 1;
    // The display reports the state itself and passes it on to program 1 alone, the current one.
    display->SetPreviewing(true);
    EXPECT_TRUE(display->Previewing());
    EXPECT_FALSE(display->Programs().GetItem(0)->Previewing());
    EXPECT_TRUE(display->Programs().GetItem(1)->Previewing());
    display->SetPreviewing(false);
    EXPECT_FALSE(display->Programs().GetItem(1)->Previewing());
}

TEST_F(LedFactoryTest, TheHandlerReachesTheSignTheProgramsAndTheirRegions)
{
    auto display = makeDisplay("M8", 1);
    FakeRegion *region = addRegion(*display->Programs().GetItem(0), rtText, TLedRect::Create(0, 0, 10, 10));
    ChangeCounter changes;
    // Set after the program and region are in place, so the handler has to reach objects that
    // already exist, and building them adds nothing to the count.
    display->SetOnChange(changes.handler());
    display->MonitorInfo().SetThreshold(40);
    region->DisplayInfo().SetStayTime(9);
    display->Programs().GetItem(0)->SetPlayLength(1);
    // One call for each of the three setters: one on the sign, one on the region's display
    // settings and one on the program.
    EXPECT_EQ(changes.count, 3);
}

// What the sign shows of its pictures changes with its colour mode, grey
// level and threshold: every shown region draws its content again; a hidden
// one does when it is shown.
TEST_F(LedFactoryTest, AChangeOfTheSignsColoursRebuildsTheShownRegions)
{
    auto display = makeDisplay("M8", 2);
    FakeRegion *text = addRegion(*display->Programs().GetItem(0), rtText, TLedRect::Create(0, 0, 10, 10));
    FakeRegion *picture = addRegion(*display->Programs().GetItem(1), rtPicture, TLedRect::Create(0, 0, 10, 10));
    FakeRegion *hidden = addRegion(*display->Programs().GetItem(1), rtClock, TLedRect::Create(0, 0, 10, 10));
    // Hidden before the loop takes its first counts, so an update caused by hiding it would not be
    // mistaken for one caused by a colour change.
    hidden->SetVisible(false);
    TMonitorInfo &sign = display->MonitorInfo();
    const struct
    {
        const char *change;
        std::function<void()> apply;
        // Updates expected of each visible region; the hidden one must stay at its old count in
        // every row.
        int updates;
    } changes[] = {
        {"colour mode", [&] { sign.SetColorMode(2); }, 1},
        {"grey level", [&] { sign.SetGreyLevel(1); }, 1},
        {"threshold", [&] { sign.SetThreshold(40); }, 1},
        {"the same threshold", [&] { sign.SetThreshold(40); }, 0},
    };
    for (const auto &change : changes) {
        // Counts are compared with those just before the change, so updates from building the
        // display or from earlier rows do not matter.
        const int before[] = {text->ContentUpdates, picture->ContentUpdates, hidden->ContentUpdates};
        change.apply();
        EXPECT_EQ(text->ContentUpdates, before[0] + change.updates) << change.change;
        EXPECT_EQ(picture->ContentUpdates, before[1] + change.updates) << change.change;
        EXPECT_EQ(hidden->ContentUpdates, before[2]) << change.change;
    }
}

// --- Card-model limits -----------------------------------------------------

TEST_F(LedFactoryTest, ProgramAndRegionLimitsComeFromTheCardModel)
{
    // The argument of the limit checks is the number to be added, not the total. With 3 programs,
    // 3 + 1 = 4 still fits, while 3 + 2 = 5 does not.
    auto display = makeDisplay("M8", 3);
    EXPECT_FALSE(display->IsProgramLimitExceeded(1)) << "4 programs allowed";
    EXPECT_TRUE(display->IsProgramLimitExceeded(2));

    TProgramInfo &program = *display->Programs().GetItem(0);
    // Five regions are present, so one more reaches the limit of 6 exactly and two more pass it.
    for (int i = 0; i < 5; ++i)
        addRegion(program, rtText, TLedRect::Create(0, 0, 8, 8));
    EXPECT_FALSE(display->IsRegionLimitExceeded(program, 1)) << "6 regions allowed";
    EXPECT_TRUE(display->IsRegionLimitExceeded(program, 2));
}

struct KindLimitCase
{
    const char *name;
    QList<RegionType> present;
    // An int and not a RegionType, so that rows can pass numbers that are no known kind, such as 7
    // and -1.
    int kind;
    int addCount;
    bool exceeded;
    int maxCount; // -7: left untouched
};

class RegionKindLimitTest : public ::testing::TestWithParam<KindLimitCase>
{
protected:
    Environment environment;
};

TEST_P(RegionKindLimitTest, ComparesWithTheKindsMaximum)
{
    const KindLimitCase &c = GetParam();
    auto display = makeDisplay("M8", 1);
    TProgramInfo &program = *display->Programs().GetItem(0);
    for (RegionType kind : c.present)
        addRegion(program, kind, TLedRect::Create(0, 0, 8, 8));
    // A value no limit can have, which shows whether the call wrote to its output argument at all.
    int maxCount = -7;
    EXPECT_EQ(display->IsRegionKindLimitExceeded(program, c.kind, c.addCount, maxCount), c.exceeded);
    EXPECT_EQ(maxCount, c.maxCount);
}

// Only regions of the kind asked about are counted, and reaching the maximum is allowed. In
// TextsAddTwoOfThree 1 + 2 = 3 passes; in TextsAddThreeOfThree 1 + 3 = 4 does not. Tempreture adds
// 0 to a full kind and still passes. Unknown kinds count as not exceeded and leave maxCount
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegionKindLimitTest,
    ::testing::Values(KindLimitCase{"TwoClocksOfTwo", {rtClock, rtClock, rtText}, rtClock, 1, true, 2},
                      KindLimitCase{"OneClockOfTwo", {rtClock, rtText}, rtClock, 1, false, 2},
                      KindLimitCase{"TextsAddTwoOfThree", {rtText}, rtText, 2, false, 3},
                      KindLimitCase{"TextsAddThreeOfThree", {rtText}, rtText, 3, true, 3},
                      KindLimitCase{"Pictures", {rtPicture, rtPicture}, rtPicture, 1, true, 2},
                      KindLimitCase{"Watch", {}, rtWatch, 1, false, 1},
                      KindLimitCase{"FlashText", {rtFlashText}, rtFlashText, 1, true, 1},
                      KindLimitCase{"Timing", {}, rtTiming, 2, true, 1},
                      KindLimitCase{"Tempreture", {rtTempreture}, rtTempreture, 0, false, 1},
                      KindLimitCase{"KindSeven", {}, 7, 1, false, -7},
                      KindLimitCase{"NegativeKind", {}, -1, 1, false, -7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LedFactoryTest, AModelTheTableDoesNotHoldAllowsNothing)
{
    auto display = makeDisplay("NOPE", 1);
    TProgramInfo &program = *display->Programs().GetItem(0);
    addRegion(program, rtText, TLedRect::Create(0, 0, 8, 8));
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int maxCount = -1;
    // Even adding nothing exceeds the limit, since the one program and the one region already
    // present are more than the 0 allowed.
    EXPECT_TRUE(display->IsProgramLimitExceeded(0));
    EXPECT_TRUE(display->IsRegionLimitExceeded(program, 0));
    EXPECT_TRUE(display->IsRegionKindLimitExceeded(program, rtClock, 1, maxCount));
    EXPECT_EQ(maxCount, 0);
    QString message;
    EXPECT_TRUE(display->CheckRegionOverlap(message)) << "a single region never overlaps";
}

struct OverlapCase
{
    const char *name;
    const char *model;
    QList<TLedRect> first;  // regions of the first program
    QList<TLedRect> second; // regions of the second program
    bool passes;
    // UTF-8 text of the whole message; empty when the check passes.
    const char *message;
};

class RegionOverlapTest : public ::testing::TestWithParam<OverlapCase>
{
protected:
    Environment environment;
};

TEST_P(RegionOverlapTest, FindsTheFirstProgramWithOverlappingRegions)
{
    const OverlapCase &c = GetParam();
    auto display = makeDisplay(c.model, 2);
    // Regions are added in table order, which gives them the numbers that the expected message
    // quotes.
    for (const TLedRect &rect : c.first)
        addRegion(*display->Programs().GetItem(0), rtText, rect);
    for (const TLedRect &rect : c.second)
        addRegion(*display->Programs().GetItem(1), rtText, rect);
    QString message;
    EXPECT_EQ(display->CheckRegionOverlap(message), c.passes);
    EXPECT_EQ(message, QString::fromUtf8(c.message));
}

// Rectangles are x, y, width, height. In OnePixelShared the first covers x = 0 to 19 and y = 0 to
// 9, so the second, starting at (19, 9), shares that pixel alone. In InTheSecondProgram region 3
// covers x = 5 to 44 and so meets both others; the message names the earliest pair, 1 and 3.
// Regions of different programs are not compared, although both programs there have one at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Programs, RegionOverlapTest,
    ::testing::Values(
        OverlapCase{"SharedEdgeOnly", "M8", {{0, 0, 20, 10}, {20, 0, 20, 10}}, {}, true, ""},
        OverlapCase{"OneRegionOfAnySize", "M8", {{0, 0, 128, 32}}, {}, true, ""},
        OverlapCase{"OnePixelShared", "M8", {{0, 0, 20, 10}, {19, 9, 5, 5}}, {}, false,
                    "操作失败：节目“节目1”中的区域“区域1”和“区域2”重叠。"},
        OverlapCase{"InTheSecondProgram", "M8", {{0, 0, 10, 10}}, {{0, 0, 10, 10}, {30, 0, 10, 10}, {5, 5, 40, 4}},
                    false, "操作失败：节目“节目2”中的区域“区域1”和“区域3”重叠。"},
        OverlapCase{"ModelAllowsOverlap", "OVL", {{0, 0, 20, 10}, {5, 5, 20, 10}}, {}, true, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Fitting ---------------------------------------------------------------

struct FitCase
{
    const char *name;
    TLedRect before;
    int borderStrip; // -1: no program border
    TLedRect after;
};

class FitToDisplayTest : public ::testing::TestWithParam<FitCase>
{
protected:
    Environment environment;
};

TEST_P(FitToDisplayTest, EveryRegionFillsTheProgramsInnerAreaOfTheNewSign)
{
    const FitCase &c = GetParam();
    auto display = makeDisplay("M8", 1, 256, 64);
    TProgramInfo &program = *display->Programs().GetItem(0);
    // A zoom other than 1, so that the reset by FitToDisplay can be seen.
    program.SetZoom(3);
    if (c.borderStrip >= 0) {
        program.FlashBorder().SetColorIndex(c.borderStrip);
        program.FlashBorder().SetEnabled(true);
    }
    FakeRegion *region = addRegion(program, rtText, c.before);
    // The sign shrinks from 256 × 64 to 64 × 32 after the region was placed; FitToDisplay then has
    // to carry the new size to the program and its region.
    display->MonitorInfo().Width = 64;
    display->MonitorInfo().Height = 32;

    display->FitToDisplay();
    EXPECT_EQ(program.Zoom(), 1);
    EXPECT_EQ(program.Width(), 64);
    EXPECT_EQ(region->GetRect(), c.after);
}

// The old rectangle has no influence on the result: without a border each region becomes the whole
// sign. Strip 8 takes 2 pixels from every side, which leaves 64 - 4 = 60 by 32 - 4 = 28 at (2, 2).
INSTANTIATE_TEST_SUITE_P(
    Regions, FitToDisplayTest,
    ::testing::Values(FitCase{"MovedAndResized", {100, 10, 50, 20}, -1, {0, 0, 64, 32}},
                      FitCase{"InsideABorder", {100, 10, 50, 20}, 8, {2, 2, 60, 28}},
                      FitCase{"WiderThanTheSign", {0, 0, 200, 60}, -1, {0, 0, 64, 32}},
                      FitCase{"FarRightAndWide", {150, 40, 100, 20}, 8, {2, 2, 60, 28}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Clones ----------------------------------------------------------------

class CloneTest : public LedFactoryTest
{
protected:
    // A rich-text document in the project folder with its companion.
    QString document(const QString &name, const QByteArray &content)
    {
        const QString file = environment.projectFolder() + name;
        writeFile(file, content);
        // The companion's name is the full document name with .rvf added, as in a.rtf.rvf. Its
        // content differs from the document's, so a copy of the wrong file would be noticed.
        writeFile(file + QStringLiteral(".rvf"), "rvf:" + content);
        return file;
    }
};

TEST_F(CloneTest, ADisplayCloneCopiesEveryDocumentWithItsCompanionUnderANewName)
{
    auto display = makeDisplay("M8", 2);
    FakeRegion *source = addRegion(*display->Programs().GetItem(1), rtPicture, TLedRect::Create(0, 0, 40, 20));
    // The empty name in the middle stands for an entry without a document; the clone must keep
    // three entries, so that the others stay at their indexes.
    source->Documents = {document("a.rtf", "{\\rtf1 a}"), QString(), document("b.rtf", "{\\rtf1 b}")};
    // Any non-null pointer serves here, since the test only checks that the clone's Node is null.
    // It points to no real node and must not be dereferenced.
    display->Node = reinterpret_cast<ITreeNode *>(display.get());
    display->SetOnChange([](void *) {});

    std::unique_ptr<TLedFactory> clone = display->Clone();

    // The records are equal although the document names differ below, so these bytes do not depend
    // on the names in Documents.
    EXPECT_EQ(clone->SaveToBytes(), display->SaveToBytes());
    EXPECT_EQ(clone->Node, nullptr);
    EXPECT_FALSE(static_cast<bool>(clone->OnChange()));
    auto *copy = dynamic_cast<FakeRegion *>(clone->Programs().GetItem(1)->Regions().GetItem(0));
    // Stops the test here if the clone holds another class of region, before Documents is read
    // through a null pointer.
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Documents.size(), 3);
    for (int i : {0, 2}) {
        const QString copied = copy->Documents[i];
        EXPECT_NE(copied, source->Documents[i]);
        EXPECT_TRUE(copied.startsWith(environment.projectFolder()));
        EXPECT_EQ(readFile(copied), readFile(source->Documents[i]));
        EXPECT_EQ(readFile(copied + QStringLiteral(".rvf")), readFile(source->Documents[i] + QStringLiteral(".rvf")));
    }
    // Two documents copied in one clone must not be given the same new name, or the second would
    // overwrite the first.
    EXPECT_NE(copy->Documents[0], copy->Documents[2]);
}

TEST_F(CloneTest, AProgramCloneHasItsOwnDocumentsAndNoNodeDisplayOrHandler)
{
    auto display = makeDisplay("M8", 1);
    TProgramInfo &program = *display->Programs().GetItem(0);
    program.SetName(QStringLiteral("原节目"));
    program.Node = reinterpret_cast<ITreeNode *>(&program);
    // Set so that the null Display expected of the clone differs from the source's value.
    program.Display = display.get();
    FakeRegion *source = addRegion(program, rtPicture, TLedRect::Create(4, 4, 40, 20));
    source->Documents = {document("c.rtf", "{\\rtf1 c}")};

    std::unique_ptr<TProgramInfo> clone = program.Clone();

    EXPECT_EQ(clone->SaveToBytes(), program.SaveToBytes());
    EXPECT_EQ(clone->Node, nullptr);
    EXPECT_EQ(clone->Display, nullptr);
    auto *copy = dynamic_cast<FakeRegion *>(clone->Regions().GetItem(0));
    ASSERT_NE(copy, nullptr);
    // value(0) gives an empty string if the list is empty, where operator[] would be out of range.
    const QString copied = copy->Documents.value(0);
    EXPECT_TRUE(QFile::exists(copied + QStringLiteral(".rvf")));

    // Overwrites the clone's file on disk; the source's file must keep its old content, which
    // shows that the two do not share one.
    writeFile(copied, "{\\rtf1 edited}");
    EXPECT_EQ(readFile(source->Documents[0]), QByteArray("{\\rtf1 c}")) << "editing the clone leaves the source";
}

// --- Record ----------------------------------------------------------------

TEST_F(LedFactoryTest, ReadingPlacesProgramsAtTheSignsSizeHiddenWithTheSignsColourMode)
{
    // Declared before the display, so it is destroyed after it; the loaded program's canvas has
    // the panel of these views as its owner.
    FakeViews views;
    ProjectRecords::ProgramFields program;
    ProjectRecords::RegionFields region;
    region.kind = rtClock;
    // The stored area is deliberately far from the sign's. Reading must replace it with the area
    // of the 64 × 16 sign, whose last pixel is (63, 15).
    region.areaRight = 999, region.areaBottom = 999;
    // The region reaches from x = 50 to 79, past the sign's last column 63, and its canvas still
    // keeps the full width of 30.
    region.x = 50, region.width = 30, region.height = 10;
    program.regions = {{rtClock, ProjectRecords::fakeRegionRecord(region)}};
    ProjectRecords::DisplayFields fields;
    fields.id = 9;
    fields.sign.width = 64, fields.sign.height = 16, fields.sign.colorMode = 1;
    fields.programs = {program};
    const QByteArray record = fields.bytes();

    TLedFactory display;
    display.LoadFromBytes(record, 0, record.size());

    EXPECT_EQ(display.Id, 9);
    EXPECT_EQ(views.PanelWidth, 64);
    EXPECT_EQ(views.PanelHeight, 16);
    ASSERT_EQ(display.Programs().count(), 1);
    TProgramInfo *loaded = display.Programs().GetItem(0);
    EXPECT_EQ(loaded->Display, &display);
    EXPECT_EQ(loaded->CanvasOwner(), &views.Panel);
    EXPECT_FALSE(loaded->Canvas()->isVisible());
    TRegionInfo *loadedRegion = loaded->Regions().GetItem(0);
    EXPECT_EQ(loadedRegion->ProgramArea(), (TWinRect{0, 0, 63, 15}));
    EXPECT_EQ(loadedRegion->SignColors().Filter(), TColorFilter(display.MonitorInfo().ColorFilterSettings()));
    EXPECT_EQ(display.MonitorInfo().ColorMode(), 1);
    EXPECT_EQ(loadedRegion->Canvas()->width(), 30);
    // The size computed from the loaded objects must agree with the bytes that were read.
    EXPECT_EQ(display.GetDataSize(), record.size());
}

struct DamagedDisplayCase
{
    const char *name;
    // Changes field values before the record is built, so the bytes keep their regular layout.
    std::function<void(ProjectRecords::DisplayFields &)> damage;
    // Changes the finished bytes, for damage that the fields cannot express; left empty where it
    // is not needed.
    std::function<void(QByteArray &)> cut;
};

class DisplayDamageTest : public ::testing::TestWithParam<DamagedDisplayCase>
{
protected:
    Environment environment;
    ScopedFakeKinds kinds;
};

TEST_P(DisplayDamageTest, RaisesTheProjectFileError)
{
    ProjectRecords::DisplayFields fields;
    // One program, so that the record holds a count of 1 with a program after it for the rows that
    // falsify the count.
    fields.programs = {ProjectRecords::ProgramFields{}};
    GetParam().damage(fields);
    QByteArray record = fields.bytes();
    // Calling an empty std::function throws std::bad_function_call, so rows without a cut are
    // skipped here.
    if (GetParam().cut)
        GetParam().cut(record);
    TLedFactory display;
    EXPECT_EQ(errorOf([&] { display.LoadFromBytes(record, 0, record.size()); }), Damaged);
}

// The widths and heights of 1025 and 513 are one past the largest accepted. The four bytes at
// offset 626 are the program count, little-endian; a change to the layout before them moves this
// offset. A count of 2 fails because only one program follows it.
INSTANTIATE_TEST_SUITE_P(
    Records, DisplayDamageTest,
    ::testing::Values(
        DamagedDisplayCase{"ZeroWidth", [](auto &f) { f.sign.width = 0; }, {}},
        DamagedDisplayCase{"NegativeHeight", [](auto &f) { f.sign.height = -32; }, {}},
        DamagedDisplayCase{"WiderThanAnyModel", [](auto &f) { f.sign.width = 1025; }, {}},
        DamagedDisplayCase{"HigherThanAnyModel", [](auto &f) { f.sign.height = 513; }, {}},
        DamagedDisplayCase{"NegativeProgramCount", [](auto &) {}, [](QByteArray &r) { r.replace(626, 4, ProjectRecords::le32(-1)); }},
        DamagedDisplayCase{"ProgramCountPastTheEnd", [](auto &) {}, [](QByteArray &r) { r.replace(626, 4, ProjectRecords::le32(2)); }},
        DamagedDisplayCase{"CutInTheSign", [](auto &) {}, [](QByteArray &r) { r.truncate(300); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Width and height are bounded separately, each by the largest value among the models, so the two
// maxima are accepted together even though they come from different models.
TEST_F(LedFactoryTest, TheLargestModelOfTheTableBoundsTheSign)
{
    ProjectRecords::DisplayFields fields;
    fields.sign.width = 1024;
    fields.sign.height = 512; // the width of M8 and the height of OVL
    const QByteArray record = fields.bytes();
    TLedFactory display;
    EXPECT_NO_THROW(display.LoadFromBytes(record, 0, record.size()));
}

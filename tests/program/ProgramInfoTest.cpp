/*
 * Checks how a program, with its border, play settings and regions, is read from and written to
 * its binary record, and how changes travel between a list, its programs and their regions. A
 * golden record built from known fields is loaded, compared field by field and saved again;
 * damaged copies of it must raise an error. Other tests build programs on fake views and count
 * change reports, to show that size, zoom, visibility and the change handler are passed down to
 * the regions. Fake region kinds must be registered before a record with regions is loaded.
 */
#include "ModelTestSupport.h"
#include "ProjectRecords.h"

#include "DayCount.h"
#include "QvError.h"
#include "TestSupport.h"
#include "uModelClock.h"
#include "uProgramInfo.h"

#include <gtest/gtest.h>

using namespace ModelTest;
using TestSupport::errorOf;
using namespace ProjectRecords;

namespace {

// The exact text that each damaged record must raise; the comparison is with the whole message.
const QString Damaged = QStringLiteral("工程文件已损坏！");

// Two regions with Chinese names: a text region and a timing region.
ProgramFields goldenProgram()
{
    ProgramFields program;
    program.name = QStringLiteral("节目一");
    // In order: enabled, kind, colour index, speed and style, as the golden test reads them back.
    // The values differ from each other so that swapped fields are noticed.
    program.border = {1, 2, 8, 7, 3};
    program.playMode = 2;
    program.playLength = 90;
    // Times are day counts with the time of day as a fraction, so .5 is noon. Halves and quarters
    // are exact in binary, which lets the test compare doubles with EXPECT_EQ.
    program.startTime = 45292.5;
    program.endTime = 45300.75;
    program.weekDays = 0x15;
    program.backgroundEnabled = 1;
    program.backgroundStyle = 4;
    program.backgroundSpeed = 11;

    RegionFields text;
    // The inner area of a 128 × 32 program with a border 2 pixels thick, edges included: right is
    // 128 − 1 − 2 = 125, bottom is 32 − 1 − 2 = 29.
    text.areaLeft = 2, text.areaTop = 2, text.areaRight = 125, text.areaBottom = 29;
    text.kind = rtText;
    text.name = QStringLiteral("文本区");
    text.x = 2, text.y = 2, text.width = 60, text.height = 16;
    // Starts as a copy of the text region, so y = 2 and height = 16 carry over and the loaded
    // rectangle is (70, 2, 50, 16).
    RegionFields timing = text;
    timing.kind = rtTiming;
    timing.name = QStringLiteral("计时区");
    timing.x = 70, timing.width = 50, timing.displayMode = 1, timing.stayTime = 1000;
    // The kind is stored twice, in the program's list and in the region's own record. Both must
    // agree, or loading fails, as one of the damage cases shows.
    program.regions = {{rtText, fakeRegionRecord(text, "rtf")}, {rtTiming, fakeRegionRecord(timing)}};
    return program;
}

class ProgramTest : public ::testing::Test
{
protected:
    // Lives as long as each test, so that loading creates FakeRegion objects, which the casts in
    // the tests depend on.
    ScopedFakeKinds kinds;
};

} // namespace

TEST_F(ProgramTest, AGoldenRecordLoadsFieldByFieldAndSavesByteForByte)
{
    const QByteArray golden = goldenProgram().bytes();
    TProgramInfo program(nullptr, 128, 32);
    program.LoadFromBytes(golden, 0, golden.size());

    EXPECT_EQ(program.GetName(), QStringLiteral("节目一"));
    EXPECT_TRUE(program.FlashBorder().Enabled());
    EXPECT_EQ(program.FlashBorder().Kind(), 2);
    EXPECT_EQ(program.FlashBorder().ColorIndex(), 8);
    EXPECT_EQ(program.FlashBorder().Speed(), 7);
    EXPECT_EQ(program.FlashBorder().Style(), 3);
    EXPECT_EQ(program.GetPlayMode(), 2);
    EXPECT_EQ(program.GetPlayLength(), 90);
    EXPECT_EQ(program.GetStartTime(), 45292.5);
    EXPECT_EQ(program.GetEndTime(), 45300.75);
    EXPECT_EQ(program.GetWeekDays(), 0x15);
    EXPECT_TRUE(program.GetDynamicBackgroundEnabled());
    EXPECT_EQ(program.GetDynamicBackgroundStyle(), 4);
    EXPECT_EQ(program.GetDynamicBackgroundSpeed(), 11);

    ASSERT_EQ(program.Regions().count(), 2);
    // The cast gives null for a region of another class, so both pointers are asserted before they
    // are used.
    const auto *text = dynamic_cast<FakeRegion *>(program.Regions().GetItem(0));
    const auto *timing = dynamic_cast<FakeRegion *>(program.Regions().GetItem(1));
    ASSERT_TRUE(text && timing);
    EXPECT_EQ(text->Kind, rtText);
    EXPECT_EQ(text->GetName(), QStringLiteral("文本区"));
    EXPECT_EQ(text->Payload, QByteArray("rtf"));
    EXPECT_EQ(timing->Kind, rtTiming);
    EXPECT_EQ(timing->GetRect(), TLedRect::Create(70, 2, 50, 16));
    EXPECT_FALSE(text->IsVisible());
    EXPECT_FALSE(text->IsSelected());
    // The border of strip 8 is 2 pixels thick.
    EXPECT_EQ(timing->ProgramArea(), (TWinRect{2, 2, 125, 29}));

    // The announced size has to match the bytes really written, since the two are obtained through
    // separate calls.
    EXPECT_EQ(program.GetDataSize(), golden.size());
    EXPECT_EQ(program.SaveToBytes(), golden);
}

TEST_F(ProgramTest, AProgramWithoutRegionsHasARecordOf138Bytes)
{
    TProgramInfo program(nullptr, 64, 32);
    // This is where the first region would begin: the region count sits at offset 134 and takes 4
    // bytes. The golden record has its count at the same offset, so the name takes the same room
    // whether it is empty or not.
    EXPECT_EQ(program.GetDataSize(), 138);
    EXPECT_EQ(program.SaveToBytes().size(), 138);
}

TEST_F(ProgramTest, ANewProgramPlaysSequentiallyEveryDayFromNowForOneDay)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0));
    // The constructor reads the clock, so the fixed time only needs to be in place while the
    // program is created. Putting the previous source back at once keeps later tests independent,
    // and the lambda does not outlive the local it refers to.
    const ModelClock::Source previous = ModelClock::Install([&] { return now; });
    TProgramInfo program(nullptr, 64, 32);
    ModelClock::Install(previous);

    EXPECT_EQ(program.GetPlayMode(), TProgramInfo::pmSequential);
    EXPECT_EQ(program.GetPlayLength(), 600);
    EXPECT_EQ(program.GetStartTime(), DayCount::fromDateTime(now));
    EXPECT_EQ(program.GetEndTime(), DayCount::fromDateTime(now) + 1);
    EXPECT_EQ(program.GetWeekDays(), 127);
    EXPECT_FALSE(program.GetDynamicBackgroundEnabled());
    EXPECT_EQ(program.GetDynamicBackgroundSpeed(), 5);
    EXPECT_EQ(program.Zoom(), 1);
}

TEST_F(ProgramTest, WeekDaysAreStoredWithoutBitSevenAndTheRecordReaderKeepsIt)
{
    // In memory the value keeps bit 7, while byte 121 of the record gets 255 & 127 = 127.
    TProgramInfo program(nullptr, 64, 32);
    program.SetWeekDays(255);
    EXPECT_EQ(program.SaveToBytes().at(121), char(127));

    ChangeCounter changes;
    program.SetOnChange(changes.handler());
    program.SetWeekDayBits(0x7F);
    // SetWeekDayBits(0x7F) replaces the lower seven bits and leaves bit 7, so the value is still
    // 255 and setting 255 again reports nothing. If the bit had been lost, this call would count
    // as a change.
    program.SetWeekDays(255);
    EXPECT_EQ(changes.count, 0) << "bit 7 survived SetWeekDayBits";
    program.SetWeekDayBits(0x01);
    EXPECT_EQ(program.GetWeekDays(), 0x01);
    // The bits did change here, from 0x7F to 0x01, yet no report came: SetWeekDayBits stays
    // silent.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ProgramTest, SettersReportOnlyChangedValues)
{
    TProgramInfo program(nullptr, 64, 32);
    ChangeCounter changes;
    program.SetOnChange(changes.handler());
    // These are the values a new program starts with, so a changed default has to be carried over
    // to this list.
    const std::vector<std::function<void()>> sameValues = {
        [&] { program.SetName(QString()); },
        [&] { program.SetPlayMode(0); },
        [&] { program.SetPlayLength(600); },
        [&] { program.SetStartTime(program.GetStartTime()); },
        [&] { program.SetEndTime(program.GetEndTime()); },
        [&] { program.SetWeekDays(127); },
        [&] { program.SetDynamicBackgroundEnabled(false); },
        [&] { program.SetDynamicBackgroundStyle(0); },
        [&] { program.SetDynamicBackgroundSpeed(5); }};
    const std::vector<std::function<void()>> newValues = {
        [&] { program.SetName(QStringLiteral("节目")); },
        [&] { program.SetPlayMode(1); },
        [&] { program.SetPlayLength(30); },
        [&] { program.SetStartTime(1.5); },
        [&] { program.SetEndTime(2.5); },
        [&] { program.SetWeekDays(3); },
        [&] { program.SetDynamicBackgroundEnabled(true); },
        [&] { program.SetDynamicBackgroundStyle(2); },
        [&] { program.SetDynamicBackgroundSpeed(9); }};
    for (const auto &set : sameValues)
        set();
    EXPECT_EQ(changes.count, 0);
    for (const auto &set : newValues)
        set();
    // Exactly one report per setter: fewer means a silent change, more means a setter that reports
    // twice.
    EXPECT_EQ(changes.count, int(newValues.size()));
    EXPECT_EQ(changes.lastSender, &program);
}

struct InnerRectCase
{
    const char *name;
    int width, height, zoom;
    bool border;
    int stripIndex;
    // Right and bottom are the last pixels inside, not one past them: a plain 64 × 32 program
    // gives 63 and 31.
    TWinRect expected;
    int minSide;
};

class ProgramInnerRectTest : public ::testing::TestWithParam<InnerRectCase>
{
};

TEST_P(ProgramInnerRectTest, IsTheAreaInsideAnEnabledBorderInDisplayPixels)
{
    const InnerRectCase &c = GetParam();
    // Declared before the program so that it is destroyed after it, as the program is given a
    // pointer to the panel.
    FakeViews views;
    TProgramInfo program(&views.Panel, c.width, c.height);
    program.SetZoom(c.zoom);
    program.FlashBorder().SetColorIndex(c.stripIndex);
    program.FlashBorder().SetEnabled(c.border);
    EXPECT_EQ(program.GetInnerRect(), c.expected);
    EXPECT_EQ(program.GetMinInnerSide(), c.minSide);
}

// Neither zoom nor a disabled border changes the result. Strip 56 is 8 pixels thick, so 100 × 40
// leaves right = 100 − 1 − 8 = 91 and bottom = 40 − 1 − 8 = 31, and the shorter side is 31 − 8 + 1
// = 24.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramInnerRectTest,
    ::testing::Values(InnerRectCase{"Plain", 64, 32, 1, false, 8, {0, 0, 63, 31}, 32},
                      InnerRectCase{"ZoomTwoWithTwoPixelBorder", 32, 16, 2, true, 8, {2, 2, 29, 13}, 12},
                      InnerRectCase{"DisabledBorderTakesNoRoom", 32, 16, 2, false, 56, {0, 0, 31, 15}, 16},
                      InnerRectCase{"EightPixelBorder", 100, 40, 1, true, 56, {8, 8, 91, 31}, 24}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgramTest, AnAddedRegionGetsTheInnerAreaTheHandlerAndTheZoom)
{
    FakeViews views;
    TProgramInfo program(&views.Panel, 64, 32);
    program.FlashBorder().SetColorIndex(8);
    program.FlashBorder().SetEnabled(true);
    program.SetZoom(3);
    ChangeCounter changes;
    // Installed after border and zoom are set, so that only the adding itself is counted.
    program.SetOnChange(changes.handler());

    TRegionInfo *region = program.Regions().add(makeRegion(rtText, 64, 32, &views.Panel));
    EXPECT_EQ(region->ProgramArea(), (TWinRect{2, 2, 61, 29}));
    EXPECT_EQ(region->Zoom(), 3);
    EXPECT_EQ(changes.count, 1);
    // The sender is the new region, not the program or its region list.
    EXPECT_EQ(changes.lastSender, region);
    region->DisplayInfo().SetSpeed(4);
    EXPECT_EQ(changes.count, 2) << "the region reports through the program's handler";
}

TEST_F(ProgramTest, SetSizeResizesTheCanvasAndGivesEveryRegionTheNewArea)
{
    FakeViews views;
    TProgramInfo program(&views.Panel, 64, 32);
    FakeCanvas *canvas = views.Canvases.front();
    EXPECT_FALSE(canvas->FrameVisible);
    EXPECT_FALSE(canvas->AllowDrag);
    EXPECT_TRUE(canvas->SentToBack);
    program.SetZoom(2);
    TRegionInfo *region = program.Regions().add(makeRegion(rtText, 64, 32, &views.Panel));

    program.SetSize(100, 40);
    // The canvas is sized in zoomed pixels, 100 · 2 by 40 · 2, while the region's area stays in
    // display pixels and ends at 99 and 39.
    EXPECT_EQ(canvas->Width, 200);
    EXPECT_EQ(canvas->Height, 80);
    EXPECT_EQ(canvas->MaxWidth, 200);
    EXPECT_EQ(region->ProgramArea(), (TWinRect{0, 0, 99, 39}));
}

TEST_F(ProgramTest, VisibilityZoomAndPreviewReachEveryRegion)
{
    FakeViews views;
    TProgramInfo program(&views.Panel, 64, 32);
    FakeCanvas *canvas = views.Canvases.front();
    auto *first = static_cast<FakeRegion *>(program.Regions().add(makeRegion(rtTempreture, 64, 32, &views.Panel)));
    auto *second = static_cast<FakeRegion *>(program.Regions().add(makeRegion(rtTempreture, 64, 32, &views.Panel)));

    program.SetVisible(false);
    EXPECT_FALSE(canvas->Visible);
    EXPECT_FALSE(first->IsVisible());
    // Only the difference counts, as the steps before may have repainted the canvas already.
    const int repaints = canvas->Repaints;
    program.SetVisible(true);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_GT(canvas->Repaints, repaints) << "showing clears the canvas";
    EXPECT_EQ(canvas->Content.pixelArgb(0, 0), 0xFF444444u);

    program.SetZoom(4);
    EXPECT_EQ(second->Zoom(), 4);
    program.SetPreviewing(true);
    EXPECT_TRUE(canvas->Playing);
    EXPECT_TRUE(first->Previewing() && second->Previewing());

    const int updates = first->ContentUpdates;
    program.ReloadRegions();
    EXPECT_EQ(first->ContentUpdates, updates + 1);
}

TEST_F(ProgramTest, AfterSaveReachesEveryRegion)
{
    TProgramInfo program(nullptr, 64, 32);
    auto *region = static_cast<FakeRegion *>(program.Regions().add(makeRegion()));
    program.AfterSave();
    EXPECT_EQ(region->AfterSaves, 1);
}

// A named way to spoil a golden record; the function edits the bytes in place.
struct DamagedProgramCase
{
    const char *name;
    std::function<void(QByteArray &)> damage;
};

class ProgramDamageTest : public ::testing::TestWithParam<DamagedProgramCase>
{
protected:
    ScopedFakeKinds kinds;
};

TEST_P(ProgramDamageTest, RaisesTheProjectFileError)
{
    // Each case starts from a new record, which loads without error when left alone, so the error
    // comes from the edit.
    QByteArray record = goldenProgram().bytes();
    GetParam().damage(record);
    TProgramInfo program(nullptr, 128, 32);
    EXPECT_EQ(errorOf([&] { program.LoadFromBytes(record, 0, record.size()); }), Damaged);
}

// Offset 134 holds the region count and 138 the kind of the first region. The golden record has
// two regions, so a count of 3 runs past the end, and 0x7FFFFFFF is the largest signed 32-bit
// value. A cut at 100 bytes falls inside the 138 byte fixed part.
INSTANTIATE_TEST_SUITE_P(
    Records, ProgramDamageTest,
    ::testing::Values(
        DamagedProgramCase{"RegionKindSeven", [](QByteArray &r) { r.replace(138, 4, le32(7)); }},
        DamagedProgramCase{"RegionKindDiffersFromItsRecord", [](QByteArray &r) { r.replace(138, 4, le32(3)); }},
        DamagedProgramCase{"NegativeRegionCount", [](QByteArray &r) { r.replace(134, 4, le32(-1)); }},
        DamagedProgramCase{"RegionCountPastTheEnd", [](QByteArray &r) { r.replace(134, 4, le32(3)); }},
        DamagedProgramCase{"HugeRegionCount", [](QByteArray &r) { r.replace(134, 4, le32(0x7FFFFFFF)); }},
        DamagedProgramCase{"CutInTheLastRegion", [](QByteArray &r) { r.chop(1); }},
        DamagedProgramCase{"CutInTheFixedPart", [](QByteArray &r) { r.truncate(100); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProgramRecord, AKindWithoutRegisteredClassIsReportedNotSkipped)
{
    ScopedFakeKinds kinds;
    // Done after the fakes are registered, so that this empty entry replaces theirs. The timing
    // region comes second, so loading must fail even though the first region is fine.
    RegionKindRegistry::Register(rtTiming, {});
    const QByteArray record = goldenProgram().bytes();
    TProgramInfo program(nullptr, 128, 32);
    EXPECT_THROW(program.LoadFromBytes(record, 0, record.size()), QvError);
}

// The list reports adding and removing under its own name, and a program in it reports through the
// same handler: adding, editing and deleting bring the count to 1, 2 and 3.
TEST(ProgramList, AddingHandsTheHandlerOnAndBothAddingAndRemovingReport)
{
    TProgramList list;
    ChangeCounter changes;
    list.SetOnChange(changes.handler());
    TProgramInfo *program = list.add(std::make_unique<TProgramInfo>(nullptr, 64, 32));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.lastSender, &list);
    program->SetPlayLength(5);
    EXPECT_EQ(changes.count, 2);
    list.Delete(0);
    EXPECT_EQ(changes.count, 3);
}

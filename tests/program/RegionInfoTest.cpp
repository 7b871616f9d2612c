/*
 * Tests the region model through a fake region and a fake canvas: its geometry, display settings,
 * flash border, byte record, canvas link, list, preview and the copying of its rich-text
 * documents. Records are built by RegionFields with a length-prefixed payload behind them, read
 * with LoadFromBytes and compared with what SaveToBytes gives back. Reports are checked by
 * counting calls of the change handlers, which are attached after the set-up steps so that these
 * do not count. A canvas exists where a test passes a panel, and views.last() is then the canvas
 * to inspect. Previews are stepped by calling TimerTick by hand, so no test waits for a clock, and
 * document copies work in a temporary folder.
 */
#include "ModelTestSupport.h"
#include "ProjectRecords.h"

#include "BorderStrips.h"
#include "HostileFiles.h"
#include "RtfReader.h"
#include "TestSupport.h"
#include "uAnimatorImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace ModelTest;
using TestSupport::errorOf;
using TestSupport::readFile;
using TestSupport::writeFile;
using ProjectRecords::RegionFields;

namespace {

// The exact text a failed load must raise; the damage table below compares the caught message with
// it.
const QString Damaged = QStringLiteral("工程文件已损坏！");

// A region in `area` placed at x, y with the given size through a template.
std::unique_ptr<FakeRegion> placedRegion(const TWinRect &area, int x, int y, int width, int height,
                                         RegionType kind = rtText)
{
    // Area edges are inclusive, so the limits passed are one more than Right and Bottom: an area
    // ending at 127, 31 gives 128 × 32.
    auto region = makeRegion(kind, area.Right + 1, area.Bottom + 1);
    // The area comes first because the setters below clamp to it. The size goes in before the
    // position because SetX and SetY clamp against the current size: with a width of 20 in an area
    // ending at 127, x reaches at most 108.
    region->SetProgramArea(area);
    region->BaseInfo().SetWidth(width);
    region->BaseInfo().SetHeight(height);
    region->BaseInfo().SetX(x);
    region->BaseInfo().SetY(y);
    return region;
}

} // namespace

// --- Clamping setters ------------------------------------------------------

enum class Setter { X, Y, Width, Height };

// One row of the table: a region is placed at x, y with the given size in the area, one setter
// gets the value, and the row names the value read back and how often each of the two handlers
// ran.
struct ClampCase
{
    const char *name;
    TWinRect area;
    int x, y, width, height;
    Setter setter;
    int value;
    int expected;
    // Counts a value taken as given or a size that was cut. A position moved to an edge leaves it
    // at 0.
    int changes;      // OnChange of the base info
    // Counts a value that had to be corrected, whether a size or a position. A value that fits
    // leaves it at 0, so a view showing the typed number learns when to refresh.
    int baseChanges;  // OnBaseInfoChange of the region
};

class RegionClampTest : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(RegionClampTest, ClampsToTheProgramAreaAndReportsAsDocumented)
{
    const ClampCase &c = GetParam();
    auto region = placedRegion(c.area, c.x, c.y, c.width, c.height);
    ChangeCounter changes;
    int baseChanges = 0;
    // Both handlers are attached after placedRegion has run its own setters, so the counts cover
    // just the one call in the switch.
    region->SetOnChange(changes.handler());
    region->OnBaseInfoChange = [&](TRegionInfo *) { ++baseChanges; };

    TRegionBaseInfo &info = region->BaseInfo();
    int actual = 0;
    // The result is read through the getter that belongs to the setter, so the test sees the
    // clamped value and not the one passed in.
    switch (c.setter) {
    case Setter::X: info.SetX(c.value), actual = info.X(); break;
    case Setter::Y: info.SetY(c.value), actual = info.Y(); break;
    case Setter::Width: info.SetWidth(c.value), actual = info.Width(); break;
    case Setter::Height: info.SetHeight(c.value), actual = info.Height(); break;
    }
    EXPECT_EQ(actual, c.expected);
    EXPECT_EQ(changes.count, c.changes);
    EXPECT_EQ(baseChanges, c.baseChanges);
}

// The area 0 to 127 has 128 columns: a width of 500 at x 10 becomes 128 - 10 = 118, and an x past
// the right with width 20 becomes 128 - 20 = 108. Downwards, 32 - 4 = 28 for the height and 32 - 8
// = 24 for y. In the bordered area the left limit is 2, so x 0 becomes 2. The huge x is the
// largest 32-bit int; adding the width to it in that type would overflow, so the clamp has to
// compare without that sum.
INSTANTIATE_TEST_SUITE_P(
    Setters, RegionClampTest,
    ::testing::Values(
        ClampCase{"WidthCutAtRightEdge", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::Width, 500, 118, 1, 1},
        ClampCase{"WidthInside", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::Width, 50, 50, 1, 0},
        ClampCase{"WidthUnchanged", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::Width, 20, 20, 0, 0},
        ClampCase{"HeightCutAtBottom", {0, 0, 127, 31}, 0, 4, 20, 8, Setter::Height, 40, 28, 1, 1},
        ClampCase{"XLeftOfAreaGoesToLeft", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::X, -5, 0, 0, 1},
        ClampCase{"XPastRightGoesToRightEdge", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::X, 120, 108, 0, 1},
        ClampCase{"XInside", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::X, 30, 30, 1, 0},
        ClampCase{"XUnchanged", {0, 0, 127, 31}, 10, 0, 20, 8, Setter::X, 10, 10, 0, 0},
        ClampCase{"XInsideABorderedArea", {2, 2, 61, 29}, 10, 10, 20, 8, Setter::X, 0, 2, 0, 1},
        ClampCase{"YPastBottom", {0, 0, 127, 31}, 0, 0, 20, 8, Setter::Y, 100, 24, 0, 1},
        ClampCase{"HugeXDoesNotOverflow", {0, 0, 127, 31}, 0, 0, 20, 8, Setter::X, 2147483647, 108, 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// The far edges are worked out from the inclusive area: 64 - 20 = 44 for x and 32 - 8 = 24 for y.
// After the smaller area is set, the left and top alignments must use its origin 2, 2 and not
// zero, with the size unchanged.
TEST(RegionGeometry, AlignmentsGoToTheEdgesOfTheProgramArea)
{
    auto region = placedRegion({0, 0, 63, 31}, 10, 10, 20, 8);
    region->AlignRight();
    EXPECT_EQ(region->GetX(), 44);
    region->AlignBottom();
    EXPECT_EQ(region->GetY(), 24);
    region->SetProgramArea({2, 2, 61, 29});
    region->AlignLeft();
    region->AlignTop();
    EXPECT_EQ(region->GetRect(), TLedRect::Create(2, 2, 20, 8));
}

// The area 2 to 61 has 60 columns, so the width of 120 is cut to 60 and the origin moves from 0, 0
// to 2, 2, while the height of 20 still fits in 28 rows. Moving and cutting together give one
// report, not one for each value.
TEST(RegionGeometry, ANewProgramAreaKeepsTheRegionInsideWithoutACanvas)
{
    auto region = placedRegion({0, 0, 127, 31}, 0, 0, 120, 20);
    int baseChanges = 0;
    region->OnBaseInfoChange = [&](TRegionInfo *) { ++baseChanges; };
    region->SetProgramArea({2, 2, 61, 29});
    EXPECT_EQ(region->GetRect(), TLedRect::Create(2, 2, 60, 20));
    EXPECT_EQ(baseChanges, 1);
    region->SetProgramArea({2, 2, 61, 29});
    EXPECT_EQ(baseChanges, 1) << "nothing to move";
}

// With x at 65 in an area of 64 columns, the cut would leave 64 - 65 = -1 columns. The width is
// raised to 1 instead, since a record with a width of zero or less is refused on loading and the
// region could not be read back.
TEST(RegionGeometry, ACutNeverLeavesLessThanOnePixel)
{
    RegionFields fields;
    fields.areaRight = 63;
    fields.x = 65; // fits while the width is still unknown
    fields.width = 10;
    const QByteArray record = fields.bytes() + ProjectRecords::le32(0);
    auto region = makeRegion();
    region->LoadFromBytes(record, 0, record.size());
    EXPECT_EQ(region->GetWidth(), 1);
    // The 12 bytes from offset 100 are x, y and width. The expected piece sets x to 65 and width
    // to 1 and leaves y at zero, so the odd x must survive the load unchanged.
    EXPECT_EQ(region->SaveToBytes().mid(100, 12), ProjectRecords::Record(12).i32(0, 65).i32(8, 1).data())
        << "saved as read, so it reads back the same";
}

// A base info made on its own has no region and so no program area to clamp to: -100 and 5000 stay
// as given.
TEST(RegionGeometry, AFreeStandingTemplateTakesAnyValue)
{
    TRegionBaseInfo templ;
    ChangeCounter changes;
    templ.OnChange = changes.handler();
    templ.SetX(-100);
    templ.SetWidth(5000);
    EXPECT_EQ(templ.X(), -100);
    EXPECT_EQ(templ.Width(), 5000);
    EXPECT_EQ(changes.count, 1) << "only the size reports a change";
}

// The template's values go through the same clamping as a user's input. Right is 64 and inclusive
// here, so there are 65 columns and the width of 200 at x 10 becomes 65 - 10 = 55. The height of
// 20 at y 4 fits and stays.
TEST(RegionGeometry, ATemplateIsPlacedThroughTheClampingSetters)
{
    TRegionBaseInfo templ;
    templ.Name = QStringLiteral("模板");
    templ.SetX(10);
    templ.SetY(4);
    templ.SetWidth(200);
    templ.SetHeight(20);
    FakeRegion region(rtText, nullptr, &templ, nullptr, 64, 32);
    EXPECT_EQ(region.GetName(), QStringLiteral("模板"));
    // The first program area is (0, 0, 64, 32): the width is cut at its right edge.
    EXPECT_EQ(region.GetRect(), TLedRect::Create(10, 4, 55, 20));
}

// The border takes its thickness from both sides: with 2 pixels, the region 10, 4, 40 × 20 leaves
// 10 + 2, 4 + 2 and 40 - 4 by 20 - 4. Loading a strip is not enough for this; the border must also
// be enabled.
TEST(RegionGeometry, TheContentRectangleLiesInsideAnEnabledBorder)
{
    auto region = placedRegion({0, 0, 127, 31}, 10, 4, 40, 20);
    TRegionFlashBorder &border = region->FlashBorder();
    border.SetColorIndex(8); // a strip of thickness 2
    EXPECT_EQ(region->GetContentRect(), region->GetRect()) << "a disabled border takes no room";
    border.SetEnabled(true);
    EXPECT_EQ(border.GetBorderWidth(), 2);
    EXPECT_EQ(region->GetContentRect(), TLedRect::Create(12, 6, 36, 16));
}

// --- Display info ----------------------------------------------------------

struct DisplayInfoCase
{
    const char *name;
    // Member pointers let one test body run over the five setters and getters, which share one
    // signature.
    void (TRegionDisplayInfo::*set)(int);
    int (TRegionDisplayInfo::*get)() const;
    // The value of a fresh region, which the test first checks and then sets again to show that an
    // equal value is silent. A wrong default therefore fails the row at once.
    int initial;
};

class RegionDisplayInfoTest : public ::testing::TestWithParam<DisplayInfoCase>
{
};

TEST_P(RegionDisplayInfoTest, ASetterReportsOnlyAChangedValue)
{
    const DisplayInfoCase &c = GetParam();
    auto region = makeRegion();
    TRegionDisplayInfo &info = region->DisplayInfo();
    ChangeCounter changes;
    region->SetOnChange(changes.handler());

    EXPECT_EQ((info.*c.get)(), c.initial);
    (info.*c.set)(c.initial);
    EXPECT_EQ(changes.count, 0);
    (info.*c.set)(c.initial + 7);
    EXPECT_EQ((info.*c.get)(), c.initial + 7);
    EXPECT_EQ(changes.count, 1);
    // The report names the display info as its sender, not the region, although the handler was
    // attached through the region.
    EXPECT_EQ(changes.lastSender, &info);
}

// The initial values are the same as the defaults in RegionFields, so a fresh region and a default
// record agree.
INSTANTIATE_TEST_SUITE_P(
    Setters, RegionDisplayInfoTest,
    ::testing::Values(
        DisplayInfoCase{"DisplayMode", &TRegionDisplayInfo::SetDisplayMode, &TRegionDisplayInfo::GetDisplayMode, 3},
        DisplayInfoCase{"DisplayStyle", &TRegionDisplayInfo::SetDisplayStyle, &TRegionDisplayInfo::GetDisplayStyle, 0},
        DisplayInfoCase{"ClearMode", &TRegionDisplayInfo::SetClearMode, &TRegionDisplayInfo::GetClearMode, 0},
        DisplayInfoCase{"Speed", &TRegionDisplayInfo::SetSpeed, &TRegionDisplayInfo::GetSpeed, 1},
        DisplayInfoCase{"StayTime", &TRegionDisplayInfo::SetStayTime, &TRegionDisplayInfo::GetStayTime, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// While Item is set, mode, speed and stay time are written to and read from the item; the clear
// mode has no place there and stays with the region. Saving writes the display info's own values,
// so an item's settings do not leak into the region's record.
TEST(RegionDisplayInfo, ACurrentItemTakesModeSpeedAndStayTimeButTheRecordKeepsTheRegionsOwn)
{
    auto region = makeRegion(rtPicture);
    TEntrySettings item{10, 500, 4};
    region->Item = &item;
    TRegionDisplayInfo &info = region->DisplayInfo();

    info.SetSpeed(7);
    info.SetDisplayMode(12);
    info.SetStayTime(900);
    info.SetClearMode(1);
    EXPECT_EQ(item.Speed, 7);
    EXPECT_EQ(item.DisplayMode, 12);
    EXPECT_EQ(item.StayTime, 900);
    EXPECT_EQ(info.GetSpeed(), 7);

    const QByteArray record = region->SaveToBytes();
    // The 20 bytes from offset 116 are mode, style, clear mode, speed and stay time, four bytes
    // each. The clear mode lies at 124, which is position 8 of this piece, and is the one value
    // expected to differ from the defaults.
    EXPECT_EQ(record.mid(116, 20), RegionFields{}.bytes().mid(116, 20).replace(8, 4, ProjectRecords::le32(1)))
        << "display mode 3, clear mode 1, speed 1 and stay time 0 of the display info itself";

    // Without an item the getter falls back to the region's own speed, still 1 although 7 was set.
    // It also drops the pointer before the local item goes out of scope ahead of the region.
    region->Item = nullptr;
    EXPECT_EQ(info.GetSpeed(), 1);
}

// --- Flash border ----------------------------------------------------------

TEST(RegionFlashBorder, KindAndIndexReloadTheStripAndAlwaysReportAChange)
{
    FakeViews views;
    auto region = makeRegion(rtText, 128, 32, &views.Panel);
    FakeCanvas *canvas = views.last();
    TRegionFlashBorder &border = region->FlashBorder();
    ChangeCounter changes;
    int imageChanges = 0;
    region->SetOnChange(changes.handler());
    border.OnBorderImageChange = [&](void *) { ++imageChanges; };

    // The second call passes the same kind and is still counted, unlike the display setters,
    // because the strip is loaded again each time. With the colour index below this makes three
    // reports to both handlers.
    border.SetKind(2);
    border.SetKind(2);
    EXPECT_EQ(changes.count, 2);
    border.SetColorIndex(56);
    EXPECT_EQ(border.GetBorderWidth(), 8);
    EXPECT_EQ(canvas->BorderStrip.height(), 8);
    EXPECT_EQ(border.Bitmap().image(), BorderStrips::bitmap(2, 56).image());
    EXPECT_EQ(imageChanges, 3);

    border.SetColorIndex(-1);
    EXPECT_EQ(border.ColorIndex(), 56) << "a negative index is ignored";
    EXPECT_EQ(changes.count, 3);

    // Indexes run from 0 to 60, so 61 is the first one past the end. It is accepted as a value but
    // yields no strip: the former 8-pixel one must go from the border and from the canvas, or the
    // preview would keep showing it.
    border.SetColorIndex(61);
    EXPECT_TRUE(border.Bitmap().isNull()) << "there are 61 strips of each kind";
    EXPECT_EQ(border.GetBorderWidth(), 0);
    EXPECT_TRUE(canvas->BorderStrip.isNull()) << "the preview shows no border the card does not get";
}

TEST(RegionFlashBorder, EnabledSpeedAndStyleReachTheCanvasWhenChanged)
{
    FakeViews views;
    auto region = makeRegion(rtText, 128, 32, &views.Panel);
    FakeCanvas *canvas = views.last();
    TRegionFlashBorder &border = region->FlashBorder();
    ChangeCounter changes;
    region->SetOnChange(changes.handler());

    border.SetEnabled(false);
    border.SetSpeed(5);
    border.SetStyle(1);
    EXPECT_EQ(changes.count, 0) << "defaults: disabled, speed 5, style 1";

    // These three setters report a change of value, one report each, and pass the new value on to
    // the canvas. Setting the defaults above had to stay silent.
    border.SetEnabled(true);
    border.SetSpeed(12);
    border.SetStyle(4);
    EXPECT_TRUE(canvas->HasFlashBorder);
    EXPECT_EQ(canvas->BorderSpeed, 12);
    EXPECT_EQ(canvas->BorderStyle, 4);
    EXPECT_EQ(changes.count, 3);
}

// --- Record ----------------------------------------------------------------

TEST(RegionRecord, AGoldenRecordLoadsFieldByFieldAndSavesByteForByte)
{
    // Each field differs from its default in RegionFields, so a field that is skipped or read at a
    // wrong offset shows up. The geometry fits its area (10 + 40 and 3 + 20 stay inside 125, 29),
    // so loading cuts nothing and the saved bytes can equal the golden ones.
    RegionFields fields;
    fields.areaLeft = 2, fields.areaTop = 2, fields.areaRight = 125, fields.areaBottom = 29;
    fields.kind = rtClock;
    fields.name = QStringLiteral("时钟区域");
    fields.x = 10, fields.y = 3, fields.width = 40, fields.height = 20;
    fields.displayMode = 17, fields.displayStyle = 2, fields.clearMode = 1, fields.speed = 9, fields.stayTime = 300;
    fields.border = {1, 2, 20, 7, 4};
    // The common part of 153 bytes, four bytes of payload length and three of payload make 160 in
    // total.
    const QByteArray golden = fields.bytes() + ProjectRecords::le32(3) + QByteArray("abc");

    auto region = makeRegion(rtClock);
    region->LoadFromBytes(golden, 0, golden.size());

    EXPECT_EQ(region->ProgramArea(), (TWinRect{2, 2, 125, 29}));
    EXPECT_EQ(region->GetName(), QStringLiteral("时钟区域"));
    EXPECT_EQ(region->GetRect(), TLedRect::Create(10, 3, 40, 20));
    const TRegionDisplayInfo &info = region->DisplayInfo();
    EXPECT_EQ(info.GetDisplayMode(), 17);
    EXPECT_EQ(info.GetDisplayStyle(), 2);
    EXPECT_EQ(info.GetClearMode(), 1);
    EXPECT_EQ(info.GetSpeed(), 9);
    EXPECT_EQ(info.GetStayTime(), 300);
    const TRegionFlashBorder &border = region->FlashBorder();
    EXPECT_TRUE(border.Enabled());
    EXPECT_EQ(border.Kind(), 2);
    EXPECT_EQ(border.ColorIndex(), 20);
    EXPECT_EQ(border.Speed(), 7);
    EXPECT_EQ(border.Style(), 4);
    EXPECT_EQ(region->Payload, QByteArray("abc"));
    EXPECT_TRUE(region->SyncBounds);

    // GetDataSize has to agree with what SaveToBytes writes, including the length prefix and the
    // payload.
    EXPECT_EQ(region->GetDataSize(), golden.size());
    EXPECT_EQ(region->SaveToBytes(), golden);
}

// The record holds the kind in four bytes, but the lowest one decides: 258 is 1 × 256 + 2, so it
// reads as kind 2.
TEST(RegionRecord, ABorderKindIsReadFromItsLowByte)
{
    RegionFields fields;
    fields.border.kind = 258;
    auto region = makeRegion(rtText);
    const QByteArray record = fields.bytes() + ProjectRecords::le32(0);
    region->LoadFromBytes(record, 0, record.size());
    EXPECT_EQ(region->FlashBorder().Kind(), 2);
}

TEST(RegionRecord, ALongNameIsStoredCutAtEightyBytesOnACharacterBoundary)
{
    auto region = placedRegion({0, 0, 127, 31}, 0, 0, 10, 10);
    // Two bytes a character make 100 bytes, and the field holds 80, so 40 characters remain. They
    // fill the field completely, with no zero byte after them, so the load must stop at the
    // field's width.
    region->SetName(QString(50, QChar(0x533A))); // 100 bytes in code page 936
    const QByteArray record = region->SaveToBytes();
    EXPECT_EQ(record.mid(20, 80), AnsiCodec::encode(QString(40, QChar(0x533A))));

    auto copy = makeRegion();
    copy->LoadFromBytes(record, 0, record.size());
    EXPECT_EQ(copy->GetName(), QString(40, QChar(0x533A)));
}

TEST(RegionRecord, GeometryReadFromARecordIsCutToTheAreaReadWithIt)
{
    RegionFields fields;
    fields.areaRight = 63, fields.areaBottom = 31;
    // From x 50 to the inclusive edge 63 there are 64 - 50 = 14 columns, so the width of 20 is cut
    // to 14. A region reaching out of its area is corrected, not refused as damaged.
    fields.x = 50, fields.width = 20;
    const QByteArray record = fields.bytes() + ProjectRecords::le32(0);
    auto region = makeRegion();
    region->LoadFromBytes(record, 0, record.size());
    // X comes first and fits while the width is unknown; the width is then cut.
    EXPECT_EQ(region->GetRect(), TLedRect::Create(50, 0, 14, 16));
}

// One way to spoil a good record: damage changes fields before the bytes are built, cut shortens
// the finished bytes. A row uses one of the two and leaves the other without effect.
struct DamagedRegionCase
{
    const char *name;
    std::function<void(RegionFields &)> damage;
    qsizetype cut; // bytes dropped from the end
};

class RegionRecordDamageTest : public ::testing::TestWithParam<DamagedRegionCase>
{
};

TEST_P(RegionRecordDamageTest, RaisesTheProjectFileError)
{
    RegionFields fields;
    fields.kind = rtWatch;
    // Runs after the kind is set to match the region's class, so a row may overwrite the kind.
    // Without damage and cut the record would fit a watch region, which leaves the row's change as
    // the reason for the error.
    GetParam().damage(fields);
    QByteArray record = fields.bytes() + ProjectRecords::le32(0);
    record.chop(GetParam().cut);
    auto region = makeRegion(rtWatch);
    EXPECT_EQ(errorOf([&] { region->LoadFromBytes(record, 0, record.size()); }), Damaged);
}

// The whole record is 153 + 4 = 157 bytes. Cutting 5 drops the length prefix and the last byte of
// the border, leaving 152; cutting 140 leaves 17 bytes, which end inside the kind, before the name
// at offset 20. The loader has to notice both before it reads past the end.
INSTANTIATE_TEST_SUITE_P(
    Records, RegionRecordDamageTest,
    ::testing::Values(
        DamagedRegionCase{"KindOfAnotherClass", [](RegionFields &f) { f.kind = rtClock; }, 0},
        DamagedRegionCase{"KindSeven", [](RegionFields &f) { f.kind = 7; }, 0},
        DamagedRegionCase{"ZeroWidth", [](RegionFields &f) { f.width = 0; }, 0},
        DamagedRegionCase{"NegativeHeight", [](RegionFields &f) { f.height = -3; }, 0},
        DamagedRegionCase{"CutInTheBorder", [](RegionFields &) {}, 5},
        DamagedRegionCase{"CutBeforeTheName", [](RegionFields &) {}, 140}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Canvas ----------------------------------------------------------------

TEST(RegionCanvas, IsMadeWithTheProgramsLimitsAndFollowsTheGeometryTimesTheZoom)
{
    FakeViews views;
    auto region = makeRegion(rtText, 128, 32, &views.Panel);
    FakeCanvas *canvas = views.last();
    ASSERT_EQ(region->Canvas(), canvas);
    EXPECT_EQ(canvas->Owner, &views.Panel);
    EXPECT_EQ(canvas->MaxWidth, 128);
    EXPECT_TRUE(canvas->Visible);
    EXPECT_EQ(region->CanvasOwner(), &views.Panel);

    // The limit reaches the canvas in region pixels, as the same rectangle that was set.
    region->SetProgramArea({0, 0, 127, 31});
    EXPECT_EQ(canvas->Limit, (TWinRect{0, 0, 127, 31}));
    region->BaseInfo().SetWidth(20);
    region->BaseInfo().SetHeight(10);
    // The canvas position is the region's times the zoom: x 5 and y 3 at zoom 2 become 10 and 6.
    // The zoom is set before the position here, so SetX and SetY themselves must apply it.
    region->SetZoom(2);
    region->BaseInfo().SetX(5);
    region->BaseInfo().SetY(3);
    EXPECT_EQ(canvas->Left, 10);
    EXPECT_EQ(canvas->Top, 6);
    EXPECT_EQ(canvas->Zoom, 2);
}

TEST(RegionCanvas, AResizeByTheUserIsCopiedBackAndRebuildsTheContent)
{
    FakeViews views;
    auto region = makeRegion(rtText, 128, 32, &views.Panel);
    FakeCanvas *canvas = views.last();
    region->SetProgramArea({0, 0, 127, 31});
    region->SetZoom(2);
    int baseChanges = 0;
    region->OnBaseInfoChange = [&](TRegionInfo *) { ++baseChanges; };
    const int updatesBefore = region->ContentUpdates;

    // Stands for the user dragging the frame. Canvas pixels are divided by the zoom on the way
    // back: 20, 10, 40 × 16 at zoom 2 gives the region 10, 5, 20 × 8.
    canvas->setBounds(20, 10, 40, 16);

    EXPECT_EQ(region->GetRect(), TLedRect::Create(10, 5, 20, 8));
    // The two counts are bounded from below, so a resize may rebuild or report more than once
    // without failing the test.
    EXPECT_GT(region->ContentUpdates, updatesBefore);
    EXPECT_GE(baseChanges, 1);
}

TEST(RegionCanvas, UpdateCanvasBoundsDoesNotFeedTheChangeBack)
{
    FakeViews views;
    auto region = makeRegion(rtText, 128, 32, &views.Panel);
    FakeCanvas *canvas = views.last();
    region->SetProgramArea({0, 0, 127, 31});
    region->BaseInfo().SetWidth(30);
    region->BaseInfo().SetHeight(12);
    region->SetZoom(3);
    const int updatesBefore = region->ContentUpdates;
    // Sets the canvas to the region's size times the zoom, 30 × 3 = 90 by 12 × 3 = 36. If this
    // resize came back as one made by the user, the content would be rebuilt, which the unchanged
    // update count rules out.
    region->UpdateCanvasBounds();
    EXPECT_EQ(canvas->Width, 90);
    EXPECT_EQ(canvas->Height, 36);
    EXPECT_EQ(region->ContentUpdates, updatesBefore);
    // If the handler stayed detached, later resizes by the user would no longer reach the region.
    EXPECT_TRUE(static_cast<bool>(canvas->OnResize)) << "the handler is attached again";
}

TEST(RegionCanvas, SelectionShowsTheRegionAndAClickSelectsItsNode)
{
    FakeViews views;
    // Declared before the region, which keeps a pointer to it, so that the node outlives the
    // region.
    ITreeNode node;
    FakeRegion region(rtText, &views.Panel, nullptr, &node, 64, 32);
    FakeCanvas *canvas = views.last();
    // The region starts hidden and not selected, so selecting it has a visible effect. The update
    // count is read after these calls because they may change it themselves.
    region.SetVisible(false);
    region.SetSelected(false);
    const int updatesBefore = region.ContentUpdates;

    region.SetSelected(true);
    EXPECT_TRUE(canvas->Selected);
    EXPECT_TRUE(canvas->Visible);
    EXPECT_EQ(region.ContentUpdates, updatesBefore + 1) << "becoming visible rebuilds the content";

    ITreeNode *selected = nullptr;
    region.OnSelectNode = [&](ITreeNode *n) { selected = n; };
    // Calling the canvas's handler stands for a click. The region passes on the node it was given
    // when it was made.
    canvas->OnSelect();
    EXPECT_EQ(selected, &node);
}

// No panel is given, so no canvas is made and the region has to hold both flags itself. As with a
// canvas, selecting a hidden region makes it visible.
TEST(RegionCanvas, ARegionWithoutCanvasKeepsItsOwnSelectionAndVisibility)
{
    auto region = makeRegion();
    EXPECT_EQ(region->Canvas(), nullptr);
    region->SetVisible(false);
    EXPECT_FALSE(region->IsVisible());
    region->SetSelected(true);
    EXPECT_TRUE(region->IsSelected());
    EXPECT_TRUE(region->IsVisible());
}

// The second call sets the same name and still counts, so two calls give two reports. Code that
// renames from inside this handler would call itself again.
TEST(RegionName, ARenameAlwaysReportsTheBaseInfo)
{
    auto region = makeRegion();
    int baseChanges = 0;
    region->OnBaseInfoChange = [&](TRegionInfo *sender) {
        EXPECT_EQ(sender, region.get());
        ++baseChanges;
    };
    region->SetName(QStringLiteral("甲"));
    region->SetName(QStringLiteral("甲"));
    EXPECT_EQ(region->GetName(), QStringLiteral("甲"));
    EXPECT_EQ(baseChanges, 2);
}

// --- Region list -----------------------------------------------------------

TEST(RegionList, AddingHandsTheHandlerOnAndBothAddingAndRemovingReport)
{
    TRegionList list;
    ChangeCounter listChanges;
    // Set before the region is added, because adding is what hands the handler on to the region.
    list.SetOnChange(listChanges.handler());
    TRegionInfo *region = list.add(makeRegion());
    EXPECT_EQ(listChanges.count, 1);
    EXPECT_EQ(listChanges.lastSender, &list);

    region->BaseInfo().SetWidth(10);
    EXPECT_EQ(listChanges.count, 2) << "the region reports through the list's handler";

    // The pointer returned by add is not used after this line, since the list took over the
    // region.
    list.remove(region);
    EXPECT_EQ(listChanges.count, 3);
    EXPECT_EQ(list.count(), 0);
}

TEST(RegionList, SelectRegionSelectsOneAndIgnoresIndexesOutsideTheList)
{
    TRegionList list;
    // The three regions start selected, so SelectRegion(1) has to clear the other two as well as
    // keep its own.
    for (int i = 0; i < 3; ++i)
        list.add(makeRegion())->SetSelected(true);
    list.SelectRegion(1);
    EXPECT_FALSE(list.GetItem(0)->IsSelected());
    EXPECT_TRUE(list.GetItem(1)->IsSelected());
    EXPECT_FALSE(list.GetItem(2)->IsSelected());
    // One past the end and a negative index leave the selection as it was instead of clearing it.
    list.SelectRegion(3);
    list.SelectRegion(-1);
    EXPECT_TRUE(list.GetItem(1)->IsSelected());
}

// --- Preview ---------------------------------------------------------------

namespace {

// One solid colour in a frame lets a test tell from a single pixel which content is shown.
TLedBitmap frame(int width, int height, QRgb colour)
{
    TLedBitmap bitmap(width, height);
    bitmap.image().fill(colour);
    return bitmap;
}

} // namespace

TEST(RegionPreview, ATemperatureRegionOnlySwitchesTheCanvasToPlaying)
{
    FakeViews views;
    auto region = makeRegion(rtTempreture, 64, 32, &views.Panel);
    // The region has content to show, so the missing effect below comes from its kind and not from
    // an empty region.
    region->Frames = {frame(8, 8, 0xFFFF0000)};
    region->SetPreviewing(true);
    EXPECT_TRUE(views.last()->Playing);
    EXPECT_TRUE(region->Previewing());
    EXPECT_FALSE(region->Animator().hasEffect());
    region->SetPreviewing(false);
    EXPECT_FALSE(views.last()->Playing);
}

// Display mode 0 stands for random. A round may draw 46 - 6 + 1 = 41 different effects, and the
// set must hold them all, which shows that both ends of the range are reached.
TEST(RegionPreview, RandomModeDrawsAnEffectFromSixToFortySixEachRound)
{
    auto region = makeRegion();
    region->DisplayInfo().SetDisplayMode(0);
    // A fixed seed gives the same draws on each run, so the check for 41 different effects in 400
    // rounds does not fail by chance from one run to the next.
    region->SetRandomSeed(7);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const int effect = region->NextPreviewEffect();
        ASSERT_GE(effect, 6);
        ASSERT_LE(effect, 46);
        seen.insert(effect);
    }
    EXPECT_EQ(seen.size(), 41u);
    // Any mode but random is used as it stands, without a draw: 12 gives 12.
    region->DisplayInfo().SetDisplayMode(12);
    EXPECT_EQ(region->NextPreviewEffect(), 12);
}

// A row gives the kind and whether its content is animated, and names the timer interval and
// whether the content must fill the canvas corner after the first tick.
struct PreviewCase
{
    const char *name;
    RegionType kind;
    bool animated;
    int expectedInterval;
    // Time kinds show their content at once, whatever their display mode.
    bool immediate;
};

class RegionPreviewStartTest : public ::testing::TestWithParam<PreviewCase>
{
};

TEST_P(RegionPreviewStartTest, StartsTheEntryEffectOnTheFirstFrame)
{
    const PreviewCase &c = GetParam();
    FakeViews views;
    auto region = makeRegion(c.kind, 64, 32, &views.Panel);
    // Used in each row, though it sets the pace just for text and still pictures, where speed 3
    // gives an interval of 30.
    region->DisplayInfo().SetSpeed(3);
    region->Animated = c.animated;
    region->Frames = {frame(16, 8, 0xFFFF0000), frame(16, 8, 0xFF00FF00)};

    region->SetPreviewing(true);
    EXPECT_TRUE(region->Animator().hasEffect());
    EXPECT_EQ(region->Animator().Interval, c.expectedInterval);
    EXPECT_EQ(region->Animator().Param, 3);
    // The immediate effect of the time kinds is chosen for the preview alone. If it were written
    // to the display info, a save during a preview would store it.
    EXPECT_EQ(region->DisplayInfo().GetDisplayMode(), 3) << "the preview changes nothing a save would write";

    region->Animator().TimerTick();
    ASSERT_FALSE(views.last()->Frames.isEmpty()) << "frames reach the canvas";
    // The immediate effect shows a content frame whole at once; display mode
    // 3 moves the content in from the right, one pixel a tick.
    const std::uint32_t corner = views.last()->Frames.first().pixelArgb(0, 0);
    // Either colour counts as content, since the check asks whether the corner is filled and not
    // which of the two frames fills it.
    EXPECT_EQ(corner == 0xFFFF0000 || corner == 0xFF00FF00, c.immediate) << std::hex << corner;
    region->SetPreviewing(false);
    EXPECT_FALSE(region->Animator().hasEffect());
}

// With the speed at 3 in each row, the time kinds still run at 1000 and the animated picture at
// 100. The two picture rows differ in the animated flag alone, which decides both the interval and
// the effect.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegionPreviewStartTest,
    ::testing::Values(PreviewCase{"Text", rtText, false, 30, false},
                      PreviewCase{"Clock", rtClock, false, 1000, true},
                      PreviewCase{"Watch", rtWatch, false, 1000, true},
                      PreviewCase{"Timing", rtTiming, false, 1000, true},
                      PreviewCase{"StillPicture", rtPicture, false, 30, false},
                      PreviewCase{"AnimatedPicture", rtPicture, true, 100, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RegionPreview, ADisplayModeWithoutEffectIsKeptFlaggedAndStartsNothing)
{
    RegionFields fields;
    fields.displayMode = 99;
    const QByteArray record = fields.bytes() + ProjectRecords::le32(0);
    auto region = makeRegion();
    region->LoadFromBytes(record, 0, record.size());
    EXPECT_EQ(region->DisplayInfo().GetDisplayMode(), 99);
    EXPECT_FALSE(region->DisplayInfo().HasKnownDisplayMode());
    // With a frame present, the unknown mode is what keeps the effect from starting, not missing
    // content.
    region->Frames = {frame(8, 8, 0xFFFF0000)};

    QList<TRegionInfo *> reported;
    region->OnUnknownDisplayMode = [&](TRegionInfo *sender) { reported.append(sender); };

    EXPECT_NO_THROW(region->SetPreviewing(true));
    EXPECT_FALSE(region->Animator().hasEffect());
    EXPECT_EQ(reported, QList<TRegionInfo *>{region.get()}) << "reported once, with the region";
    // Compared after the attempted preview, so neither the load nor the preview may replace 99
    // with a known mode. A mode this program does not know thus survives opening and saving.
    EXPECT_EQ(region->SaveToBytes(), record) << "the value is kept";
}

TEST(RegionPreview, EachPictureRoundTakesThePaceOfItsItem)
{
    auto region = makeRegion(rtPicture);
    region->Frames = {frame(8, 8, 0xFFFF0000)};
    region->DisplayInfo().SetSpeed(3);
    region->Animated = true;
    region->SetPreviewing(true);
    EXPECT_EQ(region->Animator().Interval, 100);

    // The next item is still: it goes back to its speed.
    region->Animated = false;
    // The interval is worked out again at the start of a round, from the item shown then. Speed 3
    // gives 30, and the 100 of the animation does not carry over.
    region->StartPreviewRound();
    EXPECT_EQ(region->Animator().Interval, 30);

    // A speed of 0 from a file runs at the fastest pace instead of spinning.
    region->DisplayInfo().SetSpeed(0);
    region->StartPreviewRound();
    EXPECT_EQ(region->Animator().Interval, 10);
    region->SetPreviewing(false);
}

// An animation plays under the immediate effect, which never ends by itself:
// its round ends when the content has moved on to a still item, which then
// enters at its own pace and with its own effect.
TEST(RegionPreview, AnAnimationsRoundEndsWhenAStillItemFollows)
{
    FakeViews views;
    auto region = makeRegion(rtPicture, 64, 32, &views.Panel);
    region->DisplayInfo().SetSpeed(3);
    region->Animated = true;
    // Five frames with the blue values 1 to 5, enough for the animated round and for the still one
    // that follows it.
    for (int i = 0; i < 5; ++i)
        region->Frames.append(frame(16, 8, 0xFF000000u | std::uint32_t(i + 1)));
    region->SetPreviewing(true);
    ASSERT_EQ(region->Animator().Interval, 100);
    region->Animator().TimerTick();
    region->Animator().TimerTick();
    const qsizetype drawn = views.last()->Frames.size();
    EXPECT_EQ(drawn, 2) << "animation follows animation in the same round";

    // From here on the content counts as a still item, so the next tick finds that the animation
    // is over and ends the round instead of drawing.
    region->Animated = false;
    region->Animator().TimerTick();
    EXPECT_EQ(views.last()->Frames.size(), drawn) << "the round ends without a frame";
    // The index runs ahead of the frames drawn, two at this point, because the start picture of a
    // round is taken as well without reaching the canvas here.
    EXPECT_EQ(region->NextFrameIndex, 5) << "the next round took its start picture";
    EXPECT_EQ(region->Animator().Interval, 30);
    // The running timer stands at 1 while Interval is 30, so the first step of the new round does
    // not wait for a full interval.
    EXPECT_EQ(region->Animator().timerInterval(), 1) << "and starts playing";
    region->SetPreviewing(false);
}

// --- Copies of rich-text documents -----------------------------------------

class RichTextCopyTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to paths in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString &name) const { return folder.filePath(name); }
    // Returns a generator of new file names: with the stem "new" it gives new1.rtf, then new2.rtf.
    // The stem is captured by value because the generator outlives this call, while the counter
    // belongs to the fixture, so the generator must not outlive that.
    std::function<QString()> names(const QString &stem)
    {
        return [this, stem] { return path(QStringLiteral("%1%2.rtf").arg(stem).arg(++issued)); };
    }

    QTemporaryDir folder;
    // Starts at 0 in each test, since the framework makes a new fixture object for it. The number
    // in a name thus tells how many names were asked for so far.
    int issued = 0;
};

TEST_F(RichTextCopyTest, EachExistingDocumentAndItsCompanionGetNewNames)
{
    writeFile(path("a.rtf"), "{\\rtf1 a}");
    writeFile(path("a.rtf.rvf"), "rvf a");
    writeFile(path("b.rtf"), "{\\rtf1 b}");
    // Lies where the companion of the second copy would be. As b.rtf has none, this leftover must
    // be removed, or the copy would be paired with a companion of other content.
    writeFile(path("new2.rtf.rvf"), "stale");
    auto source = makeRegion(rtPicture);
    // Four kinds of entry: a document with a companion, an empty name, a document without a
    // companion and a name whose file does not exist.
    source->Documents = {path("a.rtf"), QString(), path("b.rtf"), path("gone.rtf")};
    auto copy = makeRegion(rtPicture);
    // The copy starts with the source's names, and the call below replaces them where a file was
    // there to copy.
    copy->Documents = source->Documents;

    CopyRichTextDocuments(*source, *copy, names("new"), true);

    EXPECT_EQ(copy->Documents[0], path("new1.rtf"));
    EXPECT_EQ(readFile(path("new1.rtf")), "{\\rtf1 a}");
    EXPECT_EQ(readFile(path("new1.rtf.rvf")), "rvf a");
    // The second name issued goes to the third entry, so the empty one between them used up none.
    EXPECT_EQ(copy->Documents[2], path("new2.rtf"));
    EXPECT_EQ(readFile(path("new2.rtf")), "{\\rtf1 b}");
    EXPECT_FALSE(QFile::exists(path("new2.rtf.rvf"))) << "no stale companion beside a copy";
    EXPECT_EQ(copy->Documents[3], path("gone.rtf")) << "a missing document is not copied";
    EXPECT_EQ(source->Documents[0], path("a.rtf"));
}

TEST_F(RichTextCopyTest, WithoutCompanionsOnlyTheDocumentIsCopied)
{
    writeFile(path("a.rtf"), "{\\rtf1 a}");
    // The companion does exist, so its absence beside the copy comes from the last argument being
    // false.
    writeFile(path("a.rtf.rvf"), "rvf a");
    auto source = makeRegion(rtPicture);
    source->Documents = {path("a.rtf")};
    auto copy = makeRegion(rtPicture);
    copy->Documents = source->Documents;
    CopyRichTextDocuments(*source, *copy, names("new"), false);
    EXPECT_TRUE(QFile::exists(path("new1.rtf")));
    EXPECT_FALSE(QFile::exists(path("new1.rtf.rvf")));
}

TEST_F(RichTextCopyTest, AFailedCopyNeverLeavesTheSourcesNameOnTheCopy)
{
    writeFile(path("a.rtf"), "{\\rtf1 a}");
    auto source = makeRegion(rtPicture);
    source->Documents = {path("a.rtf")};
    auto copy = makeRegion(rtPicture);
    copy->Documents = source->Documents;
    // The folder in this path does not exist, so writing the copy must fail.
    const QString unreachable = path("missing-folder/x.rtf");
    CopyRichTextDocuments(*source, *copy, [&] { return unreachable; }, true);
    // The copy takes the new name even though no file stands behind it. With the old name both
    // regions would refer to one document, and editing the copy would change the source's text.
    EXPECT_EQ(copy->Documents[0], unreachable);
    EXPECT_EQ(readFile(path("a.rtf")), "{\\rtf1 a}");
}

namespace {

// Takes the folder and the name generator from the fixture and adds the table's parameter, so both
// tests below run with each kind of file.
class HostileDocumentCopy : public RichTextCopyTest, public testing::WithParamInterface<TestSupport::HostileFile>
{
protected:
    // The copy of a region whose one document is "a.rtf", made while a
    // reader that waits in the FIFO `watched` fails the test.
    std::unique_ptr<FakeRegion> copyOfDocumentA(const char *watched)
    {
        auto source = makeRegion(rtPicture);
        source->Documents = {path("a.rtf")};
        auto copy = makeRegion(rtPicture);
        copy->Documents = source->Documents;
        // Must be made before the copying starts, and it stays in place until the function
        // returns. Opening a FIFO can block without end, and the watchdog turns that into a failed
        // test.
        const TestSupport::FifoWatchdog watchdog(path(watched), "the copy of a document");
        CopyRichTextDocuments(*source, *copy, names("new"), true);
        return copy;
    }
};

} // namespace

// A document that is no file to copy is left where it is, at once: the copy
// refers to it as the original does, and no new file stands for it.
TEST_P(HostileDocumentCopy, IsNotCopied)
{
    ASSERT_TRUE(GetParam().make(path("a.rtf")));
    const auto copy = copyOfDocumentA("a.rtf");
    // The old name stays, as it does for a missing document. This differs from a failed write,
    // where the new name is taken.
    EXPECT_EQ(copy->Documents[0], path("a.rtf"));
    EXPECT_FALSE(QFileInfo::exists(path("new1.rtf")));
}

// The document is copied; its companion, no file to copy, is not.
TEST_P(HostileDocumentCopy, AsACompanionIsNotCopied)
{
    writeFile(path("a.rtf"), "{\\rtf1 a}");
    ASSERT_TRUE(GetParam().make(path("a.rtf.rvf")));
    // The special file is the companion this time, so the watchdog has to watch that path and not
    // the document's.
    const auto copy = copyOfDocumentA("a.rtf.rvf");
    EXPECT_EQ(copy->Documents[0], path("new1.rtf"));
    EXPECT_EQ(readFile(path("new1.rtf")), "{\\rtf1 a}");
    EXPECT_FALSE(QFileInfo::exists(path("new1.rtf.rvf")));
}

// The table is built from the RTF reader's own size limit, so its cases follow when that limit
// changes.
INSTANTIATE_TEST_SUITE_P(Table, HostileDocumentCopy,
                         testing::ValuesIn(TestSupport::hostileFiles(RtfReader::MaxFileSize)),
                         [](const auto &info) { return std::string(info.param.name); });

#include "FullDisk.h"
#include "ModelTestSupport.h"
#include "ProjectRecords.h"
#include "ProjectTestSupport.h"
#include "RegionKindsTestSupport.h"

#include "AnsiCodec.h"
#include "QvError.h"
#include "RegionKindRegistry.h"
#include "uPictureRegionInfo.h"
#include "uTextRegionInfo.h"
#include "uTimerRegionInfo.h"

#include "uLedFactory.h"
#include "uProjectHandler.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <stdexcept>


using namespace ModelTest;
using namespace ProjectRecords;
using namespace ProjectTest;

namespace {

const QString BadVersion = QStringLiteral("工程文件版本无法识别！");

// The kinds' own record parts, field by field, after the common 153 bytes.

QByteArray lengthText(const QString &text)
{
    // The length prefix counts encoded bytes, not QString characters; the two differ for the
    // Chinese texts used here, so the size has to be taken after encoding.
    const QByteArray encoded = AnsiCodec::encode(text);
    return le32(std::int32_t(encoded.size())) + encoded;
}

QByteArray fontPart(const QString &face, std::int32_t colour)
{
    return RegionKindsTest::fontBytes(face, 16, colour, 0, 0, 0);
}

// Font, fixed text, text flag, offsets, time difference and the reserved value
// of the clock, watch and timing records.
QByteArray timerPart(const QString &text)
{
    return fontPart(QStringLiteral("宋体"), 0x0000FF) + lengthText(text)
        + Record(33).u8(0, 1).i32(1, 1).i32(5, 0).i32(9, 2).i32(13, 0).i32(17, 1).i32(21, 8).i32(25, 15).data();
}

QByteArray ownPart(RegionType kind)
{
    switch (kind) {
    case rtText:
        return le32(taCenter) + le32(vaBottom) + lengthText(QStringLiteral("{\\rtf1 欢迎}"));
    // The leading 2 is the number of item records that follow, each 16 bytes of settings plus a
    // 512-byte name, 528 in all. The items differ in every setting so that a test can tell which
    // of them the region took its values from.
    case rtPicture:
        return le32(2)
            + Record(528).i32(0, 0).i32(4, 9).i32(8, 3).i32(12, 2).ansi(16, 512, QStringLiteral("说明.rtf")).data()
            + Record(528).i32(0, 3).i32(4, 1).i32(8, 5).i32(12, 4).ansi(16, 512, QStringLiteral("Sun_8_4")).data();
    case rtClock:
        return timerPart(QStringLiteral("北京时间"))
            + Record(193).u8(0, 1).i32(1, 2).u8(5, 0).u8(6, 1).ansi(7, 80, QStringLiteral("YYYY/MM/DD"))
                  .i32(87, 0).i32(91, 0x0000FF).u8(95, 1).i32(96, 1).i32(100, 0x00FF00).u8(104, 1)
                  .ansi(105, 80, QStringLiteral("HH:MM:SS")).i32(185, 0).i32(189, 0x00FFFF).data();
    case rtWatch:
        return timerPart(QString()) + Record(52).i32(4, 2).i32(8, 255).i32(12, 2).i32(16, 255).i32(24, 255)
                                          .i32(28, 1).i32(32, 255).i32(36, 1).i32(40, 255).i32(44, 1).i32(48, 255).data();
    case rtFlashText:
        return fontPart(QStringLiteral("黑体"), 0x00FF00) + lengthText(QStringLiteral("新品上市"));
    case rtTiming:
        return timerPart(QStringLiteral("距开业"))
            + Record(25).i32(0, 0).f64(4, 45400.5).u8(12, 1).u8(13, 1).u8(14, 1).u8(15, 0).i32(16, 255)
                  .i32(20, 0x00FF00).u8(24, 0).data();
    case rtTempreture:
        return fontPart(QStringLiteral("宋体"), 0x0000FF) + lengthText(QStringLiteral("气温"))
            + Record(18).u8(0, 1).i32(1, 0).f32(5, 1.5f).i32(9, 255).i32(13, 0x00FF00).u8(17, 1).data();
    }
    // Reached only by a value outside the seven kinds above; the region then has no part of its
    // own after the common bytes.
    return {};
}

// Whether the sample's regions are records of the real kinds or of the
// stand-in kind, which reads much faster (for the tables that read the
// sample thousands of times).
enum class Kinds { Real, Fake };

// Derives each setting from the kind's number, so a region loaded into the wrong place or a
// swapped field shows up in the checks: kind 4 gets display mode 10, speed 5 and stay time 400.
// The program's border must be set before the call, because the area and the y position are
// computed from it.
RegionEntry sampleRegion(Kinds kinds, RegionType kind, const QString &name, int x, const ProgramFields &program,
                         int signWidth, int signHeight)
{
    RegionFields fields;
    const int border = program.border.enabled ? 2 : 0; // the sample borders use strip 8
    fields.areaLeft = border, fields.areaTop = border;
    // Right and bottom are inclusive, hence the extra 1: a 128 × 32 sign with a border of 2 gives
    // the area 2, 2 to 125, 29.
    fields.areaRight = signWidth - border - 1, fields.areaBottom = signHeight - border - 1;
    fields.kind = kind;
    fields.name = name;
    fields.x = x, fields.y = border, fields.width = 8, fields.height = 8;
    fields.displayMode = 6 + kind, fields.speed = 1 + kind, fields.stayTime = 100 * kind;
    return {kind, kinds == Kinds::Real ? fields.bytes() + ownPart(kind) : fakeRegionRecord(fields, name.toUtf8())};
}

// Two displays: a 128 × 32 sign with a bordered program holding every region
// kind and an empty program, and a 64 × 16 two-colour sign with one program.
QList<DisplayFields> sampleProject(Kinds kinds = Kinds::Real)
{
    DisplayFields first;
    first.id = 0;
    first.sign.name = QStringLiteral("一号屏");
    ProgramFields everyKind;
    everyKind.name = QStringLiteral("全部区域");
    // Set before the regions are appended, since sampleRegion() reads the border to place them.
    everyKind.border = {1, 1, 8, 6, 2};
    const QStringList names = {QStringLiteral("文本"), QStringLiteral("图文"), QStringLiteral("时钟"),
                               QStringLiteral("表盘"), QStringLiteral("炫彩字"), QStringLiteral("计时"),
                               QStringLiteral("温度")};
    // Appending in the order of the kinds makes a region's index equal to its kind, which
    // picture() and the golden test rely on. With a step of 10 and a width of 8 the regions do not
    // overlap; the last one starts at 62.
    for (int kind = 0; kind < RegionTypeCount; ++kind)
        everyKind.regions.append(sampleRegion(kinds, RegionType(kind), names[kind], 2 + 10 * kind, everyKind, 128, 32));
    ProgramFields empty;
    empty.name = QStringLiteral("空节目");
    empty.playMode = 1, empty.playLength = 45, empty.weekDays = 0x41;
    first.programs = {everyKind, empty};

    DisplayFields second;
    second.id = 1;
    second.sign.name = QStringLiteral("二号屏");
    second.sign.width = 64, second.sign.height = 16, second.sign.colorMode = 1, second.sign.cardColorCount = 2;
    ProgramFields timed;
    timed.name = QStringLiteral("定时节目");
    timed.playMode = 2;
    timed.backgroundEnabled = 1, timed.backgroundStyle = 3;
    timed.regions = {sampleRegion(kinds, rtText, QStringLiteral("滚动字幕"), 0, timed, 64, 16)};
    second.programs = {timed};
    return {first, second};
}

class ProjectFileTest : public ::testing::Test
{
protected:
    QString file(const QString &name = QStringLiteral("sample.qvp")) const { return environment.projectFolder() + name; }

    // A project that already holds one display, to show that failures keep it.
    void holdOneDisplay() { list.add(std::make_unique<TLedFactory>()); }

    // The sample's picture-and-text region.
    TPictureRegionInfo &picture(int display = 0)
    {
        // Casting to a reference throws std::bad_cast when the region is of another class, so a
        // wrong sample ends the test instead of giving a null pointer. In the sample only the
        // first display has a region at this index.
        return dynamic_cast<TPictureRegionInfo &>(*list.GetItem(display)->Programs().GetItem(0)->Regions().GetItem(rtPicture));
    }

    // Members are destroyed in reverse order, so the list and its regions go first, while the
    // registered kinds and the environment still exist. Keep the list last.
    Environment environment;
    ScopedRealKinds kinds;
    TLedFactoryList list;
};

} // namespace

TEST_F(ProjectFileTest, AGoldenSampleLoadsFieldByFieldAndSavesByteForByte)
{
    const QByteArray golden = projectFile(sampleProject());
    writeFile(file(), golden);

    GetProjectHandler().LoadFromFile(list, file());

    ASSERT_EQ(list.count(), 2);
    const TLedFactory &first = *list.GetItem(0);
    EXPECT_EQ(first.Id, 0);
    EXPECT_EQ(first.MonitorInfo().Name(), QStringLiteral("一号屏"));
    EXPECT_EQ(first.MonitorInfo().Width, 128);
    ASSERT_EQ(first.Programs().count(), 2);
    const TProgramInfo &everyKind = *first.Programs().GetItem(0);
    EXPECT_EQ(everyKind.GetName(), QStringLiteral("全部区域"));
    // The inner rectangle comes from the border alone: 2 pixels on each side of a 128 × 32 sign,
    // with inclusive right and bottom edges.
    EXPECT_EQ(everyKind.GetInnerRect(), (TWinRect{2, 2, 125, 29}));
    ASSERT_EQ(everyKind.Regions().count(), RegionTypeCount);
    for (int kind = 0; kind < RegionTypeCount; ++kind) {
        const TRegionInfo *region = everyKind.Regions().GetItem(kind);
        EXPECT_EQ(region->Kind, kind);
        EXPECT_EQ(region->GetRect(), TLedRect::Create(2 + 10 * kind, 2, 8, 8));
        // A picture-and-text region enters by its current (last) item.
        const bool picture = kind == rtPicture;
        // The picture region's common record says mode 7 and stay time 100, but reading its items
        // replaces them with those of the second item, 1 and 5. The other kinds keep the values of
        // the common record.
        EXPECT_EQ(region->DisplayInfo().GetDisplayMode(), picture ? 1 : 6 + kind);
        EXPECT_EQ(region->DisplayInfo().GetStayTime(), picture ? 5 : 100 * kind);
    }
    EXPECT_EQ(everyKind.Regions().GetItem(4)->GetName(), QStringLiteral("炫彩字"));
    const auto *text = dynamic_cast<const TTextRegionInfo *>(everyKind.Regions().GetItem(rtText));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Rtf(), QStringLiteral("{\\rtf1 欢迎}"));
    EXPECT_EQ(text->RtfInfo.VertAlignment(), vaBottom);
    ASSERT_EQ(picture().Items.count(), 2);
    // The record holds only the bare file name; loading resolves it against the project folder.
    EXPECT_EQ(picture().Items.at(0)->GetFullFileName(), environment.projectFolder() + QStringLiteral("说明.rtf"));
    EXPECT_EQ(picture().Items.at(1)->Settings.Speed, 4);
    const TProgramInfo &empty = *first.Programs().GetItem(1);
    EXPECT_EQ(empty.GetPlayLength(), 45);
    EXPECT_EQ(empty.GetWeekDays(), 0x41);

    const TLedFactory &second = *list.GetItem(1);
    EXPECT_EQ(second.Id, 1);
    EXPECT_EQ(second.MonitorInfo().ColorMode(), 1);
    const TProgramInfo &timed = *second.Programs().GetItem(0);
    EXPECT_EQ(timed.GetPlayMode(), 2);
    EXPECT_EQ(timed.Regions().GetItem(0)->GetName(), QStringLiteral("滚动字幕"));

    const QString saved = file(QStringLiteral("saved.qvp"));
    GetProjectHandler().SaveToFile(list, saved);
    // Comparing whole files also covers the fields that no check above names, along with the check
    // bytes.
    EXPECT_EQ(readFile(saved), golden);
}

TEST_F(ProjectFileTest, AnEmptyProjectIsSevenBytes)
{
    GetProjectHandler().SaveToFile(list, file());
    // One version byte with the value 2, two check bytes and a 32-bit display count of zero. The
    // explicit length 7 is needed because the literal contains zero bytes, and a QByteArray built
    // without it would stop after the first byte.
    EXPECT_EQ(readFile(file()), QByteArray("\x02\x00\x00\x00\x00\x00\x00", 7));
    holdOneDisplay();
    GetProjectHandler().LoadFromFile(list, file());
    EXPECT_EQ(list.count(), 1) << "loading appends nothing";
}

// A path that does not exist is treated as nothing to load, in contrast to a path that exists but
// is no regular file, which is an error.
TEST_F(ProjectFileTest, AMissingFileChangesNothingAndReportsNothing)
{
    holdOneDisplay();
    EXPECT_NO_THROW(GetProjectHandler().LoadFromFile(list, file(QStringLiteral("none.qvp"))));
    EXPECT_EQ(list.count(), 1);
}

TEST_F(ProjectFileTest, SavingCreatesAMissingFolderAndRunsAfterSave)
{
    const QByteArray golden = projectFile(sampleProject());
    writeFile(file(), golden);
    GetProjectHandler().LoadFromFile(list, file());
    // Set by hand so that its return to false shows that the steps after a successful save have
    // run.
    picture().Items.at(0)->OwnedFile = true;

    const QString nested = environment.path(QStringLiteral("a/b/c/nested.qvp"));
    GetProjectHandler().SaveToFile(list, nested);
    // The bytes equal the golden ones although the target folder differs, so the stored picture
    // names do not depend on where the project is saved.
    EXPECT_EQ(readFile(nested), golden);
    EXPECT_FALSE(picture().Items.at(0)->OwnedFile) << "the saved project refers to the file now";
}

TEST_F(ProjectFileTest, AFailedWriteLeavesTheOldFileAndRunsNoAfterSave)
{
    writeFile(file(), projectFile(sampleProject()));
    GetProjectHandler().LoadFromFile(list, file());
    picture().Items.at(0)->OwnedFile = true;
    const QByteArray before = readFile(file());
    list.GetItem(0)->Programs().GetItem(0)->SetName(QStringLiteral("改过的名字"));

    // A local handler takes the failing writer, so the handler that the other tests get from
    // GetProjectHandler() keeps its own.
    TProjectHandler handler;
    // The writer throws without touching the disk. Any change found in the folder afterwards would
    // come from the handler itself, for example from clearing the old file before writing.
    handler.SetContentWriter([](const QString &fileName, const QByteArray &) {
        throw QvError(fileName + QStringLiteral(": No space left on device"));
    });
    // The handler puts its own heading before the writer's message. The path in that message is
    // the name handed to the writer, so the comparison also shows that the final file name is
    // passed on.
    EXPECT_EQ(errorOf([&] { handler.SaveToFile(list, file()); }),
              QStringLiteral("保存工程失败！\r\n>>") + file() + QStringLiteral(": No space left on device"));
    EXPECT_EQ(readFile(file()), before);
    EXPECT_TRUE(picture().Items.at(0)->OwnedFile) << "AfterSave ran for a file that was not written";
    EXPECT_EQ(QDir(environment.projectFolder()).entryList(QDir::Files), QStringList{QStringLiteral("sample.qvp")})
        << "no half-written file is left behind";
}

TEST_F(ProjectFileTest, OnAFullDiskASaveFailsAndTheOldFileStays)
{
    TestSupport::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString onDisk = disk.path(QStringLiteral("Quorvel.qvp"));
    writeFile(file(), projectFile(sampleProject()));
    GetProjectHandler().LoadFromFile(list, file());
    // This save has to succeed before the disk is filled; it creates the old file whose survival
    // is tested.
    GetProjectHandler().SaveToFile(list, onDisk);
    const QByteArray before = readFile(onDisk);
    disk.fill();

    list.GetItem(0)->Programs().GetItem(0)->SetName(QStringLiteral("改过的名字"));
    EXPECT_EQ(errorOf([&] { GetProjectHandler().SaveToFile(list, onDisk); }),
              QStringLiteral("保存工程失败！\r\n>>") + onDisk + QStringLiteral(": No space left on device"));
    EXPECT_EQ(readFile(onDisk), before);
}

TEST_F(ProjectFileTest, AFolderThatCannotBeMadeIsReported)
{
    // A regular file where a parent folder is needed makes creating the folder fail for every
    // user, root included, which removed write permission would not do.
    writeFile(environment.path(QStringLiteral("plain")), "not a folder");
    const QString folder = environment.path(QStringLiteral("plain/sub"));
    EXPECT_EQ(errorOf([&] { GetProjectHandler().SaveToFile(list, folder + QStringLiteral("/x.qvp")); }),
              QStringLiteral("创建目录失败！\r\n>>") + folder);
}

TEST_F(ProjectFileTest, AFileThatCannotBeOpenedIsReported)
{
    QDir(environment.projectFolder()).mkdir(QStringLiteral("folder.qvp"));
    holdOneDisplay();
    EXPECT_EQ(errorOf([&] { GetProjectHandler().LoadFromFile(list, file(QStringLiteral("folder.qvp"))); }),
              QStringLiteral("打开工程失败！\r\n>>") + file(QStringLiteral("folder.qvp"))
                  + QStringLiteral(": not a regular file"));
    EXPECT_EQ(list.count(), 1);
}

TEST_F(ProjectFileTest, LoadingReportsNoChange)
{
    writeFile(file(), projectFile(sampleProject()));
    ChangeCounter changes;
    TLedFactoryList loaded;
    GetProjectHandler().LoadFromFile(loaded, file());
    loaded.SetOnChange(changes.handler());
    EXPECT_EQ(changes.count, 0);
}

// Opening reads the records only: a text region is laid out when it is first
// drawn, and the progress hears every program up to the file's end.
TEST_F(ProjectFileTest, LoadingReadsRecordsAndReportsProgressByProgram)
{
    const QByteArray content = projectFile(sampleProject());
    writeFile(file(), content);
    QList<qsizetype> done;
    GetProjectHandler().LoadFromFile(list, file(), [&](qsizetype read, qsizetype total) {
        EXPECT_EQ(total, content.size());
        done.append(read);
    });

    // The sample has two programs on the first display and one on the second, and the program
    // without regions is reported too. The last report equals the file size because nothing
    // follows the last program.
    ASSERT_EQ(done.size(), 3) << "one report per program";
    EXPECT_LT(done[0], done[1]);
    EXPECT_LT(done[1], done[2]);
    EXPECT_EQ(done[2], content.size());
    for (TLedFactory *display : list) {
        for (TProgramInfo *program : display->Programs()) {
            for (TRegionInfo *region : program->Regions()) {
                if (auto *text = dynamic_cast<TTextRegionInfo *>(region)) {
                    EXPECT_TRUE(text->LayoutPending()) << region->GetName().toStdString();
                }
            }
        }
    }
}

TEST_F(ProjectFileTest, APreviewStartedAndStoppedChangesNothing)
{
    const QByteArray golden = projectFile(sampleProject());
    writeFile(file(), golden);
    GetProjectHandler().LoadFromFile(list, file());
    ChangeCounter changes;
    list.SetOnChange(changes.handler());
    for (TLedFactory *display : list) {
        display->SetPreviewing(true);
        display->SetPreviewing(false);
        display->ReloadCurrentProgram();
    }
    EXPECT_EQ(changes.count, 0);
    // ProjectBytes() gives what a save would write without going through a file, so any state the
    // preview left in the saved fields would show here.
    EXPECT_EQ(TProjectHandler::ProjectBytes(list), golden) << "the preview changed what a save writes";
}

// --- Damaged files ---------------------------------------------------------

// Reads the stand-in sample, whose records have the same common parts.
class DamagedProjectTest : public ::testing::Test
{
protected:
    Environment environment;
    ScopedFakeKinds kinds;

    // Reads `content` into a project holding one display; the error text, or
    // empty when it loaded. A failed load must leave the project as it was.
    static QString load(const QByteArray &content)
    {
        TLedFactoryList project;
        project.add(std::make_unique<TLedFactory>());
        const QString error = errorOf([&] { TProjectHandler::ReadProject(content, project); });
        if (!error.isEmpty()) {
            EXPECT_EQ(project.count(), 1) << "a failed load changed the project";
        }
        return error;
    }
};

TEST_F(DamagedProjectTest, EveryTruncationIsDamage)
{
    const QByteArray golden = projectFile(sampleProject(Kinds::Fake));
    for (qsizetype length = 0; length < golden.size(); ++length) {
        QByteArray cut = golden.left(length);
        // The check bytes sit at offsets 1 and 2, so shorter pieces have no room for them. From
        // length 3 on they are recomputed, which makes the reader itself notice the cut. At length
        // 7, for example, the count announces two displays and no data follows.
        if (length >= 3)
            cut = withCheckBytes(cut);
        ASSERT_EQ(load(cut), Damaged) << "length " << length;
    }
}

TEST_F(DamagedProjectTest, AnyChangedByteAfterTheHeaderBreaksTheCheckBytes)
{
    const QByteArray golden = projectFile(sampleProject(Kinds::Fake));
    for (qsizetype offset = 1; offset < golden.size(); offset += 7) {
        QByteArray changed = golden;
        // XOR with a value other than zero changes the byte whatever it was, so no offset passes
        // by chance. The check bytes are left as they were, and offset 1 is itself one of them.
        changed[offset] = char(changed[offset] ^ 0x5A);
        ASSERT_EQ(load(changed), Damaged) << "offset " << offset;
    }
}

// Either outcome is accepted, since 0xFF in a name may still load while in a count it cannot: at
// offset 3 it turns the display count from 2 into 255, and only two displays follow. What must not
// appear is any other error text. The step of 2 changes two bytes of each 32-bit value.
TEST_F(DamagedProjectTest, ChangedBytesWithValidCheckBytesLoadOrFailCleanly)
{
    const QByteArray golden = projectFile(sampleProject(Kinds::Fake));
    for (qsizetype offset = 3; offset < golden.size(); offset += 2) {
        QByteArray changed = golden;
        changed[offset] = char(0xFF);
        const QString error = load(withCheckBytes(changed));
        ASSERT_TRUE(error.isEmpty() || error == Damaged) << "offset " << offset << ": " << error.toStdString();
    }
}

TEST_F(DamagedProjectTest, AWrongVersionIsReportedBeforeTheCheckBytes)
{
    QByteArray file = projectFile(sampleProject(Kinds::Fake));
    file[0] = 1;
    // Byte 5 belongs to the display count, so this also makes the check bytes wrong. With both
    // faults present the version message has to win.
    file[5] = char(file[5] ^ 1);
    EXPECT_EQ(load(file), BadVersion);
}

// A case damages the project in one of two ways. `damage` edits the fields before they are turned
// into bytes, so lengths and counts stay consistent; `patch` overwrites finished bytes, for values
// that contradict the data around them. The one not used stays empty and is tested before the
// call, as calling an empty std::function throws.
struct DamagedFieldCase
{
    const char *name;
    std::function<void(QList<DisplayFields> &)> damage;
    std::function<void(QByteArray &)> patch; // on the file before the check bytes are computed
};

// Reads the real sample.
class DamagedFieldTest : public ::testing::TestWithParam<DamagedFieldCase>
{
protected:
    Environment environment;
    ScopedRealKinds kinds;
};

TEST_P(DamagedFieldTest, GivesTheDamageErrorAndKeepsTheProject)
{
    QList<DisplayFields> project = sampleProject();
    if (GetParam().damage)
        GetParam().damage(project);
    QByteArray content = projectFile(project);
    if (GetParam().patch)
        GetParam().patch(content);
    TLedFactoryList loaded;
    // The check bytes are recomputed after the patch; otherwise every case would stop at the check
    // and never reach the damaged field.
    EXPECT_EQ(errorOf([&] { TProjectHandler::ReadProject(withCheckBytes(content), loaded); }), Damaged);
    // This also holds when the damage is in the second display: the first one, read without
    // trouble, must not be kept.
    EXPECT_EQ(loaded.count(), 0);
}

namespace {

// The offset of the first region entry of the first program of the first display.
constexpr qsizetype FirstRegionEntry = 7 + 4 + 622 + 4 + 138;

} // namespace

// GoogleTest builds the test names from the case names, which therefore have to be unique and made
// of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedFieldTest,
    ::testing::Values(
        DamagedFieldCase{"DisplayCountAllOnes", {}, [](QByteArray &f) { f.replace(3, 4, le32(-1)); }},
        DamagedFieldCase{"DisplayCountOneTooMany", {}, [](QByteArray &f) { f.replace(3, 4, le32(3)); }},
        DamagedFieldCase{"RegionKindSeven", {}, [](QByteArray &f) { f.replace(FirstRegionEntry, 4, le32(7)); }},
        DamagedFieldCase{"RegionKindDiffersFromItsRecord", {},
                         [](QByteArray &f) { f.replace(FirstRegionEntry, 4, le32(rtWatch)); }},
        DamagedFieldCase{"RegionWidthZero", {},
                         [](QByteArray &f) { f.replace(FirstRegionEntry + 4 + 108, 4, le32(0)); }},
        DamagedFieldCase{"RegionCountAllOnes", {}, [](QByteArray &f) { f.replace(FirstRegionEntry - 4, 4, le32(-1)); }},
        DamagedFieldCase{"ProgramCountAllOnes", {}, [](QByteArray &f) { f.replace(7 + 4 + 622, 4, le32(-1)); }},
        DamagedFieldCase{"SignWidthZero", [](QList<DisplayFields> &p) { p[1].sign.width = 0; }, {}},
        DamagedFieldCase{"SignBeyondEveryModel", [](QList<DisplayFields> &p) { p[1].sign.height = 4096; }, {}},
        DamagedFieldCase{"RtfLengthPastTheEnd", {},
                         [](QByteArray &f) { f.replace(FirstRegionEntry + 4 + 161, 4, le32(1 << 30)); }}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Hostile input ---------------------------------------------------------

namespace {

// A region that fails the way a bug or an exhausted memory would, not with
// the project file's error.
class ThrowingRegion : public FakeRegion
{
public:
    using FakeRegion::FakeRegion;
    // Must be set before the region is loaded, because LoadFromReader() calls it without testing
    // it.
    std::function<void()> Fail;
    void LoadFromReader(ByteReader &reader) override
    {
        FakeRegion::LoadFromReader(reader);
        Fail();
    }
};

} // namespace

TEST_F(DamagedProjectTest, AnyExceptionWhileReadingIsTheDamageError)
{
    const std::pair<const char *, std::function<void()>> failures[] = {
        {"length_error", [] { throw std::length_error("vector::_M_default_append"); }},
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"runtime_error", [] { throw std::runtime_error("anything"); }},
    };
    for (const auto &[name, fail] : failures) {
        RegionKindRegistry::Register(rtClock, [fail](QObject *owner, const TRegionBaseInfo *templ, ITreeNode *node,
                                                     int width, int height) {
            auto region = std::make_unique<ThrowingRegion>(rtClock, owner, templ, node, width, height);
            region->Fail = fail;
            return region;
        });
        EXPECT_EQ(load(projectFile(sampleProject(Kinds::Fake))), Damaged) << name;
    }
}

struct HostileRegionCase
{
    const char *name;
    std::int32_t areaLeft, areaTop, areaRight, areaBottom;
    std::int32_t x, y, width, height;
};

class HostileRegionTest : public ::testing::TestWithParam<HostileRegionCase>
{
protected:
    Environment environment;
    ScopedRealKinds kinds;
};

// The sign is 128 × 32; the region is text of five paragraphs, five lines at
// any width, so that its scroll layout multiplies its width by four.
TEST_P(HostileRegionTest, IsCutToItsSignBeforeItsTextIsLaidOut)
{
    // Impossible geometry is corrected here and not refused, unlike a width of zero, which counts
    // as damage. The checks ask only that the result lies within the sign and is at least one
    // pixel in size, not where exactly it ends up.
    const HostileRegionCase &c = GetParam();
    RegionFields fields;
    fields.areaLeft = c.areaLeft, fields.areaTop = c.areaTop, fields.areaRight = c.areaRight,
    fields.areaBottom = c.areaBottom;
    fields.kind = rtText;
    fields.x = c.x, fields.y = c.y, fields.width = c.width, fields.height = c.height;
    ProgramFields program;
    // The text's own part follows the common bytes in the order horizontal alignment, vertical
    // alignment, length and RTF.
    program.regions = {{rtText, fields.bytes() + le32(taLeftJustify) + le32(vaTop)
                                    + lengthText(QStringLiteral("{\\rtf1 A\\par B\\par C\\par D\\par E}"))}};
    DisplayFields display;
    display.programs = {program};

    TLedFactoryList loaded;
    const QString error = errorOf([&] { TProjectHandler::ReadProject(projectFile({display}), loaded); });
    ASSERT_EQ(error, QString());
    const TRegionInfo &region = *loaded.GetItem(0)->Programs().GetItem(0)->Regions().GetItem(0);
    EXPECT_GE(region.GetX(), 0);
    EXPECT_GE(region.GetY(), 0);
    EXPECT_GE(region.GetWidth(), 1);
    EXPECT_GE(region.GetHeight(), 1);
    // Added in 64 bits so that a region left uncut fails the comparison instead of overflowing an
    // int in the check itself.
    EXPECT_LE(std::int64_t(region.GetX()) + region.GetWidth(), 128);
    EXPECT_LE(std::int64_t(region.GetY()) + region.GetHeight(), 32);
}

// In the first case four times the width is 2,147,483,712, which is 65 more than the largest int.
// With the area at the integer limits even right minus left plus one does not fit into an int. The
// inverted area has its left edge at 100 and its right edge at 10, so its computed width is
// negative.
INSTANTIATE_TEST_SUITE_P(
    Geometry, HostileRegionTest,
    ::testing::Values(
        HostileRegionCase{"WidthWhoseScreensOverflow", 0, 0, 536'870'927, 31, 0, 0, 536'870'928, 16},
        HostileRegionCase{"AreaAtTheIntegerLimits", INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 0, INT_MAX, INT_MAX},
        HostileRegionCase{"LargerThanItsSign", 0, 0, 127, 31, 0, 0, 500, 100},
        HostileRegionCase{"AreaBeyondItsSign", 200, 100, 300, 200, 250, 150, 20, 20},
        HostileRegionCase{"InvertedArea", 100, 20, 10, 5, 50, 10, 20, 8}),
    [](const auto &info) { return std::string(info.param.name); });

// `make` is a function and not a finished path because the project folder exists only once the
// fixture has been built, after the parameter list. It creates the file if the case needs one and
// returns the name to load; `reason` is the end of the expected message.
struct UnreadableProjectCase
{
    const char *name;
    std::function<QString(const QString &projectFolder)> make;
    const char *reason;
};

// WithParamInterface adds the parameter to an existing fixture, so the project folder, the kinds
// and the list of ProjectFileTest are reused.
class UnreadableProjectTest : public ProjectFileTest, public ::testing::WithParamInterface<UnreadableProjectCase>
{
};

TEST_P(UnreadableProjectTest, IsRefusedAtOnceAndTheProjectStays)
{
    const QString fileName = GetParam().make(environment.projectFolder());
    holdOneDisplay();
    EXPECT_EQ(errorOf([&] { GetProjectHandler().LoadFromFile(list, fileName); }),
              QStringLiteral("打开工程失败！\r\n>>") + fileName + QStringLiteral(": ") + QLatin1String(GetParam().reason));
    EXPECT_EQ(list.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableProjectTest,
    ::testing::Values(
        UnreadableProjectCase{"EndlessDevice", [](const QString &) { return QStringLiteral("/dev/zero"); },
                              "not a regular file"},
        UnreadableProjectCase{"Fifo",
                              [](const QString &folder) {
                                  const QString fifo = folder + QStringLiteral("fifo.qvp");
                                  TestSupport::makeFifo(fifo);
                                  return fifo;
                              },
                              "not a regular file"},
        // Sparse: it takes no room on the disk.
        UnreadableProjectCase{"FarLargerThanAnySignCouldFill",
                              [](const QString &folder) {
                                  // One byte over the limit is enough, because the refusal is by
                                  // size and the content plays no part. The file is closed when
                                  // the QFile goes out of scope, before the test loads it.
                                  QFile file(folder + QStringLiteral("huge.qvp"));
                                  if (file.open(QIODevice::WriteOnly))
                                      file.resize(TProjectHandler::MaxFileSize + 1);
                                  return file.fileName();
                              },
                              "larger than 256 MB"}),
    [](const auto &info) { return std::string(info.param.name); });

#include "ModelTestSupport.h"
#include "ProjectRecords.h"
#include "ProjectTestSupport.h"

#include "uLedFactory.h"
#include "uProjectHandler.h"

#include <QIODevice>
#include <gtest/gtest.h>

using namespace ModelTest;
using namespace ProjectRecords;
using namespace ProjectTest;

namespace {

const QString BadVersion = QStringLiteral("工程文件版本无法识别！");

// The record of a region of `kind` in the sample project, with its common fields.
QByteArray sampleRegionRecord(RegionType kind, const RegionFields &fields)
{
    return fakeRegionRecord(fields, QByteArray("kind-") + QByteArray::number(int(kind)));
}

RegionEntry sampleRegion(RegionType kind, const QString &name, int x, const ProgramFields &program, int signWidth,
                         int signHeight)
{
    RegionFields fields;
    const int border = program.border.enabled ? 2 : 0; // the sample borders use strip 8
    fields.areaLeft = border, fields.areaTop = border;
    fields.areaRight = signWidth - border - 1, fields.areaBottom = signHeight - border - 1;
    fields.kind = kind;
    fields.name = name;
    fields.x = x, fields.y = border, fields.width = 8, fields.height = 8;
    fields.displayMode = 6 + kind, fields.speed = 1 + kind, fields.stayTime = 100 * kind;
    return {kind, sampleRegionRecord(kind, fields)};
}

// Two displays: a 128 × 32 sign with a bordered program holding every region
// kind and an empty program, and a 64 × 16 two-colour sign with one program.
QList<DisplayFields> sampleProject()
{
    DisplayFields first;
    first.id = 0;
    first.sign.name = QStringLiteral("一号屏");
    ProgramFields everyKind;
    everyKind.name = QStringLiteral("全部区域");
    everyKind.border = {1, 1, 8, 6, 2};
    const QStringList names = {QStringLiteral("文本"), QStringLiteral("图文"), QStringLiteral("时钟"),
                               QStringLiteral("表盘"), QStringLiteral("炫彩字"), QStringLiteral("计时"),
                               QStringLiteral("温度")};
    for (int kind = 0; kind < RegionTypeCount; ++kind)
        everyKind.regions.append(sampleRegion(RegionType(kind), names[kind], 2 + 10 * kind, everyKind, 128, 32));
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
    timed.regions = {sampleRegion(rtText, QStringLiteral("滚动字幕"), 0, timed, 64, 16)};
    second.programs = {timed};
    return {first, second};
}

class ProjectFileTest : public ::testing::Test
{
protected:
    QString file(const QString &name = QStringLiteral("sample.qvp")) const { return environment.projectFolder() + name; }

    // A project that already holds one display, to show that failures keep it.
    void holdOneDisplay() { list.add(std::make_unique<TLedFactory>()); }

    Environment environment;
    ScopedFakeKinds kinds;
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
    EXPECT_EQ(everyKind.GetInnerRect(), (TWinRect{2, 2, 125, 29}));
    ASSERT_EQ(everyKind.Regions().count(), RegionTypeCount);
    for (int kind = 0; kind < RegionTypeCount; ++kind) {
        const TRegionInfo *region = everyKind.Regions().GetItem(kind);
        EXPECT_EQ(region->Kind, kind);
        EXPECT_EQ(region->GetRect(), TLedRect::Create(2 + 10 * kind, 2, 8, 8));
        EXPECT_EQ(region->DisplayInfo().GetDisplayMode(), 6 + kind);
        EXPECT_EQ(region->DisplayInfo().GetStayTime(), 100 * kind);
    }
    EXPECT_EQ(everyKind.Regions().GetItem(4)->GetName(), QStringLiteral("炫彩字"));
    const TProgramInfo &empty = *first.Programs().GetItem(1);
    EXPECT_EQ(empty.GetPlayLength(), 45);
    EXPECT_EQ(empty.GetWeekDays(), 0x41);

    const TLedFactory &second = *list.GetItem(1);
    EXPECT_EQ(second.Id, 1);
    EXPECT_EQ(second.MonitorInfo().ColorMode(), 1);
    const TProgramInfo &timed = *second.Programs().GetItem(0);
    EXPECT_EQ(timed.GetPlayMode(), 2);
    EXPECT_EQ(timed.Regions().GetItem(0)->GetName(), QStringLiteral("滚动字幕"));
    EXPECT_EQ(timed.Regions().GetItem(0)->ColorMode, 1);

    const QString saved = file(QStringLiteral("saved.qvp"));
    GetProjectHandler().SaveToFile(list, saved);
    EXPECT_EQ(readFile(saved), golden);
}

TEST_F(ProjectFileTest, AnEmptyProjectIsSevenBytes)
{
    GetProjectHandler().SaveToFile(list, file());
    EXPECT_EQ(readFile(file()), QByteArray("\x02\x00\x00\x00\x00\x00\x00", 7));
    holdOneDisplay();
    GetProjectHandler().LoadFromFile(list, file());
    EXPECT_EQ(list.count(), 1) << "loading appends nothing";
}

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
    auto *region = static_cast<FakeRegion *>(list.GetItem(0)->Programs().GetItem(0)->Regions().GetItem(0));

    const QString nested = environment.path(QStringLiteral("a/b/c/nested.qvp"));
    GetProjectHandler().SaveToFile(list, nested);
    EXPECT_EQ(readFile(nested), golden);
    EXPECT_EQ(region->AfterSaves, 1);
}

TEST_F(ProjectFileTest, AFailedWriteLeavesTheOldFileAndRunsNoAfterSave)
{
    writeFile(file(), projectFile(sampleProject()));
    GetProjectHandler().LoadFromFile(list, file());
    auto *region = static_cast<FakeRegion *>(list.GetItem(0)->Programs().GetItem(0)->Regions().GetItem(0));
    const QByteArray before = readFile(file());
    list.GetItem(0)->Programs().GetItem(0)->SetName(QStringLiteral("改过的名字"));

    TProjectHandler handler;
    handler.SetContentWriter([](QIODevice &device, const QByteArray &content) {
        device.write(content.left(content.size() / 2));
        return false;
    });
    EXPECT_EQ(errorOf([&] { handler.SaveToFile(list, file()); }),
              QStringLiteral("保存工程失败！\r\n>>") + file());
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(region->AfterSaves, 0);
    EXPECT_EQ(QDir(environment.projectFolder()).entryList(QDir::Files), QStringList{QStringLiteral("sample.qvp")})
        << "no half-written file is left behind";
}

TEST_F(ProjectFileTest, AFolderThatCannotBeMadeIsReported)
{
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
              QStringLiteral("打开工程失败！"));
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

// --- Damaged files ---------------------------------------------------------

class DamagedProjectTest : public ProjectFileTest
{
protected:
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
    const QByteArray golden = projectFile(sampleProject());
    for (qsizetype length = 0; length < golden.size(); ++length) {
        QByteArray cut = golden.left(length);
        if (length >= 3)
            cut = withCheckBytes(cut);
        ASSERT_EQ(load(cut), Damaged) << "length " << length;
    }
}

TEST_F(DamagedProjectTest, AnyChangedByteAfterTheHeaderBreaksTheCheckBytes)
{
    const QByteArray golden = projectFile(sampleProject());
    for (qsizetype offset = 1; offset < golden.size(); offset += 7) {
        QByteArray changed = golden;
        changed[offset] = char(changed[offset] ^ 0x5A);
        ASSERT_EQ(load(changed), Damaged) << "offset " << offset;
    }
}

TEST_F(DamagedProjectTest, ChangedBytesWithValidCheckBytesLoadOrFailCleanly)
{
    const QByteArray golden = projectFile(sampleProject());
    for (qsizetype offset = 3; offset < golden.size(); offset += 2) {
        QByteArray changed = golden;
        changed[offset] = char(0xFF);
        const QString error = load(withCheckBytes(changed));
        ASSERT_TRUE(error.isEmpty() || error == Damaged) << "offset " << offset << ": " << error.toStdString();
    }
}

TEST_F(DamagedProjectTest, AWrongVersionIsReportedBeforeTheCheckBytes)
{
    QByteArray file = projectFile(sampleProject());
    file[0] = 1;
    file[5] = char(file[5] ^ 1);
    EXPECT_EQ(load(file), BadVersion);
}

struct DamagedFieldCase
{
    const char *name;
    std::function<void(QList<DisplayFields> &)> damage;
    std::function<void(QByteArray &)> patch; // on the file before the check bytes are computed
};

class DamagedFieldTest : public DamagedProjectTest, public ::testing::WithParamInterface<DamagedFieldCase>
{
};

TEST_P(DamagedFieldTest, GivesTheDamageErrorAndKeepsTheProject)
{
    QList<DisplayFields> project = sampleProject();
    if (GetParam().damage)
        GetParam().damage(project);
    QByteArray content = projectFile(project);
    if (GetParam().patch)
        GetParam().patch(content);
    EXPECT_EQ(load(withCheckBytes(content)), Damaged);
}

namespace {

// The offset of the first region entry of the first program of the first display.
constexpr qsizetype FirstRegionEntry = 7 + 4 + 622 + 4 + 138;

} // namespace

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
        DamagedFieldCase{"PayloadLengthPastTheEnd", {},
                         [](QByteArray &f) { f.replace(FirstRegionEntry + 4 + 153, 4, le32(1 << 30)); }}),
    [](const auto &info) { return std::string(info.param.name); });

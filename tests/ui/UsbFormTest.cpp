#include "CardRoadTestSupport.h"

#include "DCFBinaryFile.h"
#include "FullDisk.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "UsbForm.h"
#include "uImageMaker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtEndian>

using namespace CardRoadTest;

namespace {

const QString Success = QStringLiteral("文件已成功导入到U盘。");
const QString WriteFailed = QStringLiteral("导入U盘失败。");
const QString TooLarge = QStringLiteral("导入U盘失败，生成的内容大小超出卡得剩余容量。");

int word(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

int int32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// The failure prompt: the failure, then on its own line why.
QString failedBecause(const QString &reason)
{
    return WriteFailed + QLatin1Char('\n') + reason;
}

RemovableDrive fatDrive(const QString &mountPoint, const QString &fileSystem = QStringLiteral("vfat"))
{
    return {mountPoint, QStringLiteral("/dev/sdz1"), fileSystem, mountPoint + QStringLiteral(" (sdz1)")};
}

// An export window on a display, with the drives its lister reports.
class UsbWindow
{
public:
    UsbWindow(TLedFactory &display, QList<RemovableDrive> drives)
        : drives(std::move(drives)), window(nullptr, [this] { return this->drives; })
    {
        window.SetDisplay(&display);
        window.show();
    }

    template <typename Control>
    Control *control(const char *name)
    {
        return window.findChild<Control *>(QString::fromLatin1(name));
    }

    QString prompt() { return control<QLabel>("LabelPrompt")->text(); }
    bool showsFailure() { return control<QLabel>("ImageFail")->isVisible() && !control<QLabel>("ImageSuccess")->isVisible(); }
    bool showsSuccess() { return control<QLabel>("ImageSuccess")->isVisible() && !control<QLabel>("ImageFail")->isVisible(); }

    // Presses Export and waits until the window is usable again.
    bool exportFiles()
    {
        control<QPushButton>("btnExport")->click();
        return waitUntil([this] { return window.IsIdle(); });
    }

    QList<RemovableDrive> drives;
    TDlgUsbForm window;
};

struct LanguageCase
{
    int languageId;
    const char *notFat;
    const char *noDisk;
    const char *success;
};

const LanguageCase Languages[] = {
    {2052, "只能使用FAT或FAT32格式化的U盘！", "未找到U盘，请插入U盘！", "文件已成功导入到U盘。"},
    {1033, "Only USB disks formatted with FAT or FAT32 can be used!", "No USB disk found. Please insert a USB disk!",
     "The files were exported to the USB disk."},
};

class UsbExport : public testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::expectPinnedFontAvailable();
        ASSERT_TRUE(drive.isValid());
    }

    // Runs `check` in each shipped language on a project of its own, with
    // no message shown yet.
    void inEachLanguage(const std::function<void(const LanguageCase &, Project &)> &check)
    {
        for (const LanguageCase &language : Languages) {
            SCOPED_TRACE(language.languageId);
            TestSupport::ScopedShippedLanguage shipped(language.languageId);
            ASSERT_TRUE(shipped.loaded());
            boxes->messages.clear();
            Project project(environment, ProjectRecipe{});
            check(language, project);
        }
    }

    QString onDrive(const QString &name) const { return QDir(drive.path()).filePath(name); }
    QStringList filesOnDrive() const { return QDir(drive.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    Environment environment;
    ScopedUiServices boxes;
    QTemporaryDir drive;
};

// The container's members: [offset, end) and name, from its directory.
struct Member
{
    int begin, end;
    QString name;
};

QList<Member> membersOf(const QByteArray &container)
{
    const int count = word(container, 10);
    QList<Member> members;
    for (int i = 0; i < count; ++i) {
        const int entry = 12 + 20 * i;
        const int next = i + 1 < count ? int32(container, entry + 20) : int(container.size());
        members.append({int32(container, entry), next, QString::fromLatin1(container.mid(entry + 4, 16)).remove(QChar(0))});
    }
    return members;
}

} // namespace

// A project read from a file may hold a dynamic background that the card's
// model cannot show ("M8" of the test table has none).
TEST_F(UsbExport, ABackgroundTheCardCannotShowIsLeftOutAndTheUserToldOnce)
{
    ProjectRecipe recipe;
    recipe.addRegions = [](TProgramInfo &program, const QString &) {
        program.SetName(QStringLiteral("Morning"));
        program.SetDynamicBackgroundEnabled(true);
    };
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());

    EXPECT_EQ(usb.prompt(), Success);
    QStringList names;
    for (const Member &member : membersOf(readFile(onDrive("ALL.rcf"))))
        names.append(member.name);
    EXPECT_EQ(names, QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"}));
    ASSERT_EQ(boxes->messages.size(), 1);
    EXPECT_EQ(boxes->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(boxes->messages.at(0).text,
              QStringLiteral("该屏幕的控制卡不支持动态背景，节目“Morning”的动态背景没有包含在控制卡数据中。"));
}

TEST_F(UsbExport, WritesTheFileSetAsBuiltAndDeletesOldDeviceControlFiles)
{
    Project project(environment, ProjectRecipe{});
    for (const char *old : {"ALL.dcf", "ALL.dcx"}) {
        QFile file(onDrive(QString::fromLatin1(old)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("settings of an earlier export");
    }
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());

    EXPECT_EQ(usb.prompt(), Success);
    EXPECT_TRUE(usb.showsSuccess());
    EXPECT_EQ(filesOnDrive(), QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
    const QByteArray signFile = bytesOf(*SCFBinaryFile(project.sign(), false).MakeBuffer());
    EXPECT_EQ(readFile(onDrive("ALL.scf")), signFile);
    EXPECT_EQ(readFile(onDrive("ALL.scx")), signFile);

    RCFBinaryFile content(project.display(), BuildContext::BothWordOrders);
    const QByteArray big = readFile(onDrive("ALL.rcf"));
    const QByteArray little = readFile(onDrive("ALL.rcx"));
    EXPECT_EQ(big, bytesOf(*content.MakeBuffer()));
    content.UseSecondMembers = true;
    EXPECT_EQ(little, bytesOf(*content.MakeBuffer()));

    // The two containers differ only by the two bytes of words inside the
    // region files' matrices.
    ASSERT_EQ(big.size(), little.size());
    const QList<Member> members = membersOf(big);
    ASSERT_EQ(members.size(), 4);
    EXPECT_EQ(big.left(members.first().begin), little.left(members.first().begin)) << "header and directory";
    int swappedWords = 0;
    for (const Member &member : members) {
        const QByteArray a = big.mid(member.begin, member.end - member.begin);
        const QByteArray b = little.mid(member.begin, member.end - member.begin);
        if (!member.name.endsWith(QStringLiteral(".acf"))) {
            EXPECT_EQ(a, b) << member.name.toStdString();
            continue;
        }
        EXPECT_EQ(a.left(10), b.left(10)) << "the region file's header";
        for (int i = 10; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            ASSERT_LT(i + 1, a.size());
            EXPECT_TRUE(a[i] == b[i + 1] && a[i + 1] == b[i]) << member.name.toStdString() << " at " << i;
            ++swappedWords;
            ++i;
        }
    }
    EXPECT_GT(swappedWords, 0) << "the texts' words tell the orders apart";
}

// Every item kind becomes pages of the region file, and the same display
// exported again gives the same bytes.
TEST_F(UsbExport, APictureRegionOfEveryItemKindIsExportedAlikeEveryTime)
{
    const ScopedPictureLibrary library;
    ProjectRecipe recipe;
    recipe.texts = {};
    recipe.addRegions = addEveryItemKind;
    Project project(environment, recipe);
    QByteArray exported[2];
    for (QByteArray &container : exported) {
        QTemporaryDir target;
        UsbWindow usb(project.display(), {fatDrive(target.path())});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(usb.prompt(), Success);
        container = readFile(QDir(target.path()).filePath(QStringLiteral("ALL.rcf")));
    }
    EXPECT_EQ(exported[0], exported[1]);

    const QList<Member> members = membersOf(exported[0]);
    ASSERT_EQ(members.size(), 3);
    EXPECT_EQ(members[2].name, QStringLiteral("p0_r0.acf"));
    QByteArray fire;
    ASSERT_EQ(ResourceHelper::LoadLibraryPicture(9, 4, fire), 1);
    const int fireFrames = ImageMaker::GetFrameCount(PictureSource::FromData(fire, QStringLiteral("Fire_9_4")));
    // One page of text, the picture, three GIF frames and the library
    // picture's frames; the page count follows the region file's rectangle.
    EXPECT_EQ(word(exported[0], members[2].begin + 32), 1 + 1 + 3 + fireFrames);
}

TEST_F(UsbExport, APendingSettingAddsTheDeviceControlFileAndClearsItsCheckBox)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    auto *brightness = usb.control<QCheckBox>("chkAlertLight");
    EXPECT_FALSE(brightness->isChecked());
    brightness->setChecked(true);
    usb.control<QRadioButton>("optAutoLight")->setChecked(true);
    usb.control<QSpinBox>("edtLight")->setValue(9);
    ASSERT_TRUE(usb.exportFiles());

    EXPECT_EQ(usb.prompt(), Success);
    EXPECT_EQ(filesOnDrive(), QStringList({"ALL.dcf", "ALL.dcx", "ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
    const QByteArray settings = readFile(onDrive("ALL.dcf"));
    EXPECT_EQ(readFile(onDrive("ALL.dcx")), settings);
    EXPECT_EQ(settings, bytesOf(*DCFBinaryFile(project.sign()).MakeBuffer()));
    EXPECT_EQ(word(settings, 10), 384) << "automatic brightness";
    EXPECT_EQ(word(settings, 12), 9);
    EXPECT_FALSE(brightness->isChecked());
    EXPECT_EQ(project.sign().BrightnessState, 2) << "the state stays for the project";
    EXPECT_EQ(project.sign().ClockState, 0);
}

TEST_F(UsbExport, ContentAboveTheCardModelsMemoryIsRefusedAndNothingWritten)
{
    // One text region of nine pages of 1024 × 256 dots: about 295,000 bytes.
    for (const char *model : {"U256", "M8"}) {
        ProjectRecipe recipe;
        recipe.width = 1024;
        recipe.height = 256;
        recipe.cardModel = QString::fromLatin1(model);
        recipe.texts = {QString(1100, QLatin1Char('W'))};
        Project project(environment, recipe);
        QTemporaryDir target;
        UsbWindow usb(project.display(), {fatDrive(target.path())});
        ASSERT_TRUE(usb.exportFiles()) << model;

        const QStringList written = QDir(target.path()).entryList(QDir::Files);
        if (QLatin1String(model) == QLatin1String("U256")) {
            const std::int64_t size = RCFBinaryFile(project.display(), BuildContext::CardWordOrder).GetContentSize();
            EXPECT_GT(size, 256 * 1024);
            EXPECT_LT(size, 300000);
            EXPECT_EQ(usb.prompt(), TooLarge);
            EXPECT_TRUE(usb.showsFailure());
            EXPECT_TRUE(written.isEmpty());
        } else {
            EXPECT_EQ(usb.prompt(), Success) << "a card with the memory takes it";
            EXPECT_EQ(written.size(), 4);
        }
        EXPECT_TRUE(usb.control<QPushButton>("btnExport")->isEnabled()) << "usable again";
    }
}

namespace {

// The drive's files with their content.
QMap<QString, QByteArray> contentOf(const QString &folder)
{
    QMap<QString, QByteArray> content;
    const QDir drive(folder);
    for (const QString &name : drive.entryList(QDir::Files | QDir::Hidden | QDir::System))
        content.insert(name, readFile(drive.filePath(name)));
    return content;
}

// What an earlier export left on the drive, but for the file named.
QMap<QString, QByteArray> oldSetWithout(const QString &folder, const QString &missing)
{
    QMap<QString, QByteArray> old;
    for (const char *name : {"ALL.scf", "ALL.scx", "ALL.rcf", "ALL.rcx", "ALL.dcf", "ALL.dcx"}) {
        const QString file = QString::fromLatin1(name);
        if (file == missing)
            continue;
        old.insert(file, "old " + QByteArray(name));
        TestSupport::writeFile(QDir(folder).filePath(file), old.value(file));
    }
    return old;
}

struct WriteFailureCase
{
    const char *name;
    // A folder standing where this file goes.
    const char *blocked;
    bool brightnessPending;
};

void PrintTo(const WriteFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class UsbWriteFailures : public UsbExport, public testing::WithParamInterface<WriteFailureCase>
{
};

} // namespace

// The card would read a set that no project describes: the old set stays
// whole, and nothing of the new one is left.
TEST_P(UsbWriteFailures, LeaveTheOldSetAsItWasAndNeverShowSuccess)
{
    const WriteFailureCase &c = GetParam();
    Project project(environment, ProjectRecipe{});
    const QString blocked = onDrive(QString::fromLatin1(c.blocked));
    const QMap<QString, QByteArray> old = oldSetWithout(drive.path(), QString::fromLatin1(c.blocked));
    ASSERT_TRUE(QDir(drive.path()).mkdir(QString::fromLatin1(c.blocked)));
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    usb.control<QCheckBox>("chkAlertLight")->setChecked(c.brightnessPending);
    ASSERT_TRUE(usb.exportFiles());

    // The file that failed, and the system's words for why.
    EXPECT_EQ(usb.prompt(), failedBecause(QDir::toNativeSeparators(blocked) + QStringLiteral(": Is a directory")));
    EXPECT_TRUE(usb.showsFailure());
    EXPECT_EQ(contentOf(drive.path()), old);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(usb.control<QCheckBox>("chkAlertLight")->isChecked(), c.brightnessPending) << "nothing was applied";
}

INSTANTIATE_TEST_SUITE_P(Table, UsbWriteFailures,
                         testing::Values(WriteFailureCase{"FirstFile", "ALL.scf", false},
                                         WriteFailureCase{"LastContainerBeforeTheSettings", "ALL.rcx", true},
                                         WriteFailureCase{"NewSettingsFile", "ALL.dcx", true},
                                         WriteFailureCase{"OldSettingsFileThatCannotBeDeleted", "ALL.dcx", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A drive that fills up while the set is written: before its first file, and
// after its first files.
TEST_F(UsbExport, OnAFullDriveTheOldSetStaysAndTheUserIsTold)
{
    for (const qint64 room : {qint64(0), qint64(2 * 4096)}) {
        SCOPED_TRACE(room);
        TestSupport::FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString stick = QFileInfo(disk.path(QStringLiteral("filler"))).absolutePath();
        Project project(environment, ProjectRecipe{});
        UsbWindow usb(project.display(), {fatDrive(stick)});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(usb.prompt(), Success);
        disk.fill();
        QFile filler(disk.path(QStringLiteral("filler")));
        ASSERT_TRUE(filler.resize(filler.size() - room));
        const QMap<QString, QByteArray> before = contentOf(stick);

        // The next export adds a settings file and changes the sign file.
        usb.control<QCheckBox>("chkAlertLight")->setChecked(true);
        project.sign().LineBlanking += 1;
        ASSERT_TRUE(usb.exportFiles());

        EXPECT_TRUE(usb.prompt().startsWith(failedBecause(QDir::toNativeSeparators(stick) + QStringLiteral("/ALL."))))
            << usb.prompt().toStdString();
        EXPECT_TRUE(usb.prompt().endsWith(QStringLiteral(": No space left on device"))) << usb.prompt().toStdString();
        EXPECT_TRUE(usb.showsFailure());
        EXPECT_EQ(contentOf(stick), before);
        EXPECT_TRUE(usb.control<QCheckBox>("chkAlertLight")->isChecked());
    }
}

TEST_F(UsbExport, AFolderThatTakesNoFilesShowsFailure)
{
    // Nobody, not even root, creates files in the process file system.
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(QStringLiteral("/proc/self"))});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_TRUE(usb.prompt().startsWith(failedBecause(QStringLiteral("/proc/self/ALL.scf: "))))
        << usb.prompt().toStdString();
    EXPECT_TRUE(usb.showsFailure());
}

TEST_F(UsbExport, ADriveGoneBeforeTheFilesAreWrittenShowsItsMessage)
{
    Project project(environment, ProjectRecipe{});
    const QString gone = environment.path(QStringLiteral("unplugged"));
    UsbWindow usb(project.display(), {fatDrive(gone)});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), QStringLiteral("未找到U盘，请插入U盘。"));
    EXPECT_TRUE(usb.showsFailure());
    EXPECT_FALSE(QDir(gone).exists());
}

namespace {

// A machine whose removable disk "sdb" holds an exFAT, an NTFS and a FAT
// volume, each mounted on a folder of its own, as the mount table and sysfs
// describe them.
class ThreeVolumeStick
{
public:
    ThreeVolumeStick()
    {
        const QDir root(m_root.path());
        const QString disk = QStringLiteral("sys/block/sdb/");
        for (const char *partition : {"sdb1", "sdb2", "sdb3"})
            root.mkpath(disk + QString::fromLatin1(partition));
        TestSupport::writeFile(root.filePath(disk + QStringLiteral("removable")), "1\n");
        const QByteArray table = "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + QFile::encodeName(exfat.path())
            + " exfat rw 0 0\n/dev/sdb2 " + QFile::encodeName(ntfs.path()) + " fuseblk rw 0 0\n/dev/sdb3 "
            + QFile::encodeName(fat.path()) + " vfat rw 0 0\n";
        TestSupport::writeFile(root.filePath(QStringLiteral("mounts")), table);
    }

    QList<RemovableDrive> list() const
    {
        return RemovableDrives(QDir(m_root.path()).filePath(QStringLiteral("mounts")),
                               QDir(m_root.path()).filePath(QStringLiteral("sys/block")))
            .List();
    }

    QTemporaryDir exfat, ntfs, fat;

private:
    QTemporaryDir m_root;
};

} // namespace

// Every removable drive is offered, whatever its file system; only a FAT one
// takes the files, and the user learns why another does not.
TEST_F(UsbExport, EveryDriveIsOfferedAndOnlyAFatOneTakesTheFiles)
{
    inEachLanguage([&](const LanguageCase &language, Project &project) {
        const ThreeVolumeStick stick;
        UsbWindow usb(project.display(), stick.list());
        auto *drives = usb.control<QComboBox>("cmbUsbDrivers");
        ASSERT_EQ(drives->count(), 3);
        EXPECT_EQ(drives->itemText(0), stick.exfat.path() + QStringLiteral(" (sdb1)"));
        EXPECT_EQ(drives->itemText(1), stick.ntfs.path() + QStringLiteral(" (sdb2)"));
        EXPECT_EQ(drives->itemText(2), stick.fat.path() + QStringLiteral(" (sdb3)"));

        for (int notFat : {0, 1}) {
            drives->setCurrentIndex(notFat);
            ASSERT_TRUE(usb.exportFiles());
            ASSERT_EQ(boxes->messages.size(), notFat + 1);
            EXPECT_EQ(boxes->messages.last().icon, UiServices::Icon::Warning);
            EXPECT_EQ(boxes->messages.last().text, QString::fromUtf8(language.notFat));
        }
        drives->setCurrentIndex(2);
        ASSERT_TRUE(usb.exportFiles());
        EXPECT_EQ(usb.prompt(), QString::fromUtf8(language.success));
        EXPECT_EQ(boxes->messages.size(), 2);
        EXPECT_TRUE(QDir(stick.exfat.path()).isEmpty());
        EXPECT_TRUE(QDir(stick.ntfs.path()).isEmpty());
        EXPECT_EQ(QDir(stick.fat.path()).entryList(QDir::Files),
                  QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
    });
}

TEST_F(UsbExport, ExportWithoutADriveSaysThereIsNone)
{
    inEachLanguage([&](const LanguageCase &language, Project &project) {
        UsbWindow usb(project.display(), {});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(boxes->messages.size(), 1);
        EXPECT_EQ(boxes->messages.at(0).icon, UiServices::Icon::Warning);
        EXPECT_EQ(boxes->messages.at(0).text, QString::fromUtf8(language.noDisk));
        EXPECT_EQ(project.sign().BrightnessState, 0) << "nothing was applied";
    });
}

TEST_F(UsbExport, OnlyFatDrivesThatAreStillThereAreUsed)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path(), QStringLiteral("ntfs"))});
    ASSERT_TRUE(usb.exportFiles());
    ASSERT_EQ(boxes->messages.size(), 1);
    EXPECT_EQ(boxes->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(boxes->messages.at(0).text, QStringLiteral("只能使用FAT或FAT32格式化的U盘！"));

    usb.drives = {}; // pulled out after it was listed
    ASSERT_TRUE(usb.exportFiles());
    ASSERT_EQ(boxes->messages.size(), 2);
    EXPECT_EQ(boxes->messages.at(1).text, QStringLiteral("无法识别U盘的文件系统！"));
    EXPECT_TRUE(filesOnDrive().isEmpty());
    EXPECT_EQ(project.sign().BrightnessState, 0);
}

TEST_F(UsbExport, WithoutADriveTheWindowSaysSo)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {});
    EXPECT_EQ(usb.prompt(), QStringLiteral("未找到U盘，请插入U盘！"));
    EXPECT_TRUE(usb.showsFailure());

    usb.drives = {fatDrive(drive.path())};
    usb.control<QPushButton>("btnLoadUsbDrivers")->click();
    auto *drives = usb.control<QComboBox>("cmbUsbDrivers");
    ASSERT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->currentText(), drive.path() + QStringLiteral(" (sdz1)"));
}

TEST_F(UsbExport, CancelDuringTheBuildWritesNothingAndTheWindowClosesAfterwards)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    usb.control<QPushButton>("btnExport")->click();
    ASSERT_FALSE(usb.window.IsIdle());
    usb.window.close();
    usb.window.reject();
    EXPECT_TRUE(usb.window.isVisible()) << "no closing while the files are built";
    usb.control<QPushButton>("btnCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return usb.window.IsIdle(); }));

    EXPECT_EQ(usb.prompt(), QStringLiteral("取消导入U盘。"));
    EXPECT_TRUE(filesOnDrive().isEmpty());
    usb.control<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(usb.window.isVisible());
}

TEST_F(UsbExport, AFailingBuildEndsWithItsReasonAndAUsableWindow)
{
    Project project(environment, ProjectRecipe{});
    project.display().Programs().at(0)->Regions().at(0)->Kind = RegionType(RegionTypeCount);
    const QString reason = TestSupport::errorOf(
        [&] { RCFBinaryFile(project.display(), BuildContext::BothWordOrders).MakeBuffer(); });
    ASSERT_FALSE(reason.isEmpty());
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), failedBecause(reason));
    EXPECT_TRUE(usb.showsFailure());
    EXPECT_TRUE(filesOnDrive().isEmpty());
    EXPECT_TRUE(usb.control<QPushButton>("btnExport")->isEnabled());
}

TEST_F(UsbExport, OverlappingRegionsAreRefusedBeforeTheBuild)
{
    ProjectRecipe recipe;
    recipe.overlapping = true;
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_TRUE(usb.prompt().endsWith(QStringLiteral(":含有重叠区域。"))) << usb.prompt().toStdString();
    EXPECT_TRUE(filesOnDrive().isEmpty());
}

TEST_F(UsbExport, ShowsTheSignAndItsPendingSettings)
{
    ProjectRecipe recipe;
    recipe.setUpSign = [](TMonitorInfo &sign) {
        sign.ClockState = 2;
        sign.OnOffState = 1; // already sent to the card
    };
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    EXPECT_EQ(usb.control<QLabel>("txtMonitorSize")->text(), QStringLiteral("屏宽 128 点 屏高 32 点"));
    EXPECT_EQ(usb.control<QLabel>("txtMonitorBoardType")->text(),
              TSystemConfigHandler::Instance().GetScanSetCaption(project.sign().ScanSetInfo()) + QStringLiteral("，")
                  + project.sign().GetColorModeName());
    EXPECT_TRUE(usb.control<QCheckBox>("chkCheckTime")->isChecked());
    EXPECT_FALSE(usb.control<QCheckBox>("chkAlertLight")->isChecked());
    EXPECT_FALSE(usb.control<QCheckBox>("chkTimeOnOff")->isChecked());
}

TEST_F(UsbExport, ToTheBinFolder)
{
    Project project(environment, ProjectRecipe{});
    const QString binFolder = TSystemConfigHandler::Instance().GetBinFolder();
    ASSERT_TRUE(QDir().mkpath(binFolder));
    UsbWindow usb(project.display(), {});
    usb.window.btnExportToLocalClick();
    ASSERT_TRUE(waitUntil([&] { return usb.window.IsIdle(); }));
    EXPECT_EQ(usb.prompt(), Success);
    EXPECT_EQ(QDir(binFolder).entryList(QDir::Files),
              QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
}

TEST_F(UsbExport, InEnglish)
{
    ScopedEnglish english;
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {});
    EXPECT_EQ(usb.window.windowTitle(), QStringLiteral("Export to USB disk"));
    EXPECT_EQ(usb.control<QPushButton>("btnExport")->text(), QStringLiteral("Export"));
    EXPECT_EQ(usb.control<QCheckBox>("chkAlertLight")->text(), QStringLiteral("Brightness:"));
    EXPECT_EQ(usb.control<QLabel>("txtMonitorSize")->text(), QStringLiteral("Width 128 dots, height 32 dots"));
    EXPECT_EQ(usb.prompt(), QStringLiteral("No USB disk found. Please insert a USB disk!"));

    usb.drives = {fatDrive(drive.path())};
    usb.control<QPushButton>("btnLoadUsbDrivers")->click();
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), QStringLiteral("The files were exported to the USB disk."));
}

TEST_F(UsbExport, InEnglishAFailureSaysWhy)
{
    ScopedEnglish english;
    Project project(environment, ProjectRecipe{});
    project.display().Programs().at(0)->Regions().at(0)->Kind = RegionType(RegionTypeCount);
    const QString reason = TestSupport::errorOf(
        [&] { RCFBinaryFile(project.display(), BuildContext::BothWordOrders).MakeBuffer(); });
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), QStringLiteral("Exporting to the USB disk failed.\n") + reason);
}

TEST_F(UsbExport, InChineseTheDefaultScanSetShowsItsName)
{
    TestSupport::ScopedShippedLanguage chinese(2052);
    ASSERT_TRUE(chinese.loaded());
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {});
    EXPECT_EQ(usb.control<QLabel>("txtMonitorBoardType")->text(), QStringLiteral("标准扫描，单基色"));
}

TEST_F(UsbExport, ClocksDialsTimersAndTemperaturesAreExported)
{
    ProjectRecipe recipe;
    recipe.texts.clear();
    recipe.timeKinds = true;
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), Success);

    RCFBinaryFile content(project.display(), BuildContext::BothWordOrders);
    EXPECT_EQ(content.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf", "p0_r2.acf", "p0_r3.acf"}));
    EXPECT_EQ(readFile(onDrive("ALL.rcf")), bytesOf(*content.MakeBuffer()));
}

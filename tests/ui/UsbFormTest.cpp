/*
 * Drives the USB export window, and the export class beneath it, against temporary folders
 * presented as removable drives, and checks prompts, warnings and the files left behind. A typical
 * test builds a Project, opens a UsbWindow on it with a list of drives, presses Export and waits
 * until the window is idle before it looks at the outcome. Where bytes matter, the expected ones
 * come from calling the file builders directly. Later tests fill the drive, cut an export short or
 * plant a journal, and then compare what the folder holds with what it held before.
 */
#include "CardRoadTestSupport.h"

#include "DCFBinaryFile.h"
#include "DayCount.h"
#include "FileSetTestPeer.h"
#include "FullDisk.h"
#include "KilledWrite.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "UsbExport.h"
#include "UsbForm.h"
#include "uImageMaker.h"
#include "uModelClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtEndian>

#include <atomic>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace CardRoadTest;

namespace {

// These are the prompts in the language the fixture starts with; tests that switch the language
// spell out their own. TooLarge is a whole prompt, while WriteFailed is the first line to which
// failedBecause adds the reason.
const QString Success = QStringLiteral("文件已成功导入到U盘。");
const QString WriteFailed = QStringLiteral("导入U盘失败。");
const QString TooLarge = QStringLiteral("导入U盘失败，生成的内容大小超出卡得剩余容量。");

// Reads an unsigned little-endian word, 0 to 65535: the bytes 80 01 give 0x0180 = 384. The range
// is not checked here, so offset + 2 must not exceed the size.
int word(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Works like word on four bytes and keeps the sign; membersOf reads the member offsets with it.
int int32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Gives the room a file takes in blocks of 4096 bytes: 0 stays 0, 1 and 4096 both give 4096, and
// 4097 gives 8192.
qint64 roundUpTo4k(qint64 bytes)
{
    return (bytes + 4095) / 4096 * 4096;
}

// The failure prompt: the failure, then on its own line why.
QString failedBecause(const QString &reason)
{
    return WriteFailed + QLatin1Char('\n') + reason;
}

// The default type, vfat, is one the window accepts; tests pass "ntfs" to be refused. The last
// value is the label shown in the list of drives, the mount point followed by " (sdz1)".
// NativeMountPoint is not given here, and the one test that needs it sets it afterwards.
RemovableDrive fatDrive(const QString &mountPoint, const QString &fileSystem = QStringLiteral("vfat"))
{
    return {mountPoint, QStringLiteral("/dev/sdz1"), fileSystem, mountPoint + QStringLiteral(" (sdz1)")};
}

// An export window on a display, with the drives its lister reports.
class UsbWindow
{
public:
    // The lister returns the member at the time of each call, so a test that assigns usb.drives
    // later changes what the window finds the next time it asks. It has to say this->drives,
    // because plain drives names the constructor's parameter here, which has already been moved
    // from.
    UsbWindow(TLedFactory &display, QList<RemovableDrive> drives)
        : drives(std::move(drives)), window(nullptr, [this] { return this->drives; })
    {
        window.SetDisplay(&display);
        window.show();
    }

    // Finds a control by its type and object name and gives null when there is none. The callers
    // use the result unchecked, so the names in these tests have to match the object names in the
    // form.
    template <typename Control>
    Control *control(const char *name)
    {
        return window.findChild<Control *>(QString::fromLatin1(name));
    }

    QString prompt() { return control<QLabel>("LabelPrompt")->text(); }
    // Both this and showsSuccess ask for exactly one of the two icons, so neither is true while
    // both or none are shown. isVisible is also false for a child of a hidden window, which is why
    // the constructor shows the window.
    bool showsFailure() { return control<QLabel>("ImageFail")->isVisible() && !control<QLabel>("ImageSuccess")->isVisible(); }
    bool showsSuccess() { return control<QLabel>("ImageSuccess")->isVisible() && !control<QLabel>("ImageFail")->isVisible(); }

    // Presses Export and waits until the window is usable again.
    bool exportFiles()
    {
        // A true result means only that the window is idle again. Refused and failed exports give
        // true as well, so the callers go on to check the prompt, the icons, the messages or the
        // files.
        control<QPushButton>("btnExport")->click();
        return waitUntil("the export to end", [this] { return window.IsIdle(); });
    }

    // Declared before the window because the window's lister reads it: members are built in this
    // order and destroyed in reverse, so the list exists for as long as the window can ask for it.
    QList<RemovableDrive> drives;
    TDlgUsbForm window;
};

// The texts are kept as UTF-8 bytes, and the tests turn them into strings with QString::fromUtf8.
struct LanguageCase
{
    int languageId;
    const char *notFat; // %1: the file system the drive has
    const char *noDisk;
    const char *success;
};

// 2052 and 1033 are the Windows identifiers for simplified Chinese and US English. The noDisk text
// serves twice: as the warning when Export is pressed without a drive, and as the prompt while the
// list is empty.
const LanguageCase Languages[] = {
    {2052, "这个U盘的文件系统是%1：只能使用FAT或FAT32格式化的U盘！", "未找到U盘，请插入U盘！", "文件已成功导入到U盘。"},
    {1033, "This USB disk is formatted with %1: only USB disks formatted with FAT or FAT32 can be used!",
     "No USB disk found. Please insert a USB disk!",
     "The files were exported to the USB disk."},
};

// Gives each test an environment, a recorder for the message boxes and an empty folder that plays
// the drive. The environment is declared first, so it is there before the other members and
// outlasts them.
class UsbExportWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // Page counts and content sizes depend on how wide the text runs, so the tests need the
        // one font their numbers were worked out with.
        TestSupport::expectPinnedFontAvailable();
        ASSERT_TRUE(drive.isValid());
    }

    // Runs `check` in each shipped language on a project of its own, with
    // no message shown yet.
    void inEachLanguage(const std::function<void(const LanguageCase &, Project &)> &check)
    {
        // The language is loaded before the project is made and is dropped after it, as both live
        // for one round of the loop. The drive folder belongs to the fixture and is not emptied
        // between the rounds, so a check that exports to it finds the first language's files there
        // in the second round.
        for (const LanguageCase &language : Languages) {
            SCOPED_TRACE(language.languageId);
            TestSupport::ScopedShippedLanguage shipped(language.languageId);
            ASSERT_TRUE(shipped.loaded());
            // The recorder lasts for the whole test. Without this, the messages of the first
            // language would be counted in the second, and checks for exactly one message would
            // fail.
            boxes->messages.clear();
            Project project(environment, ProjectRecipe{});
            check(language, project);
        }
    }

    QString onDrive(const QString &name) const { return QDir(drive.path()).filePath(name); }
    // QDir sorts by name unless told otherwise, so the expected lists are alphabetical. Folders
    // are listed too, which lets an unexpected one show up.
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

// The word at offset 10 is the number of members, and the directory follows at offset 12 with 20
// bytes for each: a four-byte start and a sixteen-byte name. Four members therefore have entries
// at 12, 32, 52 and 72, and the directory ends at 92.
QList<Member> membersOf(const QByteArray &container)
{
    const int count = word(container, 10);
    QList<Member> members;
    for (int i = 0; i < count; ++i) {
        const int entry = 12 + 20 * i;
        // No length is stored in the entry as read here, so a member ends where the next one
        // starts, and the last one ends with the container. This holds only while the members lie
        // in directory order without gaps.
        const int next = i + 1 < count ? int32(container, entry + 20) : int(container.size());
        // The name field has a fixed width, and the NUL bytes that fill it up are dropped so that
        // names compare equal to plain strings.
        members.append({int32(container, entry), next, QString::fromLatin1(container.mid(entry + 4, 16)).remove(QChar(0))});
    }
    return members;
}

} // namespace

// A project read from a file may hold a dynamic background that the card's
// model cannot show ("M8" of the test table has none).
TEST_F(UsbExportWindow, ABackgroundTheCardCannotShowIsLeftOutAndTheUserToldOnce)
{
    // The hook receives the program while the project is being built. Here it adds no region and
    // only switches on the background; the two region files expected below come from the recipe's
    // own texts.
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
    // The exact list, in directory order, shows that leaving out the background adds no member and
    // costs none of the others.
    EXPECT_EQ(names, QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf"}));
    // The content goes out twice, as ALL.rcf and ALL.rcx, but the user must get a single warning.
    ASSERT_EQ(boxes->messages.size(), 1);
    EXPECT_EQ(boxes->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(boxes->messages.at(0).text,
              QStringLiteral("该屏幕的控制卡不支持动态背景，节目“Morning”的动态背景没有包含在控制卡数据中。"));
}

// No setting is pending here, so the export writes no ALL.dcf and ALL.dcx. Those of an earlier
// export must then go, or the drive would hold old settings beside the new content.
TEST_F(UsbExportWindow, WritesTheFileSetAsBuiltAndDeletesOldDeviceControlFiles)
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
    // The sign file is the same under both names, unlike the containers, which differ in word
    // order.
    const QByteArray signFile = bytesOf(*SCFBinaryFile(project.sign(), false).MakeBuffer());
    EXPECT_EQ(readFile(onDrive("ALL.scf")), signFile);
    EXPECT_EQ(readFile(onDrive("ALL.scx")), signFile);

    RCFBinaryFile content(project.display(), BuildContext::BothWordOrders);
    const QByteArray big = readFile(onDrive("ALL.rcf"));
    const QByteArray little = readFile(onDrive("ALL.rcx"));
    EXPECT_EQ(big, bytesOf(*content.MakeBuffer()));
    // The flag selects which word order MakeBuffer puts out: unset it gives the bytes of ALL.rcf,
    // set it gives those of ALL.rcx.
    content.UseSecondMembers = true;
    EXPECT_EQ(little, bytesOf(*content.MakeBuffer()));

    // The two containers differ only by the two bytes of words inside the
    // region files' matrices.
    ASSERT_EQ(big.size(), little.size());
    const QList<Member> members = membersOf(big);
    ASSERT_EQ(members.size(), 4);
    // Everything before the first member is header and directory. Equal bytes here also mean equal
    // offsets, so the member ranges read from the first container can be used to cut up the
    // second.
    EXPECT_EQ(big.left(members.first().begin), little.left(members.first().begin)) << "header and directory";
    int swappedWords = 0;
    for (const Member &member : members) {
        const QByteArray a = big.mid(member.begin, member.end - member.begin);
        const QByteArray b = little.mid(member.begin, member.end - member.begin);
        // Only the region files hold matrices with words to swap, so the other members have to be
        // identical in both containers.
        if (!member.name.endsWith(QStringLiteral(".acf"))) {
            EXPECT_EQ(a, b) << member.name.toStdString();
            continue;
        }
        EXPECT_EQ(a.left(10), b.left(10)) << "the region file's header";
        // Walks both files in step. Where they differ, the two bytes at that place must be each
        // other's swap: 12 34 in one needs 34 12 in the other. Words with two equal bytes, such as
        // 00 00, look the same in both orders and are passed over.
        for (int i = 10; i < a.size(); ++i) {
            if (a[i] == b[i])
                continue;
            // A difference in the very last byte has no partner to be swapped with, and the next
            // line would read past the end.
            ASSERT_LT(i + 1, a.size());
            EXPECT_TRUE(a[i] == b[i + 1] && a[i + 1] == b[i]) << member.name.toStdString() << " at " << i;
            ++swappedWords;
            // Steps over the second byte of the pair. Without it the loop would take that byte for
            // the start of another pair and compare it with the byte after it.
            ++i;
        }
    }
    // Without at least one swapped word, two containers in the same order would pass the loop
    // above.
    EXPECT_GT(swappedWords, 0) << "the texts' words tell the orders apart";
}

// Every item kind becomes pages of the region file, and the same display
// exported again gives the same bytes.
TEST_F(UsbExportWindow, APictureRegionOfEveryItemKindIsExportedAlikeEveryTime)
{
    // Made before the project and kept to the end, so the library picture can be found while the
    // project is built, while it is exported, and when the test loads it below.
    const ScopedPictureLibrary library;
    ProjectRecipe recipe;
    // With no texts, the region that addEveryItemKind adds is the only one and gets the name
    // p0_r0.acf.
    recipe.texts = {};
    recipe.addRegions = addEveryItemKind;
    Project project(environment, recipe);
    QByteArray exported[2];
    // Each round has a folder and a window of its own, so the second export cannot profit from
    // anything the first left there. The container is read inside the loop because the folder is
    // deleted at the end of the round.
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
    // The number of frames is taken from the picture itself, so the sum below stays right if the
    // picture changes. With 8 frames, for example, the region would need 1 + 1 + 3 + 8 = 13 pages.
    const int fireFrames = ImageMaker::GetFrameCount(PictureSource::FromData(fire, QStringLiteral("Fire_9_4")));
    // One page of text, the picture, three GIF frames and the library
    // picture's frames; the page count follows the region file's rectangle.
    EXPECT_EQ(word(exported[0], members[2].begin + 32), 1 + 1 + 3 + fireFrames);
}

// Ticking the box makes the setting pending, and the controls beside it supply the value. After a
// successful export the box is cleared, so the next export from this window does not send the
// setting again.
TEST_F(UsbExportWindow, APendingSettingAddsTheDeviceControlFileAndClearsItsCheckBox)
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
    // The expected file is built from the sign after the export, so it matches only if the export
    // stored the chosen values in the sign.
    EXPECT_EQ(settings, bytesOf(*DCFBinaryFile(project.sign()).MakeBuffer()));
    EXPECT_EQ(word(settings, 10), 384) << "automatic brightness";
    EXPECT_EQ(word(settings, 12), 9);
    EXPECT_FALSE(brightness->isChecked());
    // State 2 means the setting waits to be sent. The export clears the box but leaves the state,
    // and the clock, whose box was not ticked, stays at 0.
    EXPECT_EQ(project.sign().BrightnessState, 2) << "the state stays for the project";
    EXPECT_EQ(project.sign().ClockState, 0);
}

// A page of 1024 × 256 dots at one bit each takes 32,768 bytes, so nine pages take 294,912. That
// is above 256 × 1024 = 262,144, and the same project is refused for "U256" and accepted for "M8".
TEST_F(UsbExportWindow, ContentAboveTheCardModelsMemoryIsRefusedAndNothingWritten)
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
        // The loop variable is a plain char pointer, and comparing it directly would compare
        // addresses and not text.
        if (QLatin1String(model) == QLatin1String("U256")) {
            // These bounds make sure that the size is what they say before the prompt is judged.
            // If a font change altered the number of pages, they would fail first and point to the
            // cause.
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
    // Only files are read, so a folder put in the place of a file does not appear in the map.
    // Hidden and system files are included so that nothing an export leaves behind escapes the
    // comparison.
    for (const QString &name : drive.entryList(QDir::Files | QDir::Hidden | QDir::System))
        content.insert(name, readFile(drive.filePath(name)));
    return content;
}

// What an earlier export left on the drive, but for the file named.
QMap<QString, QByteArray> oldSetWithout(const QString &folder, const QString &missing)
{
    // Writes the old files to the folder and also returns them as a map, ready to be compared with
    // contentOf later. A name that is none of the six leaves no gap, and the whole set is written.
    QMap<QString, QByteArray> old;
    for (const char *name : {"ALL.scf", "ALL.scx", "ALL.rcf", "ALL.rcx", "ALL.dcf", "ALL.dcx"}) {
        const QString file = QString::fromLatin1(name);
        if (file == missing)
            continue;
        // Each file holds its own name, so a file that ended up under another's name would show.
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
    // Decides what the export does with the two settings files: with a brightness pending it
    // writes new ones, otherwise it deletes the old ones.
    bool brightnessPending;
};

// GoogleTest calls this to show the parameter in its reports and would print raw bytes without it.
// It is found through the type's namespace, so it has to stay beside the struct.
void PrintTo(const WriteFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

// Adds only the parameter interface, because the fixture already derives from testing::Test, and
// TestWithParam would bring in that base a second time.
class UsbWriteFailures : public UsbExportWindow, public testing::WithParamInterface<WriteFailureCase>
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
    // The blocked name is left out of the old set so that a folder can be made there. A folder
    // stops a write, a rename over it and a delete, and it does so for root too, which missing
    // permissions would not.
    const QMap<QString, QByteArray> old = oldSetWithout(drive.path(), QString::fromLatin1(c.blocked));
    ASSERT_TRUE(QDir(drive.path()).mkdir(QString::fromLatin1(c.blocked)));
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    usb.control<QCheckBox>("chkAlertLight")->setChecked(c.brightnessPending);
    ASSERT_TRUE(usb.exportFiles());

    // The file that failed, and the system's words for why.
    EXPECT_EQ(usb.prompt(), failedBecause(QDir::toNativeSeparators(blocked) + QStringLiteral(": Is a directory")));
    EXPECT_TRUE(usb.showsFailure());
    // The files must match byte for byte, with no temporary file or journal added. The folder is
    // not in the map, so it gets a check of its own.
    EXPECT_EQ(contentOf(drive.path()), old);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(usb.control<QCheckBox>("chkAlertLight")->isChecked(), c.brightnessPending) << "nothing was applied";
}

// ALL.dcx appears twice because it can fail in two ways: with the brightness pending a new file
// cannot be put there, and without it the old one cannot be removed. The case names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, UsbWriteFailures,
                         testing::Values(WriteFailureCase{"FirstFile", "ALL.scf", false},
                                         WriteFailureCase{"LastContainerBeforeTheSettings", "ALL.rcx", true},
                                         WriteFailureCase{"NewSettingsFile", "ALL.dcx", true},
                                         WriteFailureCase{"OldSettingsFileThatCannotBeDeleted", "ALL.dcx", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A drive that fills up while the set is written: before its first file, and
// after its first files.
TEST_F(UsbExportWindow, OnAFullDriveTheOldSetStaysAndTheUserIsTold)
{
    // The two rounds leave no room at all and room for two blocks of 4096 bytes. Where no small
    // disk can be mounted, the whole test is skipped, not just the round.
    for (const qint64 room : {qint64(0), qint64(2 * 4096)}) {
        SCOPED_TRACE(room);
        TestSupport::FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        const QString stick = QFileInfo(disk.path(QStringLiteral("filler"))).absolutePath();
        Project project(environment, ProjectRecipe{});
        // The first export, made while there is room, leaves a real set on the disk. That is the
        // set the second export must not harm.
        UsbWindow usb(project.display(), {fatDrive(stick)});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(usb.prompt(), Success);
        disk.fill();
        QFile filler(disk.path(QStringLiteral("filler")));
        // Shortening the file that fills the disk gives back exactly the room wanted for this
        // round.
        ASSERT_TRUE(filler.resize(filler.size() - room));
        const QMap<QString, QByteArray> before = contentOf(stick);

        // The next export adds a settings file and changes the sign file.
        usb.control<QCheckBox>("chkAlertLight")->setChecked(true);
        // Makes the new sign file differ from the one on the disk, so that a file replaced by
        // mistake would show in the comparison. The settings files have no old counterpart, so the
        // new set needs more blocks than the old one would give back.
        project.sign().LineBlanking += 1;
        ASSERT_TRUE(usb.exportFiles());

        // Not even without the old files does the new set fit: nothing is touched.
        EXPECT_TRUE(usb.prompt().startsWith(failedBecause(QStringLiteral("U盘空间不足：这些文件需要 "))))
            << usb.prompt().toStdString();
        EXPECT_TRUE(usb.showsFailure());
        EXPECT_EQ(contentOf(stick), before);
        // The brightness was not written, so its box has to stay ticked for the next try.
        EXPECT_TRUE(usb.control<QCheckBox>("chkAlertLight")->isChecked());
    }
}

TEST_F(UsbExportWindow, AFolderThatTakesNoFilesShowsFailure)
{
    // Nobody, not even root, creates files in the process file system.
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(QStringLiteral("/proc/self"))});
    ASSERT_TRUE(usb.exportFiles());
    // ALL.scf is named because it is the first file to be written. Only the start of the prompt is
    // compared, as the system's own words for the error follow.
    EXPECT_TRUE(usb.prompt().startsWith(failedBecause(QStringLiteral("/proc/self/ALL.scf: "))))
        << usb.prompt().toStdString();
    EXPECT_TRUE(usb.showsFailure());
}

TEST_F(UsbExportWindow, ADriveGoneBeforeTheFilesAreWrittenShowsItsMessage)
{
    Project project(environment, ProjectRecipe{});
    // The path is never created, though the lister goes on reporting it. The drive therefore
    // passes the check when Export is pressed and is missed only later.
    const QString gone = environment.path(QStringLiteral("unplugged"));
    UsbWindow usb(project.display(), {fatDrive(gone)});
    ASSERT_TRUE(usb.exportFiles());
    // This prompt ends in a full stop and stands without the usual failure line. The text for an
    // empty list of drives is a different one and ends in an exclamation mark.
    EXPECT_EQ(usb.prompt(), QStringLiteral("未找到U盘，请插入U盘。"));
    EXPECT_TRUE(usb.showsFailure());
    // Creating the missing folder would put the files on the system disk, so the export must not
    // do that.
    EXPECT_FALSE(QDir(gone).exists());
}

namespace {

// A machine whose removable disk "sdb" holds an exFAT, an NTFS and a FAT
// volume, each mounted on a folder of its own, as the mount table and sysfs
// describe them.
class ThreeVolumeStick
{
public:
    // Writes a small copy of the two sources the lister reads: a sys/block tree in which sdb is
    // marked removable and has three partitions, and a mount table. The table also names
    // /dev/sda1, which has no entry in the tree and must not be offered.
    ThreeVolumeStick()
    {
        const QDir root(m_root.path());
        const QString disk = QStringLiteral("sys/block/sdb/");
        for (const char *partition : {"sdb1", "sdb2", "sdb3"})
            root.mkpath(disk + QString::fromLatin1(partition));
        TestSupport::writeFile(root.filePath(disk + QStringLiteral("removable")), "1\n");
        // Each line gives device, mount point, type, options and two numbers. The NTFS volume is
        // entered as fuseblk, the type Linux reports for NTFS mounted through a FUSE driver.
        const QByteArray table = "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + QFile::encodeName(exfat.path())
            + " exfat rw 0 0\n/dev/sdb2 " + QFile::encodeName(ntfs.path()) + " fuseblk rw 0 0\n/dev/sdb3 "
            + QFile::encodeName(fat.path()) + " vfat rw 0 0\n";
        TestSupport::writeFile(root.filePath(QStringLiteral("mounts")), table);
    }

    // Reads the two sources anew on each call and hands the lister their paths, so the drives of
    // the machine running the test play no part.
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
TEST_F(UsbExportWindow, EveryDriveIsOfferedAndOnlyAFatOneTakesTheFiles)
{
    inEachLanguage([&](const LanguageCase &language, Project &project) {
        const ThreeVolumeStick stick;
        UsbWindow usb(project.display(), stick.list());
        auto *drives = usb.control<QComboBox>("cmbUsbDrivers");
        ASSERT_EQ(drives->count(), 3);
        EXPECT_EQ(drives->itemText(0), stick.exfat.path() + QStringLiteral(" (sdb1)"));
        EXPECT_EQ(drives->itemText(1), stick.ntfs.path() + QStringLiteral(" (sdb2)"));
        EXPECT_EQ(drives->itemText(2), stick.fat.path() + QStringLiteral(" (sdb3)"));

        // Each refused drive adds one warning, so there is one after index 0 and two after index
        // 1. The successful export that follows must not add a third.
        for (int notFat : {0, 1}) {
            drives->setCurrentIndex(notFat);
            ASSERT_TRUE(usb.exportFiles());
            ASSERT_EQ(boxes->messages.size(), notFat + 1);
            EXPECT_EQ(boxes->messages.last().icon, UiServices::Icon::Warning);
            // The name of the file system is taken from the lister and put in capitals, because
            // for the volume entered as fuseblk it depends on what the lister makes of it.
            EXPECT_EQ(boxes->messages.last().text,
                      QString::fromUtf8(language.notFat).arg(stick.list().at(notFat).FileSystem.toUpper()));
        }
        drives->setCurrentIndex(2);
        ASSERT_TRUE(usb.exportFiles());
        EXPECT_EQ(usb.prompt(), QString::fromUtf8(language.success));
        EXPECT_EQ(boxes->messages.size(), 2);
        // The refused drives must stay empty even after the export to the FAT volume has gone
        // through.
        EXPECT_TRUE(QDir(stick.exfat.path()).isEmpty());
        EXPECT_TRUE(QDir(stick.ntfs.path()).isEmpty());
        EXPECT_EQ(QDir(stick.fat.path()).entryList(QDir::Files),
                  QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
    });
}

TEST_F(UsbExportWindow, ExportWithoutADriveSaysThereIsNone)
{
    inEachLanguage([&](const LanguageCase &language, Project &project) {
        UsbWindow usb(project.display(), {});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(boxes->messages.size(), 1);
        EXPECT_EQ(boxes->messages.at(0).icon, UiServices::Icon::Warning);
        EXPECT_EQ(boxes->messages.at(0).text, QString::fromUtf8(language.noDisk));
        // The refusal comes before any setting is taken over into the sign.
        EXPECT_EQ(project.sign().BrightnessState, 0) << "nothing was applied";
    });
}

// The warning names the drive's file system, so the user knows it is the
// format and not the drive that is wrong.
TEST_F(UsbExportWindow, ADriveOfAnotherFileSystemIsNamedInEachLanguage)
{
    // The drive's type "ntfs" has to appear in capitals in the message, as the expected text
    // shows.
    inEachLanguage([&](const LanguageCase &language, Project &project) {
        UsbWindow usb(project.display(), {fatDrive(drive.path(), QStringLiteral("ntfs"))});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(boxes->messages.size(), 1);
        EXPECT_EQ(boxes->messages.at(0).text, QString::fromUtf8(language.notFat).arg(QStringLiteral("NTFS")));
    });
}

TEST_F(UsbExportWindow, OnlyFatDrivesThatAreStillThereAreUsed)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path(), QStringLiteral("ntfs"))});
    ASSERT_TRUE(usb.exportFiles());
    ASSERT_EQ(boxes->messages.size(), 1);
    EXPECT_EQ(boxes->messages.at(0).icon, UiServices::Icon::Warning);
    EXPECT_EQ(boxes->messages.at(0).text, QStringLiteral("这个U盘的文件系统是NTFS：只能使用FAT或FAT32格式化的U盘！"));

    // The window's own list still shows the drive. The next export asks the lister again, finds
    // the drive gone, and names it by its label instead of saying that there are no drives at all.
    usb.drives = {}; // pulled out after it was listed
    ASSERT_TRUE(usb.exportFiles());
    ASSERT_EQ(boxes->messages.size(), 2);
    EXPECT_EQ(boxes->messages.at(1).text,
              QStringLiteral("U盘“%1 (sdz1)”已被拔出。请重新插入U盘，再点“检测设备”。").arg(drive.path()));
    EXPECT_TRUE(filesOnDrive().isEmpty());
    EXPECT_EQ(project.sign().BrightnessState, 0);
}

// A stick pulled after an export: the window says it is gone, and the
// success of the export before no longer stands beside that.
TEST_F(UsbExportWindow, AStickPulledAfterAnExportIsSaidToBeGoneAndTheOldOutcomeGoes)
{
    inEachLanguage([&](const LanguageCase &language, Project &project) {
        UsbWindow usb(project.display(), {fatDrive(drive.path())});
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(usb.prompt(), QString::fromUtf8(language.success));

        // The folder itself stays on disk, and only the lister stops reporting it. What counts for
        // the window is the list of drives and not whether the path still exists.
        usb.drives = {};
        ASSERT_TRUE(usb.exportFiles());
        ASSERT_EQ(boxes->messages.size(), 1);
        EXPECT_TRUE(boxes->messages.at(0).text.contains(drive.path())) << boxes->messages.at(0).text.toStdString();
        EXPECT_FALSE(usb.showsSuccess());
        EXPECT_EQ(usb.prompt(), QString::fromUtf8(language.noDisk)) << "the list shows there is no stick now";
        // The refused export also refreshes the list, so the drive that is gone cannot be chosen
        // again.
        EXPECT_EQ(usb.control<QComboBox>("cmbUsbDrivers")->count(), 0);
    });
}

// "System time" writes the moment of the export, and the fields show it
// running; a time typed in stands still.
TEST_F(UsbExportWindow, TheSystemTimeRunsUntilATimeIsTypedIn)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(7, 8, 9));
    std::atomic<qint64> secondsLater{0};
    const ModelClock::Source previous = ModelClock::Install([&] { return start.addSecs(secondsLater); });
    // Locals are destroyed in reverse order: first the window and the project, then the guard puts
    // the old clock back, and only then do start and secondsLater end, which the installed clock
    // holds by reference.
    const auto clockBack = qScopeGuard([&] { ModelClock::Install(previous); });
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    auto *date = usb.control<QDateEdit>("dtDate");
    auto *time = usb.control<QTimeEdit>("dtTime");
    ASSERT_TRUE(usb.control<QRadioButton>("optAutoTiming")->isChecked());
    EXPECT_EQ(QDateTime(date->date(), time->time()), start);

    // A day and five seconds, so the date has to move as well as the time: the fields must show 6
    // March 2024, 07:08:14.
    secondsLater = 24 * 3600 + 5;
    EXPECT_TRUE(waitUntil("the time fields to run with the clock", [&] { return QDateTime(date->date(), time->time()) == start.addSecs(24 * 3600 + 5); }))
        << "the fields run with the clock";

    // Changing the field counts as typing a time, and the window switches from the system time to
    // the manual setting by itself.
    time->setTime(QTime(12, 0, 0));
    EXPECT_TRUE(usb.control<QRadioButton>("optManulTiming")->isChecked());
    // Had the fields gone on running, the time would now turn to 07:08:09. The check watches for
    // half a second, since one look right away could come before the next update.
    secondsLater = 2 * 24 * 3600;
    EXPECT_TRUE(TestSupport::staysFalse([&] { return time->time() != QTime(12, 0, 0); }, 500)) << "a typed time stands";
}

TEST_F(UsbExportWindow, WithoutADriveTheWindowSaysSo)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {});
    EXPECT_EQ(usb.prompt(), QStringLiteral("未找到U盘，请插入U盘！"));
    EXPECT_TRUE(usb.showsFailure());

    // A changed list alone does nothing to the open window. The button makes it ask the lister
    // again and fill the box.
    usb.drives = {fatDrive(drive.path())};
    usb.control<QPushButton>("btnLoadUsbDrivers")->click();
    auto *drives = usb.control<QComboBox>("cmbUsbDrivers");
    ASSERT_EQ(drives->count(), 1);
    EXPECT_EQ(drives->currentText(), drive.path() + QStringLiteral(" (sdz1)"));
}

TEST_F(UsbExportWindow, CancelDuringTheBuildWritesNothingAndTheWindowClosesAfterwards)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    usb.control<QPushButton>("btnExport")->click();
    // The click returns while the files are still being built, which gives the test time to try
    // closing the window. Both ways of closing must be ignored until the export has ended.
    ASSERT_FALSE(usb.window.IsIdle());
    usb.window.close();
    usb.window.reject();
    EXPECT_TRUE(usb.window.isVisible()) << "no closing while the files are built";
    // The same button has two meanings: during an export it cancels it, and in an idle window it
    // closes the window, as the second click below shows.
    usb.control<QPushButton>("btnCancel")->click();
    ASSERT_TRUE(waitUntil("the export to end", [&] { return usb.window.IsIdle(); }));

    EXPECT_EQ(usb.prompt(), QStringLiteral("取消导入U盘。"));
    EXPECT_TRUE(filesOnDrive().isEmpty());
    usb.control<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(usb.window.isVisible());
}

TEST_F(UsbExportWindow, AFailingBuildEndsWithItsReasonAndAUsableWindow)
{
    Project project(environment, ProjectRecipe{});
    // This value makes the building of the content fail. The error text is then fetched from the
    // builder itself, so the test does not depend on its wording.
    project.display().Programs().at(0)->Regions().at(0)->Kind = RegionType(RegionTypeCount);
    const QString reason = TestSupport::errorOf(
        [&] { RCFBinaryFile(project.display(), BuildContext::BothWordOrders).MakeBuffer(); });
    // An empty reason would mean that the build did not fail, and the rest of the test would prove
    // nothing.
    ASSERT_FALSE(reason.isEmpty());
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), failedBecause(reason));
    EXPECT_TRUE(usb.showsFailure());
    EXPECT_TRUE(filesOnDrive().isEmpty());
    EXPECT_TRUE(usb.control<QPushButton>("btnExport")->isEnabled());
}

TEST_F(UsbExportWindow, OverlappingRegionsAreRefusedBeforeTheBuild)
{
    ProjectRecipe recipe;
    recipe.overlapping = true;
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    QString refusal;
    // The check returns false and fills in the text that the user should see. The prompt is that
    // text alone, without the line that the export failed, because no export was begun.
    ASSERT_FALSE(project.display().CheckRegionOverlap(refusal));
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), refusal);
    EXPECT_TRUE(filesOnDrive().isEmpty());
}

TEST_F(UsbExportWindow, ShowsTheSignAndItsPendingSettings)
{
    ProjectRecipe recipe;
    // The three boxes cover the three states: 2 is pending and ticks the box, 1 has been sent and
    // 0 was never set, and both of these leave it unticked.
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

TEST_F(UsbExportWindow, ToTheBinFolder)
{
    Project project(environment, ProjectRecipe{});
    const QString binFolder = TSystemConfigHandler::Instance().GetBinFolder();
    ASSERT_TRUE(QDir().mkpath(binFolder));
    // The list of drives is empty because this export does not go to a drive. The slot is called
    // directly, and the files go to the bin folder, which the test creates first.
    UsbWindow usb(project.display(), {});
    usb.window.btnExportToLocalClick();
    ASSERT_TRUE(waitUntil("the export to end", [&] { return usb.window.IsIdle(); }));
    EXPECT_EQ(usb.prompt(), Success);
    EXPECT_EQ(QDir(binFolder).entryList(QDir::Files),
              QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
}

TEST_F(UsbExportWindow, InEnglish)
{
    // Switched on before the project and the window are made, so that their texts are in English
    // from the start.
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

TEST_F(UsbExportWindow, InEnglishAFailureSaysWhy)
{
    ScopedEnglish english;
    Project project(environment, ProjectRecipe{});
    project.display().Programs().at(0)->Regions().at(0)->Kind = RegionType(RegionTypeCount);
    // Fetched while English is active, so the reason is in the same language as the prompt's first
    // line.
    const QString reason = TestSupport::errorOf(
        [&] { RCFBinaryFile(project.display(), BuildContext::BothWordOrders).MakeBuffer(); });
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), QStringLiteral("Exporting to the USB disk failed.\n") + reason);
}

TEST_F(UsbExportWindow, InChineseTheDefaultScanSetShowsItsName)
{
    TestSupport::ScopedShippedLanguage chinese(2052);
    ASSERT_TRUE(chinese.loaded());
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {});
    EXPECT_EQ(usb.control<QLabel>("txtMonitorBoardType")->text(), QStringLiteral("标准扫描，单基色"));
}

TEST_F(UsbExportWindow, ClocksDialsTimersAndTemperaturesAreExported)
{
    ProjectRecipe recipe;
    recipe.texts.clear();
    recipe.timeKinds = true;
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), Success);

    RCFBinaryFile content(project.display(), BuildContext::BothWordOrders);
    // With the texts cleared, the four time regions are the only ones and are numbered from r0 to
    // r3.
    EXPECT_EQ(content.Names(), QStringList({"ALL.ccf", "s_p0.pcf", "p0_r0.acf", "p0_r1.acf", "p0_r2.acf", "p0_r3.acf"}));
    EXPECT_EQ(readFile(onDrive("ALL.rcf")), bytesOf(*content.MakeBuffer()));
}

// The drive was checked when Export was pressed; by the time the files are
// written the stick was unmounted, while its mount point (an fstab mount)
// stayed on the system disk. The files must not go there.
TEST_F(UsbExportWindow, AStickUnmountedWhileTheFilesAreBuiltGetsNothingAndTheUserIsTold)
{
    Project project(environment, ProjectRecipe{});
    // The dialog is used directly here because the answer has to depend on how often the lister
    // was asked, which the list in UsbWindow cannot express.
    std::atomic<int> listings{0};
    // Listed when the window opens and when Export is pressed; gone after.
    TDlgUsbForm window(nullptr, [&] {
        // Calls 1 and 2 report the drive and call 3 reports none. One more call before the build
        // would move the gap to a different moment, and the count checked at the end would reveal
        // that.
        return ++listings <= 2 ? QList<RemovableDrive>{fatDrive(drive.path())} : QList<RemovableDrive>{};
    });
    window.SetDisplay(&project.display());
    window.show();
    window.findChild<QPushButton *>(QStringLiteral("btnExport"))->click();
    ASSERT_TRUE(waitUntil("the export to end", [&] { return window.IsIdle(); }));

    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("LabelPrompt"))->text(), QStringLiteral("未找到U盘，请插入U盘。"));
    // The folder is there the whole time, so an export that looked only for the path would have
    // written into it.
    EXPECT_TRUE(filesOnDrive().isEmpty());
    EXPECT_EQ(listings, 3) << "asked again right before writing";
}

// The window freezes no longer on a slow stick: every write and sync runs on
// the export's thread.
TEST_F(UsbExportWindow, TheFilesAreWrittenOffTheWindowThread)
{
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    std::atomic<int> onWindowThread{0}, offWindowThread{0};
    {
        // The hook is called at each step of the file set for as long as the peer lives, and the
        // block ends that before the counters are read. They are atomic because the steps run on
        // another thread than the test.
        const FileSetTestPeer peer([&](FileSet::Step, const QString &) {
            ++(QThread::currentThread() == qApp->thread() ? onWindowThread : offWindowThread);
        });
        ASSERT_TRUE(usb.exportFiles());
    }
    EXPECT_EQ(usb.prompt(), Success);
    EXPECT_EQ(onWindowThread, 0);
    // Shows that the hook was called at all; without this, a count of 0 for the window's thread
    // would mean nothing.
    EXPECT_GT(offWindowThread, 0);
}

// The command line writes through UsbExport itself: the same bytes as the
// window, with the progress of building and writing.
TEST_F(UsbExportWindow, TheWindowAndTheExportClassWriteTheSameSet)
{
    ProjectRecipe recipe;
    recipe.setUpSign = [](TMonitorInfo &sign) { sign.BrightnessState = 2; };
    Project project(environment, recipe);
    QTemporaryDir byClass;
    UsbExport exporter(project.display());
    qint64 built = 0, written = 0, writeTotal = 0;
    // Each call overwrites the values of the one before, so after the run they hold the last
    // report of each stage. The last one for building must reach 100 percent, and the last one for
    // writing its total.
    exporter.SetProgressHook([&](UsbExport::Stage stage, qint64 done, qint64 total) {
        if (stage == UsbExport::Stage::Building)
            built = done * 100 / total;
        else {
            written = done;
            writeTotal = total;
        }
    });
    const UsbExport::Result result = exporter.Run(QFile::encodeName(byClass.path()));
    EXPECT_EQ(result.outcome, UsbExport::Outcome::Written);
    EXPECT_TRUE(result.wroteSettings);
    EXPECT_EQ(built, 100);
    EXPECT_GT(writeTotal, 0);
    EXPECT_EQ(written, writeTotal);

    // The run above leaves BrightnessState at 2, so the window opens with the box ticked and
    // writes the settings files too. Both folders must then hold the same six files.
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    ASSERT_EQ(usb.prompt(), Success);
    EXPECT_EQ(contentOf(drive.path()), contentOf(byClass.path()));
    EXPECT_EQ(filesOnDrive(), QStringList({"ALL.dcf", "ALL.dcx", "ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
}

// A mount point whose name is not UTF-8 is used by its own bytes.
TEST_F(UsbExportWindow, AMountPointNamedInOtherBytesTakesTheFiles)
{
    Project project(environment, ProjectRecipe{});
    // These bytes are not valid UTF-8, so a name decoded to a QString cannot be relied on to lead
    // back to the folder. The folder is made with the system call, and the export has to use
    // NativeMountPoint to find it.
    const QByteArray native = QFile::encodeName(drive.path()) + "/\xd6\xd0\xce\xc4";
    ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
    RemovableDrive stick = fatDrive(QFile::decodeName(native));
    stick.NativeMountPoint = native;
    UsbWindow usb(project.display(), {stick});
    ASSERT_TRUE(usb.exportFiles());

    EXPECT_EQ(usb.prompt(), Success);
    for (const char *name : {"ALL.scf", "ALL.scx", "ALL.rcf", "ALL.rcx"}) {
        const QByteArray file = native + '/' + name;
        // Removing each file by its bytes proves that it was written to this very folder. The
        // rmdir below succeeds only on an empty folder, so it also shows that nothing else was
        // left.
        EXPECT_EQ(::unlink(file.constData()), 0) << name;
    }
    EXPECT_EQ(::rmdir(native.constData()), 0);
}

// A brightness that could not be sent stays pending for the USB export with
// the value the user chose; the window offers that value, not its own default.
TEST_F(UsbExportWindow, APendingBrightnessIsOfferedAsTheUserChoseIt)
{
    ProjectRecipe recipe;
    recipe.setUpSign = [](TMonitorInfo &sign) {
        // State 2 marks brightness and switching times as waiting, and automatic brightness is
        // turned off so that the value 10 counts. The two times are stored on the epoch date,
        // since only the time of day is of interest.
        sign.BrightnessState = 2;
        sign.DisplayInfo().SetAutoBrightness(0);
        sign.DisplayInfo().SetBrightness(10);
        sign.OnOffState = 2;
        sign.DisplayInfo().SetOnTime(DayCount::fromDateTime(DayCount::epoch(), QTime(7, 30)));
        sign.DisplayInfo().SetOffTime(DayCount::fromDateTime(DayCount::epoch(), QTime(22, 15)));
    };
    Project project(environment, recipe);
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    EXPECT_TRUE(usb.control<QCheckBox>("chkAlertLight")->isChecked());
    EXPECT_EQ(usb.control<QSpinBox>("edtLight")->value(), 10);
    EXPECT_TRUE(usb.control<QRadioButton>("optManualLight")->isChecked());
    EXPECT_EQ(usb.control<QTimeEdit>("tmOn")->time(), QTime(7, 30));
    EXPECT_EQ(usb.control<QTimeEdit>("tmOff")->time(), QTime(22, 15));

    ASSERT_TRUE(usb.exportFiles());
    ASSERT_EQ(usb.prompt(), Success);
    // Offset 12 holds the brightness value, as in the test above that sets it to 9.
    EXPECT_EQ(word(readFile(onDrive("ALL.dcf")), 12), 10) << "the brightness written";
}

namespace {

// What a killed export leaves, and what the next export says of it.
struct KilledExport
{
    const char *name;
    // The export is cut off when the file set reports this step for this file. Both are needed,
    // because a step such as PutInPlace comes once for each file.
    FileSet::Step step;
    const char *file;
    // The next export's note, after its success.
    const char *note;
};

void PrintTo(const KilledExport &c, std::ostream *os)
{
    *os << c.name;
}

// The two notes tell which way the next export went: it either took the unfinished set away and
// kept the old files, or brought the unfinished set to its end.
const char *const Undone = "上次导入U盘被中断，已撤销，U盘上原有的文件保持不变。";
const char *const Completed = "上次导入U盘被中断，已把它的文件写完整。";

class UsbKilledExports : public UsbExportWindow, public testing::WithParamInterface<KilledExport>
{
};

const QStringList SetNames{"ALL.scf", "ALL.scx", "ALL.rcf", "ALL.rcx", "ALL.dcf", "ALL.dcx"};

} // namespace

// An export killed on its way (the program ended, the machine went down):
// the stick holds the old set, the new set or a set without its sign files,
// which the card does not take; the next export finishes or undoes it,
// removes what the cut one left and says so.
TEST_P(UsbKilledExports, LeaveNoMixedSetAndTheNextExportSaysWhatItFound)
{
    const KilledExport &c = GetParam();
    Project project(environment, ProjectRecipe{});
    // All six old files are written, settings included. The project has no setting pending, so the
    // set must end without ALL.dcf and ALL.dcx.
    const QMap<QString, QByteArray> old = oldSetWithout(drive.path(), QString());
    UsbExport killed(project.display());
    // The files are kept after the kill, to be compared at the end with what the next export
    // writes from the same project.
    const UsbExportFiles files = killed.Build();
    // The first function picks the moment and the second is the work to be cut off. A false result
    // would mean that the moment never came, and the test would then be checking a finished
    // export.
    ASSERT_TRUE(TestSupport::killedAtFileSetStep(
        [&](FileSet::Step step, const QString &name, int) { return step == c.step && name == QLatin1String(c.file); },
        [&] { killed.Write(files, QFile::encodeName(drive.path())); }));

    const QMap<QString, QByteArray> left = contentOf(drive.path());
    // Without a sign file the card takes nothing, so a mixture of old and new content is allowed
    // at that point. With one present, the rest has to belong together.
    if (left.contains(QStringLiteral("ALL.scf")) || left.contains(QStringLiteral("ALL.scx"))) {
        int oldFiles = 0, setFiles = 0;
        for (const QString &name : SetNames) {
            setFiles += left.contains(name);
            oldFiles += left.value(name) == old.value(name) && left.contains(name);
        }
        // setFiles counts the files present and oldFiles those that still have their old content.
        // With 6 present, 6 old means the old set and 0 old the new one, while 2 old would be a
        // mixture.
        EXPECT_TRUE(oldFiles == 0 || oldFiles == setFiles) << "old and new files beside a sign file";
        EXPECT_TRUE(left.contains(QStringLiteral("ALL.rcf")) && left.contains(QStringLiteral("ALL.rcx")));
    }

    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), Success + QLatin1Char('\n') + QString::fromUtf8(c.note));
    // The list shows that the journal and the temporary files are gone as well as the old settings
    // files.
    EXPECT_EQ(filesOnDrive(), QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"})) << "nothing of ours left";
    EXPECT_EQ(readFile(onDrive("ALL.rcx")), files.LittleEndianRcf);
}

// The rows follow the course of a write: new files under temporary names, then the old sign files
// go, the content is put in place, the new sign files follow, and the journal goes last. Cuts
// before the old files are touched are undone, and later ones are completed.
INSTANTIATE_TEST_SUITE_P(
    Table, UsbKilledExports,
    testing::Values(KilledExport{"WhileTheContainerIsWritten", FileSet::Step::TemporaryCreated, "ALL.rcf", Undone},
                    KilledExport{"BeforeTheLastNewFile", FileSet::Step::CreateTemporary, "ALL.rcx", Undone},
                    KilledExport{"AsTheOldSignFilesGo", FileSet::Step::RemoveOld, "ALL.scx", Completed},
                    KilledExport{"AsTheContentIsReplaced", FileSet::Step::PutInPlace, "ALL.rcx", Completed},
                    KilledExport{"BeforeTheNewSignFiles", FileSet::Step::PutInPlace, "ALL.scf", Completed},
                    KilledExport{"BeforeTheJournalGoes", FileSet::Step::RemoveJournal, "~QVSET.JNL", Completed}),
    [](const auto &info) { return std::string(info.param.name); });

// Room on the stick for the new set, but not for the old and the new
// together: the export still goes through, and says the old files went first.
TEST_F(UsbExportWindow, AStickWithRoomOnlyForTheNewSetTakesItAndSaysHow)
{
    TestSupport::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QString stick = QFileInfo(disk.path(QStringLiteral("filler"))).absolutePath();
    Project project(environment, ProjectRecipe{});
    UsbExport exporter(project.display());
    // Built ahead of the export so that the sizes are known and the free room can be set to match
    // them.
    const UsbExportFiles files = exporter.Build();
    // An old set as large as the new one, and room for the new one only.
    for (const char *name : {"ALL.scf", "ALL.scx", "ALL.rcf", "ALL.rcx"})
        TestSupport::writeFile(QDir(stick).filePath(QString::fromLatin1(name)), QByteArray(files.BigEndianRcf.size(), 'o'));
    disk.fill();
    QFile filler(disk.path(QStringLiteral("filler")));
    // One block short of the new set with its journal.
    const qint64 newSet = 2 * roundUpTo4k(files.Scf.size()) + 2 * roundUpTo4k(files.BigEndianRcf.size()) + 2 * 4096;
    // With sign files of one block and containers of 10,000 bytes, newSet is 2 × 4096 + 2 × 12,288
    // + 2 × 4096 = 40,960, and 36,864 bytes are set free. The missing block can come only from the
    // old files, which must therefore be deleted first.
    ASSERT_TRUE(filler.resize(filler.size() - (newSet - 4096)));

    UsbWindow usb(project.display(), {fatDrive(stick)});
    ASSERT_TRUE(usb.exportFiles());

    EXPECT_EQ(usb.prompt(), Success + QStringLiteral("\nU盘空间不足以同时存放新旧文件，旧文件已先删除。"));
    EXPECT_EQ(readFile(QDir(stick).filePath(QStringLiteral("ALL.rcx"))), files.LittleEndianRcf);
    EXPECT_EQ(QDir(stick).entryList(QDir::Files), QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx", "filler"}));
}

namespace {

// A stick two folders down, with files beside it and above it that a journal
// on the stick might name.
class StickWithNeighbours
{
public:
    StickWithNeighbours()
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_root.isValid() && QDir(m_root.path()).mkpath(QStringLiteral("media/stick/sub")));
        // These files are the targets of the forged journals: seen from media/stick,
        // "../victim.txt" is this one and "../../x" the next. The file forged.jnl has the form of
        // a journal and serves as the target of a link.
        TestSupport::writeFile(path(QStringLiteral("media/victim.txt")), "beside the stick");
        TestSupport::writeFile(path(QStringLiteral("x")), "two folders up");
        TestSupport::writeFile(path(QStringLiteral("absolute.txt")), "named by its whole path");
        TestSupport::writeFile(path(QStringLiteral("forged.jnl")), "QVSET 1\nstate committing\nremove ALL.scf\n");
        oldSetWithout(stick(), QString());
        TestSupport::writeFile(onStick(QStringLiteral("notes.txt")), "the user's");
        TestSupport::writeFile(onStick(QStringLiteral("sub/ALL.scf")), "the user's too");
        // A file of the form of our temporary files, which a journal may say is a new set file.
        TestSupport::writeFile(onStick(QStringLiteral("~QV12345.TMP")), "not what the card should get");
    }

    QString path(const QString &name) const { return QDir(m_root.path()).filePath(name); }
    QString stick() const { return path(QStringLiteral("media/stick")); }
    QString onStick(const QString &name) const { return QDir(stick()).filePath(name); }
    QString journal() const { return onStick(QStringLiteral("~QVSET.JNL")); }

    // Every entry below the root with its kind, size and time, and the
    // content of the small regular files.
    QStringList snapshot() const
    {
        // Describes the whole tree as sorted text, so a single comparison covers the stick, its
        // neighbours and the folders. A file created and deleted again would still show, because
        // it changes the time of its folder.
        QStringList entries;
        QDirIterator it(m_root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            struct stat status {};
            // lstat describes a link itself and not its target, and unlike opening a file it does
            // not wait on a FIFO.
            EXPECT_EQ(::lstat(QFile::encodeName(name).constData(), &status), 0) << name.toStdString();
            QString entry = QStringLiteral("%1: mode %2, %3 bytes, changed %4.%5")
                                .arg(name)
                                .arg(status.st_mode, 0, 8)
                                .arg(qint64(status.st_size))
                                .arg(qint64(status.st_mtim.tv_sec))
                                .arg(qint64(status.st_mtim.tv_nsec));
            // Only small regular files are read. Opening a FIFO would block, reading a link to
            // /dev/zero would never end, and the eight-gigabyte journal would not fit in memory.
            if (S_ISREG(status.st_mode) && status.st_size < 65536)
                entry += QStringLiteral(", ") + QString::fromLatin1(readFile(name).toPercentEncoding(" /:~"));
            entries.append(entry);
        }
        // The iterator promises no order, and without sorting two equal trees could give different
        // lists.
        entries.sort();
        return entries;
    }

private:
    QTemporaryDir m_root;
};

// A journal on the stick that no export of ours wrote: its bytes, or what
// stands in its place.
struct ForgedJournal
{
    const char *name;
    // Puts the journal in place once the stick exists. It is a function because some cases need
    // the path of the stick, and others make a folder, a link or a FIFO instead of writing bytes.
    std::function<void(const StickWithNeighbours &)> make;
};

void PrintTo(const ForgedJournal &c, std::ostream *os)
{
    *os << c.name;
}

std::function<void(const StickWithNeighbours &)> journalOf(const QByteArray &bytes)
{
    // The bytes are captured by value, since the table keeps the function long after the argument
    // is gone.
    return [bytes](const StickWithNeighbours &stick) { TestSupport::writeFile(stick.journal(), bytes); };
}

// A journal as an export writes it, in the state that obeys it at once, with one line of its own.
std::function<void(const StickWithNeighbours &)> committing(const QByteArray &line)
{
    // The final line end is added here, so a case gives its last line without one. A case that
    // ends in a line end of its own therefore produces an empty line, which is what "AnEmptyLine"
    // relies on.
    return journalOf("QVSET 1\nstate committing\n" + line + '\n');
}

// Used where the header is the thing that is wrong, so that the lines after it give no other
// reason for refusal. It has to stay above the table, which reads it during its own
// initialisation.
const QByteArray OwnLines = "put ~QV12345.TMP 1 ALL.scf\nremove ALL.dcf\n";

// Names in a journal are percent-encoded, so %2F is a slash and %00 a NUL. The rows try paths that
// leave the stick, files that are not part of the set, doubled or reordered lines, and things that
// are not a readable journal at all. Even "ALL%2Edcf", which decodes to a name of the set, must be
// refused.
const ForgedJournal ForgedJournals[] = {
    {"RemovesAFileBesideTheStick", committing("remove ..%2Fvictim.txt")},
    {"RemovesAFileTwoFoldersUp", committing("remove ..%2F..%2Fx")},
    {"RemovesByAWholePath",
     [](const StickWithNeighbours &stick) {
         // The path is known only when the stick has been made, so the line is put together inside
         // the function. Here the slashes are encoded, while the next case writes them as they
         // are.
         const QByteArray absolute = QFile::encodeName(stick.path(QStringLiteral("absolute.txt")));
         committing("remove " + absolute.toPercentEncoding())(stick);
     }},
    {"RemovesAWholePathWrittenPlainly",
     [](const StickWithNeighbours &stick) {
         committing("remove " + QFile::encodeName(stick.path(QStringLiteral("absolute.txt"))))(stick);
     }},
    {"PutsOverAFileBesideTheStick", committing("put ~QV12345.TMP 1 ..%2Fvictim.txt")},
    {"PutsAFileFromBesideTheStick", committing("put ..%2Fvictim.txt 1 ALL.scf")},
    {"RemovesAFileInAFolderOfTheStick", committing("remove sub%2FALL.scf")},
    {"RemovesTheUsersFile", committing("remove notes.txt")},
    {"RemovesItself", committing("remove ~QVSET.JNL")},
    {"NamesASetFileCutAtANul", committing("remove ALL.dcf%00..%2Fvictim.txt")},
    {"NamesASetFileTwice", committing("remove ALL.dcf\nremove ALL.dcf")},
    {"NamesATemporaryFileTwice", committing("put ~QV12345.TMP 1 ALL.scf\nput ~QV12345.TMP 0 ALL.rcf")},
    {"PutsAndRemovesTheSameFile", committing("put ~QV12345.TMP 1 ALL.scf\nremove ALL.scf")},
    {"ATemporaryFileInLowerCase", committing("put ~qv12345.tmp 1 ALL.scf")},
    {"ATemporaryFileOfAnotherForm", committing("put ~QV1234G.TMP 1 ALL.scf")},
    {"ARoleThatIsNoRole", committing("put ~QV12345.TMP 2 ALL.scf")},
    {"ANameWrittenOtherwise", committing("remove ALL%2Edcf")},
    {"AnUnknownState", journalOf("QVSET 1\nstate finishing\n" + OwnLines)},
    {"AnUnknownLine", committing("rename ALL.scf ..%2Fvictim.txt")},
    {"AnotherVersion", journalOf("QVSET 2\nstate committing\n" + OwnLines)},
    {"LinesInAnotherOrder", committing("remove ALL.dcf\nput ~QV12345.TMP 1 ALL.scf")},
    {"WindowsLineEnds", journalOf("QVSET 1\r\nstate committing\r\nremove ALL.dcf\r\n")},
    {"NoEndToItsLastLine", journalOf("QVSET 1\nstate committing\nremove ALL.dcf")},
    {"AnEmptyLine", committing("remove ALL.dcf\n")},
    {"AnOverLongLine", committing("remove " + QByteArray(4000, 'A'))},
    {"MoreLinesThanTheSetHasFiles", committing(QByteArray("remove ALL.dcf\n").repeated(4000) + "remove ALL.dcx")},
    {"LargerThanAnyJournal", journalOf("QVSET 1\nstate committing\n" + QByteArray(10 * 1024 * 1024, ' '))},
    {"EightGigabytesOfNothing",
     [](const StickWithNeighbours &stick) {
         QFile journal(stick.journal());
         // 8 << 30 is 8,589,934,592 and needs a 64-bit number, hence the LL. Resizing makes a
         // sparse file on file systems that support it, so it takes hardly any disk space.
         ASSERT_TRUE(journal.open(QIODevice::WriteOnly) && journal.resize(8LL << 30));
     }},
    {"Empty", journalOf(QByteArray())},
    {"Noise", journalOf(QByteArray("\x00\xff\x10QVSET\n", 9).repeated(50))},
    {"AFifo", [](const StickWithNeighbours &stick) { ASSERT_EQ(::mkfifo(QFile::encodeName(stick.journal()), 0600), 0); }},
    {"AFolder", [](const StickWithNeighbours &stick) { ASSERT_TRUE(QDir().mkdir(stick.journal())); }},
    {"ALinkToAJournalOffTheStick",
     [](const StickWithNeighbours &stick) {
         // The file behind the link has the form that committing writes, so what is wrong with
         // this journal is that it is a link.
         ASSERT_TRUE(QFile::link(stick.path(QStringLiteral("forged.jnl")), stick.journal()));
     }},
    {"ALinkToADevice", [](const StickWithNeighbours &stick) { ASSERT_TRUE(QFile::link("/dev/zero", stick.journal())); }},
};

class UsbForgedJournals : public UsbExportWindow, public testing::WithParamInterface<ForgedJournal>
{
};

} // namespace

// A stick prepared so that an export would remove or rename files elsewhere
// (or the user's own on the stick): the export touches nothing, leaves the
// journal for the user to look at and says so.
TEST_P(UsbForgedJournals, TouchNothingAndTheUserIsTold)
{
    StickWithNeighbours stick;
    GetParam().make(stick);
    // Taken after the journal is in place, so the comparison at the end also proves that the
    // journal itself was left as it was.
    const QStringList before = stick.snapshot();
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(stick.stick())});
    ASSERT_TRUE(usb.exportFiles());

    // The prompt gives the full path of the journal, so the user can find the file that has to be
    // looked at and deleted.
    EXPECT_EQ(usb.prompt(), failedBecause(QStringLiteral("U盘上的导出记录“%1”不是本程序写的：它已原样保留，U盘上的文件都没有改动，"
                                                         "也没有导出。请查看U盘，确认这个文件无用后删除它，再导出一次。")
                                              .arg(QDir::toNativeSeparators(stick.journal()))));
    EXPECT_TRUE(usb.showsFailure());
    EXPECT_EQ(stick.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, UsbForgedJournals, testing::ValuesIn(ForgedJournals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(UsbExportWindow, InEnglishAnUnknownJournalIsNamed)
{
    ScopedEnglish english;
    StickWithNeighbours stick;
    // One forged journal is enough here, since the cases are covered by the table and this test is
    // about the English wording.
    committing("remove ..%2Fvictim.txt")(stick);
    const QStringList before = stick.snapshot();
    Project project(environment, ProjectRecipe{});
    UsbWindow usb(project.display(), {fatDrive(stick.stick())});
    ASSERT_TRUE(usb.exportFiles());

    EXPECT_EQ(usb.prompt(), QStringLiteral("Exporting to the USB disk failed.\nThe USB disk holds an export journal “%1” "
                                           "that this program did not write: it was left as it is, no file on the disk "
                                           "was changed, and nothing was exported. Please look at the disk, delete that "
                                           "file if it is of no use, and export again.")
                                .arg(QDir::toNativeSeparators(stick.journal())));
    EXPECT_EQ(stick.snapshot(), before);
}

// The journal of an export that wrote settings files names them as files to
// put; the next export, without settings, removes them: the same set.
TEST_F(UsbExportWindow, AnExportCutShortWithSettingsIsCompletedByOneWithout)
{
    Project project(environment, ProjectRecipe{});
    oldSetWithout(drive.path(), QString());
    project.sign().BrightnessState = 2;
    UsbExport killed(project.display());
    const UsbExportFiles files = killed.Build();
    // Makes sure that the set to be cut off really has settings files, since the whole test is
    // about them.
    ASSERT_FALSE(files.Dcf.isEmpty());
    ASSERT_TRUE(TestSupport::killedAtFileSetStep(
        [](FileSet::Step step, const QString &name, int) { return step == FileSet::Step::PutInPlace && name == QLatin1String("ALL.scf"); },
        [&] { killed.Write(files, QFile::encodeName(drive.path())); }));

    // With the state back at 0, the window opens with the box unticked and its export has no
    // settings files. It completes the unfinished set and then replaces it with its own, so
    // ALL.dcf and ALL.dcx must be gone at the end.
    project.sign().BrightnessState = 0;
    UsbWindow usb(project.display(), {fatDrive(drive.path())});
    ASSERT_TRUE(usb.exportFiles());
    EXPECT_EQ(usb.prompt(), Success + QLatin1Char('\n') + QString::fromUtf8(Completed));
    EXPECT_EQ(filesOnDrive(), QStringList({"ALL.rcf", "ALL.rcx", "ALL.scf", "ALL.scx"}));
}

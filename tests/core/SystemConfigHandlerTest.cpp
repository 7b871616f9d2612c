/*
 * Runs TSystemConfigHandler against real files in temporary folders and checks both the settings
 * in memory and the XML on disk. Most tests build a store on a root folder, call LoadSettings,
 * change something, then parse configs.xml again or load a second store to see what a new start
 * would find. Damaged files, full or read-only disks and blocked paths are covered too, with the
 * rule that a failed save changes neither list nor file. The log handler, the GPRS server settings
 * and the store instance are shared by the process, so tests that alter them have to put them
 * back.
 */
#include "uSystemConfigHandler.h"

#include "LanguageHandler.h"
#include "ProgramFolder.h"
#include "QvError.h"
#include "FullDisk.h"
#include "HostileXml.h"
#include "ShippedLanguage.h"
#include "TestSupport.h"
#include "uGprsColonyCardGroupsInfo.h"
#include "uGprsColonySettingsInfo.h"
#include "uLogHandler.h"
#include "uQuorvelHelper.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using TestSupport::childNames;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Gives the texts in document order, so they line up by position with the names from childNames.
QStringList childTexts(const QDomElement &element)
{
    QStringList texts;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        texts.append(c.text());
    return texts;
}

// The order counts, because the tests compare this list with the child names of a stored entry as
// a sequence.
const QStringList ScanSetFields = {"Name",        "ScanType",   "RowCount",       "WindingDigit",
                                   "BitControl",  "DecodedMode", "ColorCount",    "DefaultTemplate"};

QStringList namesOf(const QList<TScanSetInfo> &sets)
{
    QStringList names;
    for (const TScanSetInfo &s : sets)
        names.append(s.Name);
    return names;
}

// Equals leaves out the name and the default flag, so both are compared here as well.
bool sameScanSet(const TScanSetInfo &a, const TScanSetInfo &b)
{
    return a.Equals(b) && a.Name == b.Name && a.DefaultTemplate == b.DefaultTemplate;
}

// The fixed values appear in the file as ScanType 8, WindingDigit 16, BitControl 16416 (0x4020),
// DecodedMode 2, ColorCount 1 and DefaultTemplate false. Only the name and the row count vary
// between tests.
TScanSetInfo scanSet(const char *name, int rows)
{
    return TScanSetInfo::Create(QString::fromUtf8(name), 8, rows, 16, 0x4020, 2, 1, false);
}

// A program folder in a temporary directory, with a store on it.
class SettingsStore : public ::testing::Test
{
protected:
    // Install hands back the handler it replaces. Loading a store installs a log inside the
    // temporary folder, so the former one is kept here and put back in TearDown.
    void SetUp() override { previousLog = TLogHandler::Install(nullptr); }
    void TearDown() override { TLogHandler::Install(previousLog); }

    QString configsPath() const { return QDir(root.path()).filePath(QStringLiteral("config/configs.xml")); }
    QString projectPath(const QString &name) const { return QDir(root.path()).filePath(QStringLiteral("Project/") + name); }

    // Meant to run before a store is loaded, when the config folder may not exist yet, hence the
    // mkpath.
    void writeConfigs(const QByteArray &xml)
    {
        QDir(root.path()).mkpath(QStringLiteral("config"));
        writeFile(configsPath(), xml);
    }

    // The file as written, parsed again.
    QDomElement configsRoot()
    {
        // The document is a member so that it outlives the elements handed out. Each call parses
        // the file afresh and replaces it, so elements fetched earlier do not show later saves.
        written = QDomDocument();
        EXPECT_TRUE(written.setContent(readFile(configsPath()))) << "configs.xml is not well-formed";
        return written.documentElement();
    }

    QList<QDomElement> storedScanSets()
    {
        QList<QDomElement> entries;
        const QDomElement infos = configsRoot().firstChildElement(QStringLiteral("ScanSetInfos"));
        for (QDomElement e = infos.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            entries.append(e);
        return entries;
    }

    QStringList storedScanSetNames()
    {
        QStringList names;
        for (const QDomElement &e : storedScanSets())
            names.append(e.firstChildElement(QStringLiteral("Name")).text());
        return names;
    }

    // Each call acts as a new program start on the same root folder. The clock reads ticks when it
    // is called, so a test can move time after loading; it captures the fixture, which must
    // outlive the store.
    std::unique_ptr<TSystemConfigHandler> loadedStore()
    {
        auto store = std::make_unique<TSystemConfigHandler>(root.path(), [this] { return ticks; });
        EXPECT_TRUE(store->LoadSettings());
        return store;
    }

    QTemporaryDir root;
    // What the store's clock returns; it decides the number in temporary RTF names.
    std::int64_t ticks = 1000;
    QDomDocument written;
    std::shared_ptr<TLogHandler> previousLog;
};

} // namespace

TEST_F(SettingsStore, FoldersLieInTheRootFolderAndEndWithASeparator)
{
    // LoadSettings is not called: the paths follow from the root folder alone.
    TSystemConfigHandler store(root.path());
    const QString app = QDir(root.path()).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(store.GetAppFolder(), app);
    EXPECT_EQ(store.GetProjectFolder(), app + QStringLiteral("Project/"));
    EXPECT_EQ(store.GetConfigFolder(), app + QStringLiteral("config/"));
    EXPECT_EQ(store.GetBinFolder(), app + QStringLiteral("bin/"));
    EXPECT_EQ(store.GetDefaultProjectFileName(), app + QStringLiteral("Project/Quorvel.qvp"));
    EXPECT_EQ(GetLedOffColor(), 0x444444);
    EXPECT_EQ(TSystemConfigHandler::GetMaxFontSize(), 500);
    EXPECT_EQ(store.GetProjectFileFilter(), QStringLiteral("Quorvel工程文件(*.qvp)|*.qvp"));
}

TEST_F(SettingsStore, WithoutConfigsTheDefaultScanSetIsStoredElementByElement)
{
    // Loading an empty root creates the four folders, opens a log in logs and writes configs.xml
    // with the default scan set.
    auto store = loadedStore();
    for (const char *folder : {"Project", "bin", "config", "logs"})
        EXPECT_TRUE(QFileInfo(QDir(root.path()).filePath(QString::fromLatin1(folder))).isDir()) << folder;
    EXPECT_TRUE(TLogHandler::Instance()->FileName().startsWith(QDir(root.path()).filePath(QStringLiteral("logs/"))));

    ASSERT_EQ(store->ScanSets().size(), 1);
    EXPECT_TRUE(sameScanSet(store->ScanSets().at(0), TScanSetInfo::defaultSet()));

    const QDomElement rootElement = configsRoot();
    EXPECT_EQ(rootElement.tagName(), QStringLiteral("ConfigsInfo"));
    EXPECT_EQ(childNames(rootElement), QStringList{QStringLiteral("ScanSetInfos")});
    const QList<QDomElement> entries = storedScanSets();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0).tagName(), QStringLiteral("ScanSetInfo"));
    EXPECT_EQ(childNames(entries.at(0)), ScanSetFields);
    // Read against ScanSetFields: ScanType 4, RowCount 16, WindingDigit 8, BitControl 32768,
    // DecodedMode 0, ColorCount 1 and DefaultTemplate true.
    EXPECT_EQ(childTexts(entries.at(0)),
              QStringList({"ScanSetName1", "4", "16", "8", "32768", "0", "1", "true"}));
    EXPECT_TRUE(readFile(configsPath()).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConfigsInfo>\n  <"));
}

TEST_F(SettingsStore, LoadsAHandWrittenFile)
{
    // Readers take any root and any entry name; unreadable numbers are 0.
    writeConfigs(R"(<?xml version="1.0" encoding="UTF-8"?>
<Settings>
  <ScanSetInfos>
    <ScanSetInfo>
      <Name>一号</Name><ScanType>abc</ScanType><RowCount>8</RowCount><WindingDigit>16</WindingDigit>
      <BitControl>16416</BitControl><DecodedMode>3</DecodedMode><ColorCount>1</ColorCount>
      <DefaultTemplate>TRUE</DefaultTemplate>
    </ScanSetInfo>
    <Anything><Name>二号</Name><RowCount>2</RowCount></Anything>
  </ScanSetInfos>
  <SystemParams><LastProjectFileName>/somewhere/else.qvp</LastProjectFileName></SystemParams>
  <ColonyClientInfo><Ip>127.0.0.1</Ip><Port>9000</Port><Password>pw</Password></ColonyClientInfo>
</Settings>
)");
    auto store = loadedStore();
    ASSERT_EQ(store->ScanSets().size(), 2);
    // The ScanType "abc" has become 0, and "TRUE" counts as true despite its capitals.
    EXPECT_TRUE(sameScanSet(store->ScanSets().at(0),
                            TScanSetInfo::Create(QStringLiteral("一号"), 0, 8, 16, 16416, 3, 1, true)));
    // Fields absent from the second entry load as 0 or false instead of causing the entry to be
    // dropped.
    EXPECT_TRUE(sameScanSet(store->ScanSets().at(1), TScanSetInfo::Create(QStringLiteral("二号"), 0, 2, 0, 0, 0, 0, false)));
    // This path lies outside the project folder, so it is returned although no such file exists.
    EXPECT_EQ(store->GetLastProjectFileName(), QStringLiteral("/somewhere/else.qvp"));
    EXPECT_EQ(store->ColonyClient().Ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(store->ColonyClient().Port, 9000);
    EXPECT_EQ(store->ColonyClient().Password, QStringLiteral("pw"));
    // The file has no timeout element; 6 is the value a client starts with.
    EXPECT_EQ(store->ColonyClient().TimeoutSeconds, 6);
}

TEST_F(SettingsStore, AMalformedFileIsKeptAsideAndReplaced)
{
    // Cut off inside a closing tag, as an interrupted write would leave it.
    const QByteArray halfWritten = "<ConfigsInfo><ScanSetInfos><ScanSetInfo><Name>x</Na";
    writeConfigs(halfWritten);
    auto store = loadedStore();
    EXPECT_EQ(readFile(configsPath() + QStringLiteral(".bad")), halfWritten);
    EXPECT_EQ(store->DamagedSettingsCopies(), QStringList{configsPath() + QStringLiteral(".bad")});
    EXPECT_EQ(namesOf(store->ScanSets()), QStringList{QStringLiteral("ScanSetName1")});
    // The default set must be on disk too, not just in memory, or the next start would find no
    // settings.
    EXPECT_EQ(storedScanSetNames(), QStringList{QStringLiteral("ScanSetName1")});
}

TEST_F(SettingsStore, ADamagedFileIsNamedOnceWhereItWasKept)
{
    writeConfigs("<ConfigsInfo><ScanSetInfos><ScanSetInfo><Name>x</Na");
    EXPECT_EQ(loadedStore()->DamagedSettingsCopies(), QStringList{configsPath() + QStringLiteral(".bad")});
    // The first start has already written a sound configs.xml in place of the damaged one, so a
    // second start has nothing to report. The list covers one start and does not look for older
    // .bad files.
    EXPECT_EQ(loadedStore()->DamagedSettingsCopies(), QStringList()) << "the replacement is sound";

    // A second damaged file does not take the place of the first one kept.
    writeConfigs("");
    // An empty file is damaged as well, since XML needs a root element. The name .bad is taken, so
    // the copy moves on to .bad2 and the first evidence survives.
    EXPECT_EQ(loadedStore()->DamagedSettingsCopies(), QStringList{configsPath() + QStringLiteral(".bad2")});
    EXPECT_EQ(readFile(configsPath() + QStringLiteral(".bad")), QByteArray("<ConfigsInfo><ScanSetInfos><ScanSetInfo><Name>x</Na"));
    EXPECT_EQ(readFile(configsPath() + QStringLiteral(".bad2")), QByteArray());
}

TEST_F(SettingsStore, AFileThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    QDir(root.path()).mkpath(QStringLiteral("config"));
    // Opening a FIFO for reading can block until a writer appears, so the store has to check the
    // file type before it opens the path.
    ASSERT_TRUE(TestSupport::makeFifo(configsPath()));
    TSystemConfigHandler store(root.path());
    // Loading fails because the default scan set finds no file to go into; replacing the FIFO
    // would have made it succeed.
    EXPECT_FALSE(store.LoadSettings()) << "no scan set could be stored";
    EXPECT_TRUE(QFileInfo(configsPath()).exists());
    EXPECT_FALSE(QFileInfo(configsPath()).isFile());
    EXPECT_EQ(store.DamagedSettingsCopies(), QStringList());
}

TEST_F(SettingsStore, OnAFullDiskAChangeFailsAndTheFileStays)
{
    TestSupport::FullDisk disk;
    // The test needs a small disk of its own, which not every machine lets it mount, so it skips
    // instead of failing.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    TSystemConfigHandler store(disk.path(QStringLiteral("program")));
    ASSERT_TRUE(store.LoadSettings());
    ASSERT_TRUE(store.SaveScanSetInfo(scanSet("A", 4), -1, TSystemConfigHandler::ssmAdd));
    const QString configs = store.GetConfigFolder() + QStringLiteral("configs.xml");
    // Taken while the disk still has room: the file now holds the default set and "A", and must
    // stay byte for byte the same.
    const QByteArray before = readFile(configs);
    disk.fill();

    // The error names the file first and then the system's reason, and the list must not gain "B".
    EXPECT_EQ(TestSupport::errorOf([&] { store.SaveScanSetInfo(scanSet("B", 8), -1, TSystemConfigHandler::ssmAdd); }),
              configs + QStringLiteral(": No space left on device"));
    // Unlike SaveScanSetInfo, this call lets no exception out when the write fails; one would end
    // the test here. The file still has to stay as it was.
    store.SetLastProjectFileName(store.GetProjectFolder() + QStringLiteral("other.qvp"));
    EXPECT_EQ(namesOf(store.ScanSets()), (QStringList{QStringLiteral("ScanSetName1"), QStringLiteral("A")}));
    EXPECT_EQ(readFile(configs), before);

    // A second start while the disk is still full shows that the file remains loadable and is not
    // taken for damaged.
    TSystemConfigHandler next(disk.path(QStringLiteral("program")));
    ASSERT_TRUE(next.LoadSettings());
    EXPECT_EQ(namesOf(next.ScanSets()), (QStringList{QStringLiteral("ScanSetName1"), QStringLiteral("A")}));
    EXPECT_EQ(next.DamagedSettingsCopies(), QStringList());
}

// Every settings file the start reads is kept aside when it is damaged, deep
// nesting included (the document object would take minutes over it), and
// the start goes on with that file's defaults.
TEST_F(SettingsStore, EachDamagedOrTooDeepSettingsFileIsKeptAsideAndNamed)
{
    // Well-formed XML, 100,000 elements deep: it is the depth that gets it refused, not a syntax
    // error.
    const QByteArray tooDeep = QByteArray("<a>").repeated(100'000) + QByteArray("</a>").repeated(100'000);
    const QByteArray halfWritten = "<GprsGroups><ColonyCardInfos><ColonyCardInfo><Name>x</Na";
    QDir(root.path()).mkpath(QStringLiteral("config"));
    const QString config = QDir(root.path()).filePath(QStringLiteral("config/"));
    writeFile(config + QStringLiteral("gcsettings.xml"), tooDeep);
    writeFile(config + QStringLiteral("gprsgroups.xml"), halfWritten);
    writeConfigs("<ConfigsInfo><ScanSetInfos><ScanSetInfo><Name>kept</Name></ScanSetInfo></ScanSetInfos></ConfigsInfo>");
    // These settings are shared by the whole process, so they are copied first and restored below
    // for the tests that follow.
    const GprsColonySettingsInfo saved = QuorvelHelper::GetGprsColonySettings();
    // A marker value: if it is still there after loading, the damaged gcsettings.xml has
    // overwritten nothing.
    QuorvelHelper::GetGprsColonySettings().Ip = QStringLiteral("as it was");

    auto store = loadedStore();
    EXPECT_EQ(store->DamagedSettingsCopies(), (QStringList{config + QStringLiteral("gcsettings.xml.bad"),
                                                           config + QStringLiteral("gprsgroups.xml.bad")}));
    EXPECT_EQ(readFile(config + QStringLiteral("gcsettings.xml.bad")), tooDeep);
    EXPECT_EQ(readFile(config + QStringLiteral("gprsgroups.xml.bad")), halfWritten);
    // Damage in the two other files must not cost the scan sets in the sound configs.xml.
    EXPECT_EQ(namesOf(store->ScanSets()), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(QuorvelHelper::GetGprsColonySettings().Ip, QStringLiteral("as it was"));
    EXPECT_TRUE(store->ColonyCardNames().isEmpty());
    EXPECT_EQ(loadedStore()->DamagedSettingsCopies(), QStringList()) << "told once";
    QuorvelHelper::GetGprsColonySettings() = saved;

    // The same depth in configs.xml itself, in a separate start because the checks above needed
    // that file sound.
    writeConfigs(tooDeep);
    EXPECT_EQ(loadedStore()->DamagedSettingsCopies(), QStringList{configsPath() + QStringLiteral(".bad")});
}

// An entity in an element the program does not know was expanded into the
// file at the first save of the start; the file, grown past the size bound,
// was then judged damaged and set aside, and the last project and the scan
// sets with it. Now the file is refused as it is, kept aside byte for byte
// and named once, as any damaged settings file.
TEST_F(SettingsStore, ASettingsFileWithEntitiesIsKeptAsideUnexpanded)
{
    // The document type declares an entity and the unknown element refers to it, so any load and
    // save that resolves entities would put the expanded text into the file.
    const QByteArray content = HostileXml::apply(
        HostileXml::documentTypes().at(0),
        "<ConfigsInfo><ScanSetInfos><ScanSetInfo><Name>kept</Name></ScanSetInfo></ScanSetInfos>"
        "<SystemParams><LastProjectFileName>/media/stick/show.qvp</LastProjectFileName></SystemParams>"
        "<Unknown>&use;</Unknown></ConfigsInfo>");
    writeConfigs(content);

    auto store = loadedStore();
    EXPECT_EQ(store->DamagedSettingsCopies(), QStringList{configsPath() + QStringLiteral(".bad")});
    EXPECT_EQ(readFile(configsPath() + QStringLiteral(".bad")), content);
    // Forces another save after loading, since a rewrite is where expanded text would show up.
    store->SetLastProjectFileName(QStringLiteral("/elsewhere/other.qvp"));
    EXPECT_FALSE(readFile(configsPath()).contains("xxxx")) << "no expanded text is written back";
}

TEST_F(SettingsStore, TheStartRemovesWhatKilledSavesOfTheSettingsFilesLeft)
{
    // The names that are cleared away consist of a settings file name, eight hexadecimal digits
    // and ".new".
    const QStringList leftovers = {QStringLiteral("configs.xml.0123abcd.new"), QStringLiteral("gcsettings.xml.89abcdef.new"),
                                   QStringLiteral("gprsgroups.xml.00000000.new")};
    // Near misses that must stay: one without the digits, one belonging to a file that is not a
    // settings file, and one with a further suffix after ".new".
    const QStringList others = {QStringLiteral("configs.xml.new"), QStringLiteral("notes.txt.0123abcd.new"),
                                QStringLiteral("configs.xml.0123abcd.new.txt")};
    QDir(root.path()).mkpath(QStringLiteral("config"));
    const QString config = QDir(root.path()).filePath(QStringLiteral("config/"));
    for (const QString &name : leftovers + others)
        writeFile(config + name, "<Cut");

    loadedStore();
    // The start also writes configs.xml, as none existed, so it joins the files that remain. Both
    // lists have to be sorted alike to be compared.
    QStringList expected = others + QStringList{QStringLiteral("configs.xml")};
    expected.sort();
    EXPECT_EQ(QDir(config).entryList(QDir::Files, QDir::Name), expected);
}

// A settings save that cannot be written says why and leaves the file as it
// was: the caller tells the user instead of closing as if it had saved.
struct FailingSave
{
    // Becomes part of the test name unchanged, so it may hold only letters, digits and
    // underscores.
    const char *name;
    // Bare name inside the config folder; it must be the file that save writes, because the
    // expected error text is built from it.
    const char *file;
    std::function<void(TSystemConfigHandler &)> save;
};

// SettingsStore already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SettingsSaveOnABadDisk : public SettingsStore, public ::testing::WithParamInterface<FailingSave>
{
protected:
    void SetUp() override
    {
        SettingsStore::SetUp();
        // saveEverything changes the server settings shared by the process, so the copy is taken
        // before the test and put back in TearDown, ahead of the base class cleanup.
        savedServer = QuorvelHelper::GetGprsColonySettings();
    }
    void TearDown() override
    {
        QuorvelHelper::GetGprsColonySettings() = savedServer;
        SettingsStore::TearDown();
    }

    // Writes all three settings files once: gcsettings.xml, gprsgroups.xml and configs.xml. Each
    // failing save then has an existing file to leave alone, and the card named by the text gives
    // CardRename something to rename.
    static void saveEverything(TSystemConfigHandler &store, const QString &text)
    {
        GprsColonySettingsInfo server;
        server.Ip = text;
        store.SaveGprsColonySettings(server);
        TGprsColonyCardGroupsInfo groups;
        auto card = std::make_unique<TColonyCardInfo>();
        card->Id = QStringLiteral("1");
        card->Name = text;
        groups.AddCard(std::move(card));
        store.SaveGprsColonyCardGroups(groups);
        store.ColonyClient().Ip = text;
        store.SaveColonyClientInfo();
    }

    GprsColonySettingsInfo savedServer;
};

TEST_P(SettingsSaveOnABadDisk, RaisesTheReasonAndLeavesTheFileAsItWas)
{
    // Pairs each way of spoiling a disk with the system's message for it. The member pointer lets
    // one loop body run both conditions, each on a fresh disk.
    const struct
    {
        const char *name;
        void (TestSupport::FullDisk::*spoil)();
        const char *reason;
    } disks[] = {{"full", &TestSupport::FullDisk::fill, "No space left on device"},
                 {"read-only", &TestSupport::FullDisk::makeReadOnly, "Read-only file system"}};
    for (const auto &condition : disks) {
        TestSupport::FullDisk disk;
        if (!disk.mounted())
            GTEST_SKIP() << disk.skipReason().toStdString();
        TSystemConfigHandler store(disk.path(QStringLiteral("program")));
        ASSERT_TRUE(store.LoadSettings());
        // Has to come before the disk is spoiled, as nothing can be written to it afterwards.
        saveEverything(store, QStringLiteral("Screen1"));
        const QString file = store.GetConfigFolder() + QString::fromLatin1(GetParam().file);
        const QByteArray before = readFile(file);
        const QStringList filesBefore = QDir(store.GetConfigFolder()).entryList(QDir::Files);
        TLogHandler::Install(nullptr); // its open file would keep the disk from turning read-only
        (disk.*condition.spoil)();

        EXPECT_EQ(TestSupport::errorOf([&] { GetParam().save(store); }),
                  file + QStringLiteral(": ") + QString::fromLatin1(condition.reason))
            << condition.name;
        EXPECT_EQ(readFile(file), before) << condition.name;
        // The same list of names means that the failed save left no half-written temporary file
        // behind.
        EXPECT_EQ(QDir(store.GetConfigFolder()).entryList(QDir::Files), filesBefore) << condition.name;
        // Memory must not run ahead of the file. CardsAndGroups passes a set without cards and
        // CardRename a new name, yet "Screen1" has to remain in both cases.
        EXPECT_EQ(store.ColonyCardNames(), QStringList{QStringLiteral("Screen1")}) << condition.name;
    }
}

// One entry for each kind of save. Two of them share gprsgroups.xml because replacing the groups
// and renaming a card are separate calls. The names need no cleaning, unlike free text, as they
// hold letters alone.
INSTANTIATE_TEST_SUITE_P(
    Saves, SettingsSaveOnABadDisk,
    ::testing::Values(
        FailingSave{"GprsServer", "gcsettings.xml",
                    [](TSystemConfigHandler &store) {
                        GprsColonySettingsInfo server;
                        server.Ip = QStringLiteral("changed");
                        store.SaveGprsColonySettings(server);
                    }},
        FailingSave{"CardsAndGroups", "gprsgroups.xml",
                    [](TSystemConfigHandler &store) {
                        TGprsColonyCardGroupsInfo groups;
                        groups.AddGroup(QStringLiteral("changed"));
                        store.SaveGprsColonyCardGroups(groups);
                    }},
        FailingSave{"CardRename", "gprsgroups.xml",
                    [](TSystemConfigHandler &store) {
                        store.RenameColonyCard(QStringLiteral("Screen1"), QStringLiteral("changed"));
                    }},
        FailingSave{"GroupServerClient", "configs.xml",
                    [](TSystemConfigHandler &store) {
                        store.ColonyClient().Ip = QStringLiteral("changed");
                        store.SaveColonyClientInfo();
                    }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsStore, WhenNothingCanBeStoredLoadingFails)
{
    // A plain file at this path keeps the config folder from being created, so every write to
    // configs.xml fails, even for a user with full rights.
    writeFile(QDir(root.path()).filePath(QStringLiteral("config")), "a file where the folder belongs");
    TSystemConfigHandler store(root.path());
    EXPECT_FALSE(store.LoadSettings());
    EXPECT_EQ(store.GetSettingsFolder(), store.GetConfigFolder()) << "a file in the way denies no permission";
    EXPECT_TRUE(store.InitFailureText().contains(QDir::toNativeSeparators(store.GetConfigFolder() + QStringLiteral("configs.xml: "))))
        << store.InitFailureText().toStdString();
    EXPECT_TRUE(store.ScanSets().isEmpty());
    // Adding throws instead of returning false: false stands for a refused request, an exception
    // for a write that failed. The list stays empty either way.
    EXPECT_THROW(store.SaveScanSetInfo(scanSet("A", 1), -1, TSystemConfigHandler::ssmAdd), QvError);
    EXPECT_TRUE(store.ScanSets().isEmpty());
}

TEST_F(SettingsStore, AddedScanSetsAreAppendedToFileAndList)
{
    auto store = loadedStore();
    const TScanSetInfo added = scanSet("扫描A", 4);
    // The index 7 lies far outside the list, which shows that adding pays no attention to it and
    // appends.
    EXPECT_TRUE(store->SaveScanSetInfo(added, 7, TSystemConfigHandler::ssmAdd));
    ASSERT_EQ(store->ScanSets().size(), 2);
    EXPECT_TRUE(sameScanSet(store->ScanSets().at(1), added));
    const QList<QDomElement> entries = storedScanSets();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1).tagName(), QStringLiteral("ScanSetInfo"));
    EXPECT_EQ(childTexts(entries.at(1)), QStringList({"扫描A", "8", "4", "16", "16416", "2", "1", "false"}));

    // A second store proves that the entry can be read back from the file and does not just sit in
    // the first store's list.
    TSystemConfigHandler reloaded(root.path());
    ASSERT_TRUE(reloaded.LoadSettings());
    ASSERT_EQ(reloaded.ScanSets().size(), 2);
    EXPECT_TRUE(sameScanSet(reloaded.ScanSets().at(1), added));
}

TEST_F(SettingsStore, ModifyAndDeleteAddressTheEntryByPositionAmongEqualNames)
{
    auto store = loadedStore();
    // Together with the default set this gives ScanSetName1 at 0, "Same" at 1 and 2, and "Other"
    // at 3.
    for (const char *name : {"Same", "Same", "Other"})
        ASSERT_TRUE(store->SaveScanSetInfo(scanSet(name, 1), -1, TSystemConfigHandler::ssmAdd));

    TScanSetInfo renamed = scanSet("Renamed", 16);
    // Index 2 is the second "Same". A search by name would hit the one at index 1 and change the
    // wrong entry.
    EXPECT_TRUE(store->SaveScanSetInfo(renamed, 2, TSystemConfigHandler::ssmModify));
    EXPECT_EQ(namesOf(store->ScanSets()), QStringList({"ScanSetName1", "Same", "Renamed", "Other"}));
    EXPECT_EQ(storedScanSetNames(), namesOf(store->ScanSets()));
    EXPECT_EQ(childTexts(storedScanSets().at(2)), QStringList({"Renamed", "8", "16", "16", "16416", "2", "1", "false"}));
    // Position 2 in an entry is RowCount; the first "Same" keeps its 1 while its namesake went to
    // 16.
    EXPECT_EQ(childTexts(storedScanSets().at(1)).at(2), QStringLiteral("1"));

    // After this the list and the file must still agree in order, because later calls address both
    // by the same index.
    EXPECT_TRUE(store->SaveScanSetInfo(store->ScanSets().at(1), 1, TSystemConfigHandler::ssmDelete));
    EXPECT_EQ(namesOf(store->ScanSets()), QStringList({"ScanSetName1", "Renamed", "Other"}));
    EXPECT_EQ(storedScanSetNames(), namesOf(store->ScanSets()));
}

TEST_F(SettingsStore, ModifyFillsInFieldsMissingFromTheEntry)
{
    // The entry has a name but none of the other fields, plus an element the program does not
    // know. Modifying must add the missing fields and leave the unknown one in place.
    writeConfigs("<ConfigsInfo><ScanSetInfos><ScanSetInfo><Name>Short</Name><Extra>kept</Extra></ScanSetInfo>"
                 "</ScanSetInfos></ConfigsInfo>");
    auto store = loadedStore();
    ASSERT_TRUE(store->SaveScanSetInfo(scanSet("Short", 2), 0, TSystemConfigHandler::ssmModify));
    const QDomElement entry = storedScanSets().at(0);
    EXPECT_EQ(entry.firstChildElement(QStringLiteral("Extra")).text(), QStringLiteral("kept"));
    TSystemConfigHandler reloaded(root.path());
    ASSERT_TRUE(reloaded.LoadSettings());
    EXPECT_TRUE(sameScanSet(reloaded.ScanSets().at(0), scanSet("Short", 2)));
}

TEST_F(SettingsStore, DeletingReportsTheIndexBeforeTheListShrinks)
{
    auto store = loadedStore();
    for (const char *name : {"S1", "S2", "S3", "S4"})
        ASSERT_TRUE(store->SaveScanSetInfo(scanSet(name, 1), -1, TSystemConfigHandler::ssmAdd));
    std::vector<std::pair<int, qsizetype>> reports; // index, list size when reported
    // The list size is recorded inside the callback, because afterwards it could not be told
    // whether the report came before or after the removal.
    store->SetOnScanSetDeleted([&](int index) { reports.emplace_back(index, store->ScanSets().size()); });

    EXPECT_TRUE(store->SaveScanSetInfo(store->ScanSets().at(2), 2, TSystemConfigHandler::ssmDelete));
    // Index 2 is S2, as the default set takes index 0. The size is still 5, so a listener can look
    // up the set that is about to go.
    EXPECT_EQ(reports, (std::vector<std::pair<int, qsizetype>>{{2, 5}}));
    EXPECT_EQ(namesOf(store->ScanSets()), QStringList({"ScanSetName1", "S1", "S3", "S4"}));
    EXPECT_EQ(storedScanSetNames(), namesOf(store->ScanSets()));
}

TEST_F(SettingsStore, RefusedChangesLeaveFileAndListAlone)
{
    auto store = loadedStore();
    ASSERT_TRUE(store->SaveScanSetInfo(scanSet("S1", 1), -1, TSystemConfigHandler::ssmAdd));
    int reports = 0;
    store->SetOnScanSetDeleted([&](int) { ++reports; });
    const QByteArray before = readFile(configsPath());

    // A copy of the default set with its flag cleared. Deleting it is refused as well, so the
    // decision rests on the stored set and not on what the caller passes in.
    TScanSetInfo notDefault = store->ScanSets().at(0);
    notDefault.DefaultTemplate = false;
    EXPECT_FALSE(store->SaveScanSetInfo(store->ScanSets().at(0), 0, TSystemConfigHandler::ssmDelete));
    EXPECT_FALSE(store->SaveScanSetInfo(notDefault, 0, TSystemConfigHandler::ssmDelete));
    // Two sets are stored, so 2 is the first index past the end.
    EXPECT_FALSE(store->SaveScanSetInfo(scanSet("X", 1), 2, TSystemConfigHandler::ssmModify));
    EXPECT_FALSE(store->SaveScanSetInfo(scanSet("X", 1), -1, TSystemConfigHandler::ssmDelete));
    // Index 1 is valid here, so it is the unknown mode 3 that gets the call refused.
    EXPECT_FALSE(store->SaveScanSetInfo(scanSet("X", 1), 1, 3));

    EXPECT_EQ(reports, 0);
    EXPECT_EQ(store->ScanSets().size(), 2);
    // Equal bytes show that a refused change does not even rewrite the file.
    EXPECT_EQ(readFile(configsPath()), before);
}

TEST_F(SettingsStore, AScanSetFromACardGetsTheFirstFreeUnknownName)
{
    struct Case
    {
        QStringList existing;
        QString expected;
    };
    // The numbering fills the first gap: with 1 and 2 taken it gives 3, with just 2 taken it goes
    // back to 1. The default set is present in every case but has a different kind of name.
    const Case cases[] = {{{"未知扫描 1", "未知扫描 2"}, "未知扫描 3"}, {{"未知扫描 2"}, "未知扫描 1"}, {{}, "未知扫描 1"}};
    for (const Case &c : cases) {
        // Each case gets its own root folder, or the sets stored by one case would take up names
        // in the next.
        QTemporaryDir caseRoot;
        TSystemConfigHandler store(caseRoot.path());
        ASSERT_TRUE(store.LoadSettings());
        for (const QString &name : c.existing)
            ASSERT_TRUE(store.SaveScanSetInfo(TScanSetInfo::Init(name), -1, TSystemConfigHandler::ssmAdd));
        TScanSetInfo fromCard = scanSet("ignored", 8);
        // Set on purpose: a set read from a card must lose the flag, since a default set cannot be
        // deleted.
        fromCard.DefaultTemplate = true;

        const int index = store.AddScanSetWithUniqueName(fromCard);
        ASSERT_EQ(index, store.ScanSets().size() - 1) << c.expected.toStdString();
        EXPECT_EQ(store.ScanSets().at(index).Name, c.expected);
        EXPECT_FALSE(store.ScanSets().at(index).DefaultTemplate);
        EXPECT_TRUE(store.ScanSets().at(index).Equals(fromCard));
        // No earlier set has the same scan values, so the search by value lands on the new entry.
        EXPECT_EQ(store.IndexOfScanSet(fromCard), index);
    }
}

TEST_F(SettingsStore, AScanSetThatCannotBeStoredGetsIndexZero)
{
    TSystemConfigHandler store(root.path());
    writeFile(QDir(root.path()).filePath(QStringLiteral("config")), "not a folder");
    // A failed save is answered with 0 and no exception. The list is empty here, so a caller
    // cannot take 0 as proof that an entry exists.
    EXPECT_EQ(store.AddScanSetWithUniqueName(scanSet("x", 2)), 0);
    EXPECT_TRUE(store.ScanSets().isEmpty());
}

TEST_F(SettingsStore, IndexOfScanSetIgnoresNameAndDefaultFlagOnly)
{
    auto store = loadedStore();
    // Starts from the default set and changes the name and the flag, which do not count, so index
    // 0 is still found. The colour count does count, and changing it gives -1.
    TScanSetInfo same = TScanSetInfo::defaultSet();
    same.Name = QStringLiteral("other");
    same.DefaultTemplate = false;
    EXPECT_EQ(store->IndexOfScanSet(same), 0);
    same.ColorCount = 2;
    EXPECT_EQ(store->IndexOfScanSet(same), -1);
}

TEST_F(SettingsStore, TheLastProjectIsStoredByBareNameInsideTheProjectFolder)
{
    auto store = loadedStore();
    const QString inside = store->GetProjectFolder() + QStringLiteral("a.qvp");

    store->SetLastProjectFileName(inside);
    const QDomElement stored = configsRoot().firstChildElement(QStringLiteral("SystemParams"));
    EXPECT_EQ(childNames(stored), QStringList{QStringLiteral("LastProjectFileName")});
    // The folder part is dropped, so the stored name still fits when the whole program folder is
    // moved.
    EXPECT_EQ(stored.firstChildElement().text(), QStringLiteral("a.qvp"));
    // Saving the project name rewrites the same file and must carry the scan sets along.
    EXPECT_EQ(storedScanSetNames(), QStringList{QStringLiteral("ScanSetName1")});
    // A bare name is resolved against the project folder and checked for existence; creating the
    // file below makes the same stored value usable.
    EXPECT_EQ(store->GetLastProjectFileName(), QString()) << "the file does not exist";
    writeFile(inside, "x");
    EXPECT_EQ(store->GetLastProjectFileName(), inside);
}

TEST_F(SettingsStore, OtherProjectPathsAreStoredAndReturnedAsGiven)
{
    auto store = loadedStore();
    // The folder comparison is case-sensitive, so the project folder in capitals counts as a
    // different place and the path is stored whole.
    const QString inCapitals = store->GetProjectFolder().toUpper() + QStringLiteral("a.qvp");
    for (const QString &path : {inCapitals, QStringLiteral("D:\\x.qvp"), QStringLiteral("/elsewhere/x.qvp")}) {
        store->SetLastProjectFileName(path);
        EXPECT_EQ(configsRoot().firstChildElement(QStringLiteral("SystemParams")).text(), path);
        // None of these files exists: paths outside the project folder come back without the
        // existence check that bare names get.
        EXPECT_EQ(store->GetLastProjectFileName(), path);
    }
}

TEST_F(SettingsStore, NoStoredProjectGivesAnEmptyName)
{
    writeConfigs("<ConfigsInfo><SystemParams><LastProjectFileName></LastProjectFileName></SystemParams></ConfigsInfo>");
    auto store = loadedStore();
    EXPECT_EQ(store->GetLastProjectFileName(), QString());
    // With configs.xml gone after loading, asking for the last project still has to give an empty
    // name and not an error.
    QFile::remove(configsPath());
    EXPECT_EQ(store->GetLastProjectFileName(), QString());
}

TEST_F(SettingsStore, ColonyClientSettingsAreWrittenAndReadBack)
{
    {
        auto store = loadedStore();
        // The timeout of 30 is set to show that it is not stored: the file gets three elements,
        // and the reloaded client is back at 6.
        store->ColonyClient() = {QStringLiteral("127.0.0.1"), 7000, QStringLiteral("密码"), 30};
        store->SaveColonyClientInfo();
    }
    const QDomElement client = configsRoot().firstChildElement(QStringLiteral("ColonyClientInfo"));
    EXPECT_EQ(childNames(client), QStringList({"Ip", "Port", "Password"}));
    EXPECT_EQ(childTexts(client), QStringList({"127.0.0.1", "7000", "密码"}));

    auto reloaded = loadedStore();
    EXPECT_EQ(reloaded->ColonyClient().Ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reloaded->ColonyClient().Port, 7000);
    EXPECT_EQ(reloaded->ColonyClient().Password, QStringLiteral("密码"));
    EXPECT_EQ(reloaded->ColonyClient().TimeoutSeconds, 6);
}

TEST_F(SettingsStore, TemporaryRtfNamesAreNewEveryTime)
{
    auto store = loadedStore();
    // Occupies the name that the clock value 1000 would give, so the store has to go on to 1001.
    writeFile(projectPath(QStringLiteral("qv1000.rtf")), "taken");
    EXPECT_EQ(store->GetTempRtfFileName(), projectPath(QStringLiteral("qv1001.rtf")));
    // The clock still stands at 1000, and 1001 has already been handed out, so the number moves on
    // to 1002.
    EXPECT_EQ(store->GetTempRtfFileName(), projectPath(QStringLiteral("qv1002.rtf"))) << "same millisecond";
    // Once the clock is ahead of the numbers handed out, the name follows the clock again.
    ticks = 5000;
    EXPECT_EQ(store->GetTempRtfFileName(), projectPath(QStringLiteral("qv5000.rtf")));
}

TEST_F(SettingsStore, StatusCodesArePostedFromAnyThread)
{
    TSystemConfigHandler store(root.path());
    store.PostStatusMessage(TSystemConfigHandler::scClear); // nobody listening yet
    std::mutex lock;
    std::vector<int> received;
    // Codes are posted from several threads at once, so the poster guards the vector itself.
    store.SetStatusPoster([&](int code) {
        std::lock_guard guard(lock);
        received.push_back(code);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store] {
            for (int i = 0; i < 50; ++i)
                store.PostStatusMessage(TSystemConfigHandler::scConnecting);
        });
    // All threads must be joined before received is read below without the lock, and before the
    // store they refer to goes away.
    for (std::thread &t : threads)
        t.join();
    // Four threads with 50 posts each make 200 codes; a lost post would shorten the list.
    EXPECT_EQ(received, std::vector<int>(200, TSystemConfigHandler::scConnecting));
}

TEST_F(SettingsStore, TheInstanceIsTheInstalledStoreWhileItLives)
{
    // With no store installed, Instance falls back to one of its own, which has the default scan
    // set.
    EXPECT_EQ(namesOf(TSystemConfigHandler::Instance().ScanSets()), QStringList{QStringLiteral("ScanSetName1")});
    {
        TSystemConfigHandler store(root.path());
        TSystemConfigHandler::SetInstance(&store);
        EXPECT_EQ(&TSystemConfigHandler::Instance(), &store);
    }
    // The inner store has been destroyed without a SetInstance(nullptr), so its end must have
    // withdrawn it; otherwise Instance would refer to a dead object.
    EXPECT_EQ(namesOf(TSystemConfigHandler::Instance().ScanSets()), QStringList{QStringLiteral("ScanSetName1")});
    EXPECT_EQ(TSystemConfigHandler::Instance().GetAppFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST_F(SettingsStore, CaptionsAndTheProjectFilterComeFromTheLanguageFile)
{
    // The language is switched for the whole process while this object lives, so it has to span
    // all the checks below.
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_EQ(english.handler().GetCurrentLanguageCode(), QStringLiteral("en"));

    auto store = loadedStore();
    ASSERT_TRUE(store->SaveScanSetInfo(scanSet("Mine", 2), -1, TSystemConfigHandler::ssmAdd));
    QStringList captions = {QStringLiteral("kept")};
    store->GetScanSetCaptions(captions);
    // Captions are added behind what the list already holds. The default set appears under its
    // translated caption instead of the stored name ScanSetName1, while other sets show their own
    // names.
    EXPECT_EQ(captions, QStringList({"kept", "Standard scan set", "Mine"}));
    EXPECT_EQ(store->GetProjectFileFilter(), QStringLiteral("Quorvel project files(*.qvp)|*.qvp"));
    // The default set is at 0 and "Mine" at 1, so the new set gets 2; its generated name follows
    // the language as well.
    EXPECT_EQ(store->AddScanSetWithUniqueName(scanSet("x", 4)), 2);
    EXPECT_EQ(store->ScanSets().at(2).Name, QStringLiteral("Unknown scan 1"));
}

/*
 * Runs the main form through a start and a close in the fixture's own application folder and
 * checks what the user is shown and what is left on disk. A test prepares the project file, the
 * settings, the loading marker or the card table first, since the form reads them as it starts.
 * Project bytes come from makeProjectFile, which deletes the default project and configs.xml, so
 * it has to run before a test stores its own. Messages, questions and opened files are recorded by
 * the scripted m_ui, which also supplies the answers. Tests that call makeForm twice check that
 * the second start copes with what the first one left behind.
 */
#include "../comm/CommTestSupport.h"
#include "CardModelWriter.h"
#include "MainFormTestSupport.h"
#include "ProjectLoadMarker.h"
#include "RtfReader.h"
#include "main.h"
#include "uLedFactory.h"
#include "uProjectHandler.h"
#include "uProjectTreeNode.h"
#include "uSystemConfigHandler.h"
#include "uLogHandler.h"
#include "uTextRegionInfo.h"

#include <QDir>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

// Collects the names through the form's out parameter, so that a test can compare the whole list
// in one expectation.
QStringList displayNames(const TMainForm &form)
{
    QStringList names;
    form.GetDisplayNames(names);
    return names;
}

} // namespace

TEST_F(MainFormTest, FirstStartMakesAndSavesTheDefaultDisplay)
{
    // Two models with different limits show which one counts: the first allows a width of 640,
    // while the second keeps the wider limit of the permissive model.
    CardModelEntry small = permissiveCardModel();
    small.MaxWidth = 640;
    writeCardModels({small, permissiveCardModel(QStringLiteral("T2"))});

    auto form = makeForm();

    ASSERT_FALSE(form->Terminated());
    EXPECT_EQ(displayNames(*form), QStringList{QStringLiteral("显示屏1")});
    const TMonitorInfo &sign = form->Project().at(0)->MonitorInfo();
    EXPECT_EQ(sign.Width, 640); // cut to the first card model
    EXPECT_EQ(sign.Height, 128);
    EXPECT_EQ(form->CurrentLedFactory(), form->Project().at(0));
    // The first start has already saved the new display under the default name, so the form has a
    // file name and nothing left to save.
    EXPECT_EQ(form->ProjectFileName(), defaultProject());
    EXPECT_TRUE(QFile::exists(defaultProject()));
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(m_ui->messages.isEmpty());
}

TEST_F(MainFormTest, StartOpensTheLastProject)
{
    // Made before the settings below, because makeProjectFile removes configs.xml and would take
    // the last project's name with it.
    const QByteArray twoDisplays = makeProjectFile(2, 1);
    writeFile(QStringLiteral("Project/saved.qvp"), twoDisplays);
    {
        // The block ends the handler's life before the form opens the same settings. LoadSettings
        // comes first, so that the name is set on top of loaded settings.
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(QDir(projectFolder()).filePath(QStringLiteral("saved.qvp")));
    }

    auto form = makeForm();

    // The extra parentheses keep the comma between the two names from splitting the macro's
    // arguments.
    EXPECT_EQ(displayNames(*form), (QStringList{QStringLiteral("显示屏1"), QStringLiteral("显示屏2")}));
    EXPECT_TRUE(form->ProjectFileName().endsWith(QStringLiteral("saved.qvp")));
    // makeProjectFile saved under the default name and then deleted that file, so finding it here
    // would mean that this start had written it.
    EXPECT_FALSE(QFile::exists(defaultProject()));
    EXPECT_TRUE(TreeMatchesProject(*form));
}

// Showing the window draws it first and reads the last project after, so a
// large project never keeps the window from appearing.
TEST_F(MainFormTest, TheShownWindowOpensTheLastProjectAfterItIsDrawn)
{
    writeFile(QStringLiteral("Project/saved.qvp"), makeProjectFile(2, 1));
    {
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(QDir(projectFolder()).filePath(QStringLiteral("saved.qvp")));
    }
    // Without the first-show call from makeForm, it is show() itself that has to set off the
    // loading.
    auto form = makeForm(false);

    form->show();
    // Still empty right after show() returns: the project is read later, while waitUntil is
    // waiting.
    EXPECT_TRUE(displayNames(*form).isEmpty());
    ASSERT_TRUE(CommTest::waitUntil("the last project's two displays", [&] { return displayNames(*form).size() == 2; }));
    EXPECT_TRUE(form->ProjectFileName().endsWith(QStringLiteral("saved.qvp")));
    EXPECT_TRUE(TreeMatchesProject(*form));
}

TEST_F(MainFormTest, StartOpensTheDefaultProjectWhenTheLastOneIsGone)
{
    // The default project has two displays, so it cannot be mistaken for the single display a
    // start makes when it finds no project.
    writeFile(QStringLiteral("Project/Quorvel.qvp"), makeProjectFile(2, 0));
    {
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(QDir(projectFolder()).filePath(QStringLiteral("gone.qvp")));
    }
    // Compared after the start to show that falling back to the default project only reads it and
    // does not save it again.
    const QByteArray before = readFile(defaultProject());

    auto form = makeForm();

    EXPECT_EQ(displayNames(*form).size(), 2);
    EXPECT_EQ(form->ProjectFileName(), defaultProject());
    EXPECT_EQ(readFile(defaultProject()), before);
}

// A last project on a drive that is missing at the start (a stick, a
// network share) was forgotten: the default project took its place in the
// settings. It stays the last project, and the user hears that it could not
// be opened.
TEST_F(MainFormTest, ALastProjectOnAMissingDriveIsKeptAndReported)
{
    const QString onMissingDrive = QStringLiteral("/nonexistent-drive/shows/show.qvp");
    // With a default project the start shows its two displays; without one it makes a single
    // default display. The message and the kept name must be the same in both passes.
    for (const bool withDefaultProject : {true, false}) {
        // The first pass leaves its default project on disk; without this removal the second pass
        // would open it and find two displays instead of one.
        QFile::remove(defaultProject());
        if (withDefaultProject)
            writeFile(QStringLiteral("Project/Quorvel.qvp"), makeProjectFile(2, 0));
        {
            TSystemConfigHandler settings(appFolder());
            ASSERT_TRUE(settings.LoadSettings());
            settings.SetLastProjectFileName(onMissingDrive);
        }
        // Drops the message of the first pass, so that the full list compared below belongs to
        // this start alone.
        m_ui->messages.clear();

        auto form = makeForm();

        EXPECT_EQ(m_ui->messageTexts(),
                  QStringList{QStringLiteral("上次的工程“%1”现在打不开：文件不存在（也许它所在的驱动器没有连接）。"
                                             "它仍是上次的工程，下次启动时会再试着打开它。")
                                  .arg(onMissingDrive)})
            << withDefaultProject;
        EXPECT_EQ(displayNames(*form).size(), withDefaultProject ? 2 : 1);
        // Read back from disk while the form is still alive, so the name must have survived the
        // start itself.
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        EXPECT_EQ(settings.GetLastProjectFileName(), onMissingDrive) << withDefaultProject;
    }
}

TEST_F(MainFormTest, ADamagedLastProjectIsShownAsADefaultDisplayAndNotOverwritten)
{
    QByteArray damaged = makeProjectFile(1, 1);
    // XOR with a mask that is not zero changes the byte whatever its value, for example 0x00
    // becomes 0x55, and the file keeps its length.
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x55);
    writeFile(QStringLiteral("Project/Quorvel.qvp"), damaged);

    auto form = makeForm();

    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("工程文件已损坏！"));
    EXPECT_EQ(displayNames(*form), QStringList{QStringLiteral("显示屏1")});
    // The default display stands under the same file name as the damaged project, yet it is not
    // saved there as on a first start. The bytes stay available for a rescue.
    EXPECT_EQ(readFile(defaultProject()), damaged);
    EXPECT_FALSE(form->Modified());
}

// --- a project whose loading never ended, hostile names, damaged settings -----

TEST_F(MainFormTest, AProjectWhoseLoadingNeverEndedIsNotLoadedAgainUntilOpenedByHand)
{
    // The file itself is sound, so the marker set below is the only reason for the start to skip
    // it.
    writeFile(QStringLiteral("Project/saved.qvp"), makeProjectFile(2, 1));
    const QString saved = QDir(projectFolder()).filePath(QStringLiteral("saved.qvp"));
    const QString config = QDir(appFolder()).filePath(QStringLiteral("config"));
    {
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(saved);
    }
    // What a start leaves behind when it ends while it loads the file.
    ASSERT_TRUE(ProjectLoadMarker(config).Set(saved));
    const QByteArray before = readFile(saved);

    auto form = makeForm();

    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text,
              QStringLiteral("上次打开工程“%1”时程序意外结束，本次启动没有再打开它。需要时可以用“打开工程”手动打开。").arg(saved));
    EXPECT_EQ(displayNames(*form), QStringList{QStringLiteral("显示屏1")});
    EXPECT_EQ(readFile(saved), before) << "never written over unasked";
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(ProjectLoadMarker(config).Interrupted(), saved) << "the next start skips it too";

    // The scripted file dialog hands this path to OpenProject. Opening by hand is not held back by
    // the marker, and its success removes the marker.
    m_ui->openFileName = saved;
    form->OpenProject();
    EXPECT_EQ(displayNames(*form).size(), 2);
    EXPECT_EQ(ProjectLoadMarker(config).Interrupted(), QString()) << "a loading that ended leaves no marker";
}

TEST_F(MainFormTest, AMarkerNamingAnotherProjectLoadsTheLastOne)
{
    // No last project is set here, so the start takes the default one. The marker names other.qvp,
    // which does not match, and must not stop it.
    writeFile(QStringLiteral("Project/Quorvel.qvp"), makeProjectFile(2, 0));
    const QString config = QDir(appFolder()).filePath(QStringLiteral("config"));
    ASSERT_TRUE(ProjectLoadMarker(config).Set(QDir(projectFolder()).filePath(QStringLiteral("other.qvp"))));

    auto form = makeForm();

    EXPECT_TRUE(m_ui->messages.isEmpty());
    EXPECT_EQ(displayNames(*form).size(), 2);
    // The finished load clears the marker even though it named a different file.
    EXPECT_EQ(ProjectLoadMarker(config).Interrupted(), QString());
}

// Reading /dev/zero never comes to an end, so the start must look at the kind of file before it
// reads. After the refusal it goes on with a default display.
TEST_F(MainFormTest, ALastProjectNamingADeviceIsRefusedAtOnce)
{
    {
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(QStringLiteral("/dev/zero"));
    }

    auto form = makeForm();

    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("打开工程失败！\r\n>>/dev/zero: not a regular file"));
    EXPECT_EQ(displayNames(*form), QStringList{QStringLiteral("显示屏1")});
}

TEST_F(MainFormTest, ADamagedSettingsFileIsReportedOnceWithWhereItWasKept)
{
    // An empty file is not a valid XML document, so it counts as damaged, unlike a missing one,
    // which is an ordinary first start.
    writeFile(QStringLiteral("config/configs.xml"), "");
    const QString kept = QDir(appFolder()).filePath(QStringLiteral("config/configs.xml.bad"));

    // The returned form is destroyed at the end of this statement, so the second makeForm below
    // starts from the files this one left.
    makeForm();
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).text,
              QStringLiteral("设置文件已损坏，已恢复默认设置。原来的文件保存为“%1”。").arg(kept));
    EXPECT_TRUE(QFile::exists(kept));

    m_ui->messages.clear();
    makeForm();
    EXPECT_TRUE(m_ui->messages.isEmpty()) << "the settings written after the reset are sound";
}

// The group's settings files hang the start no more than configs.xml: one
// nested too deep for the document object is kept aside and told once.
TEST_F(MainFormTest, EachDamagedSettingsFileIsReportedOnceWithWhereItWasKept)
{
    // This file is well formed: 100,000 opening tags are matched by 100,000 closing ones, and only
    // the depth is too much. The other file is short but never closes its two elements, so both
    // kinds of damage are covered.
    writeFile(QStringLiteral("config/gcsettings.xml"),
              QByteArray("<a>").repeated(100'000) + QByteArray("</a>").repeated(100'000));
    writeFile(QStringLiteral("config/gprsgroups.xml"), "<GprsGroups><ColonyCardInfos>");
    const QString config = QDir(appFolder()).filePath(QStringLiteral("config/"));

    makeForm();
    // One message per file, gcsettings.xml before gprsgroups.xml; the list comparison fixes the
    // order as well as the count.
    EXPECT_EQ(m_ui->messageTexts(),
              (QStringList{QStringLiteral("设置文件已损坏，已恢复默认设置。原来的文件保存为“%1”。")
                               .arg(config + QStringLiteral("gcsettings.xml.bad")),
                           QStringLiteral("设置文件已损坏，已恢复默认设置。原来的文件保存为“%1”。")
                               .arg(config + QStringLiteral("gprsgroups.xml.bad"))}));

    m_ui->messages.clear();
    makeForm();
    EXPECT_TRUE(m_ui->messages.isEmpty());
}

// Text nested deeper than the reader keeps formatting for opens with its text,
// and the user hears why its formatting is partly gone, once for the project.
TEST_F(MainFormTest, AProjectWithTextNestedTooDeepOpensWithItsTextAndSaysSoOnce)
{
    // The 10,000 extra groups around the word go far past the 200 levels named in the message, and
    // every brace is closed, so the depth is the only thing unusual about the text.
    const QString deep = QStringLiteral("{\\rtf1 ") + QString(10'000, QLatin1Char('{')) + QStringLiteral("Hello")
                         + QString(10'000, QLatin1Char('}')) + QStringLiteral("}");
    {
        // The first form only builds and saves the project. Its scope ends before the second form
        // loads that file.
        auto form = makeForm();
        form->AddProgram(true);
        // Two regions with the same deep text, because the user must get one message for the
        // project and not one for each region.
        for (int i = 0; i < 2; ++i) {
            form->AddRegion(rtText, true);
            dynamic_cast<TTextRegionInfo &>(*form->RegionOfNode(form->SelectedNode())).SetRtfText(deep);
            // AddRegion leaves the new region selected. The program node is selected again so that
            // the next region is added to the program.
            form->SelectNode(form->treeProgramList->topLevelItem(0)->child(0));
        }
        ASSERT_TRUE(form->SaveProject());
    }
    // Setting and saving the deep text says nothing; the message belongs to loading.
    ASSERT_TRUE(m_ui->messages.isEmpty());

    auto form = makeForm();
    EXPECT_EQ(m_ui->messageTexts(),
              QStringList{QStringLiteral("富文本的嵌套超过200层：更深层的文字已保留，但不再有它们自己的格式。")});
    const auto *region = dynamic_cast<const TTextRegionInfo *>(
        form->Project().at(0)->Programs().at(0)->Regions().at(0));
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(region->IsEmpty());
}

// One card table that holds no usable model, with the name its test run gets.
struct CardTableCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char *name;
    QByteArray content;
};

// Adds the parameter to the usual fixture. SetUp still writes a good card table, which the test
// body then replaces.
class MainFormCardTableTest : public MainFormTest, public ::testing::WithParamInterface<CardTableCase>
{
};

TEST_P(MainFormCardTableTest, ATableWithoutModelsEndsTheStart)
{
    writeFile(QStringLiteral("config/CardModels.dll"), GetParam().content);

    // FormShow is not called, so the form must already be terminated when its constructor returns.
    auto form = makeForm(false);

    EXPECT_TRUE(form->Terminated());
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).icon, UiServices::Icon::Error);
    EXPECT_EQ(m_ui->messages.at(0).text, QStringLiteral("加载系统配置失败！"));
}

// The damaged table is given with its length, 6 bytes and then the 7 letters of "garbage", which
// makes 13. Without it the QByteArray would end at the first zero byte, after one byte.
INSTANTIATE_TEST_SUITE_P(
    Tables, MainFormCardTableTest,
    ::testing::Values(CardTableCase{"Empty", QByteArray()},
                      CardTableCase{"NoRecords", CardModelWriter::table(QList<CardModelEntry>{}, 7)},
                      CardTableCase{"Damaged", QByteArray("\x21\x00\x05\x00\x00\x00garbage", 13)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFormTest, UnreadableSettingsEndTheStart)
{
    // A file where the config folder belongs: no scan set can be stored.
    QDir(appFolder()).removeRecursively();
    QDir().mkpath(appFolder());
    // With a plain file of that name in place, no path below config can be created, so writing
    // configs.xml fails.
    writeFile(QStringLiteral("config"), "not a folder");

    auto form = makeForm(false);

    EXPECT_TRUE(form->Terminated());
    ASSERT_EQ(m_ui->messages.size(), 1);
    // A warning here, whereas a card table without models gives an error icon.
    EXPECT_EQ(m_ui->messages.at(0).icon, UiServices::Icon::Warning);
    // It says which file could not be written, and why.
    EXPECT_TRUE(m_ui->messages.at(0).text.startsWith(QStringLiteral("初始化失败！\n")));
    EXPECT_TRUE(m_ui->messages.at(0).text.contains(QStringLiteral("configs.xml: ")));
}

// --- closing -----------------------------------------------------------------

TEST_F(MainFormTest, ClosingAnUnchangedProjectAsksNothing)
{
    auto form = makeForm();
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

TEST_F(MainFormTest, ClosingAChangedProjectAsksOnceAndYesSaves)
{
    auto form = makeForm();
    // The first start has saved the default project, so this program is the only unsaved change.
    form->AddProgram(true);
    ASSERT_TRUE(form->Modified());
    m_ui->answers = {UiServices::Yes};

    EXPECT_TRUE(form->FormCloseQuery());

    EXPECT_EQ(m_ui->questions, QStringList{QStringLiteral("工程内容已改变，保存吗？")});
    // Read from disk into a separate list, so the program is found only if the save reached the
    // file.
    TLedFactoryList reread;
    GetProjectHandler().LoadFromFile(reread, defaultProject());
    ASSERT_EQ(reread.count(), 1);
    EXPECT_EQ(reread.at(0)->Programs().count(), 1);
}

TEST_F(MainFormTest, AnsweringNoLeavesTheFileAsItWas)
{
    auto form = makeForm();
    const QByteArray before = readFile(defaultProject());
    form->AddProgram(true);
    m_ui->answers = {UiServices::No};

    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(m_ui->questions.size(), 1);
    // Answering no drops the modified state, which is why the second close below has nothing to
    // ask about.
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(readFile(defaultProject()), before);
    // Asked once: a second close asks nothing.
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(m_ui->questions.size(), 1);
}

TEST_F(MainFormTest, AFailedSaveOnClosingKeepsTheWindowOpen)
{
    auto form = makeForm();
    form->AddProgram(true);
    // A folder where the project file belongs cannot be written over.
    QFile::remove(defaultProject());
    QDir().mkpath(defaultProject());
    m_ui->answers = {UiServices::Yes};

    // The user asked to save and the save failed, so the close is refused. The project stays
    // modified and can be saved again.
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(m_ui->messages.size(), 1);
}

// Debug → View log opens the log this run writes, in the desktop's program
// for it; without such a program the user is told, not left wondering.
TEST_F(MainFormTest, ViewLogOpensTheLogOfThisRun)
{
    auto form = makeForm();
    TLogHandler::Log(QStringLiteral("a line"));
    ASSERT_TRUE(form->ActionViewLog->isEnabled());

    form->ActionViewLog->trigger();

    const QString log = TLogHandler::Instance()->FileName();
    EXPECT_EQ(m_ui->openedFiles, QStringList{log});
    EXPECT_TRUE(QFileInfo(log).fileName().startsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_TRUE(m_ui->messages.isEmpty());

    // From here the scripted desktop refuses to open files, so the message has to give the path,
    // written with the platform's separators.
    m_ui->canOpenFiles = false;
    form->ActionViewLog->trigger();
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_TRUE(m_ui->messages.first().text.contains(QDir::toNativeSeparators(log)));
}

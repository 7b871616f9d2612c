/*
 * Builds the surroundings the main form tests run in: an application folder with a card table,
 * scripted user interface services, and helpers that drive a form as a user would. SetUp prepares
 * these before makeForm constructs a form, because a form without card models terminates at once.
 * makeProjectFile uses such a form to produce real project bytes and then removes its traces, so
 * the next form starts fresh. TreeMatchesProject compares the finished tree with the project, node
 * by node.
 */
#include "MainFormTestSupport.h"

#include "CardModelWriter.h"
#include "RtfWriter.h"
#include "TestSupport.h"
#include "main.h"
#include "uDialogSend.h"
#include "uLedFactory.h"
#include "uProgramInfo.h"
#include "uProjectTreeNode.h"
#include "uRegionInfo.h"
#include "uTextRegionInfo.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Counts a character as Chinese from U+3000 upwards, where the CJK punctuation begins. 显 (U+663E)
// is found and é (U+00E9) is not; curly quotes (U+201C) lie below the limit too. Kana and
// full-width forms also count, and an empty text gives false.
bool holdsChinese(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

} // namespace

// Adds the region to the form's current selection and relies on AddRegion leaving the new region
// selected. Returns null if the selected node has no text region; otherwise the region still
// belongs to the form's project and must not be deleted by the caller.
TTextRegionInfo *addTextRegionShowing(TMainForm &form, const QString &text)
{
    form.AddRegion(rtText, true);
    auto *region = dynamic_cast<TTextRegionInfo *>(form.RegionOfNode(form.SelectedNode()));
    if (!region)
        return nullptr;
    // SetRtfText takes RTF, so the plain text goes through a document and the writer. Passed in
    // directly, a brace or backslash in it would be read as markup.
    QTextDocument document;
    document.setPlainText(text);
    region->SetRtfText(RtfWriter::writeText(document));
    return region;
}

bool sendAndWaitForTheWindowToClose(TMainForm &form)
{
    bool closed = false;
    // Set up before the action is triggered, because the modal window keeps trigger() from
    // returning until it is closed. If the window never appears, closed stays false.
    whenModalShown<TDlgSend>(&form, [&closed](TDlgSend &send) {
        // The window may be deleted as it closes. The QPointer then turns null, which counts as
        // closed, where a plain reference would dangle.
        const QPointer<TDlgSend> window(&send);
        closed = TestSupport::waitUntil("the send window to close itself after a success",
                                        [&] { return window.isNull() || !window->isVisible(); }, 30000);
    });
    form.ActionSend->trigger();
    return closed;
}

// Looks at the window title and at the labels and buttons at any depth below the window. Each hit
// reads "objectName: text", so a failing test names the control; an empty list means no Chinese
// was found in them.
QStringList chineseCaptions(const QWidget &window)
{
    QStringList found;
    const auto check = [&found](const QObject &control, const QString &text) {
        if (holdsChinese(text))
            found.append(control.objectName() + QStringLiteral(": ") + text);
    };
    check(window, window.windowTitle());
    for (const QLabel *label : window.findChildren<QLabel *>())
        check(*label, label->text());
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        check(*button, button->text());
    return found;
}

void MainFormTest::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    // A good card table is the default for every test; those that need another one overwrite it
    // before they make a form.
    writeCardModels({permissiveCardModel()});
    // Installed before any form exists, so that questions and messages go to the script instead of
    // opening real dialogs that would wait for a user.
    m_ui = std::make_shared<ScriptedUiServices>();
    m_previousUi = UiServices::install(m_ui);
    m_noSerialPorts.emplace(QStringList());
}

void MainFormTest::TearDown()
{
    m_noSerialPorts.reset();
    // Puts back the services that were in place before SetUp, so that the script does not reach
    // into the next test.
    UiServices::install(m_previousUi);
}

// Defined here, where main.h makes TMainForm a complete type, which the unique_ptr needs to delete
// the form.
MainFormWithProgramTest::~MainFormWithProgramTest() = default;

void MainFormWithProgramTest::SetUp()
{
    // The base comes first: the form needs the folder, the card table and the scripted services.
    // The program is then added to the default display that the first start makes.
    MainFormTest::SetUp();
    form = makeForm();
    form->AddProgram(true);
}

void MainFormWithProgramTest::TearDown()
{
    // The form goes before the base TearDown, so that it is destroyed while the scripted services
    // are still installed.
    form.reset();
    MainFormTest::TearDown();
}

QString MainFormTest::projectFolder() const
{
    return QDir(appFolder()).filePath(QStringLiteral("Project"));
}

QString MainFormTest::defaultProject() const
{
    // Must stay the same as the name the form gives a new project, as tests compare it with
    // ProjectFileName().
    return QDir(projectFolder()).filePath(QStringLiteral("Quorvel.qvp"));
}

void MainFormTest::writeCardModels(const QList<CardModelEntry> &models)
{
    writeFile(QStringLiteral("config/CardModels.dll"), CardModelWriter::table(models, 0x5A));
}

void MainFormTest::writeFile(const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir(appFolder()).filePath(relativePath);
    // Creates the missing folders first, so tests can write to config or Project before any form
    // has made them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TestSupport::writeFile(path, content);
}

QByteArray MainFormTest::readFile(const QString &path) const
{
    return TestSupport::readFile(path);
}

// Copies the language files from the folder of the built program into the test's application
// folder. Only files directly in Languages are taken, and if there are none, nothing is copied.
void MainFormTest::copyShippedLanguages()
{
    const QDir built(QDir(TestSupport::appDir()).filePath(QStringLiteral("Languages")));
    for (const QString &name : built.entryList(QDir::Files))
        writeFile(QStringLiteral("Languages/") + name, readFile(built.filePath(name)));
}

// Constructs the form and, unless told otherwise, calls FormShow directly, so the project is
// loaded without putting a window on screen. A form that terminated in its constructor is returned
// as it is, for the test to inspect.
std::unique_ptr<TMainForm> MainFormTest::makeForm(bool firstShow)
{
    auto form = std::make_unique<TMainForm>(appFolder());
    if (firstShow && !form->Terminated())
        form->FormShow();
    return form;
}

// Returns the bytes of a project with the given number of displays and programs in each. Displays
// must be at least 1, as the form starts with one. Call it before preparing a project or settings,
// because it deletes the default project and configs.xml and clears the recorded messages and
// questions.
QByteArray MainFormTest::makeProjectFile(int displays, int programsPerDisplay)
{
    QByteArray content;
    {
        auto form = makeForm();
        // Counts from 1 because the default display is already there: for two displays, AddDisplay
        // runs once.
        for (int d = 1; d < displays; ++d)
            form->AddDisplay(true, true);
        for (int d = 0; d < displays; ++d) {
            // AddProgram works on the selection, so the display is selected first. For 2 displays
            // with 1 program each, nodes 0 and 1 get one program apiece.
            form->SelectNode(form->treeProgramList->topLevelItem(d));
            for (int p = 0; p < programsPerDisplay; ++p)
                form->AddProgram(true);
        }
        // An EXPECT, since an ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(form->SaveProject());
        content = readFile(form->ProjectFileName());
    }
    QFile::remove(defaultProject());
    QFile::remove(QDir(appFolder()).filePath(QStringLiteral("config/configs.xml")));
    m_ui->messages.clear();
    m_ui->questions.clear();
    return content;
}

namespace {

// Walks up from the node and puts each name in front, which gives "display / program / region". A
// null node gives an empty string.
QString describe(const QTreeWidgetItem *node)
{
    QStringList path;
    for (; node; node = node->parent())
        path.prepend(node->text(0));
    return path.join(QStringLiteral(" / "));
}

} // namespace

::testing::AssertionResult TreeMatchesProject(const TMainForm &form)
{
    const QTreeWidget *tree = form.treeProgramList;
    const TLedFactoryList &project = form.Project();
    // Counts are compared at each level before the nodes. Together with the check that every node
    // finds an object pointing back to it, equal counts mean that no two nodes share an object and
    // none is left without a node.
    if (tree->topLevelItemCount() != project.count())
        return ::testing::AssertionFailure() << tree->topLevelItemCount() << " display nodes for " << project.count()
                                             << " displays";
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        auto *displayNode = TProgramTreeNode::cast(tree->topLevelItem(d));
        TLedFactory *display = form.DisplayOfNode(displayNode);
        // Displays are matched by their link in both directions only; programs and regions below
        // must also carry the same name as their node.
        if (!display || display->Node != displayNode)
            return ::testing::AssertionFailure() << "display node " << describe(displayNode).toStdString()
                                                 << " (data " << displayNode->Data << ") finds another display";
        if (displayNode->childCount() != display->Programs().count())
            return ::testing::AssertionFailure() << describe(displayNode).toStdString() << " has "
                                                 << displayNode->childCount() << " program nodes for "
                                                 << display->Programs().count() << " programs";
        for (int p = 0; p < displayNode->childCount(); ++p) {
            auto *programNode = TProgramTreeNode::cast(displayNode->child(p));
            TProgramInfo *program = form.ProgramOfNode(programNode);
            if (!program || program->Node != programNode || program->GetName() != programNode->text(0))
                return ::testing::AssertionFailure() << "program node " << describe(programNode).toStdString()
                                                     << " (data " << programNode->Data << ") finds another program";
            if (programNode->childCount() != program->Regions().count())
                return ::testing::AssertionFailure() << describe(programNode).toStdString() << " has "
                                                     << programNode->childCount() << " region nodes for "
                                                     << program->Regions().count() << " regions";
            for (int r = 0; r < programNode->childCount(); ++r) {
                auto *regionNode = TProgramTreeNode::cast(programNode->child(r));
                TRegionInfo *region = form.RegionOfNode(regionNode);
                if (!region || region->Node != regionNode || region->GetName() != regionNode->text(0))
                    return ::testing::AssertionFailure() << "region node " << describe(regionNode).toStdString()
                                                         << " (data " << regionNode->Data << ") finds another region";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

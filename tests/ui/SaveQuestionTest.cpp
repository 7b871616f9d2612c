/*
 * Runs the quit, new and open commands on a changed or an unchanged project and checks the
 * question asked, the project file and the project left in memory. A table row supplies the
 * command and the answer, and run() reports whether the command went on. programsInFile() then
 * reads the file back from disk, so a save is judged by what was written and not by the form's own
 * flag. The last test reaches the save by a simulated key press instead.
 */
#include "MainFormTestSupport.h"
#include "dlgMonitorSetting.h"
#include "main.h"
#include "uLedFactory.h"
#include "uProjectHandler.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// Quit, New and Open ask before a changed project is given up; Cancel takes
// the click back, and an unchanged project is given up without a question.

namespace {

enum class Command { Quit, New, Open };

struct SaveQuestionCase
{
    const char *name;
    Command command;
    bool changed;
    UiServices::Answer answer;
    // The command went on: the window closed, or another project replaced this one.
    bool goesOn;
    // The change reached the project file.
    bool saved;
};

void PrintTo(const SaveQuestionCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveQuestion : public MainFormTest, public testing::WithParamInterface<SaveQuestionCase>
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Open needs a second project to load; its path is preset below as the file name that the
        // user would have picked.
        writeFile(QStringLiteral("Project/other.qvp"), makeProjectFile(2, 0));
        form = makeForm();
        m_ui->openFileName = QDir(projectFolder()).filePath(QStringLiteral("other.qvp"));
    }
    void TearDown() override
    {
        // The form is destroyed while the base fixture is still set up. Left to the member's
        // destructor, it would outlive TearDown().
        form.reset();
        MainFormTest::TearDown();
    }

    // Runs the command; whether it went on.
    bool run(Command command)
    {
        // NewProject() and OpenProject() are judged by whether the first object of the project is
        // a different one afterwards. The old pointer is just compared, not dereferenced, because
        // its object may be gone by then.
        const TLedFactory *before = form->Project().at(0);
        switch (command) {
        case Command::Quit: return form->FormCloseQuery();
        case Command::New:
            // Arranged before NewProject(), since the dialog is shown from inside that call and
            // has to be confirmed there.
            whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) { dialog.btnOK->click(); });
            form->NewProject();
            break;
        case Command::Open: form->OpenProject(); break;
        }
        // The empty check comes first, so that at(0) is not reached on an empty list.
        return form->Project().isEmpty() || form->Project().at(0) != before;
    }

    int programsInFile() const
    {
        // Reads into a fresh list. A file that yields nothing gives -1, which keeps a failed load
        // apart from the 0 programs of an unsaved project.
        TLedFactoryList reread;
        GetProjectHandler().LoadFromFile(reread, defaultProject());
        return reread.isEmpty() ? -1 : reread.at(0)->Programs().count();
    }

    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_P(SaveQuestion, IsAskedForAChangedProjectAndCancelTakesTheCommandBack)
{
    const SaveQuestionCase &c = GetParam();
    if (c.changed)
        form->AddProgram(true);
    // The answer is prepared for unchanged projects too. Their rows use Cancel, so a question
    // asked by mistake would stop the command and fail the goesOn check.
    m_ui->answers = {c.answer};

    EXPECT_EQ(run(c.command), c.goesOn);

    const QStringList asked = c.changed ? QStringList{QStringLiteral("工程内容已改变，保存吗？")} : QStringList();
    EXPECT_EQ(m_ui->cancellableQuestions, asked);
    // Equal lists mean that the one question offered Cancel and that no other question was asked.
    EXPECT_EQ(m_ui->questions, asked);
    EXPECT_EQ(programsInFile(), c.saved ? 1 : 0);
    if (!c.goesOn) {
        // Everything as it was before the click.
        EXPECT_EQ(form->ProjectFileName(), defaultProject());
        ASSERT_EQ(form->Project().count(), 1);
        EXPECT_EQ(form->Project().at(0)->Programs().count(), 1);
        EXPECT_TRUE(form->Modified());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveQuestion,
    testing::Values(SaveQuestionCase{"QuitYes", Command::Quit, true, UiServices::Yes, true, true},
                    SaveQuestionCase{"QuitNo", Command::Quit, true, UiServices::No, true, false},
                    SaveQuestionCase{"QuitCancel", Command::Quit, true, UiServices::Cancel, false, false},
                    SaveQuestionCase{"QuitUnchanged", Command::Quit, false, UiServices::Cancel, true, false},
                    SaveQuestionCase{"NewYes", Command::New, true, UiServices::Yes, true, true},
                    SaveQuestionCase{"NewNo", Command::New, true, UiServices::No, true, false},
                    SaveQuestionCase{"NewCancel", Command::New, true, UiServices::Cancel, false, false},
                    SaveQuestionCase{"NewUnchanged", Command::New, false, UiServices::Cancel, true, false},
                    SaveQuestionCase{"OpenYes", Command::Open, true, UiServices::Yes, true, true},
                    SaveQuestionCase{"OpenNo", Command::Open, true, UiServices::No, true, false},
                    SaveQuestionCase{"OpenCancel", Command::Open, true, UiServices::Cancel, false, false},
                    SaveQuestionCase{"OpenUnchanged", Command::Open, false, UiServices::Cancel, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Ctrl+S reaches the save through the window's own shortcut, as a key press
// in the window does, wherever the focus is in it.
TEST_F(SaveQuestion, CtrlSSavesTheChangedProject)
{
    // A plain test on the parameterised fixture: GetParam() has no value here and must not be
    // called.
    form->AddProgram(true);
    ASSERT_TRUE(form->Modified());
    form->show();
    QApplication::setActiveWindow(form.get());
    // Qt matches a window shortcut only while its window is active, so the key press has to wait
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 5000)) << "the window to become active";

    QTest::keyClick(form->treeProgramList, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(programsInFile(), 1);
    EXPECT_FALSE(form->Modified());
    EXPECT_TRUE(m_ui->questions.isEmpty());
}

// The window holds the lock of the project it has open, so that a command
// line run does not change it underneath (the window's next save would
// write the old text back), and keeps off a project another program has open.
#include "MainFormTestSupport.h"
#include "SharedLock.h"
#include "TestSupport.h"
#include "dlgMonitorSetting.h"
#include "main.h"
#include "uLedFactory.h"
#include "uSystemConfigHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <thread>

namespace {

class MainFormProjectLockTest : public MainFormTest
{
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        const QByteArray oneDisplay = makeProjectFile(1, 1);
        threeDisplays = makeProjectFile(3, 1);
        for (const QString &name : {QStringLiteral("saved.qvp"), QStringLiteral("other.qvp")})
            writeFile(QStringLiteral("Project/") + name, oneDisplay);
        TSystemConfigHandler settings(appFolder());
        ASSERT_TRUE(settings.LoadSettings());
        settings.SetLastProjectFileName(project(QStringLiteral("saved.qvp")));
    }

    QString project(const QString &name) const { return QDir(projectFolder()).filePath(name); }

    // Whether a command could change the project now; the refusal otherwise.
    static QString refusalOfAChange(const QString &projectFile)
    {
        return TestSupport::errorOf([&] { ProjectLock::TakeForChange(projectFile); });
    }

    QByteArray threeDisplays;
};

TEST_F(MainFormProjectLockTest, TheWindowHoldsOnlyTheProjectItHasOpen)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    auto form = makeForm();
    const QString refusal = refusalOfAChange(project(QStringLiteral("saved.qvp")));
    EXPECT_TRUE(refusal.contains(QStringLiteral("test_ui")) && refusal.contains(pid)) << refusal.toStdString();
    EXPECT_EQ(refusalOfAChange(project(QStringLiteral("other.qvp"))), QString());

    m_ui->openFileName = project(QStringLiteral("other.qvp"));
    form->OpenProject();
    ASSERT_EQ(form->ProjectFileName(), project(QStringLiteral("other.qvp")));
    EXPECT_EQ(refusalOfAChange(project(QStringLiteral("saved.qvp"))), QString()) << "let go on switching";
    EXPECT_NE(refusalOfAChange(project(QStringLiteral("other.qvp"))), QString());

    ASSERT_TRUE(form->SaveProjectAs(project(QStringLiteral("third.qvp"))));
    EXPECT_EQ(refusalOfAChange(project(QStringLiteral("other.qvp"))), QString());
    EXPECT_NE(refusalOfAChange(project(QStringLiteral("third.qvp"))), QString());

    whenModalShown<TdlgMonitorSetting>(form.get(), [](TdlgMonitorSetting &dialog) { dialog.btnOK->click(); });
    form->NewProject();
    EXPECT_EQ(refusalOfAChange(project(QStringLiteral("third.qvp"))), QString()) << "a new project has no file";
    ASSERT_TRUE(form->SaveProjectAs(project(QStringLiteral("fourth.qvp"))));
    form.reset();
    EXPECT_EQ(refusalOfAChange(project(QStringLiteral("fourth.qvp"))), QString()) << "let go on quitting";
    EXPECT_TRUE(m_ui->messages.isEmpty()) << m_ui->messageTexts().join(QLatin1Char('\n')).toStdString();
}

// Another editor (another user's, or one started without the runtime
// folder) has the project open: this window shows it, but writing its own
// copy over the other's work is refused until that one lets go.
TEST_F(MainFormProjectLockTest, AProjectOpenElsewhereIsShownButNotSavedWhileItIsOpenThere)
{
    const QString saved = project(QStringLiteral("saved.qvp"));
    auto elsewhere = std::make_unique<SharedLock>(ProjectLock::FileOf(saved), SharedLock::Span::WhileOpen);
    ASSERT_EQ(elsewhere->Take(0), SharedLock::Outcome::Taken);
    const QByteArray before = readFile(saved);

    auto form = makeForm();
    ASSERT_EQ(form->ProjectFileName(), saved);
    EXPECT_EQ(form->Project().count(), 1);
    ASSERT_EQ(m_ui->messages.size(), 1);
    EXPECT_EQ(m_ui->messages.at(0).icon, UiServices::Icon::Warning);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(m_ui->messages.at(0).text.contains(QStringLiteral("test_ui")) && m_ui->messages.at(0).text.contains(pid))
        << m_ui->messages.at(0).text.toStdString();
    form->AddDisplay(true, true);
    EXPECT_FALSE(form->SaveProject());
    ASSERT_EQ(m_ui->messages.size(), 2);
    EXPECT_TRUE(m_ui->messages.at(1).text.contains(QStringLiteral("test_ui"))) << m_ui->messages.at(1).text.toStdString();
    EXPECT_EQ(readFile(saved), before);

    elsewhere.reset();
    EXPECT_TRUE(form->SaveProject());
    EXPECT_NE(readFile(saved), before);
    EXPECT_NE(refusalOfAChange(saved), QString()) << "held from the save on";
}

// A command that is changing the project as the window opens it is waited
// for: the window reads the project as the command left it, not the copy
// the command is about to replace.
TEST_F(MainFormProjectLockTest, OpeningWaitsForAChangeInProgress)
{
    const QString other = project(QStringLiteral("other.qvp"));
    auto form = makeForm();
    auto change = std::make_unique<SharedLock>(ProjectLock::FileOf(other));
    ASSERT_EQ(change->Take(0), SharedLock::Outcome::Taken);
    std::thread command([&, other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QFile file(other);
        if (file.open(QIODevice::WriteOnly))
            file.write(threeDisplays);
        file.close();
        change.reset();
    });
    m_ui->openFileName = other;
    form->OpenProject();
    command.join();
    EXPECT_EQ(form->Project().count(), 3);
}

} // namespace

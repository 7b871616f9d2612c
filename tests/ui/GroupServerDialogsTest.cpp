// The group server's settings, login and card list dialogs, against a
// simulated group server on 127.0.0.1.

#include "../comm/CommTestSupport.h"
#include "ColonyManager.h"
#include "DlgColonySend.h"
#include "DlgColonyVerify.h"
#include "DlgGprsColonySetting.h"
#include "EasySpinEdit.h"
#include "FullDisk.h"
#include "MainFormTestSupport.h"
#include "ProgramFolder.h"
#include "ShippedLanguage.h"
#include "WidgetTextFit.h"
#include "uGprsColonySettingsInfo.h"
#include "uQuorvelHelper.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <mutex>

using namespace CommTest;

namespace {

// A program folder, scripted message boxes, the status codes posted, and the
// group server's client settings pointing at a simulated server. Waits are
// real while the server answers; a silent one gets a second of 10 ms, so it
// fails after 3 × 60 ms.
class GroupServer : public testing::Test
{
protected:
    GroupServer() : m_timeUnit(RealSecondMs)
    {
        // The dialogs read the client settings from the program folder's store, so the simulated
        // server's address has to be there before a dialog is built. The port is known once
        // startUdp() has returned.
        ColonyClientInfo &client = folder.store().ColonyClient();
        client.Ip = QStringLiteral("127.0.0.1");
        client.Port = server.startUdp();
        client.Password = QStringLiteral("735");
        // The codes may be posted from another thread than the test's, so the list is kept under a
        // lock. The lambda holds a pointer to the fixture, which is why the destructor takes it
        // out again before the members go.
        folder.store().SetStatusPoster([this](int code) {
            std::lock_guard lock(m_lock);
            m_statuses.append(code);
        });
    }
    ~GroupServer() override { folder.store().SetStatusPoster({}); }

    QList<int> statuses()
    {
        // Returns a copy made under the lock, so a test can compare it while further codes come
        // in.
        std::lock_guard lock(m_lock);
        return m_statuses;
    }
    QStringList messages() { return ui->messageTexts(); }
    // The requests the server received, however often each frame went out.
    int requests() const
    {
        const QList<SimulatedCard::Request> journal = server.journal();
        // A repeated frame has a sending number above 1 and is not counted, so a slow answer does
        // not look like a second login.
        return int(std::count_if(journal.begin(), journal.end(), [](const auto &r) { return r.sending == 1; }));
    }
    void silenceServer()
    {
        server.setSilent(true);
        // Shortened together with the silence, otherwise the test would sit through the full
        // waits. The fixture's time unit is put back when the test ends.
        ProtocolManager::SetMillisecondsPerSecond(SilentCardSecondMs);
    }
    static void pressEnter(QWidget *target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key before it returns and does not take ownership, so the event
        // can live on the stack and the test can look at the dialog right away.
        QApplication::sendEvent(target, &press);
    }

    TestSupport::ScopedProgramFolder folder;
    ScopedUiServices ui;
    SimulatedCard server;

private:
    ScopedTimeUnit m_timeUnit;
    std::mutex m_lock;
    QList<int> m_statuses;
};

struct LoginCase
{
    const char *name;
    QByteArray reply; // empty: the server is silent
    bool accepted;
    QStringList messages;
    // Compared in order. A login that was answered posts 19 and then 17; one without an answer
    // stops after 19.
    QList<int> statuses;
};

class Login : public GroupServer, public testing::WithParamInterface<LoginCase>
{
};

TEST_P(Login, TheServersAnswerDecides)
{
    const LoginCase &c = GetParam();
    if (c.reply.isEmpty())
        silenceServer();
    else
        server.setServerReply(84, c.reply);
    TDlgColonyVerify dialog;
    dialog.show();
    // The blanks around the password are cut off: the request reads "84 P999," and 999 is what
    // gets stored. It is stored whether or not the server accepts it, since the check at the end
    // holds for the refused cases too.
    dialog.edtPassword->setText(QStringLiteral(" 999 "));

    dialog.btnOK->click();
    ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); }));

    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    // The dialog closes on success alone. After a refusal it stays open with OK enabled, so the
    // user can try again.
    EXPECT_EQ(dialog.isVisible(), !c.accepted);
    EXPECT_EQ(messages(), c.messages);
    EXPECT_EQ(statuses(), c.statuses);
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_EQ(server.summaries().first(), QStringLiteral("84 P999,"));
    EXPECT_EQ(folder.store().ColonyClient().Password, QStringLiteral("999"));
}

// Only R0 lets the user in. R1 and R2 have a message each; an unknown result such as R7, or a
// reply without an R item, is refused without one.
INSTANTIATE_TEST_SUITE_P(
    Table, Login,
    testing::Values(LoginCase{"Accepted", "R0,", true, {}, {19, 17}},
                    LoginCase{"WrongPassword", "R1,", false, {"密码不正确。"}, {19, 17}},
                    LoginCase{"ServerFailed", "R2,", false, {"服务器处理失败。"}, {19, 17}},
                    LoginCase{"OtherAnswer", "R7,", false, {}, {19, 17}},
                    LoginCase{"NoAnswerItem", "X0,", false, {}, {19, 17}},
                    LoginCase{"SilentServer", "", false, {"连接集群服务器失败。"}, {19}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupServer, TheLoginShowsTheStoredClientAndNeedsAPasswordAndAnAddress)
{
    folder.store().ColonyClient().Port = 6123;
    TDlgColonyVerify dialog;
    dialog.show();
    EXPECT_EQ(dialog.edtServerIp->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dialog.edtPort->value(), 6123);
    EXPECT_EQ(dialog.edtPassword->text(), QStringLiteral("735"));
    EXPECT_EQ(dialog.edtPassword->echoMode(), QLineEdit::Password);

    dialog.edtPassword->setText(QStringLiteral("  "));
    dialog.btnOK->click();
    // The password is put back before the address is cleared, so the second click can fail for the
    // address alone. The first click shows that a password of blanks counts as empty.
    dialog.edtPassword->setText(QStringLiteral("735"));
    dialog.edtServerIp->clear();
    dialog.btnOK->click();

    EXPECT_EQ(messages(), (QStringList{"服务器密码不能为空！", "服务器地址不能为空！"}));
    EXPECT_TRUE(dialog.Idle());
    EXPECT_TRUE(server.journal().isEmpty());
    EXPECT_EQ(dialog.edtPort->maximum(), 65535);
}

TEST_F(GroupServer, EnterStartsTheLoginAndDoesNothingWhileItRuns)
{
    server.setServerReply(84, "R1,");
    // The delay keeps the login running while the second Enter and the attempt to close are made.
    // The reply is a refusal, so the dialog is still open afterwards and the last reject() can
    // show that closing works again.
    server.setReplyDelayMs(40);
    TDlgColonyVerify dialog;
    dialog.show();

    pressEnter(dialog.edtPassword);
    EXPECT_FALSE(dialog.Idle());
    // Sent to the dialog itself this time and not to the password field. The count of one request
    // below shows that it started nothing.
    pressEnter(&dialog);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible()) << "closing is refused while the login runs";
    ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); }));

    EXPECT_EQ(requests(), 1);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(GroupServer, TheCardListIsFetchedWhenShownEachIdOnce)
{
    // Cards are separated by semicolons and fields by commas, with a letter in front of each
    // value. The long id is cut to its first 14 characters. The item of bare commas is skipped,
    // and so is the last one, which repeats the first id: the model stays M8 and does not become
    // M9.
    server.setServerReply(82, "SA1234567890123456,MM8,W128,H32,B5,A1,T0,U1024,C3;"
                              ";,,;"
                              "SB2,MM7,Wxx,H16;"
                              "SA1234567890123456,MM9");
    TDlgColonySend dialog;
    dialog.show();
    // Showing the dialog starts the request, so it is busy before anything has been clicked.
    EXPECT_FALSE(dialog.Idle());
    ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); }));

    ASSERT_EQ(dialog.Cards().count(), 2);
    const TColonyCardInfo &first = *dialog.Cards().at(0);
    EXPECT_EQ(first.Id, QStringLiteral("A1234567890123"));
    EXPECT_EQ(first.Model, QStringLiteral("M8"));
    EXPECT_EQ(std::tuple(first.Width, first.Height, first.BrightValue, first.IsTimingSwitchScreen, first.ScanSetIndex,
                         first.Capcity, first.CommunicationType),
              std::tuple(128, 32, 5, 1, 0, 1024, 3));
    const TColonyCardInfo &second = *dialog.Cards().at(1);
    EXPECT_EQ(second.Width, 0) << "the field that does not read is left out";
    // The height comes after the unreadable width and is still taken. One bad field costs neither
    // the rest of the card nor the card itself, and the single message names it.
    EXPECT_EQ(second.Height, 16);
    ASSERT_EQ(dialog.ListViewCards->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.ListViewCards->topLevelItem(1)->text(TColonyManager::colDeviceId), QStringLiteral("B2"));
    EXPECT_EQ(dialog.cmbCloneScreens->count(), 2);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("Wxx")));
    EXPECT_EQ(statuses(), QList<int>{17});
    EXPECT_TRUE(dialog.ListViewCards->isEnabled());

    TColonyManager::SetChecked(dialog.ListViewCards->topLevelItem(1), true);
    // A tick is written to the card at once. second refers to the card inside the dialog, so the
    // change shows without asking for it again.
    EXPECT_EQ(second.Selected, 1);
}

TEST_F(GroupServer, TheCardListShowsEveryTextWholeInEachLanguage)
{
    server.setServerReply(82, "SA1234567890123456,MM8,W128,H32,B5,A1,T0,U1024,C3;");
    for (const WidgetTextFit::Language &language : {WidgetTextFit::Chinese, WidgetTextFit::English}) {
        const TestSupport::ScopedShippedLanguage texts(language.systemLanguageId);
        ASSERT_TRUE(texts.loaded());
        TDlgColonySend dialog;
        dialog.show();
        ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); })) << language.name;
        // Makes sure that there is a filled row to measure; an empty list would pass the fit check
        // without showing the columns' texts.
        ASSERT_EQ(dialog.ListViewCards->topLevelItemCount(), 1) << language.name;
        WidgetTextFit::ExpectTextsFit(dialog, language.name);
    }
}

TEST_F(GroupServer, AnEmptyCardListIsSaidAndLeavesTheRowsThatWereThere)
{
    server.setServerReply(82, "S1,W5;S2");
    TDlgColonySend dialog;
    dialog.show();
    ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); }));
    ASSERT_EQ(dialog.ListViewCards->topLevelItemCount(), 2);

    // The reply is blank but it does arrive, so this is not a failed connection: the user is told
    // that the server has no list yet, and the two rows fetched before stay.
    server.setServerReply(82, "  ");
    // Taken while the dialog is idle. The later count is compared with "greater" because the
    // journal also logs repeated frames.
    const qsizetype asked = server.journal().size();
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); }));
    EXPECT_EQ(messages(), QStringList{"集群服务器上还没有记录控制卡列表。"});
    EXPECT_EQ(dialog.ListViewCards->topLevelItemCount(), 2);
    EXPECT_GT(server.journal().size(), asked) << "the list is asked for again";
}

TEST_F(GroupServer, ACardListThatDoesNotComeIsSaid)
{
    silenceServer();
    TDlgColonySend dialog;
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible()) << "closing is refused while the list is fetched";
    ASSERT_TRUE(waitUntil("the server's answer", [&] { return dialog.Idle(); }));
    EXPECT_EQ(messages(), QStringList{"连接集群服务器失败。"});
    // The controls have to come back after a failed request as well, not just after a list has
    // arrived.
    EXPECT_TRUE(dialog.chkSelectAll->isEnabled());
}

// The group's server: shown from the group settings, saved on OK as given.
class ServerSettings : public testing::Test
{
protected:
    ServerSettings() : m_saved(QuorvelHelper::GetGprsColonySettings()) {}
    ~ServerSettings() override { QuorvelHelper::GetGprsColonySettings() = m_saved; }

    TestSupport::ScopedProgramFolder folder;

private:
    GprsColonySettingsInfo m_saved;
};

TEST_F(ServerSettings, OkSavesWhatTheControlsHoldAndCancelChangesNothing)
{
    GprsColonySettingsInfo &settings = QuorvelHelper::GetGprsColonySettings();
    settings.Ip = QStringLiteral("10.0.0.9");
    settings.Port = 6060;
    settings.Account = QStringLiteral("admin");
    // Starts switched off, so the account field is disabled at first and the one click on the box
    // below turns the login on.
    settings.EnableAuthen = false;

    TDlgGprsColonySetting dialog;
    dialog.show();
    EXPECT_EQ(dialog.edtGprsServerIp->text(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(dialog.edtGprsServerPort->value(), 6060);
    EXPECT_EQ(dialog.edtGprsServerPort->maximum(), 65535);
    EXPECT_FALSE(dialog.edtGprsAccount->isEnabled());
    dialog.chkEnableAuthen->click();
    EXPECT_TRUE(dialog.edtGprsAccount->isEnabled());
    // An empty address is accepted here and saved as it is, while the login dialog refuses one.
    dialog.edtGprsServerIp->clear();
    dialog.edtGprsServerPort->setValue(7000);
    dialog.edtGprsPassword->setText(QStringLiteral("pw"));
    dialog.btnOK->click();

    EXPECT_EQ(settings.Ip, QString());
    EXPECT_EQ(settings.Port, 7000);
    EXPECT_TRUE(settings.EnableAuthen);
    EXPECT_EQ(settings.Password, QStringLiteral("pw"));
    // Read back into a fresh object, which tells what reached the file from what merely changed in
    // memory.
    GprsColonySettingsInfo stored;
    folder.store().LoadGprsColonySettings(stored);
    EXPECT_EQ(stored.Port, 7000);
    EXPECT_TRUE(stored.EnableAuthen);

    TDlgGprsColonySetting cancelled;
    cancelled.show();
    cancelled.edtGprsServerPort->setValue(1);
    cancelled.btnCancel->click();
    EXPECT_EQ(settings.Port, 7000);
}

// A save that fails keeps the dialog open with the edits and the group's
// settings as they were, and says why in the window's language.
TEST_F(ServerSettings, OkOnAFullDiskSaysWhyAndKeepsTheDialogAndTheSettings)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    TestSupport::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    TSystemConfigHandler store(disk.path(QStringLiteral("program")));
    ASSERT_TRUE(QDir().mkpath(store.GetConfigFolder()));
    TSystemConfigHandler::SetInstance(&store);
    // This fixture has no scripted message boxes of its own, and the failed save shows one.
    ScopedUiServices ui;
    GprsColonySettingsInfo &settings = QuorvelHelper::GetGprsColonySettings();
    settings.Ip = QStringLiteral("10.0.0.9");
    // Written while there is still room, so the failed save has an existing file that it could
    // damage. The bytes are compared afterwards.
    store.SaveGprsColonySettings(settings);
    const QString file = store.GetConfigFolder() + QStringLiteral("gcsettings.xml");
    const QByteArray before = TestSupport::readFile(file);
    disk.fill();

    TDlgGprsColonySetting dialog;
    dialog.show();
    dialog.edtGprsServerIp->setText(QStringLiteral("10.0.0.10"));
    dialog.btnOK->click();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.edtGprsServerIp->text(), QStringLiteral("10.0.0.10"));
    EXPECT_EQ(settings.Ip, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(ui->messageTexts(),
              QStringList{QStringLiteral("Saving the settings failed: %1: No space left on device").arg(file)});
    EXPECT_EQ(TestSupport::readFile(file), before);

    // Removing the filler gives the space back. The same dialog then saves the edit it kept,
    // without the user typing it again.
    QFile::remove(disk.path(QStringLiteral("filler")));
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(settings.Ip, QStringLiteral("10.0.0.10"));
    GprsColonySettingsInfo stored;
    store.LoadGprsColonySettings(stored);
    EXPECT_EQ(stored.Ip, QStringLiteral("10.0.0.10"));
    // The handler made here is a local, so the instance goes back to the fixture's store before it
    // is destroyed.
    TSystemConfigHandler::SetInstance(&folder.store());
}

TEST(ShippedEnglishTexts, GroupServerDialogsHaveNoChineseLeft)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    EXPECT_EQ(chineseCaptions(TDlgGprsColonySetting()), QStringList());
    EXPECT_EQ(chineseCaptions(TDlgColonyVerify()), QStringList());
    const TDlgColonySend cards;
    EXPECT_EQ(chineseCaptions(cards), QStringList());
    // The note's text and the column headers are collected separately from the captions and
    // searched for characters from U+3000 to U+9FFF; an empty result means that none was found.
    QStringList texts{cards.MemoNote->toPlainText()};
    for (int i = 0; i < cards.ListViewCards->columnCount(); ++i)
        texts.append(cards.ListViewCards->headerItem()->text(i));
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9FFF}]"))), QStringList());
}

} // namespace

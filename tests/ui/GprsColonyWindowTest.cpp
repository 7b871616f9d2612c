// The GPRS group window over the shipped client library and the fake data
// centre, with one simulated card behind each terminal.

#include "../comm/GprsTestSupport.h"
#include "CardRoadTestSupport.h"

#include "ColonyManager.h"
#include "ColonyPostBinaryFilesInfo.h"
#include "DlgColonyAddDevice.h"
#include "DlgGprsColony.h"
#include "FullDisk.h"
#include "SCFBinaryFile.h"
#include "WidgetTextFit.h"
#include "uGprsColonySettingsInfo.h"
#include "uPictureRegionInfo.h"
#include "uQuorvelHelper.h"
#include "uSystemConfigHandler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <array>

using namespace CardRoadTest;

namespace {

using Behaviour = FakeDataCentre::Behaviour;

// Ids, Names and the fixture's cards array run in parallel: index 1 is terminal "1002", display
// "Screen2" and cards[1]. Rows are compared in this order too, so a test that scripts "1002" looks
// for the outcome at index 1.
const QStringList Ids{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")};
const QStringList Names{QStringLiteral("Screen1"), QStringLiteral("Screen2"), QStringLiteral("Screen3")};
const QString Succeeded = QStringLiteral("成功");
const QString Offline = QStringLiteral("不在线");
// A failed card's outcome names why.
QString offlineBecause(const char *reason)
{
    // The state and the reason are joined by a full-width colon, so the reason "该DTU不存在" gives
    // "不在线：该DTU不存在". The reason is read as UTF-8, which the bytes of the literals passed in must
    // be.
    return Offline + QStringLiteral("：") + QString::fromUtf8(reason);
}
QString connectFailedBecause(const QString &reason)
{
    return QStringLiteral("连接失败：") + reason;
}
// The message box carries this general text, while the row of the failed card carries the detailed
// one from connectFailedBecause. The tests check both, since they differ.
const QString ServerUnreachable = QStringLiteral("无法连接集群服务器。");

// Three displays, Screen1 … Screen3, each a GPRS card (1001 … 1003) behind
// the data centre; the group's server is the centre. Waits are real while
// the cards answer; a test with a silent card shortens them.
class GroupWindow : public testing::Test
{
protected:
    // The group settings are reached by reference and shared by the whole process, so the
    // initializer copies them before the body overwrites them. The body runs once the members
    // exist, which lets it start the centre and attach the cards.
    GroupWindow() : m_savedServer(QuorvelHelper::GetGprsColonySettings()), m_timeUnit(CommTest::RealSecondMs)
    {
        GprsColonySettingsInfo &server = QuorvelHelper::GetGprsColonySettings();
        // Assigning a fresh object first drops the account, password and login flag that the
        // shared settings may hold, so a test that wants a login has to switch it on itself.
        server = GprsColonySettingsInfo();
        server.Ip = QStringLiteral("127.0.0.1");
        // The port is known once the centre has started. It has to be in the settings before a
        // window opens, because the cards take the group's server when they are loaded.
        server.Port = centre.start();
        for (int i = 0; i < 3; ++i) {
            centre.attach(Ids[i].toLatin1(), cards[i]);
            addDisplay(Names[i]);
        }
    }
    ~GroupWindow() override { QuorvelHelper::GetGprsColonySettings() = m_savedServer; }

    // Builds a whole project from the default recipe and moves its first display into the
    // fixture's project. Ownership goes along with the unique_ptr, so the display outlives the
    // local project. New displays go to the end: the first one a test adds is project.at(3).
    void addDisplay(const QString &name)
    {
        Project built(environment, ProjectRecipe{});
        std::unique_ptr<TLedFactory> display = built.list.extractAt(0);
        display->MonitorInfo().SetName(name);
        project.add(std::move(display));
    }

    // The three cards in the group file, every one ticked, of model M8 with 4 MB.
    void storeCards(int groupOfSecond = 0)
    {
        // The cards go into the stored group file, not into a window, so a test calls this before
        // open(). The file is reached through the current config handler; a test that swaps the
        // handler has to do that first.
        TGprsColonyCardGroupsInfo groups;
        for (int i = 0; i < 3; ++i) {
            auto card = std::make_unique<TColonyCardInfo>();
            card->Id = Ids[i];
            card->Name = Names[i];
            // Group 0 means no group of its own. Passing 1 puts the second card into "North", the
            // one group added below, and leaves the first and third cards outside it.
            card->GroupId = i == 1 ? groupOfSecond : 0;
            card->Model = QStringLiteral("M8");
            card->Width = 128;
            card->Height = 32;
            // Large enough for the program the default recipe makes. The test of content that does
            // not fit lowers this to 10 on the card in the open window.
            card->Capcity = 4 * 1024 * 1024;
            card->Selected = 1;
            groups.AddCard(std::move(card));
        }
        groups.AddGroup(QStringLiteral("North"));
        TSystemConfigHandler::Instance().SaveGprsColonyCardGroups(groups);
    }

    // Hands back a shown window, which the tests of isVisible() rely on. The cards are loaded with
    // the window, so the group file and the server settings have to be ready by then; a later
    // change of the port needs a new window.
    std::unique_ptr<TDlgGprsColony> open()
    {
        auto window = std::make_unique<TDlgGprsColony>(project);
        window->show();
        return window;
    }

    // Reads the rows from top to bottom as the list shows them. When a group is chosen in the
    // window the result is shorter than three, so an index here is a row and not necessarily an
    // index into Ids.
    static QStringList column(const TDlgGprsColony &window, int column)
    {
        QStringList texts;
        for (int i = 0; i < window.ListViewCards->topLevelItemCount(); ++i)
            texts.append(window.ListViewCards->topLevelItem(i)->text(column));
        return texts;
    }

    // Uses the same row order as column(), so the two results can be compared row by row.
    static QList<bool> ticks(const TDlgGprsColony &window)
    {
        QList<bool> checked;
        for (int i = 0; i < window.ListViewCards->topLevelItemCount(); ++i)
            checked.append(TColonyManager::IsChecked(window.ListViewCards->topLevelItem(i)));
        return checked;
    }

    // The texts pile up over the whole test, in the order they were shown. Questions are not among
    // them; those are kept in ui->questions and answered from ui->answers.
    QStringList warnings() { return ui->messageTexts(); }

    // What the card was asked, each frame once however often it went out.
    static QStringList requestsTo(const SimulatedCard &card)
    {
        QStringList requests;
        for (const SimulatedCard::Request &request : card.journal()) {
            // A repeated frame is logged again with a higher sending number. Keeping number 1
            // makes the list independent of how fast the card's answer came back.
            if (request.sending == 1)
                requests.append(request.summary());
        }
        return requests;
    }

    // Looks at the files the card holds, not at the requests it got, so it proves that the
    // transfer arrived. Both names are required; what is in the files is left to the tests that
    // load them.
    static bool sentProgram(const SimulatedCard &card)
    {
        const QStringList files = card.fileNames();
        return files.contains(QStringLiteral("ALL.SCF")) && files.contains(QStringLiteral("ALL.ccf"));
    }

    // The order of these members matters, since they are destroyed from the bottom up. The centre
    // goes before the cards attached to it, and the library outlives both. A window is a local of
    // its test and therefore goes before the project it was given.
    Environment environment;
    CommTest::ScopedGprsLibrary library;
    ScopedUiServices ui;
    std::array<SimulatedCard, 3> cards;
    FakeDataCentre centre;
    TLedFactoryList project;

private:
    GprsColonySettingsInfo m_savedServer;
    // Puts the time unit back when the test ends, so a test may shorten the waits with
    // SetMillisecondsPerSecond and leave them so.
    CommTest::ScopedTimeUnit m_timeUnit;
};

// A terminal that is not online is the trouble of one card and not of the server, so the loop goes
// on to the third card and no message box appears. The outcomes are read straight after click(),
// so the send must be over by the time click() returns.
TEST_F(GroupWindow, ASendToThreeCardsGoesOnPastTheOneThatFails)
{
    ASSERT_TRUE(library.loaded());
    storeCards();
    // The centre answers for this terminal with status 2, which the row words as "该DTU目前没有上线";
    // status 1 would read "该DTU不存在". The centre answers in the card's place, so cards[1] sees no
    // frame.
    centre.script("1002", Behaviour::StatusReport, 2);
    const auto window = open();
    ASSERT_EQ(column(*window, TColonyManager::colDeviceId), Ids);

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation),
              (QStringList{Succeeded, offlineBecause("该DTU目前没有上线"), Succeeded}));
    EXPECT_TRUE(sentProgram(cards[0]));
    EXPECT_TRUE(cards[1].journal().isEmpty());
    EXPECT_TRUE(sentProgram(cards[2]));
    // A send ends by switching the screen on: command 50 with state 1. The same command with S0 is
    // what the screen-off option sends.
    EXPECT_EQ(cards[2].summaries().last(), QStringLiteral("50 S1"));
    EXPECT_TRUE(window->Idle());
    EXPECT_TRUE(window->PanelBottom->isEnabled());
    EXPECT_FALSE(window->PanelProgress->isVisible());
    // The bar counts cards dealt with, not cards that succeeded: one of the three failed and it
    // still stands at 3.
    EXPECT_EQ(window->ProgressBar->value(), 3);
    EXPECT_TRUE(warnings().isEmpty());
    // Each display now knows its card's id.
    EXPECT_EQ(project.at(2)->MonitorInfo().SecondName, Ids[2]);
}

// The server is common to the group, so when it cannot be reached trying the next card is
// pointless. The first row gets the reason, the other two stay blank and one message box tells the
// user, unlike a terminal that is merely offline.
TEST_F(GroupWindow, AnUnreachableServerStopsTheSendAfterTheFirstCard)
{
    storeCards();
    // The cards take the group's server when they are loaded.
    QuorvelHelper::GetGprsColonySettings().Port = 0;
    const auto window = open();

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation),
              (QStringList{connectFailedBecause(QStringLiteral("无法连接GPRS服务器127.0.0.1:0：地址或端口无效")),
                           QString(), QString()}));
    EXPECT_EQ(warnings(), QStringList{ServerUnreachable});
    EXPECT_TRUE(window->Idle());
}

// The centre wants "735" and the settings say "736". A refused login counts like an unreachable
// server: the group would meet it again at the next card, so the send stops at the first row.
TEST_F(GroupWindow, ARefusedLoginStopsTheSendAndNamesTheServerAndTheAccount)
{
    centre.requireLogin("admin", "735");
    GprsColonySettingsInfo &server = QuorvelHelper::GetGprsColonySettings();
    server.EnableAuthen = true;
    server.Account = QStringLiteral("admin");
    server.Password = QStringLiteral("736");
    storeCards();
    const auto window = open();

    window->btnSendProtocol->click();

    const QString refused = QStringLiteral("GPRS服务器127.0.0.1:%1拒绝了账号“admin”的登录：账号或密码不正确").arg(server.Port);
    EXPECT_EQ(column(*window, TColonyManager::colOperation),
              (QStringList{connectFailedBecause(refused), QString(), QString()}));
    EXPECT_EQ(warnings(), QStringList{ServerUnreachable});
    // The login is settled between the window and the centre. No frame may have been passed on to
    // the first terminal before it was accepted.
    EXPECT_TRUE(centre.framesTo(Ids[0].toLatin1()).isEmpty());
}

// The server ends the connection of the second card: that card says so at
// once (not after the three waits of 20 seconds) and the others go on.
TEST_F(GroupWindow, AServerThatHangsUpOnACardIsNamedAndTheOthersGoOn)
{
    storeCards();
    centre.script("1002", Behaviour::HangUp);
    const auto window = open();

    window->btnSendProtocol->click();

    // The server was reached, so the row says that the connection failed and not that the card is
    // offline. Unlike a failed connect or a refused login this ends one card's turn and brings no
    // message box.
    EXPECT_EQ(column(*window, TColonyManager::colOperation),
              (QStringList{Succeeded, connectFailedBecause(QStringLiteral("服务器关闭了连接")), Succeeded}));
    EXPECT_TRUE(sentProgram(cards[2]));
    EXPECT_TRUE(warnings().isEmpty());
}

// One send yields three kinds of outcome, one for each row: offline, connection closed and
// succeeded. The unreachable server needs a send of its own, because it stops the group at the
// first row.
TEST_F(GroupWindow, InEnglishEveryOutcomeSaysWhy)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    storeCards();
    centre.script("1001", Behaviour::StatusReport, 2);
    centre.script("1002", Behaviour::HangUp);
    const auto window = open();

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation),
              (QStringList{"Offline: the GPRS terminal is not online",
                           "Connection failed: the server closed the connection", "Succeeded"}));

    // A second window is needed: the cards of the first one took the old port when they were
    // loaded, so the change would not reach them.
    QuorvelHelper::GetGprsColonySettings().Port = 0;
    const auto unreachable = open();
    unreachable->btnSendProtocol->click();
    EXPECT_EQ(column(*unreachable, TColonyManager::colOperation)[0],
              QStringLiteral("Connection failed: cannot connect to the GPRS server 127.0.0.1:0: not a valid address or port"));
}

// The outcome written into a row when the send fails is the longest text the
// list shows.
TEST_F(GroupWindow, EveryTextShowsWholeInEachLanguageAfterAFailedSend)
{
    storeCards();
    QuorvelHelper::GetGprsColonySettings().Port = 0;
    // Each pass builds its window after its language has been loaded, and the language goes again
    // at the end of the pass, so the second pass does not measure the texts of the first.
    for (const WidgetTextFit::Language &language : {WidgetTextFit::Chinese, WidgetTextFit::English}) {
        const TestSupport::ScopedShippedLanguage texts(language.systemLanguageId);
        ASSERT_TRUE(texts.loaded());
        const auto window = open();
        window->btnSendProtocol->click();
        // An empty outcome would fit any column. Without this check the measurement below could
        // pass although no failure text was on the screen.
        ASSERT_FALSE(column(*window, TColonyManager::colOperation)[0].isEmpty()) << language.name;
        WidgetTextFit::ExpectTextsFit(*window, language.name);
    }
}

TEST_F(GroupWindow, ACardWhoseContentDoesNotFitStopsTheGroupBeforeAnythingIsSent)
{
    storeCards();
    const auto window = open();
    // Changed on the window's own copy of the cards, after loading, so the file still says 4 MB.
    // The third card is chosen because the first two fit: the sizes have to be checked for the
    // whole group before the first connection, or two cards would already have the new program.
    window->CardGroups().FindCardById(Ids[2])->Capcity = 10;

    window->btnSendProtocol->click();

    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().contains(Ids[2]));
    EXPECT_TRUE(centre.journal().isEmpty());
    EXPECT_TRUE(window->Idle());
}

// The card whose files cannot be made says why in its own row.
TEST_F(GroupWindow, ACardWhosePictureCannotBeMadeSaysWhyInItsRowAndNothingIsSent)
{
    storeCards();
    const QString notes = QDir(TSystemConfigHandler::Instance().GetProjectFolder()).filePath(QStringLiteral("notes.png"));
    // The name ends in .png but the content is plain text, so the file exists and the failure
    // comes from reading it as a picture.
    TestSupport::writeFile(notes, "no picture");
    TRegionBaseInfo place;
    place.SetWidth(32);
    place.SetHeight(32);
    auto pictures = std::make_unique<TPictureRegionInfo>(nullptr, &place, nullptr, 128, 32);
    pictures->AddItem(TRtfRegion::Picture, notes, false, false);
    project.at(1)->Programs().GetItem(0)->Regions().add(std::move(pictures));
    const auto window = open();

    window->btnSendProtocol->click();

    const QString why = QStringLiteral("“%1”不是可以读取的图片文件。").arg(notes);
    // The first row is blank although its card has no fault. The files of the group are made
    // before sending begins, so a failure at the second card leaves the first one without an
    // outcome.
    EXPECT_EQ(column(*window, TColonyManager::colOperation), (QStringList{QString(), why, QString()}));
    EXPECT_EQ(warnings(), QStringList{why});
    EXPECT_TRUE(centre.journal().isEmpty());
    EXPECT_TRUE(window->Idle());
}

// The display copies a send makes carry copies of the rich-text documents;
// they go when the send is over, every time.
TEST_F(GroupWindow, ASendLeavesNoCopiesOfTheDocumentsBehind)
{
    storeCards();
    const QString folder = TSystemConfigHandler::Instance().GetProjectFolder();
    const QString document = QDir(folder).filePath(QStringLiteral("text.rtf"));
    TestSupport::writeFile(document, redTextRtf(QStringLiteral("AB")).toLatin1());
    TRegionBaseInfo place;
    place.SetWidth(32);
    place.SetHeight(32);
    auto pictures = std::make_unique<TPictureRegionInfo>(nullptr, &place, nullptr, 128, 32);
    pictures->AddItem(TRtfRegion::RichText, document, false, false);
    project.at(0)->Programs().GetItem(0)->Regions().add(std::move(pictures));
    // Taken after the document was written and before the window opens, so a file more or less
    // afterwards is the work of the send. QDir sorts the names, which makes the two lists
    // comparable.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    const auto window = open();

    window->btnSendProtocol->click();

    // Checked before the folder: a send that failed early might not have made copies at all, and
    // the comparison would then prove nothing.
    EXPECT_EQ(column(*window, TColonyManager::colOperation), (QStringList{Succeeded, Succeeded, Succeeded}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    EXPECT_TRUE(window->Idle());
}

// Without a server address nothing can connect: the user is told what to set.
TEST_F(GroupWindow, WithoutAServerAddressTheWindowSaysSo)
{
    storeCards();
    QuorvelHelper::GetGprsColonySettings().Ip.clear();
    const auto window = open();

    window->btnSendProtocol->click();

    ASSERT_EQ(warnings().size(), 1);
    // Looks for the words that name the server settings and leaves the rest of the sentence open.
    // The full text is printed if they are missing.
    EXPECT_TRUE(warnings().first().contains(QStringLiteral("服务器配置"))) << warnings().first().toStdString();
    EXPECT_TRUE(centre.journal().isEmpty());
    EXPECT_TRUE(window->Idle());
}

// The online state shown belongs to the last query; another command's
// outcome never stands beside a stale one.
TEST_F(GroupWindow, ACommandAfterAQueryClearsTheOnlineStates)
{
    storeCards();
    centre.script("1001", Behaviour::StatusReport, 1);
    const auto window = open();
    window->optQueryStatus->setChecked(true);
    window->btnSendProtocol->click();
    // The status query may still be running when click() returns, unlike the sends above, so the
    // test waits for the window to become idle before it reads a row.
    ASSERT_TRUE(CommTest::waitUntil("the group window's command to end", [&] { return window->Idle(); }));
    ASSERT_EQ(column(*window, TColonyManager::colOnline).first(), Offline);

    window->optRegularSend->setChecked(true);
    window->btnSendProtocol->click();

    // The first row is left out because its terminal is the scripted one. What counts is the next
    // line: the blank online column also covers that row, which showed "不在线" a moment ago.
    EXPECT_EQ(column(*window, TColonyManager::colOperation).mid(1), (QStringList{Succeeded, Succeeded}));
    EXPECT_EQ(column(*window, TColonyManager::colOnline), (QStringList{QString(), QString(), QString()}));
}

TEST_F(GroupWindow, TicksAreKeptForTheNextOpening)
{
    storeCards();
    {
        // The block destroys the first window before the second one opens, so the ticks can reach
        // it through the stored file alone. accept() is what writes them.
        const auto window = open();
        TColonyManager::SetChecked(window->ListViewCards->topLevelItem(1), false);
        window->accept();
    }
    const auto reopened = open();
    EXPECT_EQ(ticks(*reopened), (QList<bool>{true, false, true}));
}

// An id filled in from one display is not kept for another, and a serial
// number another card has already (a display copied from a card's) is not offered.
TEST_F(GroupWindow, TheIdFilledInFollowsTheChosenScreen)
{
    storeCards();
    addDisplay(QStringLiteral("Screen4"));
    project.at(3)->MonitorInfo().SecondName = QStringLiteral("77");
    addDisplay(QStringLiteral("Copy of Screen1"));
    project.at(4)->MonitorInfo().SecondName = Ids[0];
    const auto window = open();

    QStringList filledIn;
    // The dialog is modal, so click() on the add button does not return until it is closed. The
    // handler is therefore set up beforehand and has to end by closing the dialog itself.
    whenModalShown<TDlgColonyAddDevice>(window.get(), [&](TDlgColonyAddDevice &dialog) {
        // "Copy of Screen1" carries 1001, which a card has already, so the field is empty;
        // "Screen4" gives 77. Going back to the copy must empty the field again and not leave 77
        // standing.
        for (const char *screen : {"Copy of Screen1", "Screen4", "Copy of Screen1"}) {
            dialog.cmbScreenName->setCurrentText(QString::fromUtf8(screen));
            filledIn.append(dialog.edtDeviceId->text());
        }
        // An id typed by the user is treated differently from one filled in: choosing "Screen4"
        // afterwards keeps 501 and does not bring back 77.
        dialog.edtDeviceId->setText(QStringLiteral("501"));
        dialog.cmbScreenName->setCurrentText(QStringLiteral("Screen4"));
        filledIn.append(dialog.edtDeviceId->text());
        dialog.btnCancel->click();
    });

    window->btnAddDevice->click();

    EXPECT_EQ(filledIn, (QStringList{QString(), QStringLiteral("77"), QString(), QStringLiteral("501")}));
}

TEST_F(GroupWindow, ScreenOffGoesToEveryTickedCardAsScreenStateZero)
{
    storeCards();
    const auto window = open();
    TColonyManager::SetChecked(window->ListViewCards->topLevelItem(0), false);
    window->optCloseScreen->setChecked(true);

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation), (QStringList{QString(), Succeeded, Succeeded}));
    EXPECT_TRUE(cards[0].journal().isEmpty());
    // The whole exchange is this one request. Switching the screen off sends no files, and the
    // unticked first card is not contacted.
    EXPECT_EQ(requestsTo(cards[1]), QStringList{"50 S0"});
    EXPECT_EQ(requestsTo(cards[2]), QStringList{"50 S0"});
    EXPECT_TRUE(window->Idle());
}

// In the first reply M9 becomes the model, W256 the width, B3 manual brightness at level 3 and A1
// timed switching enabled. In the third, B20 shows as automatic brightness. A card whose reply
// does not read still counts as online, since it did answer.
TEST_F(GroupWindow, TheStatusQueryReadsEachCardAndGoesOnPastAReplyThatDoesNotParse)
{
    storeCards();
    cards[0].setGprsStatusReply("PM9,W256,H64,B3,t0,A1,D8192,");
    // The model in this reply is readable, the width is not. The reply is dropped as a whole: the
    // row keeps M8 and 128 from the group file and does not mix M9 with the old width.
    cards[1].setGprsStatusReply("PM9,Wxx,");
    cards[2].setGprsStatusReply("PM8,W64,H16,B20,t0,A0,D4096,");
    const auto window = open();
    window->optQueryStatus->setChecked(true);

    window->btnSendProtocol->click();
    ASSERT_TRUE(CommTest::waitUntil("the group window's command to end", [&] { return window->Idle(); }));

    EXPECT_EQ(column(*window, TColonyManager::colOnline), (QStringList{"在线", "在线", "在线"}));
    EXPECT_EQ(column(*window, TColonyManager::colModel), (QStringList{"M9", "M8", "M8"}));
    EXPECT_EQ(column(*window, TColonyManager::colWidth), (QStringList{"256", "128", "64"}));
    EXPECT_EQ(column(*window, TColonyManager::colBrightness),
              (QStringList{"手动调节亮度：3级", "手动调节亮度：0级", "自动调节亮度"}));
    EXPECT_EQ(column(*window, TColonyManager::colTiming), (QStringList{"已启用", "未启用。", "未启用。"}));
    // The row must say something about the reply that did not read. The wording is left open.
    EXPECT_FALSE(column(*window, TColonyManager::colOperation)[1].isEmpty());
    EXPECT_EQ(window->CardGroups().FindCardById(Ids[1])->Width, 128);
    EXPECT_TRUE(window->PanelBottom->isEnabled());
}

// A card tells whether it switches on and off by time, not when: the column
// says just that.
TEST_F(GroupWindow, InEnglishTheTimedSwitchingColumnSaysWhetherItIsOn)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    storeCards();
    // A1 is the one reply with timed switching on, so the expected column has one "Enabled"
    // followed by two "Not enabled.".
    cards[0].setGprsStatusReply("PM9,W256,H64,B3,t0,A1,D8192,");
    cards[1].setGprsStatusReply("PM8,W64,H16,B20,t0,A0,D4096,");
    cards[2].setGprsStatusReply("PM8,W64,H16,B20,t0,A0,D4096,");
    const auto window = open();
    window->optQueryStatus->setChecked(true);

    window->btnSendProtocol->click();
    ASSERT_TRUE(CommTest::waitUntil("the group window to become idle", [&] { return window->Idle(); }));

    EXPECT_EQ(column(*window, TColonyManager::colTiming), (QStringList{"Enabled", "Not enabled.", "Not enabled."}));
}

TEST_F(GroupWindow, AnOfflineCardIsMarkedAndTheQueryGoesOn)
{
    storeCards();
    centre.script("1001", Behaviour::StatusReport, 1);
    const auto window = open();
    window->optQueryStatus->setChecked(true);

    window->btnSendProtocol->click();
    ASSERT_TRUE(CommTest::waitUntil("the group window's command to end", [&] { return window->Idle(); }));

    // The online column has the bare state. The reason, here the text for status 1, goes to the
    // operation column of the same row.
    EXPECT_EQ(column(*window, TColonyManager::colOnline), (QStringList{Offline, "在线", "在线"}));
    EXPECT_EQ(column(*window, TColonyManager::colOperation)[0], offlineBecause("该DTU不存在"));
}

TEST_F(GroupWindow, NothingTickedIsSaidAndNothingSent)
{
    storeCards();
    const auto window = open();
    // The cards are stored ticked while the box itself starts clear. One click would therefore
    // change nothing in the rows; the second one clears them.
    window->chkSelectAll->click(); // ticks all
    window->chkSelectAll->click(); // clears all
    window->btnSendProtocol->click();
    EXPECT_EQ(warnings(), QStringList{"请选择终端！(使用选择框选择)"});
    EXPECT_TRUE(centre.journal().isEmpty());
}

TEST_F(GroupWindow, TicksSurviveARefreshOfTheList)
{
    storeCards(1);
    const auto window = open();
    // This row disappears when "North" is chosen and is made anew when all screens are shown
    // again. Its tick comes back cleared, so the state has to be kept with the card and not in the
    // row.
    TColonyManager::SetChecked(window->ListViewCards->topLevelItem(2), false);
    window->cmbGroups->setCurrentIndex(1); // "North": the second card only
    EXPECT_EQ(column(*window, TColonyManager::colDeviceId), QStringList{Ids[1]});
    window->cmbGroups->setCurrentIndex(0);
    EXPECT_EQ(ticks(*window), (QList<bool>{true, true, false}));
}

TEST_F(GroupWindow, GroupsAreAddedUnderNewNamesAndDeletedWithTheirCardsKept)
{
    storeCards(1);
    const auto window = open();
    EXPECT_EQ(window->cmbGroups->itemText(0), QStringLiteral("全部屏幕"));
    // Both texts are used up by one click: "North" exists already, so the window warns and asks
    // again, and "South" is taken. It gets id 2, one above the id of "North".
    ui->texts = {QStringLiteral("North"), QStringLiteral("South")};
    window->btnAddGroup->click();
    EXPECT_EQ(warnings(), QStringList{"群组名称已存在！"});
    EXPECT_EQ(window->cmbGroups->currentText(), QStringLiteral("South"));
    EXPECT_EQ(window->CardGroups().Groups.last().Id, 2);

    window->cmbGroups->setCurrentIndex(0);
    window->btnDeleteGroup->click(); // "All screens" cannot go
    EXPECT_TRUE(ui->questions.isEmpty());

    window->cmbGroups->setCurrentIndex(1);
    // The answer has to be waiting before the click, as the question is asked during it. Entry 0
    // above brought no question, so none was needed there.
    ui->answers = {UiServices::Yes};
    window->btnDeleteGroup->click();
    EXPECT_EQ(window->cmbGroups->count(), 2);
    EXPECT_EQ(window->cmbGroups->currentText(), QStringLiteral("South"));
    EXPECT_EQ(window->CardGroups().FindCardById(Ids[1])->GroupId, 0);
    EXPECT_TRUE(window->Modified());

    window->accept();
    // Loaded into a fresh object, so it shows what accept() wrote. The card of the deleted group
    // is still there and has gone back to group 0.
    TGprsColonyCardGroupsInfo stored;
    stored.Load();
    ASSERT_EQ(stored.Cards.count(), 3);
    EXPECT_EQ(stored.FindCardById(Ids[1])->GroupId, 0);
}

TEST_F(GroupWindow, ANewDeviceTakesItsDisplaysSerialNumberAndRefusesUsedOrInvalidIds)
{
    storeCards();
    addDisplay(QStringLiteral("Screen4"));
    project.at(3)->MonitorInfo().SecondName = QStringLiteral("77");
    project.at(3)->MonitorInfo().DisplayInfo().SetAutoBrightness(1);
    const auto window = open();

    QStringList offered;
    QString filledIn;
    int shown = 0;
    // A std::function is used because the handler passes itself on, which a lambda held in an auto
    // variable cannot do. It is captured by reference and has to live until the click on the add
    // button returns.
    std::function<void(TDlgColonyAddDevice &)> answer = [&](TDlgColonyAddDevice &dialog) {
        ++shown;
        if (shown == 1) {
            for (int i = 0; i < dialog.cmbScreenName->count(); ++i)
                offered.append(dialog.cmbScreenName->itemText(i));
            filledIn = dialog.edtDeviceId->text();
            dialog.edtDeviceId->setText(Ids[0]); // used
        } else if (shown == 2) {
            // Sixteen characters, one more than the fifteen an id may have.
            dialog.edtDeviceId->setText(QStringLiteral("1234567890123456")); // too long
        } else {
            dialog.edtDeviceId->setText(QStringLiteral("2001"));
        }
        // The next handler is set up before OK is clicked: a refused id brings the dialog back,
        // and nothing else would answer it. The third id is accepted, so no handler may be left
        // waiting then.
        if (shown < 3)
            whenModalShown(window.get(), answer);
        dialog.btnOK->click();
    };
    whenModalShown(window.get(), answer);

    window->btnAddDevice->click();

    EXPECT_EQ(offered, QStringList{"Screen4"});
    EXPECT_EQ(filledIn, QStringLiteral("77"));
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(warnings(), (QStringList{"终端ID已存在！", "使用GPRS通讯时，设备ID必须是不超过15位的数字或字母。"}));
    const TColonyCardInfo *added = window->CardGroups().FindCardById(QStringLiteral("2001"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name, QStringLiteral("Screen4"));
    // The new card can be used at once, without reloading the group: it already has its modem id
    // and the port of the group's server.
    EXPECT_EQ(added->GprsParameter().ModemId(), QStringLiteral("2001"));
    EXPECT_EQ(added->GprsParameter().Port(), QuorvelHelper::GetGprsColonySettings().Port);
    EXPECT_EQ(column(*window, TColonyManager::colBrightness).last(), QStringLiteral("自动调节亮度"));
    EXPECT_TRUE(window->Modified());
}

TEST_F(GroupWindow, WithEveryDisplayACardThereIsNothingToAdd)
{
    storeCards();
    const auto window = open();
    // No handler for a dialog is set up here. The button has to answer with the message alone,
    // since the three displays are cards already.
    window->btnAddDevice->click();
    EXPECT_EQ(warnings(), QStringList{"无屏幕可添加！"});
}

TEST_F(GroupWindow, DeletingSelectedDevicesRemovesTheirCards)
{
    storeCards();
    const auto window = open();
    // Deleting goes by the highlighted rows and not by the ticks. The cards are all ticked here,
    // and still the window asks for a selection.
    window->btnDeleteDevice->click();
    EXPECT_EQ(warnings(), QStringList{"请选择终端！(鼠标点击所在行选择)"});

    window->ListViewCards->topLevelItem(1)->setSelected(true);
    ui->answers = {UiServices::Yes};
    window->btnDeleteDevice->click();
    EXPECT_EQ(column(*window, TColonyManager::colDeviceId), (QStringList{Ids[0], Ids[2]}));
    EXPECT_EQ(window->CardGroups().FindCardById(Ids[1]), nullptr);
}

TEST_F(GroupWindow, TheWindowRefusesToCloseWhileACommandRuns)
{
    storeCards();
    centre.script("1001", Behaviour::Silent);
    // Waits for the silent card of 300 ms; the fixture restores real ones.
    ProtocolManager::SetMillisecondsPerSecond(50);
    const auto window = open();
    window->optOpenScreen->setChecked(true);
    bool visibleAfterClose = false;
    // The timer fires while click() below is still waiting for the silent card, because the wait
    // lets events through. Five milliseconds lie well inside the first wait of 300 ms, so the
    // attempt to close comes in the middle of the command.
    QTimer::singleShot(5, [&] {
        window->reject();
        visibleAfterClose = window->isVisible();
    });

    window->btnSendProtocol->click();

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(column(*window, TColonyManager::colOperation),
              (QStringList{offlineBecause("控制卡没有回应"), Succeeded, Succeeded}));
    window->reject();
    EXPECT_FALSE(window->isVisible());
}

// Closing writes the changes; when that fails the window asks, and stays
// open with the changes unless the user gives them up.
TEST_F(GroupWindow, ClosingOnAFullDiskAsksAndKeepsTheWindowWithItsChanges)
{
    TestSupport::FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    TSystemConfigHandler *const previous = &TSystemConfigHandler::Instance();
    TSystemConfigHandler store(disk.path(QStringLiteral("program")));
    ASSERT_TRUE(QDir().mkpath(store.GetConfigFolder()));
    // storeCards writes through the current handler, so the switch has to come first for the group
    // file to land on this disk.
    TSystemConfigHandler::SetInstance(&store);
    storeCards(1);
    const QString file = store.GetConfigFolder() + QStringLiteral("gprsgroups.xml");
    const QByteArray before = TestSupport::readFile(file);
    const auto window = open();
    window->cmbGroups->setCurrentIndex(1);
    ui->answers = {UiServices::Yes};
    window->btnDeleteGroup->click();
    ASSERT_TRUE(window->Modified());
    disk.fill();

    // The one queued answer went to the question about deleting the group. The question about the
    // failed save finds no Yes, so the window stays open and keeps its changes.
    window->reject();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(window->CardGroups().FindCardById(Ids[1])->GroupId, 0);
    EXPECT_EQ(ui->questions.last(), QStringLiteral("保存设置失败：%1: No space left on device\n不保存修改，关闭窗口吗？")
                                        .arg(file));
    // The failed save must leave the stored groups byte for byte as they were, not cut short or
    // empty.
    EXPECT_EQ(TestSupport::readFile(file), before);

    ui->answers = {UiServices::Yes};
    window->reject();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(TestSupport::readFile(file), before);
    TSystemConfigHandler::SetInstance(previous);
}

// A clone send: the master's own card keeps the master's size, another card
// of another size gets a copy fitted to its own.
TEST_F(GroupWindow, ACloneSendFitsTheMasterToEveryOtherCard)
{
    TLedFactory &master = *project.at(0);
    // The default recipe puts a text region into the program, and a master with one is refused for
    // a clone send. The regions go before the window opens.
    master.Programs().GetItem(0)->Regions().clear();
    master.MonitorInfo().SecondName = Ids[0];
    storeCards();
    const auto window = open();
    TColonyCardInfo *other = window->CardGroups().FindCardById(Ids[2]);
    other->Width = 64;
    other->Height = 16;
    // This is the master's own card, known by the id set above. Its listed width of 256 has to be
    // ignored: the file it gets says 128 × 32, the size of the master. The third card gets 64 ×
    // 16, its listed size.
    window->CardGroups().FindCardById(Ids[0])->Width = 256;
    TColonyManager::SetChecked(window->ListViewCards->topLevelItem(1), false);
    window->cmbCloneScreens->setCurrentText(Names[0]);
    window->optCloneSend->setChecked(true);

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation), (QStringList{Succeeded, QString(), Succeeded}));
    // Loads the file the card received into an empty sign, so the size comes from the bytes sent
    // and not from anything the window holds.
    const auto sizeOn = [](const SimulatedCard &card) {
        TMonitorInfo sign;
        SCFBinaryFile file(sign, true);
        file.LoadFromBytes(card.file(QStringLiteral("ALL.SCF")));
        return std::pair(sign.Width, sign.Height);
    };
    EXPECT_EQ(sizeOn(cards[0]), std::pair(128, 32));
    EXPECT_EQ(sizeOn(cards[2]), std::pair(64, 16));
    EXPECT_TRUE(cards[1].journal().isEmpty());
}

// Projects read from a file may hold dynamic backgrounds that the cards'
// model cannot show ("M8" of the test table has none): each card gets its
// program without, and the user hears of them once for the whole group.
TEST_F(GroupWindow, BackgroundsTheCardsCannotShowAreLeftOutAndToldOnce)
{
    // The first and third displays get a background and the second does not. The message must name
    // two programs, in the order of the displays.
    for (const auto &[display, name] : {std::pair(0, "Morning"), std::pair(2, "Evening")}) {
        TProgramInfo &program = *project.at(display)->Programs().GetItem(0);
        program.SetName(QString::fromLatin1(name));
        program.SetDynamicBackgroundEnabled(true);
    }
    storeCards();
    const auto window = open();

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation), (QStringList{Succeeded, Succeeded, Succeeded}));
    for (const SimulatedCard &card : cards) {
        // Checked along with the missing background file: a card that got nothing would lack that
        // file as well.
        EXPECT_TRUE(sentProgram(card));
        EXPECT_FALSE(card.fileNames().contains(QStringLiteral("s_p0_b.bcf")));
    }
    EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                              "该屏幕的控制卡不支持动态背景，节目“Morning”, “Evening”的动态背景没有包含在控制卡数据中。")});
}

TEST_F(GroupWindow, ACloneSendTellsOnceOfTheMastersBackgroundLeftOut)
{
    TLedFactory &master = *project.at(0);
    // Without this the send would be refused for the text region and the background would not come
    // into play.
    master.Programs().GetItem(0)->Regions().clear();
    master.Programs().GetItem(0)->SetName(QStringLiteral("Morning"));
    master.Programs().GetItem(0)->SetDynamicBackgroundEnabled(true);
    storeCards();
    const auto window = open();
    window->cmbCloneScreens->setCurrentText(Names[0]);
    window->optCloneSend->setChecked(true);

    window->btnSendProtocol->click();

    EXPECT_EQ(column(*window, TColonyManager::colOperation), (QStringList{Succeeded, Succeeded, Succeeded}));
    for (const SimulatedCard &card : cards)
        EXPECT_FALSE(card.fileNames().contains(QStringLiteral("s_p0_b.bcf")));
    // The master's program goes to three cards, yet its name appears once and in one message.
    EXPECT_EQ(warnings(), QStringList{QStringLiteral(
                              "该屏幕的控制卡不支持动态背景，节目“Morning”的动态背景没有包含在控制卡数据中。")});
}

TEST_F(GroupWindow, AMasterWithATextRegionIsRefusedForACloneSend)
{
    storeCards();
    const auto window = open();
    window->optCloneSend->setChecked(true);
    // No master is picked, so the window's own choice is used. It does not matter which display
    // that is, since the three come from the same recipe and have the same text region.
    window->btnSendProtocol->click();
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().startsWith(QStringLiteral("在子屏自适应主屏模式下")));
    EXPECT_TRUE(centre.journal().isEmpty());
}

TEST(ShippedEnglishTexts, GroupWindowsHaveNoChineseLeft)
{
    const TestSupport::ScopedShippedLanguage english(1033);
    ASSERT_TRUE(english.loaded());
    TLedFactoryList project;
    const TDlgGprsColony window(project);
    EXPECT_EQ(chineseCaptions(window), QStringList());
    EXPECT_EQ(chineseCaptions(TDlgColonyAddDevice()), QStringList());
    // Column headers and menu entries are not widgets, so their texts are gathered here by hand in
    // addition to the captions.
    QStringList headers;
    for (int i = 0; i < window.ListViewCards->columnCount(); ++i)
        headers.append(window.ListViewCards->headerItem()->text(i));
    for (const QAction *item : window.PopupMenuListView->actions())
        headers.append(item->text());
    // The range covers CJK punctuation and the common ideographs. filter() keeps the texts that
    // match, so an empty result means none was left. Full-width forms such as "：" lie outside the
    // range.
    EXPECT_EQ(headers.filter(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9FFF}]"))), QStringList());
    EXPECT_EQ(window.cmbGroups->itemText(0), QStringLiteral("All screens"));
}

} // namespace

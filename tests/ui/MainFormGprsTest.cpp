#include "../comm/CommTestSupport.h"
#include "CardModelWriter.h"
#include "DlgColonySend.h"
#include "DlgColonyVerify.h"
#include "DlgGprsColony.h"
#include "DlgGprsColonySetting.h"
#include "EasySpinEdit.h"
#include "FullDisk.h"
#include "MainFormTestSupport.h"
#include "main.h"
#include "uLedFactory.h"
#include "uProjectTreeNode.h"
#include "uSystemConfigHandler.h"

#include <QAction>
#include <QApplication>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace CommTest;

namespace {

// The tree's top-level items are the displays, in the order of the project: item 0 belongs to
// Project().at(0).
TProgramTreeNode *displayNode(const TMainForm &form, int index)
{
    return TProgramTreeNode::cast(form.treeProgramList->topLevelItem(index));
}

// Logs in to the group server on 127.0.0.1:`port` once the login dialog shows.
void logInWhenAsked(TMainForm &form, quint16 port)
{
    // The port is captured by value because this function has returned, and its parameter is gone,
    // by the time the dialog shows.
    whenModalShown<TDlgColonyVerify>(&form, [port](TDlgColonyVerify &login) {
        login.edtServerIp->setText(QStringLiteral("127.0.0.1"));
        login.edtPort->setValue(port);
        login.edtPassword->setText(QStringLiteral("secret"));
        login.btnOK->click();
        // A login that fails ends the test instead of leaving the dialog open.
        EXPECT_TRUE(waitUntil("the server's answer to the login", [&] { return login.Idle(); }));
        // An accepted login has closed the dialog by itself; only one still open has to be
        // rejected here.
        if (login.isVisible())
            login.reject();
    });
}

} // namespace

TEST_F(MainFormTest, TheGroupCommandsOpenTheirWindowsModally)
{
    auto form = makeForm();
    QStringList shown;
    // One handler serves both dialogs. The reject() lets trigger() return, and the class names
    // collect in the order of opening.
    const auto record = [&](QDialog &dialog) {
        shown.append(QString::fromLatin1(dialog.metaObject()->className()));
        dialog.reject();
    };
    whenModalShown<TDlgGprsColony>(form.get(), record);
    form->ActionGprsColonySend->trigger();
    whenModalShown<TDlgGprsColonySetting>(form.get(), record);
    form->ActionGprsColonySetting->trigger();

    // Comparing the whole list also catches a window that opens twice or under the wrong command.
    EXPECT_EQ(shown, (QStringList{"TDlgGprsColony", "TDlgGprsColonySetting"}));
    EXPECT_TRUE(form->ActionColonySend->isEnabled());
}

// The login, once the server accepts it, is stored and the card list follows.
TEST_F(MainFormTest, AnAcceptedGroupServerLoginIsStoredAndTheCardListFollows)
{
    SimulatedCard server;
    server.setServerReply(84, "R0,");
    server.setServerReply(82, "S77,MM8,W64,H32");
    const quint16 port = server.startUdp();
    auto form = makeForm();
    // A list that opens empty gives 0, so -1 can only mean that the handler never ran.
    int listedCards = -1;
    // Left before the login's handler and before the trigger, as the login and the card list both
    // open during the same trigger().
    whenModalShown<TDlgColonySend>(form.get(), [&](TDlgColonySend &cards) {
        EXPECT_TRUE(waitUntil("the card list from the server", [&] { return cards.Idle(); }));
        listedCards = int(cards.Cards().count());
        cards.reject();
    });
    logInWhenAsked(*form, port);

    form->ActionColonySend->trigger();

    EXPECT_EQ(listedCards, 1) << "-1: the card list did not open after the login";
    // Read from disk, not from the settings object, to show that the login was really written. A
    // missing or broken file gives null elements with empty texts, so the expectations fail
    // without a crash.
    QDomDocument stored;
    stored.setContent(readFile(form->Settings().GetConfigFolder() + QStringLiteral("configs.xml")));
    const QDomElement client = stored.documentElement().firstChildElement(QStringLiteral("ColonyClientInfo"));
    EXPECT_EQ(client.firstChildElement(QStringLiteral("Port")).text(), QString::number(port));
    EXPECT_EQ(client.firstChildElement(QStringLiteral("Password")).text(), QStringLiteral("secret"));
}

// A display is tied to a group card by its name, whatever the case. The first rename gives
// "Screen", whose old name was no card's, so only the project changes. The second starts from
// "Screen", which matches the card SCREEN: the card becomes "Hall" and the project is saved.
TEST_F(MainFormTest, RenamingAGroupCardsDisplayRenamesTheCardFirst)
{
    writeFile(QStringLiteral("config/gprsgroups.xml"),
              "<GprsGroups><ColonyCardInfos><ColonyCardInfo><Id>1</Id><Name>SCREEN</Name></ColonyCardInfo>"
              "</ColonyCardInfos></GprsGroups>");
    auto form = makeForm();
    form->RenameNode(displayNode(*form, 0), QStringLiteral("Screen"));
    ASSERT_TRUE(form->Modified()) << "not a group card's name yet: a plain rename";

    form->RenameNode(displayNode(*form, 0), QStringLiteral("Hall"));

    EXPECT_EQ(form->Project().at(0)->MonitorInfo().Name(), QStringLiteral("Hall"));
    EXPECT_FALSE(form->Modified()) << "the project is saved with the card's new name";
    EXPECT_EQ(form->Settings().ColonyCardNames(), QStringList{"Hall"});

    // A card that cannot be renamed keeps its display's name too.
    QFile::remove(form->Settings().GetConfigFolder() + QStringLiteral("gprsgroups.xml"));
    // The groups file is gone, so the card's rename fails. Project and tree must both keep "Hall",
    // and this failure shows no message.
    form->RenameNode(displayNode(*form, 0), QStringLiteral("Lobby"));
    EXPECT_EQ(form->Project().at(0)->MonitorInfo().Name(), QStringLiteral("Hall"));
    EXPECT_EQ(displayNode(*form, 0)->text(0), QStringLiteral("Hall"));
    EXPECT_TRUE(m_ui->messages.isEmpty());
}

// The group card's file on a disk that has filled since the start: the
// rename is refused with the reason, and both names stay as they were.
TEST_F(MainFormTest, AGroupCardThatCannotBeRenamedSaysWhyAndKeepsBothNames)
{
    // The disk has to be in place before the config files are written, since mounting over a
    // folder hides what it held.
    TestSupport::FullDisk disk(256 * 1024, QDir(appFolder()).filePath(QStringLiteral("config")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    writeCardModels({permissiveCardModel()});
    // The card bears the name the first display gets at the start, so the very first rename is
    // already a group card's.
    const QByteArray groups = QStringLiteral("<GprsGroups><ColonyCardInfos><ColonyCardInfo><Id>1</Id><Name>显示屏1</Name>"
                                             "</ColonyCardInfo></ColonyCardInfos></GprsGroups>")
                                  .toUtf8();
    writeFile(QStringLiteral("config/gprsgroups.xml"), groups);
    auto form = makeForm();
    ASSERT_TRUE(m_ui->messages.isEmpty());
    // Filled only after the window is made, so that the start can still write its files and the
    // rename is the first to fail.
    disk.fill();

    form->RenameNode(displayNode(*form, 0), QStringLiteral("Hall"));

    const QString file = disk.path(QStringLiteral("gprsgroups.xml"));
    EXPECT_EQ(m_ui->messageTexts(), QStringList{QStringLiteral("保存设置失败：%1: No space left on device").arg(file)});
    EXPECT_EQ(form->Project().at(0)->MonitorInfo().Name(), QStringLiteral("显示屏1"));
    EXPECT_EQ(displayNode(*form, 0)->text(0), QStringLiteral("显示屏1"));
    // The old file must survive byte for byte: a failed save may not leave it cut short.
    EXPECT_EQ(readFile(file), groups);
}

// The login holds although it could not be kept: the user is told, and the
// card list follows.
TEST_F(MainFormTest, AGroupServerLoginThatCannotBeStoredIsSaidAndTheCardListFollows)
{
    TestSupport::FullDisk disk(256 * 1024, QDir(appFolder()).filePath(QStringLiteral("config")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    writeCardModels({permissiveCardModel()});
    SimulatedCard server;
    server.setServerReply(84, "R0,");
    server.setServerReply(82, "S77,MM8,W64,H32");
    const quint16 port = server.startUdp();
    auto form = makeForm();
    const QString file = disk.path(QStringLiteral("configs.xml"));
    // Taken after the start, so that whatever the window itself wrote is part of the comparison.
    const QByteArray before = readFile(file);
    disk.makeReadOnly();
    bool listed = false;
    whenModalShown<TDlgColonySend>(form.get(), [&](TDlgColonySend &cards) {
        // Set before the wait: the test asks only that the list opened, not what it holds.
        listed = true;
        waitUntil("the card list from the server", [&] { return cards.Idle(); });
        cards.reject();
    });
    logInWhenAsked(*form, port);

    form->ActionColonySend->trigger();

    EXPECT_TRUE(listed);
    EXPECT_EQ(m_ui->messageTexts(), QStringList{QStringLiteral("保存设置失败：%1: Read-only file system").arg(file)});
    EXPECT_EQ(readFile(file), before);
}

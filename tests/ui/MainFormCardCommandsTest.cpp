#include "../comm/CommTestSupport.h"
#include "DlgProtocolBase.h"
#include "MainFormTestSupport.h"
#include "main.h"
#include "uLedFactory.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace CommTest;

namespace {

struct CardCommandMenuItem
{
    QAction *TMainForm::*action;
    const char *dialogClass;
    // The button that ends the dialog, and how the status bar's text
    // afterwards begins (empty: the status bar is empty).
    const char *button;
    QString status;
};

const CardCommandMenuItem CardCommands[] = {
    // A clock sent closes the dialog and leaves what it did in the status bar.
    {&TMainForm::ActionProtocolSetDateTime, "TDlgProtocolSetDateTime", "btnOK", QStringLiteral("控制卡的时钟已设为")},
    {&TMainForm::ActionProtocolSetLight, "TDlgProtocolSetLight", "btnSave", QString()},
    // So does the query, which ran as its window was shown.
    {&TMainForm::ActionProtocolQueryModel, "TDlgProtocolQueryModel", "btnOK", QStringLiteral("已读取控制卡信息：型号")},
    {&TMainForm::ActionProtocolOnOff, "TDlgProtocolOnOff", "btnSave", QString()},
};

} // namespace

TEST_F(MainFormTest, CardCommandsNeedACurrentDisplay)
{
    auto form = makeForm(false);
    ASSERT_EQ(form->CurrentLedFactory(), nullptr);
    for (const CardCommandMenuItem &command : CardCommands)
        EXPECT_FALSE((form.get()->*command.action)->isEnabled()) << command.dialogClass;

    form->FormShow();
    ASSERT_NE(form->CurrentLedFactory(), nullptr);
    for (const CardCommandMenuItem &command : CardCommands)
        EXPECT_TRUE((form.get()->*command.action)->isEnabled()) << command.dialogClass;
}

// Each command opens its dialog modally for the current display's sign, and
// the dialog's statuses reach the status bar.
TEST_F(MainFormTest, CardCommandsOpenTheirDialogsForTheCurrentSign)
{
    SimulatedCard card;
    auto form = makeForm();
    TMonitorInfo &sign = form->CurrentLedFactory()->MonitorInfo();
    sign.CommunicationParameter().SetCommunicationType(TProtocolType::Udp);
    sign.CommunicationParameter().NetWorkParameter().SetIp(QStringLiteral("127.0.0.1"));
    sign.CommunicationParameter().NetWorkParameter().SetPort(card.startUdp());

    for (const CardCommandMenuItem &command : CardCommands) {
        QString shownClass;
        bool modal = false;
        QObject waiting; // a window that does not open is not answered by the next command's action
        whenModalShown<TDlgProtocolBase>(&waiting, [&](TDlgProtocolBase &dialog) {
            shownClass = QString::fromLatin1(dialog.metaObject()->className());
            modal = QApplication::activeModalWidget() == &dialog;
            // The query starts as it is shown; its reply comes first, and
            // may have come already.
            waitUntil("the dialog's command to end", [&dialog] { return dialog.Idle(); });
            dialog.findChild<QPushButton *>(QString::fromLatin1(command.button))->click();
        });

        (form.get()->*command.action)->trigger();

        EXPECT_EQ(shownClass, QString::fromLatin1(command.dialogClass));
        EXPECT_TRUE(modal) << command.dialogClass;
        EXPECT_TRUE(form->findChildren<TDlgProtocolBase *>().isEmpty()) << "freed after showing";
        QCoreApplication::processEvents();
        const QString shown = form->StatusPanel->text();
        EXPECT_TRUE(shown.startsWith(command.status) && shown.isEmpty() == command.status.isEmpty())
            << command.dialogClass << ": " << shown.toStdString();
    }
    EXPECT_EQ(sign.ClockState, 1);
    EXPECT_EQ(sign.SecondName, QStringLiteral("{0123456789AB")) << "the query read the card into the sign";
}

TEST_F(MainFormTest, CardCommandsAreRefusedWhilePreviewing)
{
    auto form = makeForm();
    form->CurrentLedFactory()->SetPreviewing(true);
    bool opened = false;
    QTimer::singleShot(0, form.get(), [&] {
        if (auto *dialog = form->findChild<TDlgProtocolBase *>()) {
            opened = true;
            dialog->reject();
        }
    });

    form->ActionProtocolSetLight->trigger();
    QCoreApplication::processEvents();

    EXPECT_FALSE(opened);
    form->CurrentLedFactory()->SetPreviewing(false);
}

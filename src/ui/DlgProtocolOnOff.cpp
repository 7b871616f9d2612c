/*
 * Turns the dialog's radio buttons, time pickers and buttons into one of three commands: screen
 * on, screen off or a timed schedule. Each path first writes the controls' state into the display
 * settings of a TMonitorInfo; what is sent is FWorkingCopy, filled by Set. The reply comes back
 * through the base class, which asks ResultText for the wording and then lets EvaluateReply carry
 * the outcome to FMonitor. Set therefore has to run before anything can be sent.
 */
#include "DlgProtocolOnOff.h"

#include "DayCount.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "SlotEdge.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "CardCommand.h"
#include "uSystemConfigHandler.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

// The picker shows and edits only the time of day, but the value it holds still includes a date,
// which dateTime() returns too.
QDateTimeEdit *timePicker(QWidget *parent)
{
    auto *picker = new QDateTimeEdit(ModelClock::Now(), parent);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

} // namespace

TDlgProtocolOnOff::TDlgProtocolOnOff(QWidget *parent) : TDlgProtocolBase(parent)
{
    setObjectName(QStringLiteral("DlgProtocolOnOff"));
    setWindowTitle(QStringLiteral("软件开关屏"));
    // Made here because Set assigns into it without checking that it exists.
    FWorkingCopy = std::make_unique<TMonitorInfo>();

    optManual = Named(new QRadioButton(QStringLiteral("手动开关"), this), "optManual");
    optManual->setChecked(true);
    PanelManual = Named(new QWidget(this), "PanelManual");
    btnOn = Named(new QPushButton(QStringLiteral("开屏"), PanelManual), "btnOn");
    btnOff = Named(new QPushButton(QStringLiteral("关屏"), PanelManual), "btnOff");
    optAuto = Named(new QRadioButton(QStringLiteral("定时开关"), this), "optAuto");
    PanelAuto = Named(new QWidget(this), "PanelAuto");
    // Matches optManual being the checked choice at the start.
    PanelAuto->setEnabled(false);
    LabelOn = Named(new QLabel(QStringLiteral("开机时间"), PanelAuto), "LabelOn");
    tmOn = Named(timePicker(PanelAuto), "tmOn");
    LabelOff = Named(new QLabel(QStringLiteral("关机时间"), PanelAuto), "LabelOff");
    tmOff = Named(timePicker(PanelAuto), "tmOff");

    auto *manual = new QHBoxLayout(PanelManual);
    manual->addWidget(btnOn);
    manual->addWidget(btnOff);
    auto *timed = new QGridLayout(PanelAuto);
    timed->addWidget(LabelOn, 0, 0);
    timed->addWidget(tmOn, 0, 1);
    timed->addWidget(LabelOff, 1, 0);
    timed->addWidget(tmOff, 1, 1);
    // Fills the three button pointers, so it has to come before the connections to btnOK and
    // btnSave below. The base connects btnCancel itself.
    QHBoxLayout *buttons = MakeSendButtons(btnOK, btnSave, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(optManual);
    layout->addWidget(PanelManual);
    layout->addWidget(optAuto);
    layout->addWidget(PanelAuto);
    layout->addWidget(CommandStatusLabel());
    layout->addLayout(buttons);

    for (QRadioButton *option : {optAuto, optManual})
        connect(option, &QRadioButton::clicked, this, SlotEdge::Guarded(this, &TDlgProtocolOnOff::EnableByChoice));
    connect(btnOn, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { SwitchScreen(1); }));
    connect(btnOff, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { SwitchScreen(0); }));
    // One function serves both sending and keeping: the base passes in the settings that are to
    // take the choice.
    const ChoiceTaker choice = std::bind_front(&TDlgProtocolOnOff::TakeChoice, this);
    connect(btnOK, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this, choice] { SendChoice(choice); }));
    connect(btnSave, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this, choice] { KeepChoice(choice); }));

    TLanguageTranslator().TranslateForm(this);
}

void TDlgProtocolOnOff::Set(TMonitorInfo &monitor)
{
    FMonitor = &monitor;
    FWorkingCopy->Assign(monitor);
    const TDisplayInfo &display = FWorkingCopy->DisplayInfo();
    tmOn->setDateTime(DayCount::toDateTime(display.OnTime()));
    tmOff->setDateTime(DayCount::toDateTime(display.OffTime()));
    (display.TimedOnEnabled() ? optAuto : optManual)->setChecked(true);
}

void TDlgProtocolOnOff::showEvent(QShowEvent *event)
{
    TDlgProtocolBase::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Running EnableByChoice then could enable btnOK again while a command runs. The
    // call is needed on a normal show because setChecked in Set does not emit clicked.
    if (!event->spontaneous())
        EnableByChoice();
}

// btnOK sends only the schedule, so it is off under manual switching, where btnOn and btnOff send
// by themselves. Disabling a panel disables the widgets inside it as well.
void TDlgProtocolOnOff::EnableByChoice()
{
    PanelManual->setEnabled(optManual->isChecked());
    PanelAuto->setEnabled(optAuto->isChecked());
    btnOK->setEnabled(optAuto->isChecked());
}

std::uint8_t TDlgProtocolOnOff::TakeChoice(TDisplayInfo &settings) const
{
    return CardSettings::ChooseSwitching(settings, optAuto->isChecked(), DayCount::fromDateTime(tmOn->dateTime()),
                                         DayCount::fromDateTime(tmOff->dateTime()));
}

void TDlgProtocolOnOff::SwitchScreen(std::uint8_t state)
{
    if (!FMonitor)
        return;
    TDisplayInfo &settings = FWorkingCopy->DisplayInfo();
    // Called for its effect on the copy; the command it returns is dropped, since the one to send
    // comes from CardSettings::SwitchScreen.
    TakeChoice(settings);
    StartCommand(CardSettings::SwitchScreen(settings, state), *FWorkingCopy);
}

void TDlgProtocolOnOff::SetControlsEnabled(bool enabled)
{
    if (!enabled) {
        // Cancel stays: it stops the command and closes the dialog.
        SetEnabled({optManual, optAuto, PanelManual, PanelAuto, btnOK, btnSave}, false);
        return;
    }
    // The panels and btnOK are not listed because they depend on the choice: with optManual
    // checked, EnableByChoice enables PanelManual and leaves PanelAuto and btnOK disabled.
    SetEnabled({optManual, optAuto, btnCancel, btnSave}, true);
    EnableByChoice();
}

QString TDlgProtocolOnOff::ResultText(std::uint8_t command, const TProtocolResult &) const
{
    switch (command) {
    case scScreenOn: return MessageText("Comm.ProtocolOnScreenSuccess", "开屏成功！");
    case scScreenOff: return MessageText("Comm.ProtocolOffScreenSuccess", "关屏成功！");
    default: break;
    }
    // The times come from the copy that was sent, not from the pickers. Seconds are sent but not
    // shown: 07:30:45 reads as 07:30.
    const TDisplayInfo &sent = FWorkingCopy->DisplayInfo();
    return MessageText("Comm.TimedSwitchSetAt", "设置定时开关屏成功：%s开屏，%s关屏。",
                       {DayCount::toDateTime(sent.OnTime()).toString(QStringLiteral("HH:mm")),
                        DayCount::toDateTime(sent.OffTime()).toString(QStringLiteral("HH:mm"))});
}

bool TDlgProtocolOnOff::EvaluateReply(std::uint8_t command, const TProtocolResult &, bool succeeded)
{
    // The unqualified constants are commands, those of TSystemConfigHandler are status codes. This
    // status follows the general one that the base has posted.
    if (succeeded) {
        switch (command) {
        case scScreenOn: PostStatus(TSystemConfigHandler::scScreenOn); break;
        case scScreenOff: PostStatus(TSystemConfigHandler::scScreenOff); break;
        default: PostStatus(TSystemConfigHandler::scTimedSwitchSet); break;
        }
    }
    CardSettings::KeepSent(command, *FWorkingCopy, *FMonitor, succeeded);
    // The dialog may stay open, so the copy takes over the sign's state before another command is
    // sent from it.
    FWorkingCopy->OnOffState = FMonitor->OnOffState;
    // Only a schedule that was sent closes the dialog. After scScreenOn or scScreenOff it stays
    // open, so the screen can be switched again.
    return succeeded && command == scSetTimer;
}

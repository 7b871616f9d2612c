#include "DlgProtocolSetDateTime.h"

#include "DayCount.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "SlotEdge.h"
#include "uCommonFunctions.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "CardCommand.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Often enough that the seconds shown never lag by more than a fraction.
constexpr int TickMs = 200;

} // namespace

TDlgProtocolSetDateTime::TDlgProtocolSetDateTime(QWidget *parent) : TDlgProtocolBase(parent)
{
    setObjectName(QStringLiteral("DlgProtocolSetDateTime"));
    setWindowTitle(QStringLiteral("校时"));

    LabelDate = Named(new QLabel(QStringLiteral("日期："), this), "LabelDate");
    dtDate = Named(new QDateTimeEdit(this), "dtDate");
    dtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtDate->setDateRange(TDisplayInfo::FirstCardClockTime().date(), TDisplayInfo::LastCardClockTime().date());
    dtDate->setCalendarPopup(true);
    LabelTime = Named(new QLabel(QStringLiteral("时间："), this), "LabelTime");
    dtTime = Named(new QDateTimeEdit(this), "dtTime");
    dtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(LabelDate, 0, 0);
    layout->addWidget(dtDate, 0, 1);
    layout->addWidget(LabelTime, 1, 0);
    layout->addWidget(dtTime, 1, 1);
    layout->addWidget(CommandStatusLabel(), 2, 0, 1, 2);
    QHBoxLayout *buttons = MakeSendButtons(btnOK, btnSave, btnCancel);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(btnOK, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgProtocolSetDateTime::btnOKClick));
    connect(btnSave, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgProtocolSetDateTime::btnSaveClick));
    connect(dtDate, &QDateTimeEdit::dateTimeChanged, this,
            SlotEdge::Guarded(this, &TDlgProtocolSetDateTime::PickerChanged));
    connect(dtTime, &QDateTimeEdit::dateTimeChanged, this,
            SlotEdge::Guarded(this, &TDlgProtocolSetDateTime::PickerChanged));
    FTicker = new QTimer(this);
    FTicker->setInterval(TickMs);
    connect(FTicker, &QTimer::timeout, this, SlotEdge::Guarded(this, &TDlgProtocolSetDateTime::ShowNow));

    TLanguageTranslator().TranslateForm(this);
}

// The clock last sent is history by the time the window opens again: the
// card is set to the present unless the user picks another time.
void TDlgProtocolSetDateTime::Set(TMonitorInfo &monitor)
{
    FMonitor = &monitor;
    FRunning = true;
    ShowNow();
    FTicker->start();
}

void TDlgProtocolSetDateTime::ShowNow()
{
    if (!FRunning)
        return;
    const QDateTime now = ModelClock::Now();
    FShowingNow = true;
    dtDate->setDateTime(now);
    dtTime->setDateTime(now);
    FShowingNow = false;
}

void TDlgProtocolSetDateTime::PickerChanged()
{
    if (FShowingNow)
        return;
    FRunning = false;
    FTicker->stop();
}

double TDlgProtocolSetDateTime::JoinDateAndTime(const QDateTime &date, const QDateTime &time)
{
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                         + time.toString(QStringLiteral("HH:mm:ss"));
    return DayCount::fromDateTime(ParseDateTime(text));
}

void TDlgProtocolSetDateTime::TakeValue()
{
    // The very second of the click, not the last tick's; a present time
    // keeps running, so a retry later sends the time of its own click.
    ShowNow();
    CardSettings::SetClock(FMonitor->DisplayInfo(), JoinDateAndTime(dtDate->dateTime(), dtTime->dateTime()));
}

void TDlgProtocolSetDateTime::btnOKClick()
{
    if (!FMonitor)
        return;
    TakeValue();
    StartCommand(scSetDateTime, *FMonitor);
}

void TDlgProtocolSetDateTime::btnSaveClick()
{
    if (FMonitor)
        TakeValue();
    accept();
}

void TDlgProtocolSetDateTime::SetControlsEnabled(bool enabled)
{
    // Cancel stays: it stops the command and closes the dialog.
    SetEnabled({dtDate, dtTime, btnOK, btnSave}, enabled);
}

bool TDlgProtocolSetDateTime::EvaluateReply(std::uint8_t command, const TProtocolResult &, bool succeeded)
{
    // The sign itself was sent.
    CardSettings::KeepSent(command, *FMonitor, *FMonitor, succeeded);
    return succeeded;
}

QString TDlgProtocolSetDateTime::ResultText(std::uint8_t, const TProtocolResult &) const
{
    const QDateTime sent = DayCount::toDateTime(FMonitor->DisplayInfo().CardDateTime());
    return MessageText("Comm.ClockSet", "控制卡的时钟已设为%s。",
                       {sent.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
}

std::optional<int> TDlgProtocolSetDateTime::ClosingStatus() const
{
    // The clock dialog leaves the last outcome in the status bar.
    return std::nullopt;
}

#include "DlgProtocolSetDateTime.h"

#include "DayCount.h"
#include "LanguageTranslator.h"
#include "uCommonFunctions.h"
#include "uModelClock.h"
#include "uMonitorInfo.h"
#include "uSendProtocolHelper.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TDlgProtocolSetDateTime::TDlgProtocolSetDateTime(QWidget *parent) : TDlgProtocolBase(parent)
{
    setObjectName(QStringLiteral("DlgProtocolSetDateTime"));
    setWindowTitle(QStringLiteral("校时..."));

    LabelDate = Named(new QLabel(QStringLiteral("日期："), this), "LabelDate");
    dtDate = Named(new QDateTimeEdit(this), "dtDate");
    dtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtDate->setCalendarPopup(true);
    LabelTime = Named(new QLabel(QStringLiteral("时间："), this), "LabelTime");
    dtTime = Named(new QDateTimeEdit(this), "dtTime");
    dtTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(LabelDate, 0, 0);
    layout->addWidget(dtDate, 0, 1);
    layout->addWidget(LabelTime, 1, 0);
    layout->addWidget(dtTime, 1, 1);
    QHBoxLayout *buttons = MakeSendButtons(btnOK, btnSave, btnCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(btnOK, &QPushButton::clicked, this, &TDlgProtocolSetDateTime::btnOKClick);
    connect(btnSave, &QPushButton::clicked, this, &TDlgProtocolSetDateTime::btnSaveClick);

    TLanguageTranslator().TranslateForm(this);
}

void TDlgProtocolSetDateTime::Set(TMonitorInfo &monitor)
{
    FMonitor = &monitor;
    const double cardClock = monitor.DisplayInfo().CardDateTime();
    const QDateTime shown = cardClock != 0 ? DayCount::toDateTime(cardClock) : ModelClock::Now();
    dtDate->setDateTime(shown);
    dtTime->setDateTime(shown);
}

double TDlgProtocolSetDateTime::JoinDateAndTime(const QDateTime &date, const QDateTime &time)
{
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                         + time.toString(QStringLiteral("HH:mm:ss"));
    return DayCount::fromDateTime(ParseDateTime(text));
}

void TDlgProtocolSetDateTime::TakeValue()
{
    FMonitor->DisplayInfo().SetCardDateTime(JoinDateAndTime(dtDate->dateTime(), dtTime->dateTime()));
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
    SetEnabled({dtDate, dtTime, btnOK, btnSave, btnCancel}, enabled);
}

bool TDlgProtocolSetDateTime::EvaluateReply(std::uint8_t, const TProtocolResult &, bool succeeded)
{
    FMonitor->ClockState = succeeded ? 1 : 2;
    return succeeded;
}

std::optional<int> TDlgProtocolSetDateTime::ClosingStatus() const
{
    // The clock dialog leaves the last outcome in the status bar.
    return std::nullopt;
}

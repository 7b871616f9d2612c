/*
 * Fills one option panel from a bound timing region and writes the user's edits back to it.
 * Construction builds the controls first and connects their signals after. An edit runs from a
 * control's signal through editable() to one setter of the region; Bind() runs the other way,
 * through showBound(), which fills the controls inside loading(). editable() stands between the
 * two directions: it yields null while change handling is off or no region is bound, and the edit
 * is then dropped.
 */
#include "uFrameOptionTiming.h"

#include "DayCount.h"
#include "SlotEdge.h"
#include "ValueTextControls.h"
#include "uTimerRegionInfo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>

TFrameOptionTiming::TFrameOptionTiming(QWidget *parent) : TOptionFrame(parent)
{
    Shared = new TValueTextControls(this);
    // The group has to exist before connectEdits(), since the control pointers hold no value until
    // buildTimingGroup() sets them.
    Shared->LayOutBeside(buildTimingGroup());
    connectEdits();
}

QGroupBox *TFrameOptionTiming::buildTimingGroup()
{
    GroupBoxRegionInfo = Named(new QGroupBox(QStringLiteral("时钟属性"), this), "GroupBoxRegionInfo");
    QGroupBox *group = GroupBoxRegionInfo;
    optCountDown = Named(new QRadioButton(QStringLiteral("倒计时"), group), "optCountDown");
    // The two buttons share a parent, so Qt keeps them exclusive and checking one clears the
    // other.
    optCountDown->setChecked(true);
    optCountUp = Named(new QRadioButton(QStringLiteral("正计时"), group), "optCountUp");
    DestDate = makeDatePicker("DestDate", group);
    DestTime = Named(new QTimeEdit(group), "DestTime");
    DestTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    chkShowDay = Named(new QCheckBox(QStringLiteral("天"), group), "chkShowDay");
    chkShowHour = Named(new QCheckBox(QStringLiteral("时"), group), "chkShowHour");
    chkShowMinute = Named(new QCheckBox(QStringLiteral("分"), group), "chkShowMinute");
    chkShowSecond = Named(new QCheckBox(QStringLiteral("秒"), group), "chkShowSecond");

    auto *grid = new QGridLayout(group);
    grid->addWidget(optCountDown, 0, 0);
    grid->addWidget(optCountUp, 0, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("目标时间"), group), "LabelDest"), 1, 0, 1, 2);
    grid->addWidget(DestDate, 2, 0);
    grid->addWidget(DestTime, 2, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("显示格式"), group), "LabelFormat"), 3, 0, 1, 2);
    auto *units = new QHBoxLayout;
    for (QCheckBox *unit : {chkShowDay, chkShowHour, chkShowMinute, chkShowSecond})
        units->addWidget(unit);
    units->addStretch(1);
    grid->addLayout(units, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
    return group;
}

TTimingRegionInfo *TFrameOptionTiming::editable() const
{
    return ChangeHandlingOn() ? m_region : nullptr;
}

void TFrameOptionTiming::connectEdits()
{
    // The region is handed over as a callable, because the connections are made once while
    // m_region changes with each Bind().
    Shared->Connect<TTimingRegionInfo>([this] { return editable(); });
    // Both buttons run this handler, which reads the state of optCountUp instead of asking who was
    // clicked: 1 for up, 0 for down.
    auto countMode = [this] {
        if (TTimingRegionInfo *r = editable())
            r->SetCountMode(optCountUp->isChecked() ? 1 : 0);
    };
    connect(optCountDown, &QRadioButton::clicked, this, SlotEdge::Guarded(this, countMode));
    connect(optCountUp, &QRadioButton::clicked, this, SlotEdge::Guarded(this, countMode));
    // The pickers signal changes that code makes, too: editable() keeps
    // binding from writing back. The target is taken to the whole second.
    auto target = [this] {
        if (TTimingRegionInfo *r = editable()) {
            const QTime time = DestTime->time();
            r->SetDestDateTime(
                DayCount::fromDateTime(DestDate->date(), QTime(time.hour(), time.minute(), time.second())));
        }
    };
    connect(DestDate, &QDateEdit::dateChanged, this, SlotEdge::Guarded(this, target));
    connect(DestTime, &QTimeEdit::timeChanged, this, SlotEdge::Guarded(this, target));
    // The setter comes as a member pointer, so one handler serves the four boxes; the checked
    // state reaches it as 1 or 0.
    auto unit = [this](QCheckBox *box, void (TTimingRegionInfo::*set)(std::uint8_t)) {
        connect(box, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this, set](bool on) {
            if (TTimingRegionInfo *r = editable())
                (r->*set)(on);
        }));
    };
    unit(chkShowDay, &TTimingRegionInfo::SetShowDay);
    unit(chkShowHour, &TTimingRegionInfo::SetShowHour);
    unit(chkShowMinute, &TTimingRegionInfo::SetShowMinute);
    unit(chkShowSecond, &TTimingRegionInfo::SetShowSecond);
}

void TFrameOptionTiming::Bind(TTimingRegionInfo *region)
{
    // Set before showBound(), which reads it. With null the controls keep their last values, but
    // their edits go nowhere.
    m_region = region;
    showBound();
}

void TFrameOptionTiming::showBound()
{
    if (!m_region)
        return;
    const TTimingRegionInfo &r = *m_region;
    loading([&] {
        Shared->Show(r);
        optCountDown->setChecked(r.CountMode() == 0);
        optCountUp->setChecked(r.CountMode() == 1);
        // This signals dateChanged while DestTime still holds the previous time. Without loading()
        // the handler would store the new date with the old time, and the next line would read
        // that mixture back.
        DestDate->setDate(DayCount::toDate(r.DestDateTime()));
        DestTime->setTime(DayCount::toTime(r.DestDateTime()));
        chkShowDay->setChecked(r.ShowDay() != 0);
        chkShowHour->setChecked(r.ShowHour() != 0);
        chkShowMinute->setChecked(r.ShowMinute() != 0);
        chkShowSecond->setChecked(r.ShowSecond() != 0);
    });
}

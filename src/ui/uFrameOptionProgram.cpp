/*
 * Lets the user choose how a program plays and writes each choice to the bound TProgramInfo.
 * Showing a program fills the controls inside loading(), while edits go through editable(), which
 * gives the program only when change handling is on and the frame isn't hidden. The start and the
 * end are each split over a date and a time picker and joined again at every edit. The play mode
 * decides whether the length edit or the time span is enabled.
 */
#include "uFrameOptionProgram.h"

#include "DayCount.h"
#include "EasySpinEdit.h"
#include "SlotEdge.h"
#include "uProgramInfo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

struct WeekDayBox
{
    const char *name;
    const char *caption;
};

// The position in this table is the day's bit number and its index in WeekDays: Sunday is bit 0,
// Saturday bit 6. Reordering the rows would change the meaning of stored masks.
const std::array<WeekDayBox, 7> WeekDayBoxes = {{
    {"chkWeekDaysSunday", "星期日"},
    {"chkWeekDaysMonday", "星期一"},
    {"chkWeekDaysTuesday", "星期二"},
    {"chkWeekDaysWednesday", "星期三"},
    {"chkWeekDaysThurday", "星期四"},
    {"chkWeekDaysFriday", "星期五"},
    {"chkWeekDaysSaturday", "星期六"},
}};

QTimeEdit *timePicker(const char *name, QWidget *parent)
{
    auto *picker = Named(new QTimeEdit(parent), name);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

// The pickers' moment, to the whole second.
double pickedMoment(const QDateEdit *date, const QTimeEdit *time)
{
    // Building the time from three fields drops the milliseconds: 08:30:15.250 becomes 08:30:15.
    const QTime t = time->time();
    return DayCount::fromDateTime(date->date(), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace

TFrameOptionProgram::TFrameOptionProgram(QWidget *parent) : TOptionFrame(parent)
{
    GroupBoxProgramInfo = Named(new QGroupBox(QStringLiteral("播放型式"), this), "GroupBoxProgramInfo");
    QGroupBox *group = GroupBoxProgramInfo;
    optPlayModeNormal = Named(new QRadioButton(QStringLiteral("顺序播放"), group), "optPlayModeNormal");
    optPlayModeNormal->setChecked(true);
    optPlayModeHeart = Named(new QRadioButton(QStringLiteral("定长播放(秒)"), group), "optPlayModeHeart");
    optPlayModeSetTime = Named(new QRadioButton(QStringLiteral("定时播放"), group), "optPlayModeSetTime");
    edtHeartInterval = Named(new TEasySpinEdit(group), "edtHeartInterval");
    // The lower limit of 1 keeps a length of zero seconds from being entered.
    edtHeartInterval->setRange(1, 65535);

    auto *grid = new QGridLayout(group);
    grid->addWidget(optPlayModeNormal, 0, 0);
    grid->addWidget(optPlayModeHeart, 1, 0);
    grid->addWidget(edtHeartInterval, 1, 1);
    grid->addWidget(optPlayModeSetTime, 2, 0);
    grid->setColumnMinimumWidth(2, 12);
    grid->addWidget(buildTimeParams(group), 0, 3, 4, 1);
    grid->setRowStretch(3, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    connectEdits();
    // Sequential play is checked at this point, so the frame starts with the length edit and the
    // time span disabled.
    enablePlayModeControls();
}

QWidget *TFrameOptionProgram::buildTimeParams(QWidget *parent)
{
    PanelSetTimeParams = Named(new QWidget(parent), "PanelSetTimeParams");
    QWidget *panel = PanelSetTimeParams;
    dtStart = makeDatePicker("dtStart", panel);
    timeStart = timePicker("timeStart", panel);
    dtEnd = makeDatePicker("dtEnd", panel);
    timeEnd = timePicker("timeEnd", panel);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Named(new QLabel(QStringLiteral("开始时间"), panel), "LabelStartDateTime"), 0, 0);
    grid->addWidget(dtStart, 0, 1);
    grid->addWidget(timeStart, 0, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("结束时间"), panel), "LabelEndDateTime"), 1, 0);
    grid->addWidget(dtEnd, 1, 1);
    grid->addWidget(timeEnd, 1, 2);
    auto *days = new QGridLayout;
    for (int day = 0; day < int(WeekDays.size()); ++day) {
        WeekDays[day] = Named(new QCheckBox(QString::fromUtf8(WeekDayBoxes[day].caption), panel),
                              WeekDayBoxes[day].name);
        // Four boxes fill a row: day 3 ends the first row, and day 5 goes to row 1, column 1.
        days->addWidget(WeekDays[day], day / 4, day % 4);
    }
    grid->addLayout(days, 2, 0, 1, 3);
    return panel;
}

TProgramInfo *TFrameOptionProgram::editable() const
{
    // isHidden() is true for a frame that was itself hidden. A frame whose parent merely isn't
    // shown doesn't count as hidden and still accepts edits.
    return ChangeHandlingOn() && !isHidden() ? m_program : nullptr;
}

void TFrameOptionProgram::connectEdits()
{
    auto playMode = [this] {
        // The controls follow the mode even when no program can be edited.
        enablePlayModeControls();
        if (TProgramInfo *p = editable()) {
            p->SetPlayMode(optPlayModeNormal->isChecked() ? TProgramInfo::pmSequential
                           : optPlayModeHeart->isChecked() ? TProgramInfo::pmFixedLength
                                                           : TProgramInfo::pmTimed);
        }
    };
    // clicked is sent for the user's choice but not for setChecked(), and only by the button
    // pressed, so one change of mode is written once.
    for (QRadioButton *mode : {optPlayModeNormal, optPlayModeHeart, optPlayModeSetTime})
        connect(mode, &QRadioButton::clicked, this, SlotEdge::Guarded(this, playMode));
    connect(edtHeartInterval, &TEasySpinEdit::valueEdited, this, SlotEdge::Guarded(this, [this](int seconds) {
        if (TProgramInfo *p = editable())
            p->SetPlayLength(seconds);
    }));
    // The pickers signal changes that code makes, too: editable() keeps
    // binding from writing back.
    auto start = [this] {
        // The program keeps one moment for the start, so a change in either picker sends date and
        // time together.
        if (TProgramInfo *p = editable())
            p->SetStartTime(pickedMoment(dtStart, timeStart));
    };
    auto end = [this] {
        if (TProgramInfo *p = editable())
            p->SetEndTime(pickedMoment(dtEnd, timeEnd));
    };
    connect(dtStart, &QDateEdit::dateChanged, this, SlotEdge::Guarded(this, start));
    connect(timeStart, &QTimeEdit::timeChanged, this, SlotEdge::Guarded(this, start));
    connect(dtEnd, &QDateEdit::dateChanged, this, SlotEdge::Guarded(this, end));
    connect(timeEnd, &QTimeEdit::timeChanged, this, SlotEdge::Guarded(this, end));
    for (QCheckBox *day : WeekDays) {
        // A click on one box sends the mask of all seven, not just the bit that changed.
        connect(day, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this] {
            if (TProgramInfo *p = editable())
                p->SetWeekDays(checkedWeekDays());
        }));
    }
}

std::uint8_t TFrameOptionProgram::checkedWeekDays() const
{
    std::uint8_t bits = 0;
    for (int day = 0; day < int(WeekDays.size()); ++day) {
        // Sunday sets 1 and Tuesday 1 << 2 = 4, so the two together give 5.
        if (WeekDays[day]->isChecked())
            bits |= std::uint8_t(1u << day);
    }
    return bits;
}

void TFrameOptionProgram::enablePlayModeControls()
{
    edtHeartInterval->setEnabled(optPlayModeHeart->isChecked());
    const bool timed = optPlayModeSetTime->isChecked();
    // The search is recursive and takes in the labels and week-day boxes, so a control added to
    // the panel follows the mode too. The panel itself stays enabled.
    for (QWidget *control : PanelSetTimeParams->findChildren<QWidget *>())
        control->setEnabled(timed);
}

void TFrameOptionProgram::Bind(TProgramInfo *program)
{
    m_program = program;
    showBound();
}

void TFrameOptionProgram::showBound()
{
    // A null program leaves the controls as they were; editable() then returns null and edits go
    // nowhere.
    if (!m_program)
        return;
    const TProgramInfo &p = *m_program;
    loading([&] {
        // The buttons exclude one another, and Qt ignores setChecked(false) on the one that is
        // checked. It goes off when the button of the new mode is checked.
        optPlayModeNormal->setChecked(p.GetPlayMode() == TProgramInfo::pmSequential);
        optPlayModeHeart->setChecked(p.GetPlayMode() == TProgramInfo::pmFixedLength);
        optPlayModeSetTime->setChecked(p.GetPlayMode() == TProgramInfo::pmTimed);
        // setChecked() sends no clicked, so the play-mode handler doesn't run and the controls
        // must be updated here.
        enablePlayModeControls();
        edtHeartInterval->setValue(p.GetPlayLength());
        // The reverse of checkedWeekDays(): a mask of 5 ticks days 0 and 2, Sunday and Tuesday.
        for (int day = 0; day < int(WeekDays.size()); ++day)
            WeekDays[day]->setChecked((p.GetWeekDays() >> day) & 1);
        // Setting the date signals while the time picker still shows the former program's time.
        // Outside loading() that mixed moment would be written to the new program.
        dtStart->setDate(DayCount::toDate(p.GetStartTime()));
        timeStart->setTime(DayCount::toTime(p.GetStartTime()));
        dtEnd->setDate(DayCount::toDate(p.GetEndTime()));
        timeEnd->setTime(DayCount::toTime(p.GetEndTime()));
    });
}

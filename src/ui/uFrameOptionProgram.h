#pragma once

#include "OptionFrame.h"

#include <array>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QRadioButton;
class QTimeEdit;
class TEasySpinEdit;
class TProgramInfo;

// The option frame of a program: how it plays (one after another, for a
// fixed number of seconds, or within a time span on chosen week days).
class TFrameOptionProgram : public TOptionFrame
{
    Q_OBJECT

public:
    explicit TFrameOptionProgram(QWidget *parent = nullptr);

    TProgramInfo *Program() const { return m_program; }
    // Binds the program (not owned); null forgets the one bound.
    void Bind(TProgramInfo *program);

    QGroupBox *GroupBoxProgramInfo;
    QRadioButton *optPlayModeNormal;
    QRadioButton *optPlayModeHeart;
    QRadioButton *optPlayModeSetTime;
    TEasySpinEdit *edtHeartInterval;
    QWidget *PanelSetTimeParams;
    QDateEdit *dtStart;
    QTimeEdit *timeStart;
    QDateEdit *dtEnd;
    QTimeEdit *timeEnd;
    // Sunday first: the week-day bits 1, 2, 4, … 64.
    std::array<QCheckBox *, 7> WeekDays{};

protected:
    void showBound() override;

private:
    QWidget *buildTimeParams(QWidget *parent);
    void connectEdits();
    // The length edit and the time span follow the play mode.
    void enablePlayModeControls();
    std::uint8_t checkedWeekDays() const;
    TProgramInfo *editable() const;

    TProgramInfo *m_program = nullptr;
};

#pragma once

#include "OptionFrame.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QRadioButton;
class QTimeEdit;
class TTimingRegionInfo;
class TValueTextControls;

// The option frame of a count-down or count-up timing region: the count
// direction, the target moment, the units shown, the fixed text, the colours
// and the font.
class TFrameOptionTiming : public TOptionFrame
{
    Q_OBJECT

public:
    explicit TFrameOptionTiming(QWidget *parent = nullptr);

    TTimingRegionInfo *Region() const { return m_region; }
    // Binds the region (not owned); null forgets the one bound.
    void Bind(TTimingRegionInfo *region);

    TValueTextControls *Shared;
    QGroupBox *GroupBoxRegionInfo;
    QRadioButton *optCountDown;
    QRadioButton *optCountUp;
    QDateEdit *DestDate;
    QTimeEdit *DestTime;
    QCheckBox *chkShowDay;
    QCheckBox *chkShowHour;
    QCheckBox *chkShowMinute;
    QCheckBox *chkShowSecond;

protected:
    void showBound() override;

private:
    QGroupBox *buildTimingGroup();
    void connectEdits();
    TTimingRegionInfo *editable() const;

    TTimingRegionInfo *m_region = nullptr;
};

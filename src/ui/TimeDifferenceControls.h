#pragma once

#include <QObject>

#include <functional>

class QComboBox;
class QGroupBox;
class QWidget;
class TTimerRegionInfo;

// The group 时差 of the clock and watch frames: the direction, hours (0 to 12)
// and minutes (0 to 59) of the time difference to the computer's clock.
class TTimeDifferenceControls : public QObject
{
public:
    // Made on `parent`; user edits go to the region `Editable` gives (none: no write).
    TTimeDifferenceControls(QWidget *parent, std::function<TTimerRegionInfo *()> editable);

    QGroupBox *GroupBoxTimeDiff;
    QComboBox *cmbDeltType;
    QComboBox *cmbDeltHour;
    QComboBox *cmbDeltMinute;

    void Show(const TTimerRegionInfo &region);

private:
    std::function<TTimerRegionInfo *()> m_editable;
};

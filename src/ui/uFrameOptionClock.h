#pragma once

#include "OptionFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TClockRegionInfo;
class TEasySpinEdit;
class TFontControls;
class TTimeDifferenceControls;

// The option frame of a digital clock region: which parts it shows (date,
// week day, time, a fixed text), their formats and colours, one line or
// several, the gap between the parts, the time difference and the font.
class TFrameOptionClock : public TOptionFrame
{
    Q_OBJECT

public:
    explicit TFrameOptionClock(QWidget *parent = nullptr);

    TClockRegionInfo *Region() const { return m_region; }
    // Binds the region (not owned); null forgets the one bound.
    void SetRegion(TClockRegionInfo *region);

    TTimeDifferenceControls *TimeDifference;
    QGroupBox *GroupBoxText;
    QCheckBox *chkEnabledText;
    QLineEdit *edtText;
    TEasyColorComboBox *cmbFontColor;
    QGroupBox *GroupBoxFont;
    TFontControls *Font;

    QGroupBox *GroupBoxRegionInfo;
    QRadioButton *optOneLine;
    QRadioButton *optMultiLine;
    TEasySpinEdit *edtFieldSpace;
    QCheckBox *chkDateWeekExchange;
    QCheckBox *chkShowDate;
    QComboBox *cmbDateFormat;
    TEasyColorComboBox *cmbDateColor;
    QCheckBox *chkShowWeek;
    QComboBox *cmbWeekFormat;
    TEasyColorComboBox *cmbWeekColor;
    QCheckBox *chkShowTime;
    QComboBox *cmbTimeFormat;
    TEasyColorComboBox *cmbTimeColor;

protected:
    void showBound() override;

private:
    QWidget *buildLeftColumn();
    QGroupBox *buildClockGroup();
    void connectEdits();
    // A part's check box and colour list.
    void connectPart(QCheckBox *shown, void (TClockRegionInfo::*setShown)(std::uint8_t), TEasyColorComboBox *color,
                     void (TClockRegionInfo::*setColor)(std::int32_t));
    // Each part's format and colour lists follow its check box, whatever
    // change handling is doing.
    void enableParts();
    // The bound region while the user's edits are to be written; else null.
    TClockRegionInfo *editable() const;

    TClockRegionInfo *m_region = nullptr;
};

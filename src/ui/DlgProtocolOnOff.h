#pragma once

#include "DlgProtocolBase.h"
#include "uDisplayInfo.h"

#include <QDateTime>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// Switches the screen on or off at once, or sends a timed on/off schedule.
// Sends a private copy of the sign set to the choice, whose schedule the sign
// takes after a success or through the USB button. Only a failed schedule
// marks the timed switching pending for the USB export; a sent one marks it sent.
class TDlgProtocolOnOff : public TDlgProtocolBase
{
    Q_OBJECT

public:
    // The schedule flags that choosing timed switching sets in both masks.
    static constexpr std::uint16_t TimedMask = TDisplayInfo::TimedMask;

    explicit TDlgProtocolOnOff(QWidget *parent = nullptr);

    void Set(TMonitorInfo &monitor) override;

    QRadioButton *optManual = nullptr;
    QWidget *PanelManual = nullptr;
    QPushButton *btnOn = nullptr;
    QPushButton *btnOff = nullptr;
    QRadioButton *optAuto = nullptr;
    QWidget *PanelAuto = nullptr;
    QLabel *LabelOn = nullptr;
    QDateTimeEdit *tmOn = nullptr;
    QLabel *LabelOff = nullptr;
    QDateTimeEdit *tmOff = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void SetControlsEnabled(bool enabled) override;
    QString ResultText(std::uint8_t command, const TProtocolResult &result) const override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;

private:
    // The panels and btnOK follow the checked radio button.
    void EnableByChoice();
    // `settings` takes the switching the controls show; the command that sends a timed one.
    std::uint8_t TakeChoice(TDisplayInfo &settings) const;
    void SwitchScreen(std::uint8_t state);
};

#pragma once

#include "DlgProtocolBase.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TDisplayInfo;

// Sets the card's brightness: automatic, or a manual level 0 to 15. Sends a
// private copy of the sign set to the choice; the sign takes the brightness only
// after a success or through the USB button. A failure marks the brightness
// pending for the USB export, a success marks it sent.
class TDlgProtocolSetLight : public TDlgProtocolBase
{
    Q_OBJECT

public:
    explicit TDlgProtocolSetLight(QWidget *parent = nullptr);

    void Set(TMonitorInfo &monitor) override;

    QRadioButton *optAuto = nullptr;
    QRadioButton *optManual = nullptr;
    QSlider *tbLightValue = nullptr;
    // The level the slider stands at.
    QLabel *LabelLightValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void SetControlsEnabled(bool enabled) override;
    QString ResultText(std::uint8_t command, const TProtocolResult &result) const override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;

private:
    // `settings` takes the brightness the controls show; the command that sends it.
    std::uint8_t TakeChoice(TDisplayInfo &settings) const;
};

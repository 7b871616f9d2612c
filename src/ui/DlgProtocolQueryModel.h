#pragma once

#include "DlgProtocolBase.h"

class QLabel;
class QPushButton;

// Asks the card for its model, hardware version and serial number as soon as
// it is shown, and shows them. The command thread works on a copy of the
// sign; the card's answer is read into the sign on the GUI thread, and for a
// card that is not reached through GPRS the serial number becomes the sign's
// second name. Cancel stops a query that waits for a silent card.
class TDlgProtocolQueryModel : public TDlgProtocolBase
{
    Q_OBJECT

public:
    explicit TDlgProtocolQueryModel(QWidget *parent = nullptr);

    void Set(TMonitorInfo &monitor) override;

    QLabel *LabelCardMode = nullptr;
    QLabel *LabelCardModelNote = nullptr;
    QLabel *LabelCardVersion = nullptr;
    QLabel *LabelCardVersionNote = nullptr;
    QLabel *LabelCardGuid = nullptr;
    QLabel *LabelCardGuidNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void SetControlsEnabled(bool enabled) override;
    QString ResultText(std::uint8_t command, const TProtocolResult &result) const override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;

private:
    void ApplyCardFacts(const TProtocolResult &result);
};

#pragma once

#include "DlgProtocolBase.h"

#include <QDateTime>

class QDateTimeEdit;
class QLabel;
class QPushButton;

// Sets the card's clock to a date and time the user picks (now by default).
// Works on the sign itself: a failure marks the clock pending for the USB
// export, a success marks it sent; the USB button only stores the value.
class TDlgProtocolSetDateTime : public TDlgProtocolBase
{
    Q_OBJECT

public:
    explicit TDlgProtocolSetDateTime(QWidget *parent = nullptr);

    void Set(TMonitorInfo &monitor) override;

    // The date of `date` with the time of `time`, in whole seconds, as a day count.
    static double JoinDateAndTime(const QDateTime &date, const QDateTime &time);

    QLabel *LabelDate = nullptr;
    QDateTimeEdit *dtDate = nullptr;
    QLabel *LabelTime = nullptr;
    QDateTimeEdit *dtTime = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void SetControlsEnabled(bool enabled) override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;
    std::optional<int> ClosingStatus() const override;

private:
    void btnOKClick();
    void btnSaveClick();
    // Writes the picked date and time into the sign's card clock.
    void TakeValue();
};

#pragma once

#include "DlgProtocolBase.h"

#include <QDateTime>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTimer;

// Sets the card's clock to a date and time the user picks. The pickers show
// the present time, running, until the user changes one of them: a clock
// set from a window left open a while is not minutes behind.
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

    // True while the pickers follow the present time.
    bool Running() const { return FRunning; }

protected:
    void SetControlsEnabled(bool enabled) override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;
    std::optional<int> ClosingStatus() const override;
    QString ResultText(std::uint8_t command, const TProtocolResult &result) const override;

private:
    void btnOKClick();
    void btnSaveClick();
    // Writes the picked date and time into the sign's card clock.
    void TakeValue();
    // Shows the present time while the user has not picked another.
    void ShowNow();
    void PickerChanged();

    QTimer *FTicker = nullptr;
    bool FRunning = true;
    bool FShowingNow = false;
};

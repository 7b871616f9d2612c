#pragma once

#include "DlgColonyRequest.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TEasySpinEdit;

// The login to the group server: its address, port and password go into the
// settings store's client settings (in memory) and are checked by the server.
// The dialog closes with OK once the server accepts them.
class TDlgColonyVerify : public TDlgColonyRequest
{
    Q_OBJECT

public:
    explicit TDlgColonyVerify(QWidget *parent = nullptr);

    // Starts the login (the OK button and Enter anywhere in the dialog).
    void btnOKClick();

    QLabel *ImageLogo;
    QLabel *LabelServerIp;
    QLineEdit *edtServerIp;
    QLabel *LabelPort;
    TEasySpinEdit *edtPort;
    QLabel *LabelPassword;
    QLineEdit *edtPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void EvaluateReply(std::uint8_t command, const TProtocolResult &result) override;
};

#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TEasySpinEdit;
class QWidget;

// The GPRS server that the group window reaches all its cards through: shown
// from the process-wide group settings, written back and saved on OK.
class TDlgGprsColonySetting : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgGprsColonySetting(QWidget *parent = nullptr);

    void accept() override;

    QLabel *LabelGprsServerIp;
    QLineEdit *edtGprsServerIp;
    QLabel *LabelGprsServerPort;
    TEasySpinEdit *edtGprsServerPort;
    QCheckBox *chkEnableAutoFillScreen;
    QCheckBox *chkEnableAuthen;
    QWidget *PanelAuthen;
    QLabel *LabelGprsAccount;
    QLineEdit *edtGprsAccount;
    QLabel *LabelGprsPassword;
    QLineEdit *edtGprsPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chkEnableAuthenClick();
};

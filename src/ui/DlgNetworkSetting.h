#pragma once

#include "DlgProtocolBase.h"
#include "UiServices.h"
#include "uNetWorkParameterInfo.h"

#include <QVariantList>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class TEasySpinEdit;

// What a port list or the display's information says on a machine without
// serial ports.
QString NoSerialPortText();

// A small wizard that sets how a sign's card is reached (serial port,
// network, direct network or GPRS), tests the connection with a card query
// and then stores the connection in the sign or hands over to the
// sign-parameter dialog.
//
// It edits a working copy of the sign; only "保存并退出" and "设置屏体参数"
// after a successful test write the sign. A connection that has not passed
// a test (a card not yet at hand, one that is switched off) can still be
// kept, after a warning: "保存并退出" after a failed test, or "不测试直接保存"
// beside the test button. A field of the copy changes only
// when the user changes its control. The direct connection's broadcast
// preset is used for its own test and stored only with a direct connection,
// so choosing it on the way to another kind costs the network values nothing.
class TDlgNetworkSetting : public TDlgProtocolBase
{
    Q_OBJECT

public:
    // The notebook's pages.
    enum Page { ChooseTypePage, SerialPortPage, NetPage, DirectNetPage, GprsPage, TestResultPage };

    explicit TDlgNetworkSetting(QWidget *parent = nullptr);

    void Set(TMonitorInfo &monitor) override;
    const TMonitorInfo &WorkingCopy() const { return *FWorkingCopy; }

    QStackedWidget *NotebookNetworks = nullptr;
    // Page 0.
    QLabel *LabelNetworkType = nullptr;
    QRadioButton *optSerialPort = nullptr;
    QRadioButton *optNet = nullptr;
    QRadioButton *optDirectNet = nullptr;
    QRadioButton *optGprs = nullptr;
    QPushButton *btnChooseTypeNextStep = nullptr;
    // Page 1.
    QLabel *LabelSerialPortComs = nullptr;
    QComboBox *cmbSerialPortComs = nullptr;
    QPushButton *btnSerialPortLastStep = nullptr;
    // Page 2.
    QLabel *LabelNetIp = nullptr;
    QLineEdit *edtNetIp = nullptr;
    QLabel *LabelNetPort = nullptr;
    TEasySpinEdit *edtNetPort = nullptr;
    QLabel *LabelNetGateway = nullptr;
    QLineEdit *edtNetGateway = nullptr;
    QLabel *LabelNetSubnetMask = nullptr;
    QLineEdit *edtNetSubnetMask = nullptr;
    QLabel *LabelEditMACPrompt = nullptr;
    // Page 4.
    QLabel *LabelGprsIp = nullptr;
    QLineEdit *edtGprsIp = nullptr;
    QLabel *LabelGprsPort = nullptr;
    TEasySpinEdit *edtGprsPort = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtId = nullptr;
    QCheckBox *chkGprsEnableAuth = nullptr;
    QLabel *LabelGprsAccount = nullptr;
    QLineEdit *edtGprsAccount = nullptr;
    QLabel *LabelGprsPassword = nullptr;
    QLineEdit *edtGprsPassword = nullptr;
    // Page 5.
    QLabel *LabelTestResult = nullptr;
    QLabel *LabelTestResultType = nullptr;
    QLabel *LabelTestResult_Type = nullptr;
    QLabel *LabelTestResultPort = nullptr;
    QLabel *LabelTestResult_Port = nullptr;
    QLabel *LabelTestResultCard = nullptr;
    QLabel *LabelTestResult_Card = nullptr;
    // Why a test failed, when the connection says (a port that cannot be opened).
    QLabel *LabelTestResultReason = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSetMonitor = nullptr;
    // Outside the notebook.
    QGroupBox *GroupBoxAdvanceParams = nullptr;
    QLabel *LabelSerialPortDelay = nullptr;
    TEasySpinEdit *edtDelay = nullptr;
    QLabel *LabelSerialPortFrameLength = nullptr;
    QComboBox *cmbFrameLength = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btnKeepUntested = nullptr;
    QPushButton *btnTestExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void SetControlsEnabled(bool enabled) override;
    bool ReadReply(std::uint8_t command, const TProtocolResult &result) override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;

private:
    QWidget *buildChooseTypePage();
    QWidget *buildSerialPortPage();
    QWidget *buildNetPage();
    QWidget *buildGprsPage();
    QWidget *buildTestResultPage();
    QGroupBox *buildAdvancedParams();
    void connectEdits();

    void showConnection();
    void showNetwork();
    void showTiming();
    void kindChosen(TProtocolType kind);
    void btnChooseTypeNextStepClick();
    void showPage(int page);
    void btnTestClick();
    // The parameters the test uses for the copy's kind; null (after saying
    // why) when the input does not allow a test.
    ProtocolParameterInfo *testParameters();
    ProtocolParameterInfo *gprsTestParameters();
    QString testedPortText() const;
    void btnSaveClick();
    void btnKeepUntestedClick();
    // Asks whether a connection that has not passed a test is kept.
    bool keepUntested();
    void keepConnection();
    void btnSetMonitorClick();

    QString formText(const char *key, const char *defaultText, const QVariantList &args = {}) const;
    void tell(UiServices::Icon icon, const QString &text);

    QButtonGroup *FKinds = nullptr;
    bool FGprsPortEdited = false;
    bool FGprsAuthEdited = false;
    // The copy's network values and timing from before the direct
    // connection's preset replaced them; back when another kind is chosen.
    struct NetworkValues
    {
        TNetWorkParameterInfo Network;
        int Delay = 0;
        int FrameLength = 0;
    };
    std::optional<NetworkValues> FBeforeDirectPreset;
    ProtocolParameterInfo *FTestedParameters = nullptr;
    bool FTestPassed = false;
};

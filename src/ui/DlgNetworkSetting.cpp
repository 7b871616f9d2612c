/*
 * Leads the user through choosing, entering and testing the way one display's control card is
 * reached. Set() loads the display's record into a working copy; edits, the test and the card's
 * reply change that copy, and the display is written only by the closing handlers. Serial and
 * network edits enter the copy as they are made, while the GPRS fields are collected when a test
 * or an untested save begins. btnTestClick() starts the command through the base class,
 * ReadReply() stores the card's facts in the copy and EvaluateReply() shows the outcome. Without a
 * prior Set() the closing handlers do nothing.
 */
#include "DlgNetworkSetting.h"

#include "CardFoundPage.h"
#include "DialogControls.h"
#include "SlotEdge.h"
#include "uDialogSend.h"

#include "EasySpinEdit.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "uMonitorInfo.h"
#include "uProtocolHelper.h"
#include "uSerialPortProcessor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int GprsIdLength = 15;

// A GPRS terminal id: at most 15 ASCII letters and digits; empty passes.
bool isUsableGprsId(const QString &id)
{
    if (id.size() > GprsIdLength)
        return false;
    // isLetter() and isDigit() also accept characters of other scripts, so the bound of 128 is
    // what limits the id to ASCII: "A12" passes, "A-12" and "中12" do not. For an empty id all_of
    // is true.
    return std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return c.unicode() < 128 && (c.isDigit() || c.isLetter());
    });
}

} // namespace

QString NoSerialPortText()
{
    return MessageText("Comm.NoSerialPort", "无串口");
}

TDlgNetworkSetting::TDlgNetworkSetting(QWidget *parent) : TDlgProtocolBase(parent)
{
    setObjectName(QStringLiteral("DlgNetworkSetting"));
    setWindowTitle(QStringLiteral("通讯参数"));
    // Made before connectEdits(), which takes references into it.
    FWorkingCopy = std::make_unique<TMonitorInfo>();

    NotebookNetworks = Named(new QStackedWidget(this), "NotebookNetworks");
    // The pages are added in the order of the page constants, since showPage() uses those
    // constants directly as stack indexes; a page inserted or moved here needs the same change
    // there.
    NotebookNetworks->addWidget(buildChooseTypePage());
    NotebookNetworks->addWidget(buildSerialPortPage());
    NotebookNetworks->addWidget(buildNetPage());
    // An empty page: the direct connection has nothing to enter, but its place in the stack must
    // be filled to keep the later indexes right.
    NotebookNetworks->addWidget(Named(new QWidget(this), "DirectNet"));
    NotebookNetworks->addWidget(buildGprsPage());
    NotebookNetworks->addWidget(buildTestResultPage());
    btnTest = Named(new QPushButton(QStringLiteral("通讯测试"), this), "btnTest");
    btnKeepUntested = Named(new QPushButton(QStringLiteral("不测试直接保存"), this), "btnKeepUntested");
    btnTestExit = Named(new QPushButton(QStringLiteral("返回"), this), "btnTestExit");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnKeepUntested);
    buttons->addWidget(btnTest);
    buttons->addWidget(CommandStopButton());
    buttons->addWidget(btnTestExit);
    auto *layout = new QVBoxLayout(this);
    // Keeps the window at the size its layout asks for, so it shrinks and grows as showPage()
    // hides and shows the advanced group and the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(NotebookNetworks);
    layout->addWidget(buildAdvancedParams());
    layout->addLayout(buttons);
    // Comes after every page and the advanced group are built, because it connects controls from
    // all of them.
    connectEdits();

    QStringList ports;
    GetSerialPortNames(ports);
    cmbSerialPortComs->addItems(ports);
    // With no port found the index is -1, which testParameters() takes as "nothing chosen" and
    // answers with a request to select one.
    cmbSerialPortComs->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    if (ports.isEmpty())
        cmbSerialPortComs->setPlaceholderText(NoSerialPortText());
    TLanguageTranslator().TranslateForm(this);
    showPage(ChooseTypePage);
}

// --- building --------------------------------------------------------------

QWidget *TDlgNetworkSetting::buildChooseTypePage()
{
    auto *page = Named(new QWidget(this), "ChooseTypePage");
    LabelNetworkType = NamedLabel(page, "LabelNetworkType", QString::fromUtf8("选择通讯模式"));
    optSerialPort = Named(new QRadioButton(QStringLiteral("串口"), page), "optSerialPort");
    optNet = Named(new QRadioButton(QStringLiteral("网口"), page), "optNet");
    optDirectNet = Named(new QRadioButton(QStringLiteral("网口直连"), page), "optDirectNet");
    optGprs = Named(new QRadioButton(QStringLiteral("GPRS"), page), "optGprs");
    optSerialPort->setChecked(true);
    // Each button's id is the numeric value of its protocol type. kindChosen() gets the type from
    // the clicked id, and showConnection() finds the button from the stored type, so a new option
    // must be added with its own value.
    FKinds = new QButtonGroup(this);
    FKinds->addButton(optSerialPort, int(TProtocolType::SerialPort));
    FKinds->addButton(optNet, int(TProtocolType::Udp));
    FKinds->addButton(optDirectNet, int(TProtocolType::DirectUdp));
    FKinds->addButton(optGprs, int(TProtocolType::Gprs));
    btnChooseTypeNextStep = Named(new QPushButton(QStringLiteral("下一步"), page), "btnChooseTypeNextStep");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(LabelNetworkType);
    for (QRadioButton *option : {optSerialPort, optNet, optDirectNet, optGprs})
        layout->addWidget(option);
    layout->addStretch(1);
    layout->addWidget(btnChooseTypeNextStep, 0, Qt::AlignRight);
    return page;
}

QWidget *TDlgNetworkSetting::buildSerialPortPage()
{
    auto *page = Named(new QWidget(this), "SerialPortPage");
    LabelSerialPortComs = NamedLabel(page, "LabelSerialPortComs", QString::fromUtf8("端口号"));
    cmbSerialPortComs = Named(new QComboBox(page), "cmbSerialPortComs");
    cmbSerialPortComs->setMinimumContentsLength(12);
    btnSerialPortLastStep = Named(new QPushButton(QStringLiteral("上一步"), page), "btnSerialPortLastStep");
    auto *layout = new QFormLayout(page);
    layout->addRow(LabelSerialPortComs, cmbSerialPortComs);
    // The cast picks the overload that takes two widgets; a bare nullptr would not tell it apart
    // from the one that takes a label text. The row has no label, just the button.
    layout->addRow(static_cast<QWidget *>(nullptr), btnSerialPortLastStep);
    return page;
}

QWidget *TDlgNetworkSetting::buildNetPage()
{
    auto *page = Named(new QWidget(this), "Net");
    LabelNetIp = NamedLabel(page, "LabelNetIp", QString::fromUtf8("IP地址"));
    edtNetIp = Named(new QLineEdit(page), "edtNetIp");
    LabelNetPort = NamedLabel(page, "LabelNetPort", QString::fromUtf8("端口号"));
    edtNetPort = Named(new TEasySpinEdit(page), "edtNetPort");
    // The bounds of a 16-bit port number.
    edtNetPort->setRange(0, 65535);
    LabelNetGateway = NamedLabel(page, "LabelNetGateway", QString::fromUtf8("网关"));
    edtNetGateway = Named(new QLineEdit(page), "edtNetGateway");
    LabelNetSubnetMask = NamedLabel(page, "LabelNetSubnetMask", QString::fromUtf8("子网掩码"));
    edtNetSubnetMask = Named(new QLineEdit(page), "edtNetSubnetMask");
    LabelEditMACPrompt = NamedLabel(page, "LabelEditMACPrompt", QString::fromUtf8("如需修改MAC地址，请下载MAC调试工具"));
    auto *layout = new QFormLayout(page);
    layout->addRow(LabelNetIp, edtNetIp);
    layout->addRow(LabelNetPort, edtNetPort);
    layout->addRow(LabelNetGateway, edtNetGateway);
    layout->addRow(LabelNetSubnetMask, edtNetSubnetMask);
    layout->addRow(LabelEditMACPrompt);
    return page;
}

QWidget *TDlgNetworkSetting::buildGprsPage()
{
    auto *page = Named(new QWidget(this), "Gprs");
    LabelGprsIp = NamedLabel(page, "LabelGprsIp", QString::fromUtf8("GPRS服务器IP地址"));
    edtGprsIp = Named(new QLineEdit(page), "edtGprsIp");
    LabelGprsPort = NamedLabel(page, "LabelGprsPort", QString::fromUtf8("端口号"));
    edtGprsPort = Named(new TEasySpinEdit(page), "edtGprsPort");
    edtGprsPort->setRange(0, 65535);
    Label1 = NamedLabel(page, "Label1", QString::fromUtf8("设备ID"));
    edtId = Named(new QLineEdit(page), "edtId");
    chkGprsEnableAuth = Named(new QCheckBox(QStringLiteral("开启权限验证"), page), "chkGprsEnableAuth");
    LabelGprsAccount = NamedLabel(page, "LabelGprsAccount", QString::fromUtf8("账号"));
    edtGprsAccount = Named(new QLineEdit(page), "edtGprsAccount");
    LabelGprsPassword = NamedLabel(page, "LabelGprsPassword", QString::fromUtf8("密码"));
    edtGprsPassword = Named(new QLineEdit(page), "edtGprsPassword");
    edtGprsPassword->setEchoMode(QLineEdit::Password);
    auto *layout = new QFormLayout(page);
    layout->addRow(LabelGprsIp, edtGprsIp);
    layout->addRow(LabelGprsPort, edtGprsPort);
    layout->addRow(Label1, edtId);
    layout->addRow(chkGprsEnableAuth);
    layout->addRow(LabelGprsAccount, edtGprsAccount);
    layout->addRow(LabelGprsPassword, edtGprsPassword);
    // The login to the server is kept but not offered.
    for (QWidget *hidden : std::initializer_list<QWidget *>{chkGprsEnableAuth, LabelGprsAccount, edtGprsAccount,
                                                            LabelGprsPassword, edtGprsPassword})
        hidden->hide();
    return page;
}

QWidget *TDlgNetworkSetting::buildTestResultPage()
{
    // Made ahead of the page because it is passed into it; the text is filled in by
    // EvaluateReply() and the label is hidden when there is no reason to tell.
    LabelTestResultReason = NamedLabel(this, "LabelTestResultReason", QString());
    LabelTestResultReason->setWordWrap(true);
    const CardFoundPage found(this,
                              {"testResultPage", "LabelTestResult", "LabelTestResultType", "LabelTestResult_Type",
                               "LabelTestResultPort", "LabelTestResult_Port", "LabelTestResultCard",
                               "LabelTestResult_Card"},
                              "", LabelTestResultReason);
    // The page description is a local object, so the widgets needed later are copied into members
    // before it goes out of scope.
    LabelTestResult = found.headline;
    LabelTestResultType = found.typeCaption;
    LabelTestResult_Type = found.type;
    LabelTestResultPort = found.portCaption;
    LabelTestResult_Port = found.port;
    LabelTestResultCard = found.cardCaption;
    LabelTestResult_Card = found.card;
    btnSave = found.save;
    btnSetMonitor = found.setMonitor;
    return found.page;
}

QGroupBox *TDlgNetworkSetting::buildAdvancedParams()
{
    GroupBoxAdvanceParams = Named(new QGroupBox(QStringLiteral("高级参数"), this), "GroupBoxAdvanceParams");
    LabelSerialPortDelay = NamedLabel(GroupBoxAdvanceParams, "LabelSerialPortDelay", QString::fromUtf8("时延"));
    edtDelay = Named(new TEasySpinEdit(GroupBoxAdvanceParams), "edtDelay");
    // The value is used as a number of seconds: btnTestClick() passes it on as the time the card
    // is given to answer.
    edtDelay->setRange(3, 20);
    edtDelay->setValue(6);
    LabelSerialPortFrameLength = NamedLabel(GroupBoxAdvanceParams, "LabelSerialPortFrameLength", QString::fromUtf8("帧长度"));
    cmbFrameLength = Named(new QComboBox(GroupBoxAdvanceParams), "cmbFrameLength");
    // The items must stay plain numbers. connectEdits() turns the chosen text into the frame
    // length with toInt(), and showTiming() finds the item by the exact text of the number; "512
    // B" would break both.
    cmbFrameLength->addItems({QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024")});
    auto *layout = new QFormLayout(GroupBoxAdvanceParams);
    layout->addRow(LabelSerialPortDelay, edtDelay);
    layout->addRow(LabelSerialPortFrameLength, cmbFrameLength);
    return GroupBoxAdvanceParams;
}

void TDlgNetworkSetting::connectEdits()
{
    // Only the user's changes reach the copy; filling the controls reports
    // changes too.
    connect(FKinds, &QButtonGroup::idClicked, this,
            SlotEdge::Guarded(this, [this](int kind) { kindChosen(TProtocolType(kind)); }));
    connect(btnChooseTypeNextStep, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TDlgNetworkSetting::btnChooseTypeNextStepClick));
    connect(btnSerialPortLastStep, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, [this] { showPage(ChooseTypePage); }));
    connect(btnTestExit, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { showPage(ChooseTypePage); }));
    // The handlers below capture these references into the working copy, so FWorkingCopy must
    // remain the same object for the life of the dialog. Set() therefore assigns into it instead
    // of creating a new one.
    TCommunicationParameter &connection = FWorkingCopy->CommunicationParameter();
    TNetWorkParameterInfo &network = connection.NetWorkParameter();
    connect(cmbSerialPortComs, &QComboBox::activated, this, SlotEdge::Guarded(this, [this, &connection] {
        connection.SerialPortParameter().SetPortName(cmbSerialPortComs->currentText());
    }));
    connect(edtNetIp, &QLineEdit::textEdited, this,
            SlotEdge::Guarded(this, [&network](const QString &text) { network.SetIp(text); }));
    connect(edtNetPort, &TEasySpinEdit::valueEdited, this,
            SlotEdge::Guarded(this, [&network](int value) { network.SetPort(value); }));
    connect(edtNetGateway, &QLineEdit::textEdited, this,
            SlotEdge::Guarded(this, [&network](const QString &text) { network.SetGateway(text); }));
    connect(edtNetSubnetMask, &QLineEdit::textEdited, this,
            SlotEdge::Guarded(this, [&network](const QString &text) { network.SetMask(text); }));
    connect(edtDelay, &TEasySpinEdit::valueEdited, this,
            SlotEdge::Guarded(this, [&connection](int value) { connection.SetDelay(value); }));
    connect(cmbFrameLength, &QComboBox::activated, this,
            SlotEdge::Guarded(this, [this, &connection] {
                connection.SetFrameLength(cmbFrameLength->currentText().toInt());
            }));
    // The GPRS values are taken when the test starts.
    connect(edtGprsPort, &TEasySpinEdit::valueEdited, this,
            SlotEdge::Guarded(this, [this] { FGprsPortEdited = true; }));
    // clicked marks a change by the user; it is not emitted when showConnection() sets the box
    // from the stored value.
    connect(chkGprsEnableAuth, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this] { FGprsAuthEdited = true; }));
    // toggled follows changes made by code as well, so the login fields stay in step with the box
    // however it was switched.
    connect(chkGprsEnableAuth, &QCheckBox::toggled, this, SlotEdge::Guarded(this, [this](bool on) {
        edtGprsAccount->setEnabled(on);
        edtGprsPassword->setEnabled(on);
    }));
    connect(btnTest, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgNetworkSetting::btnTestClick));
    connect(btnSave, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgNetworkSetting::btnSaveClick));
    connect(btnKeepUntested, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TDlgNetworkSetting::btnKeepUntestedClick));
    connect(btnSetMonitor, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TDlgNetworkSetting::btnSetMonitorClick));
}

// --- filling -----------------------------------------------------------------

void TDlgNetworkSetting::Set(TMonitorInfo &monitor)
{
    // Only the address is kept, and the closing handlers write through it later, so the display
    // must outlive its use by this dialog.
    FMonitor = &monitor;
    FWorkingCopy->Assign(monitor);
    showConnection();
}

void TDlgNetworkSetting::showConnection()
{
    const TCommunicationParameter &connection = FWorkingCopy->CommunicationParameter();
    // A stored type without an option yields no button, and the selection is then left as it was.
    if (QAbstractButton *option = FKinds->button(int(connection.CommunicationType())))
        option->setChecked(true);
    // A stored port that is not in the list gives -1 and an empty selection. The working copy
    // still holds the stored name, but a serial test is refused until a port is picked.
    cmbSerialPortComs->setCurrentIndex(
        cmbSerialPortComs->findText(connection.SerialPortParameter().PortName(), Qt::MatchExactly));
    showNetwork();
    const TGprsParameterInfo &gprs = connection.GprsParameter();
    // setText() also clears the field's modified flag, which gprsTestParameters() relies on to
    // tell typed values from loaded ones.
    edtId->setText(gprs.ModemId());
    edtGprsIp->setText(gprs.Ip());
    edtGprsPort->setValue(gprs.Port());
    edtGprsAccount->setText(gprs.Account());
    edtGprsPassword->setText(gprs.Password());
    chkGprsEnableAuth->setChecked(gprs.EnableAuth());
    // Set here as well because toggled is not emitted when the box already had the stored state.
    edtGprsAccount->setEnabled(gprs.EnableAuth());
    edtGprsPassword->setEnabled(gprs.EnableAuth());
    // Cleared after the filling, so that from here on the flags stand for changes the user makes.
    FGprsPortEdited = false;
    FGprsAuthEdited = false;
    showTiming();
}

void TDlgNetworkSetting::showNetwork()
{
    const TNetWorkParameterInfo &network = FWorkingCopy->CommunicationParameter().NetWorkParameter();
    edtNetIp->setText(network.Ip());
    edtNetPort->setValue(network.Port());
    edtNetGateway->setText(network.Gateway());
    edtNetSubnetMask->setText(network.Mask());
}

void TDlgNetworkSetting::showTiming()
{
    const TCommunicationParameter &connection = FWorkingCopy->CommunicationParameter();
    edtDelay->setValue(connection.Delay());
    // A stored length that is not offered, such as 300, shows as no selection; the copy keeps 300
    // until the user picks an item.
    cmbFrameLength->setCurrentIndex(
        cmbFrameLength->findText(QString::number(connection.FrameLength()), Qt::MatchExactly));
}

void TDlgNetworkSetting::showEvent(QShowEvent *event)
{
    TDlgProtocolBase::showEvent(event);
    // A restored window stays on its page, and so does one whose command is still running; any
    // other showing starts at the choice of connection.
    if (!event->spontaneous() && Idle())
        showPage(ChooseTypePage);
}

// --- the pages -------------------------------------------------------------------

void TDlgNetworkSetting::kindChosen(TProtocolType kind)
{
    TCommunicationParameter &connection = FWorkingCopy->CommunicationParameter();
    // The direct connection is tested, shown and stored with its broadcast
    // preset; passing by it on the way to another kind changes nothing.
    if (kind == TProtocolType::DirectUdp && !FBeforeDirectPreset) {
        // The backup is taken before the reset and only if there is none yet: a second click on
        // the direct option would otherwise save the preset over the user's own values.
        FBeforeDirectPreset.emplace();
        FBeforeDirectPreset->Network.Assign(connection.NetWorkParameter());
        FBeforeDirectPreset->Delay = connection.Delay();
        FBeforeDirectPreset->FrameLength = connection.FrameLength();
        connection.ResetNetworkDefaults();
    } else if (kind != TProtocolType::DirectUdp && FBeforeDirectPreset) {
        // Undoes the preset. With delay 10 and frame length 512 under the plain network option,
        // choosing direct stores 10 and 512 here, and choosing GPRS next puts them back. A display
        // loaded as direct has no backup, so its values are kept when another kind is chosen.
        connection.NetWorkParameter().Assign(FBeforeDirectPreset->Network);
        connection.SetDelay(FBeforeDirectPreset->Delay);
        connection.SetFrameLength(FBeforeDirectPreset->FrameLength);
        FBeforeDirectPreset.reset();
    }
    connection.SetCommunicationType(kind);
    // The preset or the restored values were set in the copy only, so the controls have to be
    // refilled to match it.
    showNetwork();
    showTiming();
    // The page is already this one; the call swaps the Next and Test buttons to suit the new
    // choice.
    showPage(ChooseTypePage);
}

void TDlgNetworkSetting::btnChooseTypeNextStepClick()
{
    // The working copy's type decides, not the radio buttons; a type without a case of its own
    // lands on the serial page.
    switch (FWorkingCopy->CommunicationParameter().CommunicationType()) {
    case TProtocolType::Udp: showPage(NetPage); break;
    case TProtocolType::DirectUdp: showPage(DirectNetPage); break;
    case TProtocolType::Gprs: showPage(GprsPage); break;
    default: showPage(SerialPortPage); break;
    }
}

void TDlgNetworkSetting::showPage(int page)
{
    NotebookNetworks->setCurrentIndex(page);
    if (page == ChooseTypePage) {
        // The direct connection is tested from here at once.
        const bool direct = optDirectNet->isChecked();
        GroupBoxAdvanceParams->hide();
        // The untested-save button below follows this one through isHidden(). isVisible() would
        // not do there, as it is false for every child while the dialog itself is not yet shown,
        // which is the case when the constructor calls this.
        btnTest->setVisible(direct);
        btnChooseTypeNextStep->setVisible(!direct);
        btnTestExit->hide();
    } else {
        // The advanced values apply to the pages with fields to enter; the direct page and the
        // result page go without them.
        GroupBoxAdvanceParams->setVisible(page != DirectNetPage && page != TestResultPage);
        btnTest->setVisible(page != TestResultPage);
        btnTestExit->setVisible(page == TestResultPage);
    }
    // What can be tested can also be kept untested.
    btnKeepUntested->setVisible(!btnTest->isHidden());
}

// --- the test --------------------------------------------------------------------

void TDlgNetworkSetting::btnTestClick()
{
    // Null means the input was refused and the user has already been told why.
    ProtocolParameterInfo *parameters = testParameters();
    if (!parameters)
        return;
    // Remembered so that testedPortText() reports what was tested. It points into the working copy
    // and is not owned.
    FTestedParameters = parameters;
    SendProtocolArgs args;
    args.Kind = FWorkingCopy->CommunicationParameter().CommunicationType();
    args.Parameters = parameters;
    // The card is given the time it will be given when content is sent:
    // a test that passes on a longer wait would promise what sending breaks.
    args.Seconds = FWorkingCopy->CommunicationParameter().Delay();
    // The command is given the working copy, so nothing the card reports reaches the display
    // before the user closes with one of the saving buttons.
    StartCommand(scTestConnection, FWorkingCopy.get(), args);
}

ProtocolParameterInfo *TDlgNetworkSetting::testParameters()
{
    TCommunicationParameter &connection = FWorkingCopy->CommunicationParameter();
    switch (connection.CommunicationType()) {
    case TProtocolType::Udp:
        // Read from the field, which holds the same text as the copy: showNetwork() fills it and
        // each edit is passed on.
        if (edtNetIp->text().isEmpty()) {
            tell(UiServices::Icon::Warning, formText("Messages.ErrorIp", "无效IP地址！"));
            return nullptr;
        }
        return &connection.NetWorkParameter();
    // Uses the same network record as the plain network type; its page has no fields, so there is
    // no input to check.
    case TProtocolType::DirectUdp: return &connection.NetWorkParameter();
    case TProtocolType::Gprs: return gprsTestParameters();
    default:
        // Asks for a port both when none exists and when the stored one is not in the list.
        if (cmbSerialPortComs->currentIndex() < 0) {
            tell(UiServices::Icon::Information, formText("Messages.AskToSelectComPort", "请选择串口号！"));
            return nullptr;
        }
        return &connection.SerialPortParameter();
    }
}

ProtocolParameterInfo *TDlgNetworkSetting::gprsTestParameters()
{
    TGprsParameterInfo &gprs = FWorkingCopy->CommunicationParameter().GprsParameter();
    // What the user changed; the rest stays as stored.
    if (edtGprsIp->isModified())
        gprs.SetIp(edtGprsIp->text());
    if (edtGprsAccount->isModified())
        gprs.SetAccount(edtGprsAccount->text());
    if (edtGprsPassword->isModified())
        gprs.SetPassword(edtGprsPassword->text());
    if (FGprsPortEdited)
        gprs.SetPort(edtGprsPort->value());
    if (FGprsAuthEdited)
        gprs.SetEnableAuth(chkGprsEnableAuth->isChecked());
    // Taken and checked each time, modified or not, since a stored id may be unusable too. The
    // values above are already in the copy when an id is refused, but the display is not touched.
    const QString id = edtId->text();
    if (!isUsableGprsId(id)) {
        tell(UiServices::Icon::Warning,
             MessageText("Comm.GprsImeiError", "使用GPRS通讯时，设备ID必须是不超过15位的数字或字母。"));
        return nullptr;
    }
    gprs.SetModemId(id);
    // The id doubles as the second name: with id "A12" both become "A12". keepConnection() copies
    // this field separately because it lies outside the communication parameters.
    FWorkingCopy->SecondName = id;
    return &gprs;
}

void TDlgNetworkSetting::SetControlsEnabled(bool enabled)
{
    // Disabling the page stack and the group disables every field in them. The stop button is not
    // in the list, so this method leaves it as it is.
    for (QWidget *control : std::initializer_list<QWidget *>{NotebookNetworks, GroupBoxAdvanceParams, btnTest,
                                                             btnKeepUntested, btnTestExit})
        control->setEnabled(enabled);
}

bool TDlgNetworkSetting::ReadReply(std::uint8_t, const TProtocolResult &result)
{
    // Fills the card information of the working copy, from which EvaluateReply() takes the model
    // name. The command code is ignored because the connection test is the only command this
    // dialog starts.
    ProtocolHelper::ReadCardFacts(result.Payload, FWorkingCopy->ControlCardInfo());
    return true;
}

bool TDlgNetworkSetting::EvaluateReply(std::uint8_t, const TProtocolResult &result, bool succeeded)
{
    LabelTestResult_Type->setText(
        TLanguageHandler::Instance().GetProtocolName(int(FWorkingCopy->CommunicationParameter().CommunicationType())));
    // Taken from the parameters remembered at the start of the test, not from the controls.
    LabelTestResult_Port->setText(testedPortText());
    // Must come before the button changes below: showPage() makes the Back button visible on this
    // page, and the last lines hide it again after a success.
    showPage(TestResultPage);
    if (succeeded) {
        LabelTestResult_Card->setText(FWorkingCopy->ControlCardInfo().Model());
        LabelTestResult->setText(formText("Messages.LabelTestResult.Success.Caption", "通讯测试成功！"));
    } else {
        LabelTestResult_Card->setText(formText("Messages.UnknownCard", "未知"));
        LabelTestResult->setText(formText("Messages.LabelTestResult.Fail.Caption", "通讯测试失败！"));
    }
    // A card that stays silent is a reason too: the user learns it was not the line.
    const bool readable = result.Status == rcSuccess;
    // The reply's own text goes first and the general reason fills in when it is empty. The label
    // appears only if the test failed and the status is not rcSuccess; a reply received with
    // rcSuccess but judged a failure shows the failure headline alone.
    const QString reason = result.ErrorText.isEmpty() ? ProtocolFailureReason(result) : result.ErrorText;
    LabelTestResultReason->setText(succeeded || readable ? QString() : reason);
    LabelTestResultReason->setVisible(!succeeded && !readable);
    // Lets btnSaveClick() save at once after a success and makes it ask first after a failure.
    FTestPassed = succeeded;
    // A failed connection may still be kept (after a warning); the sign's
    // parameters are read from the card, so they need one that answered.
    btnSave->setVisible(true);
    btnSetMonitor->setVisible(succeeded);
    btnTestExit->setVisible(!succeeded);
    return false;
}

QString TDlgNetworkSetting::testedPortText() const
{
    // The record's own class tells which kind was tested: a serial one gives its name, such as
    // "COM3", a network one, plain or direct, its port number as text, such as "5005". Before the
    // first test, with no record remembered, the casts fail and the result is empty.
    if (const auto *serial = dynamic_cast<const TSerialPortParameterInfo *>(FTestedParameters))
        return serial->PortName();
    if (const auto *network = dynamic_cast<const TNetWorkParameterInfo *>(FTestedParameters))
        return QString::number(network->Port());
    if (const auto *gprs = dynamic_cast<const TGprsParameterInfo *>(FTestedParameters))
        return QString::number(gprs->Port());
    return {};
}

// --- closing -------------------------------------------------------------------------

void TDlgNetworkSetting::btnSaveClick()
{
    // The order matters: the question is asked only when there is a display to save to and the
    // last test did not pass.
    if (!FMonitor || (!FTestPassed && !keepUntested()))
        return;
    keepConnection();
}

void TDlgNetworkSetting::btnKeepUntestedClick()
{
    // The input is checked, and the GPRS values taken, as for a test.
    if (!FMonitor || !testParameters() || !keepUntested())
        return;
    keepConnection();
}

bool TDlgNetworkSetting::keepUntested()
{
    const QString question = formText(
        "Messages.KeepUntested", "该连接未通过通讯测试，控制卡可能无法用这些参数连接。仍要保存吗？");
    // Only a clear Yes saves; any other answer leaves the dialog open with its values.
    return UiServices::instance().askYesNo(this, question, windowTitle(), false) == UiServices::Yes;
}

void TDlgNetworkSetting::keepConnection()
{
    // Copies the connection and the second name only. Card facts that a test read into the working
    // copy are left out, unlike in btnSetMonitorClick().
    FMonitor->CommunicationParameter().Assign(FWorkingCopy->CommunicationParameter());
    FMonitor->SecondName = FWorkingCopy->SecondName;
    // Closes with the rejected result although the display was changed, which sets this apart from
    // the accepted result of btnSetMonitorClick(). A caller must not take "rejected" to mean that
    // nothing was saved.
    reject();
}

void TDlgNetworkSetting::btnSetMonitorClick()
{
    if (!FMonitor)
        return;
    // The whole record is taken over, including the card facts from the test; EvaluateReply()
    // shows this button only after a success, so there was a reply to read them from.
    FMonitor->Assign(*FWorkingCopy);
    accept();
}

QString TDlgNetworkSetting::formText(const char *key, const char *defaultText, const QVariantList &args) const
{
    // Looks texts up under this dialog's fixed section name, with the given default text as the
    // fallback.
    return SectionText("TDlgNetworkSetting", key, defaultText, args);
}

void TDlgNetworkSetting::tell(UiServices::Icon icon, const QString &text)
{
    UiServices::instance().showMessage(this, icon, text, windowTitle());
}

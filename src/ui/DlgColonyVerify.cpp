/*
 * Asks for the address, port and password of the group server and has the server check them. A
 * show by the program fills the fields from the client settings; OK writes the trimmed input back
 * to those settings and then starts the verify request. The reply arrives in EvaluateReply, which
 * closes the dialog when the login is accepted and otherwise leaves it open for another try.
 */
#include "DlgColonyVerify.h"

#include "EasySpinEdit.h"
#include "LanguageTranslator.h"
#include "DialogControls.h"
#include "MessageText.h"
#include "SlotEdge.h"
#include "uProtocolHelper.h"
#include "uSendProtocolHelper.h"
#include "uSystemConfigHandler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

TDlgColonyVerify::TDlgColonyVerify(QWidget *parent) : TDlgColonyRequest(parent)
{
    setObjectName(QStringLiteral("DlgColonyVerify"));
    setWindowTitle(QStringLiteral("登录验证"));
    ImageLogo = Named(new QLabel(this), "ImageLogo");
    ImageLogo->setPixmap(style()->standardPixmap(QStyle::SP_DriveNetIcon));
    LabelServerIp = Named(new QLabel(QStringLiteral("服务器"), this), "LabelServerIp");
    edtServerIp = Named(new QLineEdit(QStringLiteral("127.0.0.1"), this), "edtServerIp");
    LabelPort = Named(new QLabel(QStringLiteral("端口"), this), "LabelPort");
    edtPort = Named(new TEasySpinEdit(this), "edtPort");
    // The range is set before the value because a Qt spin box clamps a value to the range in force
    // at that moment. 65535 is the highest TCP port number.
    edtPort->setRange(0, 65535);
    edtPort->setValue(5050);
    LabelPassword = Named(new QLabel(QStringLiteral("密码"), this), "LabelPassword");
    edtPassword = Named(new QLineEdit(QStringLiteral("735"), this), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    btnOK = Named(new QPushButton(QStringLiteral("确定"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");

    auto *fields = new QGridLayout;
    fields->addWidget(LabelServerIp, 0, 0);
    fields->addWidget(edtServerIp, 0, 1);
    fields->addWidget(LabelPort, 1, 0);
    fields->addWidget(edtPort, 1, 1);
    fields->addWidget(LabelPassword, 2, 0);
    fields->addWidget(edtPassword, 2, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(ImageLogo, 0, Qt::AlignTop);
    top->addLayout(fields);
    // Enter anywhere in the dialog presses the default button, OK, and does
    // nothing while a running login has it disabled.
    QHBoxLayout *buttons = OkCancelRow(this, btnOK, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgColonyVerify::btnOKClick));

    TLanguageTranslator().TranslateForm(this);
}

void TDlgColonyVerify::showEvent(QShowEvent *event)
{
    TDlgColonyRequest::showEvent(event);
    // The stored settings replace the constructor's starting values. A restore from minimised must
    // not do this, or it would wipe what the user is typing.
    if (event->spontaneous())
        return;
    const ColonyClientInfo &client = TSystemConfigHandler::Instance().ColonyClient();
    edtPassword->setText(client.Password);
    edtServerIp->setText(client.Ip);
    edtPort->setValue(client.Port);
}

void TDlgColonyVerify::btnOKClick()
{
    // The handler is public, so a disabled button alone would not keep a second login from
    // starting during a running one.
    if (!Idle())
        return;
    // Trimming comes before the tests, so input of nothing but spaces counts as empty.
    const QString password = edtPassword->text().trimmed();
    const QString address = edtServerIp->text().trimmed();
    if (password.isEmpty()) {
        warn(MessageText("Comm.PromptColonyVetifyNullPassword", "服务器密码不能为空！"));
        return;
    }
    if (address.isEmpty()) {
        warn(MessageText("Comm.PromptColonyVetifyNullIp", "服务器地址不能为空！"));
        return;
    }
    // The settings are filled before StartRequest, which is handed the command alone. They keep
    // these values even if the login fails, so the next show offers them again.
    ColonyClientInfo &client = TSystemConfigHandler::Instance().ColonyClient();
    client.Ip = address;
    client.Port = edtPort->value();
    client.Password = password;
    PostStatus(TSystemConfigHandler::scColonyServerConnecting);
    StartRequest(scColonyVerify);
}

void TDlgColonyVerify::EvaluateReply(std::uint8_t command, const TProtocolResult &result)
{
    if (result.Status != rcSuccess) {
        warn(MessageText("Comm.ConnectColonyServerFail", "连接集群服务器失败。"));
        return;
    }
    // This reports the connection, not the login: a server that answers and refuses the password
    // is connected too.
    PostStatus(TSystemConfigHandler::scColonyServerConnected);
    if (command != scColonyVerify)
        return;
    const QString answer = ProtocolHelper::GetReplyItem(result.Payload, QStringLiteral("R"));
    // The first character decides, so "0" with more text after it still accepts.
    if (answer.startsWith(QLatin1Char('0')))
        accept();
    else if (answer.startsWith(QLatin1Char('1')))
        warn(MessageText("Comm.ColonyVetifyInvalidPassword", "密码不正确。"));
    else if (answer.startsWith(QLatin1Char('2')))
        warn(MessageText("Comm.ColonyVetiryServerError", "服务器处理失败。"));
}

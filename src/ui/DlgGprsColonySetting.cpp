/*
 * Edits the one process-wide set of GPRS server settings. Each time the window opens, its controls
 * are refilled from those live settings, so edits dropped by Cancel do not reappear. OK gathers
 * the controls into a separate copy, hands that to the system configuration to be saved, and only
 * afterwards replaces the live settings. The hidden fill-screen and login controls take part in
 * both directions, which carries their stored values through a save unchanged.
 */
#include "DlgGprsColonySetting.h"

#include "EasySpinEdit.h"
#include "LanguageTranslator.h"
#include "DialogControls.h"
#include "QvError.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uGprsColonySettingsInfo.h"
#include "uQuorvelHelper.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// The controls are built first, then laid out and connected; translation comes last because it is
// handed the whole form, and a control created after it would not be there to translate.
TDlgGprsColonySetting::TDlgGprsColonySetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgGprsColonySetting"));
    setWindowTitle(QStringLiteral("GPRS集群配置"));
    LabelGprsServerIp = Named(new QLabel(QStringLiteral("服务器IP："), this), "LabelGprsServerIp");
    edtGprsServerIp = Named(new QLineEdit(this), "edtGprsServerIp");
    LabelGprsServerPort = Named(new QLabel(QStringLiteral("端口："), this), "LabelGprsServerPort");
    edtGprsServerPort = Named(new TEasySpinEdit(this), "edtGprsServerPort");
    // The bounds of a 16-bit port number; 0 can be entered too.
    edtGprsServerPort->setRange(0, 65535);
    // Kept, not offered: the group send has no use for them.
    chkEnableAutoFillScreen = Named(new QCheckBox(QStringLiteral("开启子屏自适应主屏"), this), "chkEnableAutoFillScreen");
    chkEnableAuthen = Named(new QCheckBox(QStringLiteral("开启权限验证"), this), "chkEnableAuthen");
    PanelAuthen = Named(new QWidget(this), "PanelAuthen");
    LabelGprsAccount = Named(new QLabel(QStringLiteral("账号"), PanelAuthen), "LabelGprsAccount");
    edtGprsAccount = Named(new QLineEdit(PanelAuthen), "edtGprsAccount");
    LabelGprsPassword = Named(new QLabel(QStringLiteral("密码"), PanelAuthen), "LabelGprsPassword");
    edtGprsPassword = Named(new QLineEdit(PanelAuthen), "edtGprsPassword");
    edtGprsPassword->setEchoMode(QLineEdit::Password);
    // The casts give the braced list a single element type, without which the loop does not
    // compile. Hiding the panel also hides the account and password fields inside it.
    for (QWidget *hidden : {static_cast<QWidget *>(chkEnableAutoFillScreen), static_cast<QWidget *>(chkEnableAuthen),
                            PanelAuthen})
        hidden->setVisible(false);
    btnOK = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), "btnCancel");

    auto *login = new QGridLayout(PanelAuthen);
    login->setContentsMargins(0, 0, 0, 0);
    login->addWidget(LabelGprsAccount, 0, 0);
    login->addWidget(edtGprsAccount, 0, 1);
    login->addWidget(LabelGprsPassword, 1, 0);
    login->addWidget(edtGprsPassword, 1, 1);
    auto *fields = new QGridLayout;
    fields->addWidget(LabelGprsServerIp, 0, 0);
    fields->addWidget(edtGprsServerIp, 0, 1);
    fields->addWidget(LabelGprsServerPort, 1, 0);
    fields->addWidget(edtGprsServerPort, 1, 1);
    QHBoxLayout *buttons = OkCancelRow(this, btnOK, btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(chkEnableAutoFillScreen);
    layout->addWidget(chkEnableAuthen);
    layout->addWidget(PanelAuthen);
    layout->addLayout(buttons);

    // accept() is virtual, so this runs the override below, which may decline to close.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // clicked, unlike toggled, is not emitted by setChecked(), so filling the box in showEvent()
    // does not run this slot.
    connect(chkEnableAuthen, &QCheckBox::clicked, this,
            SlotEdge::Guarded(this, &TDlgGprsColonySetting::chkEnableAuthenClick));

    TLanguageTranslator().TranslateForm(this);
}

void TDlgGprsColonySetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; refilling then would throw away what the user has typed.
    if (event->spontaneous())
        return;
    const GprsColonySettingsInfo &settings = QuorvelHelper::GetGprsColonySettings();
    edtGprsServerIp->setText(settings.Ip);
    edtGprsServerPort->setValue(settings.Port);
    chkEnableAutoFillScreen->setChecked(settings.EnableAutoFillScreen);
    chkEnableAuthen->setChecked(settings.EnableAuthen);
    edtGprsAccount->setText(settings.Account);
    edtGprsPassword->setText(settings.Password);
    // Called by hand because setChecked() above emits no clicked signal; the login fields would
    // otherwise keep the enabled state of the previous showing.
    chkEnableAuthenClick();
}

void TDlgGprsColonySetting::chkEnableAuthenClick()
{
    edtGprsAccount->setEnabled(chkEnableAuthen->isChecked());
    edtGprsPassword->setEnabled(chkEnableAuthen->isChecked());
}

void TDlgGprsColonySetting::accept()
{
    // The group uses the new values only once they are stored: a save that
    // fails leaves both as they were and the dialog open with the edits.
    GprsColonySettingsInfo edited = QuorvelHelper::GetGprsColonySettings();
    // The copy began as the live settings, so a field without a control here keeps its value.
    edited.Ip = edtGprsServerIp->text();
    edited.Port = edtGprsServerPort->value();
    edited.EnableAutoFillScreen = chkEnableAutoFillScreen->isChecked();
    edited.EnableAuthen = chkEnableAuthen->isChecked();
    edited.Account = edtGprsAccount->text();
    edited.Password = edtGprsPassword->text();
    try {
        TSystemConfigHandler::Instance().SaveGprsColonySettings(edited);
    } catch (...) {
        // Has to be asked inside the handler, while the exception is still the current one.
        const QString reason = DescribeCurrentException();
        UiServices::instance().showMessage(this, UiServices::Icon::Warning,
                                           TSystemConfigHandler::SaveFailureText(reason), windowTitle());
        return;
    }
    QuorvelHelper::GetGprsColonySettings() = edited;
    // The base version closes the dialog; an unqualified accept() would call this method again
    // without end.
    QDialog::accept();
}

#include "DlgProtocolBase.h"

#include "LanguageHandler.h"
#include "QvError.h"
#include "UiServices.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QHBoxLayout>
#include <QPushButton>

TDlgProtocolBase::TDlgProtocolBase(QWidget *parent) : QDialog(parent)
{
}

TDlgProtocolBase::~TDlgProtocolBase()
{
    // A command still running (the owner frees the dialog regardless, as when
    // the program ends) is stopped; a thread that has ended but not yet freed
    // itself is freed here. Its reply, still queued for this dialog, is
    // dropped with the dialog.
    if (FHelper) {
        FHelper->Cancel();
        delete FHelper.data(); // waits for the thread to end
    }
}

void TDlgProtocolBase::done(int result)
{
    if (!FIdle)
        return;
    if (const std::optional<int> status = ClosingStatus())
        PostStatus(*status);
    QDialog::done(result);
}

std::optional<int> TDlgProtocolBase::ClosingStatus() const
{
    return TSystemConfigHandler::scClear;
}

void TDlgProtocolBase::StartCommand(std::uint8_t command, TMonitorInfo &target)
{
    StartCommand(command, &target, {});
}

void TDlgProtocolBase::StartCommand(std::uint8_t command, TMonitorInfo *target, SendProtocolArgs args)
{
    SetIdle(false);
    PostStatus(TSystemConfigHandler::scConnecting);
    auto *helper = new SendProtocolHelper(target, command, std::move(args));
    helper->ReplyTo(this, [this](std::uint8_t done, const TProtocolResult &result) { ProcessReply(done, result); });
    FHelper = helper;
    helper->start();
}

void TDlgProtocolBase::ProcessReply(std::uint8_t command, const TProtocolResult &result)
{
    const bool succeeded = result.Status == rcSuccess && ReadReplySafely(command, result);
    if (const std::optional<int> status = ReplyStatus(command, succeeded))
        PostStatus(*status);
    // Idle unless the evaluation starts the exchange's next command.
    FIdle = true;
    const bool closeAfter = EvaluateReply(command, result, succeeded);
    if (!FIdle)
        return;
    SetIdle(true);
    if (closeAfter)
        accept();
}

// A reply that cannot be read ends the exchange as failed; it must never
// leave the dialog busy or end the program.
bool TDlgProtocolBase::ReadReplySafely(std::uint8_t command, const TProtocolResult &result)
{
    QString error;
    try {
        return ReadReply(command, result);
    } catch (...) {
        error = DescribeCurrentException();
    }
    TLogHandler::Log(QStringLiteral("Reply to command %1 not usable: %2").arg(command).arg(error));
    UiServices::instance().showMessage(
        this, UiServices::Icon::Warning,
        TLanguageHandler::Instance().FormatMessage(QStringLiteral("Comm.InvalidCardReply"),
                                                   QStringLiteral("控制卡的回复无法识别：%s"), {error}),
        windowTitle());
    return false;
}

bool TDlgProtocolBase::ReadReply(std::uint8_t, const TProtocolResult &)
{
    return true;
}

std::optional<int> TDlgProtocolBase::ReplyStatus(std::uint8_t, bool succeeded) const
{
    return succeeded ? TSystemConfigHandler::scCommandSucceeded : TSystemConfigHandler::scCommandFailed;
}

void TDlgProtocolBase::PostStatus(int code)
{
    TSystemConfigHandler::Instance().PostStatusMessage(code);
}

QHBoxLayout *TDlgProtocolBase::MakeSendButtons(QPushButton *&ok, QPushButton *&save, QPushButton *&cancel)
{
    ok = Named(new QPushButton(QStringLiteral("发送(&S)"), this), "btnOK");
    save = Named(new QPushButton(QStringLiteral("&u盘保存"), this), "btnSave");
    cancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), "btnCancel");
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(save);
    row->addWidget(cancel);
    return row;
}

void TDlgProtocolBase::SetEnabled(std::initializer_list<QWidget *> controls, bool enabled)
{
    for (QWidget *control : controls)
        control->setEnabled(enabled);
}

void TDlgProtocolBase::SetIdle(bool idle)
{
    FIdle = idle;
    SetControlsEnabled(idle);
}

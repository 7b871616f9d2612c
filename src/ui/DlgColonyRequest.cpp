#include "DlgColonyRequest.h"

#include "uCommonFunctions.h"
#include "uSendProtocolHelper.h"
#include "uSystemConfigHandler.h"

TDlgColonyRequest::TDlgColonyRequest(QWidget *parent) : QDialog(parent)
{
}

TDlgColonyRequest::~TDlgColonyRequest()
{
    // A request still running (the owner frees the dialog regardless) is
    // stopped; its queued reply goes with the dialog.
    if (FHelper) {
        FHelper->Cancel();
        delete FHelper.data();
    }
}

void TDlgColonyRequest::done(int result)
{
    if (FIdle)
        QDialog::done(result);
}

void TDlgColonyRequest::StartRequest(std::uint8_t command)
{
    SetIdle(false);
    SendProtocolArgs args;
    args.Client = &TSystemConfigHandler::Instance().ColonyClient();
    auto *helper = new SendProtocolHelper(nullptr, command, args);
    helper->ReplyTo(this, [this](std::uint8_t done, const TProtocolResult &result) { ProcessReply(done, result); });
    FHelper = helper;
    helper->start();
}

void TDlgColonyRequest::ProcessReply(std::uint8_t command, const TProtocolResult &result)
{
    FHelper = nullptr;
    // Enabled first, so that the evaluation may close the dialog.
    SetIdle(true);
    EvaluateReply(command, result);
}

void TDlgColonyRequest::SetIdle(bool idle)
{
    FIdle = idle;
    for (QWidget *control : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        control->setEnabled(idle);
}

void TDlgColonyRequest::PostStatus(int code)
{
    TSystemConfigHandler::Instance().PostStatusMessage(code);
}

void TDlgColonyRequest::warn(const QString &text)
{
    ShowWarningBox(this, text, windowTitle());
}

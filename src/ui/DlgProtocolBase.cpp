#include "DlgProtocolBase.h"

#include "AttemptCountdown.h"
#include "QvError.h"
#include "UiServices.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"
#include "uDialogSend.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

TDlgProtocolBase::TDlgProtocolBase(QWidget *parent) : QDialog(parent), FCountdown(new TAttemptCountdown(this))
{
    connect(FCountdown, &TAttemptCountdown::textChanged, this, &TDlgProtocolBase::ShowTimeLeft);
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
    if (!FIdle) {
        FCloseResult = result;
        CancelCommand();
        return;
    }
    if (const std::optional<int> status = ClosingStatus(); status && !FCommandRun)
        PostStatus(*status);
    QDialog::done(result);
}

void TDlgProtocolBase::CancelCommand()
{
    if (FIdle || !FHelper)
        return;
    FCancelling = true;
    if (FStopButton)
        FStopButton->setEnabled(false);
    StopAttemptClock();
    ShowCommandStatus(MessageText("Comm.CommandCancelling", "正在取消..."), false);
    FHelper->Cancel();
}

QPushButton *TDlgProtocolBase::CommandStopButton()
{
    if (!FStopButton) {
        FStopButton = Named(new QPushButton(MessageText("Comm.StopCommand", "停止"), this), "btnStopCommand");
        FStopButton->setVisible(!FIdle);
        connect(FStopButton, &QPushButton::clicked, this, &TDlgProtocolBase::CancelCommand);
    }
    return FStopButton;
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
    // The next step of an exchange the user stopped does not start.
    if (FCancelling)
        return;
    SetIdle(false);
    FCommandRun = true;
    FCommandTarget = target;
    PostStatus(TSystemConfigHandler::scConnecting);
    ShowCommandStatus(MessageText("Comm.ProtocolTestStart", "正在连接控制卡，请稍候..."), false);
    auto *helper = new SendProtocolHelper(target, command, std::move(args));
    helper->ReplyTo(
        this, [this](std::uint8_t done, const TProtocolResult &result) { ProcessReply(done, result); },
        [this](const SendAttempt &attempt) { AttemptStarted(attempt); });
    FHelper = helper;
    helper->start();
}

// A card that does not answer costs every try in full: the user sees which
// one runs and how long it may still take, in the window and the status bar.
void TDlgProtocolBase::AttemptStarted(const SendAttempt &attempt)
{
    FCountdown->Start(attempt);
}

void TDlgProtocolBase::ShowTimeLeft(const QString &attempt)
{
    TSystemConfigHandler::Instance().PostStatusProgress(TSystemConfigHandler::scConnecting, attempt);
    ShowCommandStatus(MessageText("Comm.ProtocolTestStart", "正在连接控制卡，请稍候...") + QLatin1Char(' ') + attempt,
                      false);
}

void TDlgProtocolBase::StopAttemptClock()
{
    FCountdown->Stop();
}

QLabel *TDlgProtocolBase::CommandStatusLabel()
{
    if (!FStatusLabel) {
        FStatusLabel = Named(new QLabel(this), "LabelCommandStatus");
        FStatusLabel->setWordWrap(true);
        FStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // It wraps within the width the other controls give the window, and
        // the window grows as high as its lines need (the dialogs fix their
        // size to their layout); two lines are kept free, so that the window
        // does not jump as the text comes.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        FStatusLabel->setSizePolicy(policy);
        FStatusLabel->setMinimumHeight(2 * FStatusLabel->fontMetrics().lineSpacing());
        FStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return FStatusLabel;
}

void TDlgProtocolBase::ShowCommandStatus(const QString &text, bool failed)
{
    if (!FStatusLabel)
        return;
    QPalette palette = FStatusLabel->palette();
    palette.setColor(QPalette::WindowText, failed ? QColor(255, 0, 0) : QColor(0, 0, 255));
    FStatusLabel->setPalette(palette);
    FStatusLabel->setText(text);
}

QString TDlgProtocolBase::FailureText(const TProtocolResult &result) const
{
    if (FCommandTarget)
        return ProtocolFailText(*FCommandTarget, &result);
    return MessageText("Comm.ProtocolFailReason", "操作失败：%s", {ProtocolFailureReason(result)});
}

QString TDlgProtocolBase::ResultText(std::uint8_t, const TProtocolResult &) const
{
    return QString();
}

void TDlgProtocolBase::ProcessReply(std::uint8_t command, const TProtocolResult &result)
{
    StopAttemptClock();
    // A reply that made it before the stop is evaluated as any other: the
    // card did what it was asked.
    if (FCancelling && result.Status != rcSuccess) {
        EndCancelled();
        return;
    }
    const bool succeeded = result.Status == rcSuccess && ReadReplySafely(command, result);
    const QString detail = succeeded ? SafeResultText(command, result) : FailureText(result);
    if (const std::optional<int> status = ReplyStatus(command, succeeded)) {
        PostStatus(*status, detail);
        ShowCommandStatus(detail.isEmpty() ? MessageText("Comm.ProtocolSuccess", "连接控制卡成功。") : detail,
                          !succeeded);
    }
    // Idle unless the evaluation starts the exchange's next command.
    FIdle = true;
    const bool closeAfter = EvaluateReply(command, result, succeeded);
    if (!FIdle)
        return;
    FCancelling = false;
    SetIdle(true);
    if (closeAfter)
        accept();
    else
        CloseIfAsked();
}

void TDlgProtocolBase::EndCancelled()
{
    FCancelling = false;
    PostStatus(TSystemConfigHandler::scCommandCancelled);
    ShowCommandStatus(MessageText("Comm.CommandCancelled", "操作已取消。"), false);
    SetIdle(true);
    CloseIfAsked();
}

void TDlgProtocolBase::CloseIfAsked()
{
    if (const std::optional<int> result = std::exchange(FCloseResult, std::nullopt))
        done(*result);
}

QString TDlgProtocolBase::SafeResultText(std::uint8_t command, const TProtocolResult &result) const
{
    try {
        return ResultText(command, result);
    } catch (...) {
        TLogHandler::Log(QStringLiteral("Result of command %1 not told: %2").arg(command).arg(DescribeCurrentException()));
    }
    return QString();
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
        MessageText("Comm.InvalidCardReply", "控制卡的回复无法识别：%s", {error}),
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

void TDlgProtocolBase::PostStatus(int code, const QString &detail)
{
    TSystemConfigHandler::Instance().PostStatusMessage(code, detail);
}

QHBoxLayout *TDlgProtocolBase::MakeSendButtons(QPushButton *&ok, QPushButton *&save, QPushButton *&cancel)
{
    ok = Named(new QPushButton(QStringLiteral("发送(&S)"), this), "btnOK");
    save = Named(new QPushButton(QStringLiteral("U盘保存(&U)"), this), "btnSave");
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

void TDlgProtocolBase::SendChoice(const ChoiceTaker &take)
{
    if (FMonitor)
        StartCommand(take(FWorkingCopy->DisplayInfo()), *FWorkingCopy);
}

void TDlgProtocolBase::KeepChoice(const ChoiceTaker &take)
{
    if (FMonitor)
        take(FMonitor->DisplayInfo());
    accept();
}

void TDlgProtocolBase::SetIdle(bool idle)
{
    FIdle = idle;
    SetControlsEnabled(idle);
    if (FStopButton) {
        FStopButton->setVisible(!idle);
        FStopButton->setEnabled(!idle);
    }
}

#pragma once

#include "DialogControls.h"
#include "uProtocolManager.h"
#include "uSendProtocolHelper.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class TAttemptCountdown;
class TDisplayInfo;
class TMonitorInfo;

// The common part of the dialogs that send one command to the card of a sign
// and report the outcome in the main window's status bar. A command runs on a
// command thread; its reply comes back to the dialog as a queued call on the
// GUI thread (the window message WM_PROTOCOL_REPLY), where it is evaluated.
// While a command runs, the dialog's controls are disabled, except what
// stops it: a card that does not answer costs three waits in full, which no
// one must be made to sit out. Closing the dialog then stops the command and
// closes once its reply is in (which the stop brings at once), so no reply
// can reach a freed dialog.
class TDlgProtocolBase : public QDialog
{
    Q_OBJECT

public:
    // The window message a command thread's reply stands for.
    static constexpr int WM_PROTOCOL_REPLY = 2048;

    ~TDlgProtocolBase() override;

    // Hands over the sign the dialog works for (not owned); called once,
    // before the dialog is shown.
    virtual void Set(TMonitorInfo &monitor) = 0;

    // False from the start of a command until its reply has been evaluated.
    bool Idle() const { return FIdle; }

    // Every way of closing ends here. While a command runs it stops the
    // command, and the dialog closes with `result` once the reply is in;
    // otherwise the dialog's closing status is posted first.
    void done(int result) override;
    // Stops the running command: its reply comes at once and says that it
    // was cancelled, and a step that would follow is not started.
    void CancelCommand();
    // A close or a stop is waiting for the running command's reply.
    bool Cancelling() const { return FCancelling; }
    // The last command's thread still exists; it frees itself once it has
    // ended and its reply has been evaluated.
    bool CommandThreadAlive() const { return !FHelper.isNull(); }

protected:
    explicit TDlgProtocolBase(QWidget *parent);

    // Disables the controls, posts "connecting" and runs `command` on `target`
    // on a command thread. Called from EvaluateReply, it runs the next step
    // of the same exchange: the dialog stays busy.
    void StartCommand(std::uint8_t command, TMonitorInfo &target);
    // The same for a command that takes further arguments; `target` may be
    // null for the commands that need no sign.
    void StartCommand(std::uint8_t command, TMonitorInfo *target, SendProtocolArgs args);
    static void PostStatus(int code, const QString &detail = QString());
    // The line that tells how the dialog's command goes: which try of the
    // connection runs and the time left, what the card did, or why the
    // command failed. Made on first use; each dialog places it, in a layout
    // that fixes the window's size to its contents (SetFixedSize), so that
    // a long text moves the buttons down rather than running behind them.
    QLabel *CommandStatusLabel();
    // The button that stops a running command and keeps the dialog open, for
    // a dialog whose closing buttons would do more than stop; shown only
    // while a command runs. Made on first use; each dialog places it.
    QPushButton *CommandStopButton();
    // The row of the send (default), USB-save and cancel buttons that three of
    // the dialogs share; cancel closes the dialog.
    QHBoxLayout *MakeSendButtons(QPushButton *&ok, QPushButton *&save, QPushButton *&cancel);
    static void SetEnabled(std::initializer_list<QWidget *> controls, bool enabled);

    // Sets `settings` to the choice the dialog's controls show; returns the
    // command that sends it.
    using ChoiceTaker = std::function<std::uint8_t(TDisplayInfo &settings)>;
    // Sends the choice on the private copy of the sign (FWorkingCopy).
    void SendChoice(const ChoiceTaker &take);
    // The sign keeps the choice for the next USB export, unsent (its state
    // stays as it was), and the dialog closes.
    void KeepChoice(const ChoiceTaker &take);

    // Enables or disables what the user must not touch while a command runs.
    virtual void SetControlsEnabled(bool enabled) = 0;
    // Reads what a successful reply carries into the model; false (after
    // saying why) when the reply cannot be used, which makes it a failure.
    virtual bool ReadReply(std::uint8_t command, const TProtocolResult &result);
    // The status posted for a reply: "succeeded" or "failed"; none when empty.
    virtual std::optional<int> ReplyStatus(std::uint8_t command, bool succeeded) const;
    // What a successful command did, in the user's language, for the status
    // line and the status bar (called after ReadReply, before EvaluateReply);
    // empty for the plain success text.
    virtual QString ResultText(std::uint8_t command, const TProtocolResult &result) const;
    // The dialog's own evaluation of a reply, after the common success or
    // failure status; returns true when the dialog closes afterwards.
    virtual bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) = 0;
    // Posted when the dialog closes before any command ran (a command's
    // outcome stays in the status bar); none when empty.
    virtual std::optional<int> ClosingStatus() const;

    // The sign handed over by Set.
    TMonitorInfo *FMonitor = nullptr;
    // The private copy that a dialog edits and sends (made by the dialogs that
    // need one). The base owns it so that it outlives any command thread that
    // still works on it when the dialog is destroyed.
    std::unique_ptr<TMonitorInfo> FWorkingCopy;

private:
    void ProcessReply(std::uint8_t command, const TProtocolResult &result);
    void SetIdle(bool idle);
    bool ReadReplySafely(std::uint8_t command, const TProtocolResult &result);
    QString FailureText(const TProtocolResult &result) const;
    QString SafeResultText(std::uint8_t command, const TProtocolResult &result) const;
    void AttemptStarted(const SendAttempt &attempt);
    void ShowTimeLeft(const QString &attempt);
    void StopAttemptClock();
    void ShowCommandStatus(const QString &text, bool failed);
    // A cancelled command's reply: says so and closes when a close waited for it.
    void EndCancelled();
    void CloseIfAsked();

    bool FIdle = true;
    bool FCancelling = false;
    // The result a close asked for while the command ran.
    std::optional<int> FCloseResult;
    QPushButton *FStopButton = nullptr;
    // A command has run: its outcome is what the status bar keeps on closing.
    bool FCommandRun = false;
    QPointer<SendProtocolHelper> FHelper;
    // The sign whose connection the running command uses, for its failure text.
    TMonitorInfo *FCommandTarget = nullptr;
    QLabel *FStatusLabel = nullptr;
    TAttemptCountdown *FCountdown;
};

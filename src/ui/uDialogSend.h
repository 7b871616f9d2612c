#pragma once

#include "DisplaySender.h"
#include "ProtocolFailText.h"

#include <QDialog>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <memory>
#include <semaphore>

class CallMailbox;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTimer;
class TAttemptCountdown;
class TLedFactory;
class TSendDataThread;

// Tells the user on `owner` which programs' dynamic backgrounds were left out
// of the card files, because the sign's card model cannot show one; nothing
// for no program. On the GUI thread.
void TellBackgroundsLeftOut(QWidget *owner, const QStringList &programs);

// The window that sends one display's content to its card. It starts the
// transfer as soon as it is on screen, logs every step with its time, shows
// the progress of each file and an estimate of the time left and closes
// itself after a success. While the transfer runs, its button (and the close
// box) cancels it, and the window stays to tell how it ended; after a failure
// or a cancel the button closes it. It frees itself when it closes.
class TDlgSend : public QDialog
{
    Q_OBJECT

public:
    // The messages the transfer thread sends the window (as queued calls).
    static constexpr int WM_SEND_PROGRESS = 2048;
    static constexpr int WM_SEND_CLOSE = 2049;
    static constexpr int WM_SEND_IDLE = 2050;

    explicit TDlgSend(QWidget *owner = nullptr);
    ~TDlgSend() override;

    // Opens a send window for `display` on `owner` and runs it modally; true
    // when the content reached the card (the window has closed itself).
    static bool Execute(QWidget *owner, TLedFactory &display);

    // The display to send (not owned); set before the window is shown.
    void SetDisplay(TLedFactory *display) { Display = display; }
    TLedFactory *GetDisplay() const { return Display; }
    bool IsBusy() const { return Busy != 0; }

    // Starts the transfer thread.
    void StartSend();
    // Done packets of Count for the file being sent, Remaining of its bytes
    // not yet sent: the percentage and the seconds left at the sign's baud rate.
    void ShowProgress(int done, int count, int remaining);
    // The status label and two lines of the log: the time, then the text.
    void ShowSendStatus(const QString &text);
    // A wait for the card began; a try that lasts (or a retry) is shown
    // with the seconds it still waits, until the next step or packet.
    void ShowAttempt(int attempt, int attempts, int waitMs);
    // One message of the transfer thread.
    void WndProc(int message, int done, int count, int remaining);
    // Stops the transfer; the thread then tells that it was cancelled.
    void CancelSend();
    // Escape closes a dialog without a close event; while the transfer runs
    // it cancels it.
    void reject() override;

    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void TimerSendTimer();
    void ShowAttemptTimeLeft(const QString &attempt);
    void StopAttemptClock();
    // Applies what the thread's sign read from the card to the display's sign.
    void applyCardFacts();
    // The transfer ended: the button closes the window from now on.
    void becomeIdle();

    TLedFactory *Display = nullptr;
    std::uint8_t Busy = 0;
    std::unique_ptr<TSendDataThread> m_thread;

    QPlainTextEdit *MemoStatus;
    QProgressBar *ProgressBar1;
    QLabel *LabelStatus;
    QLabel *LabelProgress;
    QTimer *TimerSend;
    TAttemptCountdown *m_countdown;
    QString m_statusBeforeAttempt;
    int m_attempt = 0;
    bool m_cancelling = false;
};

// Runs the send of one display (DisplaySender) for its window. It reaches
// the window only through its mailbox: the signals are emitted on the
// window's thread. It waits where the sender needs the window to act on the
// model; its window owns it. Every path ends with messageSent(WM_SEND_IDLE).
class TSendDataThread : public QThread
{
    Q_OBJECT

public:
    // Takes a working copy of the display's sign; made on the GUI thread.
    explicit TSendDataThread(TLedFactory &display);
    ~TSendDataThread() override;

    // The sign the exchanges use, with what the card reported.
    const TMonitorInfo &Sign() const { return m_sender.Sign(); }
    // Ends the exchange in progress and every later one, and the wait for
    // the window.
    void Cancel();
    // The card's facts are in the model: the transfer goes on.
    void CardFactsApplied() { m_windowDone.release(); }
    // The user has been told of the backgrounds left out: the transfer goes on.
    void BackgroundsTold() { m_windowDone.release(); }

signals:
    void statusChanged(const QString &text);
    void messageSent(int message, int done, int count, int remaining);
    // The card's facts are in Sign(); the thread waits for CardFactsApplied.
    void cardFactsRead();
    // The content leaves out these programs' dynamic backgrounds; the thread
    // waits for BackgroundsTold.
    void backgroundsLeftOut(const QStringList &programs);
    // The program transfer switched the card's screen.
    void screenStateChanged(int state);
    // A wait for the card's reply began: try `attempt` of `attempts`, `waitMs` long.
    void attemptStarted(int attempt, int attempts, int waitMs);

protected:
    void run() override;

private:
    DisplaySender::Callbacks windowCallbacks();
    // Posts to the window's thread; a child of this object, so no call
    // outlives it.
    CallMailbox *m_window;
    // Released by the window when it has done what the thread asked. Not a
    // QSemaphore: what the window wrote before releasing must be seen ordered
    // by the thread sanitizer, which cannot see Qt's locks.
    std::counting_semaphore<> m_windowDone{0};
    DisplaySender m_sender;
};

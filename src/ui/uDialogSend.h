#pragma once

#include "uProtocolManager.h"

#include <QDialog>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class IBuffer;
class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QShowEvent;
class QTimer;
class TLedFactory;
class TMonitorInfo;
class TSendDataThread;

// A copy of `sign` for a worker thread: exchanges with the card write what
// the card reports into the copy, never into the model, and the copy reports
// no change. Made on the GUI thread.
std::unique_ptr<TMonitorInfo> MakeWorkingSign(const TMonitorInfo &sign);
// The sign-parameter file ("ALL.SCF") of `sign`, flipped; marked as a GPRS
// group card's when the sign's name is one (or when asked to).
std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign);
std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign, bool isColonyCard);
// Tells the user on `owner` which programs' dynamic backgrounds were left out
// of the card files, because the sign's card model cannot show one; nothing
// for no program. On the GUI thread.
void TellBackgroundsLeftOut(QWidget *owner, const QStringList &programs);
// What the user reads when the card of `sign` could not be reached: for a
// sign on a serial line, which port was tried (or that none is set), since
// that is what there is to check; the general advice otherwise. Any thread.
QString ProtocolFailText(const TMonitorInfo &sign);

// The window that sends one display's content to its card. It starts the
// transfer as soon as it is on screen, logs every step with its time, shows
// the progress of each file and an estimate of the time left, closes itself
// after a success and refuses to close while the transfer runs. It frees
// itself when it closes.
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
    // One message of the transfer thread.
    void WndProc(int message, int done, int count, int remaining);
    // Escape closes a dialog without a close event.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void TimerSendTimer();
    // Applies what the thread's sign read from the card to the display's sign.
    void applyCardFacts();

    TLedFactory *Display = nullptr;
    std::uint8_t Busy = 0;
    std::unique_ptr<TSendDataThread> m_thread;

    QPlainTextEdit *MemoStatus;
    QProgressBar *ProgressBar1;
    QLabel *LabelStatus;
    QLabel *LabelProgress;
    QTimer *TimerSend;
};

// Sends one display to its card: queries the card, sends the sign-parameter
// file, builds the content files in the word order of the card's model,
// checks them against the card's free capacity and sends them as a program.
// It reaches its window only through queued signals; its window owns it.
// Every path ends with messageSent(WM_SEND_IDLE).
class TSendDataThread : public QThread
{
    Q_OBJECT

public:
    // Takes a working copy of the display's sign; made on the GUI thread.
    explicit TSendDataThread(TLedFactory &display);
    ~TSendDataThread() override;

    // The sign the exchanges use, with what the card reported.
    const TMonitorInfo &Sign() const { return *m_sign; }
    // Ends the exchange in progress and every later one, and the wait for
    // the card's facts to be applied.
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

protected:
    void run() override;

private:
    // True after a success; every failure has logged its one line.
    bool Run();
    bool sendContent();
    void SetStatus(const QString &text);
    void Progress(int done, int count, int remaining);
    void reportScreenState(std::uint8_t before);
    // Emits `request` and waits until the window has done it; false when
    // the send was cancelled meanwhile.
    template <typename Request>
    bool waitForWindow(Request request);

    TLedFactory &m_display;
    std::unique_ptr<TMonitorInfo> m_sign;
    ProtocolManager m_manager;
    // Released by the window when it has done what the thread asked.
    QSemaphore m_windowDone;
    std::atomic<bool> m_cancelled{false};
};

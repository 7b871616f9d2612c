#include "uDialogSend.h"

#include "AttemptCountdown.h"
#include "CallMailbox.h"
#include "DisplayChecks.h"
#include "LanguageTranslator.h"
#include "MessageText.h"
#include "SanitizerSync.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uCommonFunctions.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace {

// How long the success stays on screen before the window closes itself.
constexpr unsigned long ClosePauseMs = 200;

// The progress label: the prompt and the percentage.
QString progressText(const QString &prompt, int percent)
{
    // Messages are trimmed when looked up: a Latin prompt ("Progress:") gets
    // its blank back, a full-width colon ("进度比例：") carries its own space.
    const bool latin = !prompt.isEmpty() && prompt.back().unicode() < 0x2E80;
    return prompt + (latin ? QStringLiteral(" ") : QString()) + QString::number(percent) + QLatin1Char('%');
}

} // namespace

void TellBackgroundsLeftOut(QWidget *owner, const QStringList &programs)
{
    if (programs.isEmpty())
        return;
    UiServices::instance().showMessage(owner, UiServices::Icon::Warning,
                                       DisplayChecks::BackgroundsLeftOutText(programs), owner->windowTitle());
}

// --- TDlgSend ---

TDlgSend::TDlgSend(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DlgSend"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据发送"));

    MemoStatus = new QPlainTextEdit(this);
    MemoStatus->setObjectName(QStringLiteral("MemoStatus"));
    MemoStatus->setMinimumWidth(425);
    MemoStatus->setFixedHeight(89);
    MemoStatus->setReadOnly(true);
    MemoStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    LabelStatus = new QLabel(panel);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    // A long status wraps within the window's width (two lines are kept free
    // for it) instead of widening the window.
    LabelStatus->setWordWrap(true);
    QSizePolicy statusPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusPolicy.setHeightForWidth(true);
    LabelStatus->setSizePolicy(statusPolicy);
    LabelStatus->setMinimumHeight(2 * LabelStatus->fontMetrics().lineSpacing());
    LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelProgress = new QLabel(panel);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LabelStatus, 1);
    row->addWidget(LabelProgress, 0);

    btnCancel = new QPushButton(MessageText("Comm.SendCancel", "取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TDlgSend::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(MemoStatus);
    layout->addWidget(ProgressBar1);
    layout->addWidget(panel);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);

    TimerSend = new QTimer(this);
    TimerSend->setObjectName(QStringLiteral("TimerSend"));
    TimerSend->setInterval(10);
    TimerSend->setSingleShot(true);
    connect(TimerSend, &QTimer::timeout, this, SlotEdge::Guarded(this, &TDlgSend::TimerSendTimer));
    m_countdown = new TAttemptCountdown(this);
    connect(m_countdown, &TAttemptCountdown::textChanged, this, SlotEdge::Guarded(this, &TDlgSend::ShowAttemptTimeLeft));

    TLanguageTranslator().TranslateForm(this);
    LabelStatus->clear();
    LabelProgress->clear();
}

TDlgSend::~TDlgSend()
{
    // The window cannot close while sending, so a running thread here means
    // its owner went away: the thread stops talking to the card and ends.
    if (m_thread) {
        m_thread->Cancel();
        m_thread->wait();
    }
}

bool TDlgSend::Execute(QWidget *owner, TLedFactory &display)
{
    auto *dialog = new TDlgSend(owner);
    dialog->SetDisplay(&display);
    // The window frees itself as it closes: its outcome is taken on the way.
    bool sent = false;
    connect(dialog, &QDialog::accepted, dialog, [&sent] { sent = true; });
    dialog->exec();
    return sent;
}

void TDlgSend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring the window from the task bar must not send again.
    if (!event->spontaneous())
        TimerSend->start();
}

void TDlgSend::TimerSendTimer()
{
    TimerSend->stop();
    StartSend();
}

void TDlgSend::StartSend()
{
    if (!Display || m_thread)
        return;
    Busy = 1;
    m_thread = std::make_unique<TSendDataThread>(*Display);
    TSendDataThread *thread = m_thread.get();
    connect(thread, &TSendDataThread::statusChanged, this, SlotEdge::Guarded(this, &TDlgSend::ShowSendStatus));
    connect(thread, &TSendDataThread::messageSent, this, SlotEdge::Guarded(this, &TDlgSend::WndProc));
    connect(thread, &TSendDataThread::cardFactsRead, this, SlotEdge::Guarded(this, &TDlgSend::applyCardFacts));
    connect(thread, &TSendDataThread::backgroundsLeftOut, this,
            SlotEdge::Guarded(this, [this](const QStringList &programs) {
        TellBackgroundsLeftOut(this, programs);
        m_thread->BackgroundsTold();
    }));
    connect(thread, &TSendDataThread::attemptStarted, this, SlotEdge::Guarded(this, &TDlgSend::ShowAttempt));
    connect(thread, &TSendDataThread::screenStateChanged, this, SlotEdge::Guarded(this, [this](int state) {
        Display->MonitorInfo().DisplayInfo().SetScreenState(std::uint8_t(state));
    }));
    thread->start();
}

void TDlgSend::CancelSend()
{
    if (!Busy || !m_thread)
        return;
    m_cancelling = true;
    btnCancel->setEnabled(false);
    StopAttemptClock();
    LabelStatus->setText(MessageText("Comm.CommandCancelling", "正在取消..."));
    m_thread->Cancel();
}

void TDlgSend::becomeIdle()
{
    StopAttemptClock();
    Busy = 0;
    btnCancel->setText(MessageText("Comm.SendClose", "关闭(&C)"));
    btnCancel->setEnabled(true);
    btnCancel->setDefault(true);
}

void TDlgSend::applyCardFacts()
{
    TControlCardInfo &facts = Display->MonitorInfo().ControlCardInfo();
    const QByteArray kept = facts.SaveToBytes();
    facts.Assign(m_thread->Sign().ControlCardInfo());
    // The project keeps only the model, the colours and the grey levels of
    // what the card tells: a card that says what the project holds (every
    // send after the first) changes nothing the user would save.
    if (facts.SaveToBytes() != kept)
        Notify(facts.OnChange, &facts);
    m_thread->CardFactsApplied();
}

void TDlgSend::closeEvent(QCloseEvent *event)
{
    if (Busy) {
        event->ignore();
        CancelSend();
        return;
    }
    QDialog::closeEvent(event);
}

void TDlgSend::reject()
{
    if (Busy)
        CancelSend();
    else
        QDialog::reject();
}

void TDlgSend::WndProc(int message, int done, int count, int remaining)
{
    switch (message) {
    case WM_SEND_PROGRESS: ShowProgress(done, count, remaining); break;
    case WM_SEND_CLOSE: accept(); break;
    case WM_SEND_IDLE: becomeIdle(); break;
    }
}

void TDlgSend::ShowAttempt(int attempt, int attempts, int waitMs)
{
    // A try reported just before the cancel took effect is not shown over it.
    if (m_cancelling)
        return;
    if (!m_countdown->IsRunning())
        m_statusBeforeAttempt = LabelStatus->text();
    m_attempt = attempt;
    m_countdown->Start({attempt, attempts, waitMs});
    // A retry means the card did not answer: the log keeps that it was tried again.
    if (attempt > 1) {
        MemoStatus->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        MemoStatus->appendPlainText(MessageText("Comm.SendRetry", "控制卡没有回应，第%d次尝试（共%d次）。",
                                                {attempt, attempts}));
    }
}

void TDlgSend::ShowAttemptTimeLeft(const QString &attempt)
{
    // A card that answers at once is never shown waiting.
    constexpr qint64 QuietMs = 1000;
    if (m_attempt <= 1 && m_countdown->ElapsedInAttempt() < QuietMs)
        return;
    LabelStatus->setText(m_statusBeforeAttempt + QLatin1Char(' ') + attempt);
}

void TDlgSend::StopAttemptClock()
{
    m_countdown->Stop();
}

void TDlgSend::ShowProgress(int done, int count, int remaining)
{
    StopAttemptClock();
    int percent = count > 0 ? int(TruncToInt64(double(done) / count * 100)) : 0;
    if (percent < 0 || percent > ProgressBar1->maximum())
        percent = 0;
    LabelProgress->setText(progressText(MessageText("Comm.ProgressPrompt", "进度比例："), percent));
    ProgressBar1->setValue(percent);

    // The estimate counts at the serial line's rate whatever the connection;
    // a sign without a baud rate shows no time left.
    const int baudRate = Display ? Display->MonitorInfo().CommunicationParameter().SerialPortParameter().BaudRate() : 0;
    const qint64 seconds = baudRate > 0 ? std::max<qint64>(qint64(remaining) * 8 / baudRate, 0) : 0;
    LabelStatus->setText(MessageText("Comm.RemainTimePrompt", "剩余时间：约%d秒", {seconds}));
}

void TDlgSend::ShowSendStatus(const QString &text)
{
    StopAttemptClock();
    LabelStatus->setText(text);
    MemoStatus->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    MemoStatus->appendPlainText(text);
}

// --- TSendDataThread ---

TSendDataThread::TSendDataThread(TLedFactory &display)
    : m_window(new CallMailbox(this)), m_sender(display, windowCallbacks())
{
}

TSendDataThread::~TSendDataThread()
{
    wait();
    // QThread::wait() orders the thread's end under Qt's own locks, which
    // the thread sanitizer cannot see; the sender goes with this object.
    SanitizerSync::Acquire(this);
}

DisplaySender::Callbacks TSendDataThread::windowCallbacks()
{
    DisplaySender::Callbacks callbacks;
    callbacks.Status = [this](const QString &text) {
        m_window->Post([this, text] { emit statusChanged(text); });
    };
    callbacks.Progress = [this](int done, int count, int remaining) {
        m_window->Post([=, this] { emit messageSent(TDlgSend::WM_SEND_PROGRESS, done, count, remaining); });
    };
    // The window changes the model on its own thread; the send waits for it.
    callbacks.CardFactsRead = [this](const TControlCardInfo &) {
        m_window->Post([this] { emit cardFactsRead(); });
        m_windowDone.acquire();
    };
    callbacks.BackgroundsLeftOut = [this](const QStringList &programs) {
        m_window->Post([this, programs] { emit backgroundsLeftOut(programs); });
        m_windowDone.acquire();
    };
    callbacks.ScreenStateChanged = [this](std::uint8_t state) {
        m_window->Post([this, state] { emit screenStateChanged(state); });
    };
    callbacks.Attempt = [this](const SendAttempt &attempt) {
        m_window->Post([this, attempt] { emit attemptStarted(attempt.Attempt, attempt.Attempts, attempt.WaitMs); });
    };
    return callbacks;
}

void TSendDataThread::Cancel()
{
    m_sender.Cancel();
    m_windowDone.release();
}

void TSendDataThread::run()
{
    const bool sent = m_sender.Run();
    m_window->Post([this] { emit messageSent(TDlgSend::WM_SEND_IDLE, 0, 0, 0); });
    if (sent) {
        msleep(ClosePauseMs);
        m_window->Post([this] { emit messageSent(TDlgSend::WM_SEND_CLOSE, 0, 0, 0); });
    }
    SanitizerSync::Release(this);
}

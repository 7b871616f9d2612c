#include "uDialogSend.h"

#include "IBuffer.h"
#include "LanguageHandler.h"
#include "LanguageTranslator.h"
#include "QvError.h"
#include "RCFBinaryFile.h"
#include "SCFBinaryFile.h"
#include "UiServices.h"
#include "uCommonFunctions.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long the success stays on screen before the window closes itself.
constexpr unsigned long ClosePauseMs = 200;

QString message(const char *key, const char *defaultText)
{
    return TLanguageHandler::Instance().GetMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

QString formatMessage(const char *key, const char *defaultText, const QVariantList &args)
{
    return TLanguageHandler::Instance().FormatMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText), args);
}

// A reason is put inside a sentence that has its own stop.
QString withoutStop(QString reason)
{
    while (!reason.isEmpty() && QStringLiteral(".。!！").contains(reason.back()))
        reason.chop(1);
    return reason;
}

QString sendFailure(const QString &reason)
{
    return formatMessage("Comm.SendDataFileFail", "发送失败，错误原因：%s。", {withoutStop(reason)});
}

QList<const IBuffer *> buffersOf(const RCFBinaryFile::Buffers &members)
{
    QList<const IBuffer *> buffers;
    for (const std::unique_ptr<IBuffer> &member : members)
        buffers.append(member.get());
    return buffers;
}

// The progress label: the prompt and the percentage.
QString progressText(const QString &prompt, int percent)
{
    // Messages are trimmed when looked up: a Latin prompt ("Progress:") gets
    // its blank back, a full-width colon ("进度比例：") carries its own space.
    const bool latin = !prompt.isEmpty() && prompt.back().unicode() < 0x2E80;
    return prompt + (latin ? QStringLiteral(" ") : QString()) + QString::number(percent) + QLatin1Char('%');
}

} // namespace

std::unique_ptr<TMonitorInfo> MakeWorkingSign(const TMonitorInfo &sign)
{
    auto copy = std::make_unique<TMonitorInfo>();
    copy->Assign(sign);
    copy->SecondName = sign.SecondName;
    return copy;
}

std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign)
{
    return MakeSignParameterBuffer(sign, TSystemConfigHandler::Instance().IsColonyCardName(sign.Name()));
}

std::unique_ptr<IBuffer> MakeSignParameterBuffer(TMonitorInfo &sign, bool isColonyCard)
{
    SCFBinaryFile file(sign, isColonyCard);
    std::unique_ptr<IBuffer> buffer = file.MakeBuffer();
    buffer->Flip();
    return buffer;
}

void TellBackgroundsLeftOut(QWidget *owner, const QStringList &programs)
{
    if (programs.isEmpty())
        return;
    UiServices::instance().showMessage(
        owner, UiServices::Icon::Warning,
        TLanguageHandler::Instance().FormatMessage(
            QStringLiteral("Comm.DynamicBackgroundLeftOut"),
            QStringLiteral("该屏幕的控制卡不支持动态背景，节目“%s”的动态背景没有包含在控制卡数据中。"),
            {programs.join(QStringLiteral("”, “"))}),
        owner->windowTitle());
}

QString ProtocolFailureReason(const TProtocolResult &result)
{
    if (!result.ErrorText.isEmpty())
        return withoutStop(result.ErrorText);
    if (result.Status == rcNoReply)
        return message("Comm.NoReply", "控制卡没有回应");
    return formatMessage("Comm.ProtocolErrorCode", "错误代码%d", {int(result.Status)});
}

QString ProtocolFailText(const TMonitorInfo &sign, const TProtocolResult *result)
{
    return ProtocolFailText(sign.CommunicationParameter(), result);
}

QString ProtocolFailText(const TCommunicationParameter &connection, const TProtocolResult *result)
{
    QString place;
    switch (connection.CommunicationType()) {
    case TProtocolType::SerialPort: {
        const QString port = connection.SerialPortParameter().PortName();
        if (port.isEmpty())
            return message("Comm.ProtocolFailNoSerialPort", "操作失败：屏幕没有设置串口。");
        return formatMessage("Comm.ProtocolFailSerialPort", "操作失败，请检查串口%s是否正常。", {port});
    }
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp: {
        const TNetWorkParameterInfo &network = connection.NetWorkParameter();
        place = QStringLiteral("%1:%2").arg(network.Ip()).arg(network.Port());
        break;
    }
    case TProtocolType::Gprs:
        place = formatMessage("Comm.GprsTerminalPlace", "GPRS终端%s", {connection.GprsParameter().ModemId()});
        break;
    default: return message("Comm.ProtocolFail", "操作失败，请检查串口或网络是否正常。");
    }
    if (!result)
        return formatMessage("Comm.ProtocolFailCheck", "操作失败，请检查%s是否正常。", {place});
    return formatMessage("Comm.ProtocolFailAt", "操作失败（%s）：%s。", {place, ProtocolFailureReason(*result)});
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(MemoStatus);
    layout->addWidget(ProgressBar1);
    layout->addWidget(panel);

    TimerSend = new QTimer(this);
    TimerSend->setObjectName(QStringLiteral("TimerSend"));
    TimerSend->setInterval(10);
    TimerSend->setSingleShot(true);
    connect(TimerSend, &QTimer::timeout, this, &TDlgSend::TimerSendTimer);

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
    connect(thread, &TSendDataThread::statusChanged, this, &TDlgSend::ShowSendStatus);
    connect(thread, &TSendDataThread::messageSent, this, &TDlgSend::WndProc);
    connect(thread, &TSendDataThread::cardFactsRead, this, &TDlgSend::applyCardFacts);
    connect(thread, &TSendDataThread::backgroundsLeftOut, this, [this](const QStringList &programs) {
        TellBackgroundsLeftOut(this, programs);
        m_thread->BackgroundsTold();
    });
    connect(thread, &TSendDataThread::screenStateChanged, this, [this](int state) {
        Display->MonitorInfo().DisplayInfo().SetScreenState(std::uint8_t(state));
    });
    // However the thread ends, the window can be closed afterwards.
    connect(thread, &QThread::finished, this, [this] { Busy = 0; });
    thread->start();
}

void TDlgSend::applyCardFacts()
{
    TControlCardInfo &facts = Display->MonitorInfo().ControlCardInfo();
    facts.Assign(m_thread->Sign().ControlCardInfo());
    Notify(facts.OnChange, &facts);
    m_thread->CardFactsApplied();
}

void TDlgSend::closeEvent(QCloseEvent *event)
{
    if (Busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TDlgSend::reject()
{
    if (!Busy)
        QDialog::reject();
}

void TDlgSend::WndProc(int message, int done, int count, int remaining)
{
    switch (message) {
    case WM_SEND_PROGRESS: ShowProgress(done, count, remaining); break;
    case WM_SEND_CLOSE: accept(); break;
    case WM_SEND_IDLE: Busy = 0; break;
    }
}

void TDlgSend::ShowProgress(int done, int count, int remaining)
{
    int percent = count > 0 ? int(TruncToInt64(double(done) / count * 100)) : 0;
    if (percent < 0 || percent > ProgressBar1->maximum())
        percent = 0;
    LabelProgress->setText(progressText(message("Comm.ProgressPrompt", "进度比例："), percent));
    ProgressBar1->setValue(percent);

    // The estimate counts at the serial line's rate whatever the connection;
    // a sign without a baud rate shows no time left.
    const int baudRate = Display ? Display->MonitorInfo().CommunicationParameter().SerialPortParameter().BaudRate() : 0;
    const qint64 seconds = baudRate > 0 ? std::max<qint64>(qint64(remaining) * 8 / baudRate, 0) : 0;
    LabelStatus->setText(TLanguageHandler::Instance().FormatMessage(
        QStringLiteral("Comm.RemainTimePrompt"), QStringLiteral("剩余时间：约%d秒"), {seconds}));
}

void TDlgSend::ShowSendStatus(const QString &text)
{
    LabelStatus->setText(text);
    MemoStatus->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    MemoStatus->appendPlainText(text);
}

// --- TSendDataThread ---

TSendDataThread::TSendDataThread(TLedFactory &display) : m_display(display), m_sign(MakeWorkingSign(display.MonitorInfo()))
{
}

TSendDataThread::~TSendDataThread()
{
    wait();
}

void TSendDataThread::Cancel()
{
    m_cancelled = true;
    m_manager.Cancel();
    m_windowDone.release();
}

template <typename Request>
bool TSendDataThread::waitForWindow(Request request)
{
    request();
    m_windowDone.acquire();
    return !m_cancelled;
}

void TSendDataThread::run()
{
    const bool sent = Run();
    emit messageSent(TDlgSend::WM_SEND_IDLE, 0, 0, 0);
    if (sent) {
        msleep(ClosePauseMs);
        emit messageSent(TDlgSend::WM_SEND_CLOSE, 0, 0, 0);
    }
}

bool TSendDataThread::Run()
{
    try {
        return sendContent();
    } catch (...) {
        SetStatus(sendFailure(DescribeCurrentException()));
    }
    return false;
}

bool TSendDataThread::sendContent()
{
    SetStatus(message("Comm.ProtocolTestStart", "正在连接控制卡，请稍候..."));
    if (const ProtocolResultPtr query = m_manager.QueryControlCard(*m_sign); query->Status != rcSuccess) {
        SetStatus(ProtocolFailText(*m_sign, query.get()));
        return false;
    }
    // The content is built in the word order of the model the card reported,
    // which the build reads from the display's sign.
    if (!waitForWindow([this] { emit cardFactsRead(); }))
        return false;

    SetStatus(message("Comm.MakingMonitorFile", "正在生成屏参文件..."));
    const std::unique_ptr<IBuffer> signFile = MakeSignParameterBuffer(*m_sign);
    SetStatus(message("Comm.SendingMonitorFile", "正在发送屏参文件..."));
    ProtocolResultPtr result =
        m_manager.SendBufferAsFile(*m_sign, pcScreenParamFile, QStringLiteral("ALL.SCF"), *signFile);
    if (result->Status != rcSuccess) {
        SetStatus(sendFailure(ProtocolFailureReason(*result)));
        return false;
    }

    SetStatus(message("Comm.MakingDataFile", "正在生成内容数据..."));
    const RCFBinaryFile content(m_display, BuildContext::CardWordOrder);
    if (!content.LeftOutBackgrounds().isEmpty()
        && !waitForWindow([&] { emit backgroundsLeftOut(content.LeftOutBackgrounds()); }))
        return false;
    if (m_sign->ControlCardInfo().Capacity() < content.GetContentSize()) {
        SetStatus(message("Comm.DataFileOutofCapacity", "发送失败，发送的内容大小超出卡得剩余容量。"));
        return false;
    }

    SetStatus(message("Comm.SendingDataFile", "内容数据准备完毕，开始发送..."));
    const std::uint8_t screenBefore = m_sign->DisplayInfo().ScreenState();
    m_manager.OnProgress = [this](int done, int count, int remaining) { Progress(done, count, remaining); };
    result = m_manager.SendProgramBuffers(*m_sign, pcProgramFile, content.Names(), buffersOf(content.Members()));
    m_manager.OnProgress = nullptr;
    reportScreenState(screenBefore);
    if (result->Status != rcSuccess) {
        SetStatus(sendFailure(ProtocolFailureReason(*result)));
        return false;
    }
    SetStatus(message("Comm.SendDataFileSuccess", "发送成功。"));
    return true;
}

void TSendDataThread::SetStatus(const QString &text)
{
    emit statusChanged(text);
}

void TSendDataThread::Progress(int done, int count, int remaining)
{
    emit messageSent(TDlgSend::WM_SEND_PROGRESS, done, count, remaining);
}

// The transfer switches the screen off first and on again after saving; a
// failure between leaves it off.
void TSendDataThread::reportScreenState(std::uint8_t before)
{
    const std::uint8_t after = m_sign->DisplayInfo().ScreenState();
    if (after != before)
        emit screenStateChanged(after);
}

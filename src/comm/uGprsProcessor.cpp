#include "uGprsProcessor.h"

#include "MessageText.h"
#include "QvError.h"
#include "uGprsHelper.h"
#include "uGprsParameterInfo.h"
#include "uLogHandler.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Why the client library gave no connection, in the user's language. The
// shipped library names the system's error number (negated); another may
// say nothing.
QString connectCause(int result)
{
    if (!GprsHelper2::IsLoaded())
        return MessageText("Comm.GprsNoLibrary", "找不到GPRS通信库%s",
                           {QString::fromLatin1(GprsClient::LibraryFileName)});
    switch (-result) {
    case 0: return MessageText("Comm.GprsNoCause", "通信库没有给出原因");
    case ECONNREFUSED: return MessageText("Comm.GprsServerRefused", "服务器拒绝连接");
    case ETIMEDOUT: return MessageText("Comm.GprsServerNoAnswer", "服务器没有应答");
    case EINVAL: return MessageText("Comm.GprsAddressInvalid", "地址或端口无效");
    case ENETUNREACH:
    case EHOSTUNREACH: return MessageText("Comm.GprsServerUnreachable", "网络无法到达服务器");
    default: return QString::fromLocal8Bit(std::strerror(-result));
    }
}

} // namespace

// What the transport and its reader share. The reader reaches the transport
// only through `processor`, under `lock`; the transport clears it before it
// goes, so a reader that outlives it never touches it.
struct GprsProcessor::ReaderLink
{
    std::mutex lock;
    GprsProcessor *processor = nullptr;
    std::atomic<bool> stop{false};
    std::condition_variable endedChanged;
    bool ended = false;
};

GprsProcessor::GprsProcessor(const TGprsParameterInfo &parameters, int timeoutMs)
    : ProcessorBase(timeoutMs),
      m_terminalId(parameters.ModemId()),
      m_terminalBytes(GprsHelper2::TerminalIdBytes(m_terminalId))
{
    m_handle = GprsHelper2::Init(parameters.Ip(), parameters.Port());
    if (m_handle <= 0)
        throw MessageError("Comm.GprsConnectFailure", "无法连接GPRS服务器%s:%d：%s",
                           {parameters.Ip(), parameters.Port(), connectCause(m_handle)});
    if (parameters.EnableAuth()
        && GprsHelper2::SendAuth(m_handle, parameters.Account(), parameters.Password()) != 0) {
        GprsHelper2::Close(m_handle);
        m_handle = 0;
        throw MessageError("Comm.GprsLoginRefused", "GPRS服务器%s:%d拒绝了账号“%s”的登录：账号或密码不正确",
                           {parameters.Ip(), parameters.Port(), parameters.Account()});
    }
}

GprsProcessor::~GprsProcessor()
{
    Close();
}

bool GprsProcessor::Open()
{
    if (m_handle <= 0)
        return false;
    if (m_link)
        return true;
    try {
        m_link = std::make_shared<ReaderLink>();
        m_link->processor = this;
        m_reader = std::thread(&GprsProcessor::ReceiveLoop, m_link, m_handle);
    } catch (const std::exception &) {
        m_link.reset();
        return false;
    }
    return true;
}

void GprsProcessor::Close()
{
    // Stopped first, so that the receive which the closing ends is not taken
    // for a broken connection.
    if (m_link)
        m_link->stop = true;
    if (m_handle > 0) {
        GprsHelper2::Close(m_handle);
        m_handle = 0;
    }
    stopReader();
}

void GprsProcessor::stopReader()
{
    if (!m_link)
        return;
    const auto bound = std::chrono::milliseconds(Timeout() + ReaderMarginMs);
    std::unique_lock lock(m_link->lock);
    if (m_link->endedChanged.wait_for(lock, bound, [this] { return m_link->ended; })) {
        lock.unlock();
        m_reader.join();
    } else {
        // The library has not returned from a call: the reader is left to end
        // on its own and can no longer reach this transport.
        m_link->processor = nullptr;
        lock.unlock();
        m_reader.detach();
        TLogHandler::Log(QStringLiteral("GPRS reader did not end; left behind"));
    }
    m_link.reset();
}

void GprsProcessor::Transmit(const QByteArray &frame)
{
    ProcessorBase::Transmit(frame);
    if (Cancelled() || m_handle <= 0)
        return;
    const GprsMessage record = GprsHelper2::MakeDataMessage(m_terminalId, frame);
    TLogHandler::LogBytes(frame);
    const int sent = GprsHelper2::SendMessage(m_handle, record);
    if (sent == 0) {
        TLogHandler::Log(QStringLiteral("发送不能立刻完成，需再尝试。"));
    } else if (sent < 0) {
        TLogHandler::Log(QStringLiteral("连接出错，需要把此连接dcc_close()然后再重新用dcc_init建立连接。"));
        ServerClosed();
    }
}

// Nothing more can come on a connection the server has ended: the exchange
// ends now rather than after the waits that are left.
void GprsProcessor::ServerClosed()
{
    EndWithFailure(rcServerClosed, MessageText("Comm.GprsServerClosed", "服务器关闭了连接"));
}

// Runs on the reader thread until the transport stops it or the connection
// breaks. Takes only what it shares with the transport, never the transport.
void GprsProcessor::ReceiveLoop(std::shared_ptr<ReaderLink> link, int handle)
{
    GprsMessage record{};
    while (!link->stop) {
        const int received = GprsHelper2::ReceiveMessage(handle, record);
        if (received == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(IdlePollMs));
            continue;
        }
        std::lock_guard lock(link->lock);
        if (received < 0) {
            // A connection the transport closed itself is no failure.
            if (!link->stop) {
                TLogHandler::Log(QStringLiteral("UdpDataReceived-连接出错，需重新建立连接。"));
                if (link->processor)
                    link->processor->ServerClosed();
            }
            break;
        }
        if (link->processor)
            link->processor->MessageArrived(record);
    }
    std::lock_guard lock(link->lock);
    link->ended = true;
    link->endedChanged.notify_all();
}

void GprsProcessor::MessageArrived(const GprsMessage &record)
{
    try {
        switch (record.MessageType) {
        case GprsClient::mtData:
            DataMessageArrived(record);
            return;
        case GprsClient::mtStatus:
            StatusReported(record.Data[0]);
            return;
        default:
            TLogHandler::Log(QStringLiteral("UdpDataReceived-收到消息号为:%1").arg(record.MessageType));
            return;
        }
    } catch (...) {
        const QString reason = DescribeCurrentException();
        SetFailure(rcNotSent, reason);
        TLogHandler::Log(reason);
        SignalReply();
    }
}

void GprsProcessor::DataMessageArrived(const GprsMessage &record)
{
    // Messages of other terminals are not the reply.
    if (GprsHelper2::TerminalIdOf(record) != m_terminalBytes)
        return;
    const QByteArray data = GprsHelper2::MessageData(record);
    TLogHandler::LogBytes(data);
    if (DataReceived(data) != FrameParser::Outcome::NeedMoreBytes)
        SignalReply();
}

void GprsProcessor::StatusReported(std::uint8_t report)
{
    // The log keeps its fixed text; the user reads the reason in the window's language.
    struct Report
    {
        std::uint8_t status;
        const char *logText;
        const char *key;
        const char *defaultText;
    };
    static const Report reports[] = {
        {rcDtuNotExist, "UdpDataReceived-该DTU不存在。", "Comm.GprsTerminalMissing", "该DTU不存在"},
        {rcDtuOffline, "UdpDataReceived-该DTU目前没有上线。", "Comm.GprsTerminalOffline", "该DTU目前没有上线"},
        {rcDtuBusy, "UdpDataReceived-该DTU数据链路拥堵，需要等候再发。", "Comm.GprsTerminalBusy",
         "该DTU数据链路拥堵，需要等候再发"},
    };
    if (report == GprsClient::srNone)
        return;
    if (report <= std::size(reports)) {
        const Report &known = reports[report - 1];
        TLogHandler::Log(QString::fromUtf8(known.logText));
        SetFailure(known.status, MessageText(known.key, known.defaultText));
    }
    SignalReply();
}

#include "uProcessorBase.h"

#include "BufferManager.h"
#include "QvError.h"
#include "uLogHandler.h"
#include "MessageText.h"

namespace {

// Statuses after which another sending cannot help: a reply came, or the
// receiver or the GPRS server reported a failure.
bool endsExchange(std::uint8_t status)
{
    switch (status) {
    case rcSuccess:
    case rcConnectFail:
    case rcDtuNotExist:
    case rcDtuOffline:
    case rcDtuBusy:
    case rcServerClosed:
        return true;
    default:
        return false;
    }
}

} // namespace

ProcessorBase::ProcessorBase(int timeoutMs) : m_timeout(timeoutMs)
{
    m_result.Status = rcNoReply;
}

std::unique_ptr<TProtocolResult> ProcessorBase::Send(const IBuffer &frame)
{
    // Whatever happens, the channel is closed and the next Send starts uncancelled.
    struct Finish
    {
        ProcessorBase &processor;
        ~Finish()
        {
            if (processor.CloseAfterSend)
                processor.Close();
            processor.m_cancelled = false;
        }
    };
    {
        Finish finish{*this};
        try {
            transmitAndWait(BufferManager::BufferToBytes(frame));
        } catch (...) {
            const QString reason = DescribeCurrentException();
            SetFailure(rcSendError, reason);
            TLogHandler::Log(reason);
        }
    }
    std::lock_guard lock(m_lock);
    return m_result.Clone();
}

std::unique_ptr<TProtocolResult> ProcessorBase::SendTo(const IBuffer &frame, const QString &targetText,
                                                       std::int32_t targetNumber)
{
    {
        std::lock_guard lock(m_lock);
        m_result.Text = targetText;
        m_result.Number = targetNumber;
    }
    return Send(frame);
}

// Every sending is followed by a wait; a wait that ends without a reply that
// settles the exchange (time-out, refused reply) leads to the next sending.
void ProcessorBase::transmitAndWait(const QByteArray &frame)
{
    m_sendings = 0;
    Transmit(frame);
    if (NoReply)
        return;
    for (int sending = 1; sending <= MaxSendings && !Cancelled(); ++sending) {
        // A card that does not answer costs every wait in full: the user
        // sees which sending is awaited and for how long.
        if (m_attemptReport)
            m_attemptReport(SendAttempt{sending, MaxSendings, Timeout()});
        const bool signalled = WaitForReply(Timeout());
        if (signalled && endsExchange(status()))
            return;
        if (sending < MaxSendings)
            Transmit(frame);
    }
}

void ProcessorBase::Cancel()
{
    m_cancelled = true;
    m_event.Set();
}

FrameParser::Outcome ProcessorBase::DataReceived(const QByteArray &bytes)
{
    std::lock_guard lock(m_lock);
    return m_parser.parseFrames(bytes, m_result);
}

void ProcessorBase::Transmit(const QByteArray &)
{
    ++m_sendings;
    m_event.Reset();
    std::lock_guard lock(m_lock);
    m_parser.clear();
    m_result.Status = rcNoReply;
}

bool ProcessorBase::WaitForReply(int timeoutMs)
{
    return m_event.WaitOne(timeoutMs);
}

void ProcessorBase::SetFailure(std::uint8_t status, const QString &errorText)
{
    std::lock_guard lock(m_lock);
    m_result.Status = status;
    m_result.ErrorText = errorText;
}

void ProcessorBase::EndWithFailure(std::uint8_t status, const QString &errorText)
{
    {
        std::lock_guard lock(m_lock);
        if (endsExchange(m_result.Status))
            return;
        m_result.Status = status;
        m_result.ErrorText = errorText;
    }
    SignalReply();
}

bool ProcessorBase::AnsweredAtFirstSending() const
{
    return m_sendings == 1 && status() == rcSuccess;
}

QString ProcessorBase::ErrorText() const
{
    std::lock_guard lock(m_lock);
    return m_result.ErrorText;
}

std::uint8_t ProcessorBase::status() const
{
    std::lock_guard lock(m_lock);
    return m_result.Status;
}

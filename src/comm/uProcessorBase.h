#pragma once

#include "FrameParser.h"
#include "uDataDefines.h"
#include "uIProcessor.h"

#include <QByteArray>
#include <atomic>
#include <mutex>

// The part of a transport that every connection kind shares: a frame is sent
// up to three times, each sending followed by a wait for the reply, and the
// reply is assembled from whatever bytes the concrete transport receives.
//
// Received bytes may arrive on another thread than the one that waits in
// Send, and Cancel comes from another thread; the reply, the result and the
// bytes collected so far are therefore kept under a lock, and the event is the
// hand-over that ends a wait.
class ProcessorBase : public IProcessor
{
public:
    static constexpr int MaxSendings = 3;

    explicit ProcessorBase(int timeoutMs);

    std::unique_ptr<TProtocolResult> Send(const IBuffer &frame) override;
    std::unique_ptr<TProtocolResult> SendTo(const IBuffer &frame, const QString &targetText,
                                            std::int32_t targetNumber) override;
    bool Open() override { return false; }
    void Close() override {}
    QString ErrorText() const override;
    void Cancel() override;
    void SetTimeout(int milliseconds) override { m_timeout = milliseconds; }
    int Timeout() const { return m_timeout; }
    void SetAttemptReport(AttemptReport report) override { m_attemptReport = std::move(report); }

    // Hands received bytes to the frame reader. Anything but NeedMoreBytes
    // means the wait is over; the caller then signals the reply event.
    FrameParser::Outcome DataReceived(const QByteArray &bytes);

    // Send transmits once and does not wait.
    bool NoReply = false;
    // Send ends by closing the channel.
    bool CloseAfterSend = true;

protected:
    // The part of every sending that comes before the bytes go out: a new
    // wait, the status "no reply", and nothing left of earlier replies.
    // Transports call it first, then send unless cancelled.
    virtual void Transmit(const QByteArray &frame);
    // Waits for the reply event; true when it was signalled.
    virtual bool WaitForReply(int timeoutMs);

    bool Cancelled() const { return m_cancelled; }
    // The sendings of the current (or last) frame so far.
    int Sendings() const { return m_sendings; }
    // The last frame's reply settled the exchange at its first sending: no
    // late reply to another sending of it can still come.
    bool AnsweredAtFirstSending() const;
    // Ends the wait: a reply was taken or refused, or receiving failed.
    void SignalReply() { m_event.Set(); }
    bool ReplySignalled() { return m_event.WaitOne(-1); }
    // Records a failure of the receive path with its text.
    void SetFailure(std::uint8_t status, const QString &errorText);
    // Ends the wait with a failure after which no sending can help, unless
    // the exchange has already ended otherwise (the waiting thread may be
    // reading that outcome).
    void EndWithFailure(std::uint8_t status, const QString &errorText);

private:
    void transmitAndWait(const QByteArray &frame);
    std::uint8_t status() const;

    mutable std::mutex m_lock;
    TProtocolResult m_result;
    FrameParser m_parser;
    ManualResetEvent m_event;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_timeout;
    int m_sendings = 0;
    AttemptReport m_attemptReport;
};

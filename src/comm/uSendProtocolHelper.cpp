#include "uSendProtocolHelper.h"

#include "CallMailbox.h"
#include "SanitizerSync.h"

SendProtocolHelper::SendProtocolHelper(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args)
    : m_command(monitor, command, std::move(args))
{
    // `finished` is emitted on the ending thread, which queues the deletion on
    // this object's thread: Qt's queue and the wait below are ordered by
    // Qt's locks, which ThreadSanitizer cannot see, so the two slots around
    // the queueing tell it.
    connect(this, &QThread::finished, this, &SanitizerSync::IgnoreAccessesBegin, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    connect(
        this, &QThread::finished, this,
        [this] {
            SanitizerSync::IgnoreAccessesEnd();
            SanitizerSync::Release(this);
        },
        Qt::DirectConnection);
}

SendProtocolHelper::~SendProtocolHelper()
{
    wait();
    SanitizerSync::Acquire(this);
}

void SendProtocolHelper::ReplyTo(QObject *receiver, ReplyHandler handler, AttemptHandler attempts)
{
    auto *mailbox = new CallMailbox(receiver);
    // The attempts are posted before the reply, which frees the mailbox.
    if (attempts) {
        m_command.SetAttemptReport([mailbox, attempts = std::move(attempts)](const SendAttempt &attempt) {
            mailbox->Post([attempts, attempt] { attempts(attempt); });
        });
    }
    OnComplete = [mailbox, handler = std::move(handler)](SendProtocolHelper *, std::uint8_t command,
                                                         ProtocolResultPtr result) {
        std::shared_ptr<TProtocolResult> reply(std::move(result));
        mailbox->Post([mailbox, handler, command, reply] {
            mailbox->deleteLater();
            handler(command, *reply);
        });
    };
}

void SendProtocolHelper::Cancel()
{
    m_command.Cancel();
}

void SendProtocolHelper::run()
{
    m_command.OnWaitingForCard = OnWaitingForCard;
    ProtocolResultPtr result = m_command.Run();
    if (OnComplete) {
        try {
            OnComplete(this, m_command.Command(), std::move(result));
        } catch (...) {
            // The dialog's handler failing must not take the thread down.
        }
    }
}

#include "uSendProtocolHelper.h"

#include "CallMailbox.h"
#include "QvError.h"
#include "SanitizerSync.h"
#include "SharedLock.h"
#include "uGprsParameterInfo.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"

#include <exception>

namespace {

ProtocolResultPtr failure(const QString &errorText)
{
    auto result = std::make_unique<TProtocolResult>();
    result->Status = rcNotSent;
    result->ErrorText = errorText;
    return result;
}

template <typename T>
T &required(T *argument)
{
    if (!argument)
        throw QvError(QStringLiteral("Missing command argument"));
    return *argument;
}

} // namespace

SendProtocolHelper::SendProtocolHelper(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args)
    : m_monitor(monitor), m_command(command), m_args(std::move(args)), m_manager(std::make_unique<ProtocolManager>())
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
    // Released under the lock that Cancel() takes, as the thread releases it.
    std::lock_guard lock(m_managerLock);
    m_manager.reset();
}

void SendProtocolHelper::ReplyTo(QObject *receiver, ReplyHandler handler, AttemptHandler attempts)
{
    auto *mailbox = new CallMailbox(receiver);
    // The attempts are posted before the reply, which frees the mailbox.
    if (attempts) {
        m_manager->OnAttempt = [mailbox, attempts = std::move(attempts)](const SendAttempt &attempt) {
            mailbox->Post([attempts, attempt] { attempts(attempt); });
        };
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
    m_cancelled = true;
    std::lock_guard lock(m_managerLock);
    if (m_manager)
        m_manager->Cancel();
}

void SendProtocolHelper::run()
{
    ProtocolResultPtr result;
    try {
        result = runOnCard();
    } catch (const QvError &error) {
        result = failure(error.message());
    } catch (const std::exception &error) {
        result = failure(QString::fromLocal8Bit(error.what()));
    }
    if (OnComplete) {
        try {
            OnComplete(this, m_command, std::move(result));
        } catch (...) {
            // The dialog's handler failing must not take the thread down.
        }
    }
    std::lock_guard lock(m_managerLock);
    m_manager.reset();
}

std::unique_ptr<CardLock> SendProtocolHelper::cardOfCommand() const
{
    switch (m_command) {
    case scColonyVerify:
    case scColonyCardList:
    case scColonySendData: return nullptr;
    case scTestConnection: return std::make_unique<CardLock>(m_args.Kind, m_args.Parameters);
    case scQueryGprsStatus: return std::make_unique<CardLock>(TProtocolType::Gprs, m_args.Parameters);
    default: return m_monitor ? std::make_unique<CardLock>(m_monitor->CommunicationParameter()) : nullptr;
    }
}

ProtocolResultPtr SendProtocolHelper::runOnCard()
{
    const std::unique_ptr<CardLock> card = cardOfCommand();
    if (card) {
        const int limitMs = CardLock::WaitSeconds * ProtocolManager::MillisecondsPerSecond();
        switch (card->Take(limitMs, [this] { return m_cancelled.load(); }, OnWaitingForCard)) {
        case SharedLock::Outcome::Taken:
        case SharedLock::Outcome::Unavailable:
            break;
        case SharedLock::Outcome::Busy:
            return failure(card->BusyText());
        case SharedLock::Outcome::Stopped: {
            // As an exchange cancelled before it began.
            ProtocolResultPtr cancelled = failure({});
            cancelled->Status = rcNoReply;
            return cancelled;
        }
        }
    }
    return runCommand(*m_manager);
}

ProtocolResultPtr SendProtocolHelper::runCommand(ProtocolManager &manager)
{
    switch (m_command) {
    case scScreenOn:
    case scScreenOff: return manager.SetScreenState(monitor());
    case scTestConnection: return manager.GetControlCardInfo(m_args.Kind, m_args.Parameters, m_args.Seconds);
    case scQueryDisplay: return manager.QueryDisplayInfo(monitor());
    case scSetTimer: return manager.SetDisplayTimer(monitor());
    case scSetDateTime: return manager.SetDateTime(monitor());
    case scQueryModel: return manager.QueryControlCard(monitor());
    case scSetBrightness: return manager.SetBrightness(monitor());
    case scSetBrightnessAndSave: return manager.SetBrightnessAndSave(monitor());
    case scReadScreenParams:
        return manager.RequestFile(monitor(), pcReadScreenParamFile, QStringLiteral("ALL_R.SCF"));
    case scSendScreenParams:
        return manager.SendBufferAsFile(monitor(), pcScreenParamFile, QStringLiteral("ALL.SCF"),
                                        required(m_args.ScreenParamFile));
    case scColonyVerify: return manager.ColonyVerify(required(m_args.Client));
    case scColonyCardList: return manager.ColonyGetCardList(required(m_args.Client));
    case scColonySendData: return manager.ColonySendData(required(m_args.Client), m_args.Data, m_args.Code);
    case scQueryGprsStatus:
        return manager.QueryGprsCardStatus(required(dynamic_cast<TGprsParameterInfo *>(m_args.Parameters)));
    default: throw QvError(QStringLiteral("无效的命令号。"));
    }
}

TMonitorInfo &SendProtocolHelper::monitor() const
{
    return required(m_monitor);
}

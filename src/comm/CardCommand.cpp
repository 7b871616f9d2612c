/*
 * Runs one numbered command against a card and turns what happens into a result. Run() calls
 * runOnCard(), which takes the card's lock and then leaves the call on the protocol manager to
 * runCommand(); errors thrown on the way become a failure result in Run(). The manager pointer is
 * shared with Cancel() under m_managerLock, and its release marks the command as finished. The
 * CardSettings functions stand on both sides of a run: they prepare the sign and give the command
 * number before it, and KeepSent() records the outcome afterwards.
 */
#include "CardCommand.h"

#include "MessageText.h"
#include "QvError.h"
#include "SharedLock.h"
#include "uGprsParameterInfo.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"

namespace {

ProtocolResultPtr failure(const QString &errorText)
{
    auto result = std::make_unique<TProtocolResult>();
    result->Status = rcNotSent;
    result->ErrorText = errorText;
    return result;
}

// Turns a missing argument into an error, which Run() reports as a failure result, so no command
// reaches the manager with a null reference.
template <typename T>
T &required(T *argument)
{
    if (!argument)
        throw QvError(QStringLiteral("Missing command argument"));
    return *argument;
}

// A setting's state in the sign: sent to the card, or pending for the next
// USB export because the card did not take it.
constexpr std::uint8_t SettingSent = 1;
constexpr std::uint8_t SettingPending = 2;

} // namespace

CardCommand::CardCommand(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args)
    : m_monitor(monitor), m_command(command), m_args(std::move(args)), m_manager(std::make_unique<ProtocolManager>())
{
}

CardCommand::~CardCommand()
{
    // Released under the lock that Cancel() takes, as Run() releases it.
    std::lock_guard lock(m_managerLock);
    m_manager.reset();
}

void CardCommand::SetAttemptReport(AttemptReport report)
{
    std::lock_guard lock(m_managerLock);
    if (m_manager)
        m_manager->OnAttempt = std::move(report);
}

void CardCommand::Cancel()
{
    // Set before the lock is taken, because the wait for the card polls this flag and not the
    // manager; the manager's own Cancel() then covers an exchange.
    m_cancelled = true;
    std::lock_guard lock(m_managerLock);
    if (m_manager)
        m_manager->Cancel();
}

ProtocolResultPtr CardCommand::Run()
{
    ProtocolResultPtr result;
    try {
        // The mutex is not held while the command runs, since Cancel() needs it to reach the
        // manager; it is taken only for the release below.
        result = runOnCard();
    } catch (...) {
        // Told in the user's words: no memory, or what our own error says.
        result = failure(DescribeCurrentException());
    }
    std::lock_guard lock(m_managerLock);
    m_manager.reset();
    return result;
}

// Chooses the lock by where the command finds its connection: in the arguments for commands 2 and
// 14, in the sign for the others that talk to a card. A missing sign gives null here and no error,
// as runCommand() raises it afterwards.
std::unique_ptr<CardLock> CardCommand::cardOfCommand() const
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

ProtocolResultPtr CardCommand::runOnCard()
{
    // Run() releases the manager at its end, so a second call lands here and comes back as a
    // failure with the status rcNotSent.
    if (!m_manager)
        throw QvError(QStringLiteral("Card command run twice"));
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
            // failure() has set rcNotSent, so the status is replaced; the error text stays empty.
            cancelled->Status = rcNoReply;
            return cancelled;
        }
        }
    }
    return runCommand(*m_manager);
}

ProtocolResultPtr CardCommand::runCommand(ProtocolManager &manager)
{
    switch (m_command) {
    case scScreenOn:
    // Both numbers make the same call: the direction lies in the sign's screen state, not in the
    // command.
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
        // The cast gives null for null parameters and for parameters of another kind, so
        // required() rejects both.
        return manager.QueryGprsCardStatus(required(dynamic_cast<TGprsParameterInfo *>(m_args.Parameters)));
    default: throw QvError(QStringLiteral("无效的命令号。"));
    }
}

TMonitorInfo &CardCommand::monitor() const
{
    return required(m_monitor);
}

namespace CardSettings {

// The command numbers run opposite to the state: state 1 gives scScreenOn, which is 0, and state 0
// gives scScreenOff, which is 1. Any other state counts as on.
std::uint8_t SwitchScreen(TDisplayInfo &settings, std::uint8_t state)
{
    settings.SetScreenState(state);
    return state ? scScreenOn : scScreenOff;
}

std::uint8_t SetBrightness(TDisplayInfo &settings, bool automatic, int level)
{
    settings.SetAutoBrightness(automatic ? 1 : 0);
    settings.SetBrightness(level);
    return scSetBrightnessAndSave;
}

std::uint8_t SetClock(TDisplayInfo &settings, double dayCount)
{
    settings.SetCardDateTime(dayCount);
    return scSetDateTime;
}

std::uint8_t SetTimedSwitching(TDisplayInfo &settings, double onTime, double offTime)
{
    settings.SetTimedOnEnabled(1);
    settings.SetTimedOffEnabled(1);
    settings.SetOnMask(TDisplayInfo::TimedMask);
    settings.SetOffMask(TDisplayInfo::TimedMask);
    settings.SetOnTime(onTime);
    settings.SetOffTime(offTime);
    return scSetTimer;
}

void EndTimedSwitching(TDisplayInfo &settings)
{
    // Read before the flags are cleared, or it would be 0 whatever the sign had. The on flag alone
    // decides both masks.
    const std::uint16_t mask = settings.TimedOnEnabled() ? TDisplayInfo::TimedMask : 0;
    settings.SetOnMask(mask);
    settings.SetOffMask(mask);
    settings.SetTimedOnEnabled(0);
    settings.SetTimedOffEnabled(0);
}

std::uint8_t ChooseSwitching(TDisplayInfo &settings, bool timed, double onTime, double offTime)
{
    if (timed)
        return SetTimedSwitching(settings, onTime, offTime);
    settings.SetOnTime(onTime);
    settings.SetOffTime(offTime);
    EndTimedSwitching(settings);
    return scSetTimer;
}

// For brightness, clock and timer the values are copied whether or not the card took them, and the
// state tells the difference. A failed scSetTimer copies the switching, sets OnOffState to 2 and
// returns true; a failed scScreenOn leaves `kept` alone and returns false.
bool KeepSent(std::uint8_t command, const TMonitorInfo &sent, TMonitorInfo &kept, bool succeeded)
{
    const TDisplayInfo &edited = sent.DisplayInfo();
    TDisplayInfo &settings = kept.DisplayInfo();
    const std::uint8_t state = succeeded ? SettingSent : SettingPending;
    switch (command) {
    case scSetBrightness:
    case scSetBrightnessAndSave:
        settings.SetAutoBrightness(edited.AutoBrightness());
        settings.SetBrightness(edited.Brightness());
        kept.BrightnessState = state;
        return !succeeded;
    case scSetDateTime:
        settings.SetCardDateTime(edited.CardDateTime());
        kept.ClockState = state;
        return !succeeded;
    case scSetTimer:
        settings.AssignTimedSwitching(edited);
        kept.OnOffState = state;
        return !succeeded;
    case scScreenOn:
    case scScreenOff:
        if (succeeded)
            settings.AssignTimedSwitching(edited);
        return false;
    default:
        return false;
    }
}

} // namespace CardSettings

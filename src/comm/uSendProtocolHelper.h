#pragma once

#include "uProtocolManager.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CardLock;
class IBuffer;
class TMonitorInfo;
struct ColonyClientInfo;

// The commands the command thread runs, by number.
enum SendProtocolCommand : std::uint8_t {
    scScreenOn = 0,              // SetScreenState; the caller has set the screen state to 1
    scScreenOff = 1,             // SetScreenState; the caller has set it to 0
    scTestConnection = 2,        // GetControlCardInfo (Kind, Parameters)
    scQueryDisplay = 3,          // QueryDisplayInfo
    scSetTimer = 4,              // SetDisplayTimer
    scSetDateTime = 5,           // SetDateTime
    scQueryModel = 6,            // QueryControlCard
    scSetBrightness = 7,         // SetBrightness
    scSetBrightnessAndSave = 8,  // SetBrightnessAndSave
    scReadScreenParams = 9,      // RequestFile (code 1, "ALL_R.SCF")
    scSendScreenParams = 10,     // SendBufferAsFile (code 0, "ALL.SCF", ScreenParamFile)
    scColonyVerify = 11,         // ColonyVerify (Client)
    scColonyCardList = 12,       // ColonyGetCardList (Client)
    scColonySendData = 13,       // ColonySendData (Client, Data, Code)
    scQueryGprsStatus = 14,      // QueryGprsCardStatus (Parameters: the GPRS parameters)
};

// The further arguments of the commands that take any; none is owned.
struct SendProtocolArgs
{
    TProtocolType Kind = TProtocolType::SerialPort;
    ProtocolParameterInfo *Parameters = nullptr;
    // The connection test's wait for each reply in seconds; 0 for its own.
    int Seconds = 0;
    // The SCF file to send.
    const IBuffer *ScreenParamFile = nullptr;
    const ColonyClientInfo *Client = nullptr;
    QByteArray Data;
    std::uint16_t Code = 0;
};

// The command thread: runs one command of the protocol manager for a dialog
// and calls OnComplete on this thread with the result, which then belongs to
// the callback. It always calls back: when the command raises an error, with
// the status 1 and the error's text. The operation writes query replies into
// the sign on this thread.
//
// A command to a card holds the card's lock (CardLock) while it runs: a card
// another sender talks to is waited for, bounded; a wait that runs out ends
// with the status 1 and a text naming who has the card.
//
// Start it with start(). It frees itself once it has finished (through the
// event loop of the thread that made it); keep it in a QPointer to cancel it.
class SendProtocolHelper : public QThread
{
public:
    using CompleteEvent =
        std::function<void(SendProtocolHelper *sender, std::uint8_t command, ProtocolResultPtr result)>;

    // `monitor` is the sign the command works on (not owned); commands 2 and
    // 11 to 14 need none.
    SendProtocolHelper(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args = {});
    ~SendProtocolHelper() override;

    std::uint8_t Command() const { return m_command; }

    // Set before the thread starts.
    CompleteEvent OnComplete;
    // Called on this thread when the command starts to wait for a card that
    // another sender talks to, with the text that says whom it waits for.
    std::function<void(const QString &text)> OnWaitingForCard;

    // Sets OnComplete so that the result is handed to `handler` as a queued
    // call on the thread of `receiver` (a window's GUI thread), where the
    // reply is evaluated; dropped when the receiver is gone by then.
    using ReplyHandler = std::function<void(std::uint8_t command, const TProtocolResult &result)>;
    // `attempts`, when given, hears of every sending that waits for its
    // reply the same way, before the reply.
    using AttemptHandler = std::function<void(const SendAttempt &attempt)>;
    void ReplyTo(QObject *receiver, ReplyHandler handler, AttemptHandler attempts = {});

    // Stops the command's exchange; a cancel before the exchange began still
    // stops it. May be called from any thread while the object exists.
    void Cancel();

protected:
    void run() override;

private:
    // The card the command talks to; null for the group server.
    std::unique_ptr<CardLock> cardOfCommand() const;
    ProtocolResultPtr runOnCard();
    ProtocolResultPtr runCommand(ProtocolManager &manager);
    TMonitorInfo &monitor() const;

    TMonitorInfo *m_monitor;
    std::uint8_t m_command;
    SendProtocolArgs m_args;
    std::mutex m_managerLock;
    std::unique_ptr<ProtocolManager> m_manager;
    std::atomic<bool> m_cancelled{false};
};

#pragma once

#include "uProtocolManager.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CardLock;
class IBuffer;
class TDisplayInfo;
class TMonitorInfo;
struct ColonyClientInfo;

// The commands a card command runs, by number.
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

// One command of the protocol manager, run by a plain call on the caller's
// thread: the command windows run it on their command thread, the command
// line on its own. Run() always returns a result: when the command raises an
// error, the status 1 and the error's text. Query replies are written into
// the sign on the calling thread.
//
// A command to a card holds the card's lock (CardLock) while it runs: a card
// another sender talks to is waited for, bounded; a wait that runs out ends
// with the status 1 and a text naming who has the card.
class CardCommand
{
public:
    // `monitor` is the sign the command works on (not owned); commands 2 and
    // 11 to 14 need none.
    CardCommand(TMonitorInfo *monitor, std::uint8_t command, SendProtocolArgs args = {});
    ~CardCommand();
    CardCommand(const CardCommand &) = delete;
    CardCommand &operator=(const CardCommand &) = delete;

    std::uint8_t Command() const { return m_command; }

    // Called on the running thread when the command starts to wait for a
    // card that another sender talks to, with the text that says whom it
    // waits for.
    std::function<void(const QString &text)> OnWaitingForCard;
    // Called on the running thread as each sending starts to wait for its
    // reply. Set before Run().
    void SetAttemptReport(AttemptReport report);

    // Runs the command once; a second call finds the command ended.
    ProtocolResultPtr Run();
    // Stops the command's exchange; a cancel before the exchange began still
    // stops it. May be called from any thread while the object exists.
    void Cancel();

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

// What a sign is set to before a command that sets the card, and what the
// project keeps of it afterwards; the command windows and the command line
// both go through here, so the project holds the same either way.
namespace CardSettings {

// Each sets the sign about to be sent and returns the command that sends it.
std::uint8_t SwitchScreen(TDisplayInfo &settings, std::uint8_t state);
std::uint8_t SetBrightness(TDisplayInfo &settings, bool automatic, int level);
std::uint8_t SetClock(TDisplayInfo &settings, double dayCount);
// Switching on and off every day at the times of day `onTime` and `offTime`
// (day counts; the card takes only their time of day).
std::uint8_t SetTimedSwitching(TDisplayInfo &settings, double onTime, double offTime);
// A screen switched by hand ends the timed switching; the masks keep the
// choice the sign had, as the switching window leaves them.
void EndTimedSwitching(TDisplayInfo &settings);
// The switching window's choice: timed switching at `onTime` and `offTime`,
// or none, the times kept for a later choice. Returns the command that sends
// a timed choice.
std::uint8_t ChooseSwitching(TDisplayInfo &settings, bool timed, double onTime, double offTime);

// The project's sign `kept` takes what command `command` sent in `sent`:
// the brightness, clock and timed switching are marked sent or, when the
// card did not take them, pending for the next USB export; a screen
// switched by hand takes the sent timed switching once the card took it.
// True when the setting was kept pending.
bool KeepSent(std::uint8_t command, const TMonitorInfo &sent, TMonitorInfo &kept, bool succeeded);

} // namespace CardSettings

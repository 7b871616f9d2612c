#pragma once

#include "SCFBinaryFile.h"
#include "uProtocolManager.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CardLock;
class IBuffer;
class RCFBinaryFile;
class TColonyPostBinaryFilesInfo;
class TControlCardInfo;
class TLedFactory;
class TMonitorInfo;

// Sends one display's content to its card: queries the card, sends the
// sign-parameter file as "ALL.SCF", builds the content files in the word
// order of the card's model, checks them against the card's free capacity
// and sends them as a program (screen off, clear, every file in packets,
// save, screen on). The first failure ends it. Each step is told as a status
// text; every failure ends with exactly one status text saying why, and
// whether the sign was left dark; a cancel says so, and then, in a second
// text, whether the sign was left dark.
//
// The whole send holds the card's lock (CardLock): a card another sender
// talks to is waited for, bounded, and told as a status.
//
// Run() works on the calling thread and calls the callbacks there; a caller
// that keeps the model on another thread answers them there and returns
// when done. The exchanges use a working copy of the display's sign.
class DisplaySender
{
public:
    struct Callbacks
    {
        // A step, or why the send ended.
        std::function<void(const QString &text)> Status;
        // `done` packets of `count` of the file being sent, `remaining` of
        // its bytes not yet sent.
        ProtocolManager::ProgressEvent Progress;
        // What the card reported about itself: the caller puts it into the
        // display's sign before returning, since the content is built in the
        // word order of the card's model, read from the display's sign.
        std::function<void(const TControlCardInfo &facts)> CardFactsRead;
        // The content goes without these programs' dynamic backgrounds (the
        // card's model cannot show one); returns once the user was told.
        std::function<void(const QStringList &programs)> BackgroundsLeftOut;
        // The program transfer switched the card's screen (0 off, 1 on).
        std::function<void(std::uint8_t state)> ScreenStateChanged;
        // A wait for the card's reply begins: which try of how many, and
        // how long it waits, so that a silent card is no silent window.
        AttemptReport Attempt;
        // Builds the content files of the display, in place of the send's
        // own thread: a caller sending many displays at once keeps their
        // text drawing on one thread, since Qt loads each font face again on
        // every thread that draws with it.
        std::function<std::unique_ptr<RCFBinaryFile>(TLedFactory &display)> BuildContent;
    };

    // Takes a working copy of the display's sign; made on the thread that owns the model.
    DisplaySender(TLedFactory &display, Callbacks callbacks);
    ~DisplaySender();
    DisplaySender(const DisplaySender &) = delete;
    DisplaySender &operator=(const DisplaySender &) = delete;

    // True when the content reached the card. Never raises.
    bool Run();
    // Ends the exchange in progress and every later one; a send cancelled
    // while a callback runs ends when it returns. Any thread.
    void Cancel();
    bool IsCancelled() const { return m_cancelled; }

    // The sign the exchanges use, with what the card reported.
    const TMonitorInfo &Sign() const { return *m_sign; }

    // How Run() ended, for a caller that reports to a script in codes
    // rather than in the user's language.
    enum class Ending { NotRun, Sent, CardBusy, ExchangeFailed, TooLarge, Cancelled, Error };
    Ending End() const { return m_end; }
    // The status of the exchange that failed (ExchangeFailed).
    std::uint8_t FailedStatus() const { return m_failedStatus; }

    // The failure of a program transfer of `manager`, followed, when the
    // transfer left the sign dark, by saying so and that a new send
    // restores it.
    static QString WithSignState(const QString &failure, const ProtocolManager &manager);
    // `failure` followed by `signState`, the sentence that says the sign was
    // left dark (none when empty).
    static QString WithSignState(const QString &failure, const QString &signState);

    // How one card's bundle of a group send ended.
    struct BundleOutcome
    {
        enum class Ending { Sent, CardBusy, SignParametersFailed, ProgramFailed };
        Ending End = Ending::Sent;
        // The result of the step that failed; null for Sent and CardBusy.
        ProtocolResultPtr Result;
        // CardBusy: who has the card. ProgramFailed: that the transfer left
        // the sign dark, or empty.
        QString Note;
    };
    // Sends one card's bundle of a group send, built before any sending (its
    // capacity was checked then), as Run() sends: the sign-parameter file,
    // then the content as a program, holding the card's lock; a card another
    // sender talks to is waited for and told through `waiting`. Works on the
    // calling thread with a protocol manager of its own; raises what the
    // exchange raises.
    static BundleOutcome SendBundle(const TColonyPostBinaryFilesInfo &bundle,
                                    const std::function<void(const QString &text)> &waiting);

private:
    bool takeCard(CardLock &card);
    bool sendContent();
    // Ends the send early, telling `failure` (or the cancel) and what the card
    // was left showing; false.
    bool stopped(const QString &failure);
    // stopped(), noting how: a cancel counts as one whatever `ending` says.
    bool ended(Ending ending, const QString &failure, std::uint8_t status = rcSuccess);
    // A failure of the send, with the state it left the sign in.
    QString transferFailure(const QString &reason) const;
    void status(const QString &text) const;
    void reportScreenState(std::uint8_t before) const;
    // That the last program transfer of `manager` left the sign dark; empty
    // when it did not.
    static QString signStateText(const ProtocolManager &manager);

    TLedFactory &m_display;
    Callbacks m_callbacks;
    std::unique_ptr<TMonitorInfo> m_sign;
    ProtocolManager m_manager;
    std::atomic<bool> m_cancelled{false};
    Ending m_end = Ending::NotRun;
    std::uint8_t m_failedStatus = rcSuccess;
};

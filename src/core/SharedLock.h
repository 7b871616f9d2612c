#pragma once

#include "uProtocolParameterInfo.h"

#include <QString>

#include <functional>
#include <memory>

class TCommunicationParameter;

// Who holds a shared lock, as the holder wrote it into the lock file.
struct LockHolder
{
    qint64 Pid = 0;
    // The holder's program file name ("quorvel", "quorvel-cli").
    QString Program;
    QString Host;
    // Held for as long as a project is open (the editor), not for one task.
    bool WhileOpen = false;

    bool IsKnown() const { return Pid > 0; }
    // "quorvel-cli (pid 1234)", naming the machine when it is another one;
    // "another program" when the holder is not known.
    QString Text() const;
};

// A lock on something that processes share whatever their user and
// environment (a project file, a card): a lock file whose open description
// holds an flock(2) lock, with the holder's pid, program and machine
// written in it. The kernel drops the lock when its holder dies, however it
// dies, so a lock is never stale; the file is removed on release, and a
// file left by a killed holder is simply taken over. Within one process the
// holders are counted too, so threads exclude each other even where flock
// is emulated by process-wide record locks (NFS).
class SharedLock
{
public:
    enum class Span {
        OneTask,   // held while one piece of work is done; worth waiting for
        WhileOpen, // held while a project is open in the editor; not waited for
    };
    enum class Outcome {
        Taken,
        Busy,        // another holder has it (Holder() says who)
        Unavailable, // no lock can be made there at all (Failure() says why)
        Stopped,     // the caller's stop condition ended the wait
    };

    explicit SharedLock(QString fileName, Span span = Span::OneTask);
    ~SharedLock();
    SharedLock(const SharedLock &) = delete;
    SharedLock &operator=(const SharedLock &) = delete;

    // Tries until taken, until `limitMs` have passed, until `stop` returns
    // true, or at once when the holder keeps it while a project is open.
    // `waiting` hears once whom it waits for, when it starts to wait.
    Outcome Take(int limitMs, const std::function<bool()> &stop = {},
                 const std::function<void(const LockHolder &)> &waiting = {});
    void Release();

    bool IsHeld() const { return m_descriptor >= 0; }
    const QString &FileName() const { return m_fileName; }
    // Who had it at the last try that found it busy.
    const LockHolder &Holder() const { return m_holder; }
    // Why no lock could be made.
    const QString &Failure() const { return m_failure; }

private:
    Outcome tryOnce();
    Outcome tryFile();
    int openLockFile(bool &writable);
    void writeHolder();

    QString m_fileName;
    Span m_span;
    int m_descriptor = -1;
    bool m_writable = false;
    LockHolder m_holder;
    QString m_failure;
};

// The lock on a project file: "<project>.lock" beside it. The editor holds
// it for the project it has open; a command that changes a project holds it
// from reading the project to writing it.
namespace ProjectLock {

QString FileOf(const QString &projectFile);

// How long a change waits for another change of the same project.
int ChangeWaitMs();
void SetChangeWaitMs(int milliseconds);

// For a command that changes the project: waits ChangeWaitMs for another
// change to end (`waiting` hears whom it waits for); raises QvError naming
// the holder when the project is open in the editor or still busy after
// the wait, or when no lock can be made beside it.
std::unique_ptr<SharedLock> TakeForChange(const QString &projectFile,
                                          const std::function<void(const QString &text)> &waiting = {});

// The editor's texts: the project is open elsewhere, so it is shown but not
// saved here; a save refused for that reason.
QString AlsoOpenText(const QString &projectFile, const LockHolder &holder);
QString NotSavedText(const QString &projectFile, const LockHolder &holder);

} // namespace ProjectLock

// The lock on one card, by how it is reached: the serial port, the IP
// address and port, or the GPRS terminal. Everything that talks to a card
// (a send, a card command, a group send) holds it meanwhile, in the editor
// and on the command line alike, so that one card talks to one sender at a
// time. The lock files live in the system's lock folder (/run/lock), shared
// by every user.
class CardLock
{
public:
    // How long a send or a command waits for the card: long enough for a
    // whole send of another sender, in seconds of protocol time.
    static constexpr int WaitSeconds = 600;

    // No lock for a connection that names no card.
    explicit CardLock(const TCommunicationParameter &connection);
    CardLock(TProtocolType kind, const ProtocolParameterInfo *parameters);
    ~CardLock();

    // Waits up to `limitMs` for the card; `waiting` hears once, in the
    // user's language, whom it waits for. Busy when the wait ran out
    // (BusyText() says who has the card), Stopped when `stop` ended it.
    // When no lock can be made (no lock folder), the card is used unlocked.
    SharedLock::Outcome Take(int limitMs, const std::function<bool()> &stop,
                             const std::function<void(const QString &text)> &waiting);
    QString BusyText() const;

    // The card as the user knows it ("127.0.0.1:5005", "ttyUSB0",
    // "GPRS terminal 12345"); empty for none.
    const QString &Place() const { return m_place; }
    QString FileName() const;

    // Where card locks are kept: the system's lock folder when it can be
    // written, else the temporary folder.
    static QString Folder();

private:
    QString m_place;
    QString m_key;
    std::unique_ptr<SharedLock> m_lock;
};

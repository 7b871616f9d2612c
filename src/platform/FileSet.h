#pragma once

#include "QvError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Files of one folder that only make sense together (the card's files of a
// USB export): a reader takes the set only while its anchor files (the card's
// sign-parameter files) are there, so the anchors go first and come back
// last, and the folder never holds old and new files beside a complete set
// of anchors.
//
// Commit writes every new file completely under a temporary name and makes it
// durable; only then are the old files removed and the new ones renamed into
// place. A journal in the folder ("~QVSET.JNL") names every temporary file
// before it exists and says how far the commit has come, so that a commit
// cut short (killed, stick pulled) is finished or undone by the next one to
// the same folder, which removes only temporary files of its own kind. A set
// names every file of its kind, through Put or Remove, and a journal found in
// the folder is obeyed only when it names none but these and its own
// temporary files (FileSetJournal): any other stops the commit before it
// touches anything, and stays for the user to look at.
//
// When the folder has room for the new set but not for the old and the new
// together, the old set is removed first (anchors first) and the new one
// written after it: a cut then leaves no set the reader takes, never a mixed
// one.
//
// Names are short ("~QV1A2B3.TMP") so that a FAT volume mounted without long
// names takes them too. The folder is named by its bytes as the system knows
// them, which need not be UTF-8.
class FileSet
{
public:
    enum class Role {
        Member,
        // Without this file the reader does not take the set.
        Anchor
    };

    // What a commit found of an earlier one to the same folder that was cut short.
    enum class Earlier {
        None,
        // It had not got as far as touching the old set: the old set stays.
        Undone,
        // Its new set was complete and durable: it was put in place.
        Completed,
        // Its old set was already gone: only what it had written was removed.
        Cleared
    };

    // The moments of a commit, each just before it changes the folder (or
    // once a file exists but is not written yet): where a test stops one, as
    // a fault or a kill would.
    enum class Step {
        WriteJournal,
        JournalWritten,
        CreateTemporary,
        TemporaryCreated,
        SyncFolder,
        RemoveOld,
        PutInPlace,
        RemoveTemporary,
        RemoveJournal
    };

    struct Observer
    {
        // Bytes of the new set written so far, of all of them. On the calling thread.
        std::function<void(qint64 done, qint64 total)> progress;
        // Asked while the new files are written: true stops the commit and
        // undoes it. Not asked once the old set is being replaced.
        std::function<bool()> cancelled;
    };

    struct Report
    {
        // False when it was cancelled.
        bool committed = false;
        Earlier earlier = Earlier::None;
        // The folder had no room for both sets: the old one went before the new was written.
        bool oldSetRemovedFirst = false;
    };

    // The folder cannot hold the new set even without the old one.
    class NoRoom : public QvError
    {
    public:
        NoRoom(const QString &message, qint64 needed, qint64 available)
            : QvError(message), m_needed(needed), m_available(available)
        {
        }
        qint64 needed() const { return m_needed; }
        // Free, counting the room the old set takes.
        qint64 available() const { return m_available; }

    private:
        qint64 m_needed;
        qint64 m_available;
    };

    // The folder holds a file of the journal's name that is not a journal of
    // this set (written by something else, damaged, no regular file, a
    // link): nothing was changed, the file included.
    class UnknownJournal : public QvError
    {
    public:
        UnknownJournal(const QString &message, QString journal) : QvError(message), m_journal(std::move(journal)) {}
        // The journal's name in the folder, as shown to the user.
        const QString &journal() const { return m_journal; }

    private:
        QString m_journal;
    };

    explicit FileSet(QByteArray nativeFolder);
    explicit FileSet(const QString &folder);

    // The file `name` of the folder gets this content.
    void Put(const QString &name, const QByteArray &bytes, Role role = Role::Member);
    // The file `name` goes when the set is replaced; nothing when there is none.
    void Remove(const QString &name);

    // Finishes or undoes what an earlier commit left, then replaces the set
    // and makes it durable. Raises NoRoom when the new set does not fit,
    // UnknownJournal (before anything changed) for a journal not of this set, and
    // QvError with "<file>: <the system's reason>" when anything else fails;
    // before the old set is touched, the folder then holds what it held
    // before; after, the journal stays and the next commit finishes the set.
    Report Commit(const Observer &observer = {});

    // Only the finishing or undoing of an earlier commit of this set.
    Earlier Recover() const;

private:
    friend class FileSetTestPeer;

    using StepHook = std::function<void(Step step, const QString &name)>;
    // For the whole process, so that a set made deep inside an export is reached too.
    static void setStepHook(StepHook hook);

    struct NewFile
    {
        QString name;
        QByteArray bytes;
        Role role;
    };

    // Every name the set writes or removes.
    QStringList names() const;

    QByteArray m_folder;
    QList<NewFile> m_puts;
    QStringList m_removals;
};

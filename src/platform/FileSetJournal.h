#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a FileSet commit is about to do and how far it has come, kept in the
// set's folder ("~QVSET.JNL") so that the next commit to the folder can
// finish or undo one that was cut short.
//
// The folder may be anyone's (a USB stick prepared so that an export removes
// or renames files elsewhere), so a journal found there is obeyed only when
// it is exactly what a commit of the same set writes: every name one of the
// set's own files, every temporary file a name of the form commits give
// them, nothing twice, nothing else. Reading it takes no disk, so that it can
// be checked with any bytes.
class FileSetJournal
{
public:
    enum class State {
        // The new files are being written; the old set is untouched.
        Preparing,
        // The old set is being removed first, for lack of room.
        Clearing,
        // The new files are complete and durable and take the old ones' place.
        Committing
    };
    struct Entry
    {
        QString temporary;
        QString name;
        bool anchor;
    };

    // A set of a few files writes a few hundred bytes; anything larger is not ours.
    static constexpr qint64 MaxSize = 64 * 1024;

    State state = State::Preparing;
    QList<Entry> puts;
    QStringList removals;

    QByteArray toBytes() const;

    // The journal `bytes` hold, when they are byte for byte what a commit of
    // a set of the files `setNames` writes; none for anything else. Its lines
    // are bounded (one for each of the set's files, no longer than the
    // longest of them takes) before they are read.
    static std::optional<FileSetJournal> parse(QByteArrayView bytes, const QStringList &setNames);

    // A new name for a temporary file: eight characters and three, as the
    // oldest FAT names, "~QV1A2B3.TMP".
    static QString newTemporaryName();
    // Whether `name` has that form; a FAT volume may show it in lower case.
    static bool isTemporaryName(const QString &name, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);
};

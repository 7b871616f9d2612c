#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Files of one folder that only make sense together (the card's files of a
// USB export): they are replaced together or not at all. Commit first writes
// every new file completely under a temporary name, then moves the old files
// aside, puts the new ones in their place and only then deletes the old ones.
// A failure at any step puts back what was there and removes what was
// written, so the folder never holds new files beside old ones.
//
// The temporary names are short ("~QV1A2B3.TMP") so that a FAT volume
// mounted without long names takes them too.
class FileSet
{
public:
    // What Commit does to one file, in this order for the whole set.
    enum class Step { Write, MoveAside, PutInPlace };
    using StepHook = std::function<void(Step step, const QString &name)>;

    explicit FileSet(QString folder);

    // The file `name` of the folder gets this content.
    void Put(const QString &name, const QByteArray &bytes);
    // The file `name` goes when the set is replaced; nothing when there is none.
    void Remove(const QString &name);

    // Replaces the set and makes it durable. Raises QvError with "<file>:
    // <the system's reason>" when anything fails; the folder then holds what
    // it held before (as far as the system lets the old files be put back).
    void Commit();

    // Called before each step on each file; a test raises from it to see a
    // fault there.
    StepHook BeforeStep;

private:
    struct NewFile
    {
        QString name;
        QByteArray bytes;
    };
    class Transaction;

    QString m_folder;
    QList<NewFile> m_puts;
    QStringList m_removals;
};

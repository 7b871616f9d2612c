#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

// Whole files, read and written so that nothing the user has is lost and
// nothing a file holds can take the program down.
namespace SafeFile {

// Writes `bytes` as the whole new content of `fileName`: into a new file of a
// unique name in the same folder, every write, fsync and close checked, then
// renamed over the old file (whose permissions it takes). A symbolic link is
// followed, so the file it points to is replaced. Raises QvError with
// "<file>: <the system's reason>" when anything fails; the old file is then
// byte for byte as it was and no temporary file is left behind.
//
// QSaveFile is not used: Qt 6.4's commit() reports success when the data fit
// its buffer and the final write fails for lack of space, and renames an
// empty file over the target.
//
// A write killed on its way leaves its new file behind; the next write to the
// same file removes it (removeLeftovers). Tests stop a write at each of its
// steps through SafeFileTestPeer.
void write(const QString &fileName, const QByteArray &bytes);

// Removes what killed writes to `fileName` left beside the file it replaces:
// files named exactly "<name>.<8 hexadecimal digits>.new", the names write
// gives its new files. Nothing else is touched, and a leftover that cannot be
// removed stays.
void removeLeftovers(const QString &fileName);

// Writes `bytes` into a new file `fileName`, every write, the fsync and the
// close checked: a file that stands in for `shownName` until it is renamed to
// it. False, and nothing made, when `fileName` exists already. Raises QvError
// with "<shownName>: <the system's reason>" when anything else fails, and no
// file is left then.
bool writeNewFile(const QString &fileName, const QString &shownName, const QByteArray &bytes);

// The whole content of `fileName`. Raises QvError with "<file>: <reason>"
// when it cannot be opened, is no regular file (a device, a FIFO, a folder:
// they could be endless or block forever) or holds more than `maxSize` bytes.
QByteArray read(const QString &fileName, qint64 maxSize);

// The same for the file `name` (its bytes as the system knows them) of the
// folder open as the descriptor `folder`, which a caller keeps open so that
// every name it takes is in that one folder; the failures name `shownName`.
// A symbolic link is not followed: it is no regular file of the folder.
QByteArray readInFolder(int folder, const QByteArray &name, const QString &shownName, qint64 maxSize);

// Whether `fileName` names a regular file (after symbolic links) that could
// be read; a quick test for callers that skip what they cannot use.
bool isRegularFile(const QString &fileName);

// `fileName` opened for reading and judged through that same descriptor, so
// that the file judged is the file read (a name judged, then opened, may name
// another file by then): null when it cannot be opened or is no regular file.
// Opening never blocks, as a FIFO without a writer would.
std::unique_ptr<QFile> openRegular(const QString &fileName);

// What tells one version of a file from another under the same name.
struct Identity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const Identity &) const = default;
};

// The identity of the file `fileName` names now (after links); none when
// there is none.
std::optional<Identity> identityOf(const QString &fileName);
// The identity of an open file; none when it has no descriptor.
std::optional<Identity> identityOf(const QFile &file);

} // namespace SafeFile

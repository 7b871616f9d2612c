#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files that the user or a project names (a document of a region, the notes
// of a card model, a picture): read whole through the descriptor that judged
// them (SafeFile::read), so that a FIFO never blocks, a device is never read
// without end and a huge file is refused before it is read.
namespace NamedFile {

// The whole content of `fileName`. Raises QvError in the user's language,
// naming the file, when it is not there, cannot be read, is no regular file
// or holds more than `maxSize` bytes (the message names the bound).
QByteArray Read(const QString &fileName, qint64 maxSize);

// The same, and none when no file has that name: for files that may be left out.
std::optional<QByteArray> ReadIfPresent(const QString &fileName, qint64 maxSize);

} // namespace NamedFile

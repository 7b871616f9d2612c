#pragma once

#include "Mebibytes.h"

#include <QByteArray>
#include <QString>

// The Word documents and workbooks that the rich-text editor imports are
// whatever file the user picked: each is checked before any work is done on
// it, so that a device, a pipe or a file of gigabytes is refused at once with
// its reason instead of keeping a converter or a reader busy.
namespace ImportSource {

inline constexpr qint64 MaxSize = 64 * MiB;

// Raises QvError, in the chosen language, when `fileName` is no regular file
// that can be read or is larger than MaxSize (the message names the limit).
void Check(const QString &fileName);

// The whole file, checked as Check does; the size is checked again while it
// is read, should the file have grown since.
QByteArray Read(const QString &fileName);

// Raises QvError, in the chosen language, when `bytes`, the content of
// `fileName`, is not what its suffix says: a .docx or .xlsx must be a zip
// file with the parts of its kind, a .doc or .xls a compound file (or, as
// Word writes them too, RTF). Other suffixes are left to the converter.
void CheckOfficeDocument(const QByteArray &bytes, const QString &fileName);

} // namespace ImportSource

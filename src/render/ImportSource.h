#pragma once

#include "SafeFile.h"

#include <QString>

// The Word documents and workbooks that the rich-text editor imports are
// whatever file the user picked: each is checked before any work is done on
// it, so that a device, a pipe or a file of gigabytes is refused at once with
// its reason instead of keeping a converter or a reader busy.
namespace ImportSource {

inline constexpr qint64 MaxSize = 64 * SafeFile::MiB;

// Raises QvError, in the chosen language, when `fileName` is no regular file
// that can be read or is larger than MaxSize (the message names the limit).
void Check(const QString &fileName);

} // namespace ImportSource

#pragma once

#include <QString>

// The filters of the file dialogs, in the UI services' "text|patterns" form.

// The language's text under `key` (`defaultText` without one) and `pattern`,
// which begins with "|".
QString FileFilter(const char *key, const char *defaultText, const char *pattern);

// The filter of every file dialog that opens a picture: one entry with every
// format the picture reader takes, so that no dialog offers less than the
// program reads.
QString PictureFileFilter();

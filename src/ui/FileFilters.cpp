/*
 * Builds file dialog filters by joining a translated caption and its patterns, several patterns
 * being separated by ";".
 */
#include "FileFilters.h"

#include "MessageText.h"
#include "uImageMaker.h"

#include <QStringList>

QString FileFilter(const char *key, const char *defaultText, const char *pattern)
{
    return MessageText(key, defaultText) + QString::fromLatin1(pattern);
}

QString PictureFileFilter()
{
    return MessageText("Comm.FileFilterPicture", "图片文件") + QLatin1Char('|')
           + PictureSource::FilePatterns().join(QLatin1Char(';'));
}

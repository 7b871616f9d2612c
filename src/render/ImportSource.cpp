#include "ImportSource.h"

#include "LanguageHandler.h"
#include "QvError.h"

#include <QDir>
#include <QFileInfo>

namespace ImportSource {

namespace {

qint64 wholeMiB(qint64 bytes)
{
    return (bytes + SafeFile::MiB - 1) / SafeFile::MiB;
}

} // namespace

void Check(const QString &fileName)
{
    const QFileInfo file(fileName);
    const TLanguageHandler &texts = TLanguageHandler::Instance();
    if (!file.isFile() || !file.isReadable())
        throw QvError(texts.FormatMessage(QStringLiteral("Comm.ImportFileUnreadable"),
                                          QStringLiteral("无法读取文件：%s"), {QDir::toNativeSeparators(fileName)}));
    if (file.size() > MaxSize)
        throw QvError(texts.FormatMessage(QStringLiteral("Comm.ImportFileTooLarge"),
                                          QStringLiteral("文件太大（%d MB）：最多可导入%d MB的文件。"),
                                          {wholeMiB(file.size()), wholeMiB(MaxSize)}));
}

} // namespace ImportSource

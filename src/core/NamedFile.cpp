/*
 * Reads whole files through SafeFile::read and turns its ReadRefused into a QvError that names the
 * file in the user's language. Both readers share refusal() and differ only in how they treat a
 * missing file. Other exceptions pass through unchanged.
 */
#include "NamedFile.h"

#include "Mebibytes.h"
#include "MessageText.h"
#include "SafeFile.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace NamedFile {

namespace {

QvError refusal(const SafeFile::ReadRefused &refused, const QString &fileName, qint64 maxSize)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    switch (refused.reason()) {
    case SafeFile::ReadRefused::NotRegular:
        return MessageError("Comm.NamedFileNotRegular", "“%s”不是普通文件（而是文件夹、设备或管道），不能读取。", {shown});
    case SafeFile::ReadRefused::TooLarge:
        return MessageError("Comm.NamedFileTooLarge", "文件“%s”太大：最多可读取%d MB。", {shown, WholeMiB(maxSize)});
    case SafeFile::ReadRefused::Unreadable:
        // Leaves the switch so that the system error picks the message: ENOENT says the file does
        // not exist, another error is quoted with its strerror text.
        break;
    }
    if (refused.systemError() == ENOENT)
        return MessageError("Comm.NamedFileMissing", "文件“%s”不存在。", {shown});
    return MessageError("Comm.NamedFileUnreadable", "无法读取文件“%s”：%s",
                        {shown, QString::fromLocal8Bit(std::strerror(refused.systemError()))});
}

} // namespace

QByteArray Read(const QString &fileName, qint64 maxSize)
{
    try {
        return SafeFile::read(fileName, maxSize);
    } catch (const SafeFile::ReadRefused &refused) {
        throw refusal(refused, fileName, maxSize);
    }
}

std::optional<QByteArray> ReadIfPresent(const QString &fileName, qint64 maxSize)
{
    try {
        return SafeFile::read(fileName, maxSize);
    } catch (const SafeFile::ReadRefused &refused) {
        // Only a missing file counts as absent; one that exists but is refused, say with EACCES or
        // for its size, still raises.
        if (refused.reason() == SafeFile::ReadRefused::Unreadable && refused.systemError() == ENOENT)
            return std::nullopt;
        throw refusal(refused, fileName, maxSize);
    }
}

} // namespace NamedFile

/*
 * Opens a reader over a project record, clamping the size so that a negative one counts as zero.
 */
#include "uDataBase.h"

#include "ByteStream.h"
#include "MessageText.h"

#include <algorithm>

ByteReader ProjectRecordReader(const QByteArray &data, qsizetype offset, qsizetype size)
{
    const QString damaged =
        MessageText("Comm.ErrorProjectFile", "工程文件已损坏！");
    ByteReader reader(data.constData(), std::clamp<qsizetype>(size, 0, data.size()), damaged);
    reader.seek(offset);
    return reader;
}

#include "RvfFile.h"

#include "ByteStream.h"
#include "LanguageHandler.h"
#include "QvError.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "SafeFile.h"

namespace {

const QByteArray Magic("QVRV");
constexpr std::uint16_t Version = 1;
constexpr qsizetype HeaderSize = 10;
constexpr qsizetype ChecksumSize = 2;

std::uint16_t checksum(const QByteArray &bytes)
{
    return qChecksum(QByteArrayView(bytes));
}

} // namespace

namespace RvfFile {

void write(const QTextDocument &document, const QString &fileName)
{
    const QByteArray rtf = RtfWriter::write(document);
    ByteWriter writer(HeaderSize + rtf.size() + ChecksumSize);
    writer.bytes(Magic);
    writer.u16(Version);
    writer.u32(std::uint32_t(rtf.size()));
    writer.bytes(rtf);
    writer.u16(checksum(rtf));

    try {
        SafeFile::write(fileName, writer.data());
    } catch (const QvError &error) {
        throw QvError(TLanguageHandler::Instance().GetMessage(QStringLiteral("Comm.SaveRtfFail"),
                                                              QStringLiteral("保存RTF文件失败！"))
                      + QStringLiteral("\r\n>>") + error.message());
    }
}

bool read(const QString &fileName, QTextDocument &document)
{
    try {
        const QByteArray data = SafeFile::read(fileName, RtfReader::MaxFileSize);
        ByteReader reader(data, QString());
        if (reader.bytes(Magic.size()) != Magic || reader.u16() != Version)
            return false;
        const QByteArray rtf = reader.bytes(reader.checkedCount(reader.u32()));
        if (reader.u16() != checksum(rtf) || !reader.atEnd())
            return false;
        RtfReader::read(rtf, document);
        return true;
    } catch (const QvError &) {
        return false;
    }
}

} // namespace RvfFile

// Fuzz target of the ".rvf" companion reader. The bytes are read as a
// companion as they are, and once more wrapped as a sound companion (magic,
// version, length and checksum), so that the RTF inside is reached: reading
// either refuses the file or gives a document whose companion, written and
// read again, writes the very same bytes.
// Built by fuzz/build.sh; the seed corpus also runs as a test of the program suite.

#include "ByteStream.h"
#include "RtfReader.h"
#include "RvfFile.h"
#include "SafeFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, ".rvf reader: %s\n", what);
        std::abort();
    }
}

QString fileIn(const char *name)
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(QString::fromLatin1(name));
}

QByteArray soundCompanion(const QByteArray &rtf)
{
    ByteWriter writer;
    writer.bytes(QByteArray("QVRV"));
    writer.u16(1);
    writer.u32(std::uint32_t(rtf.size()));
    writer.bytes(rtf);
    writer.u16(qChecksum(QByteArrayView(rtf)));
    return writer.take();
}

void checkRead(const QByteArray &content)
{
    const QString file = fileIn("item.rtf.rvf");
    SafeFile::write(file, content);
    QTextDocument document;
    if (!RvfFile::read(file, document))
        return;
    const QString written = fileIn("written.rtf.rvf");
    RvfFile::write(document, written);
    QTextDocument again;
    require(RvfFile::read(written, again), "a written companion cannot be read");
    const QString rewritten = fileIn("rewritten.rtf.rvf");
    RvfFile::write(again, rewritten);
    require(SafeFile::read(written, RtfReader::MaxFileSize) == SafeFile::read(rewritten, RtfReader::MaxFileSize),
            "a written companion reads back differently");
}

} // namespace

// Named so that the seed-corpus test can call it; the libFuzzer entry point
// below exists only in fuzz builds.
int fuzzRvfFile(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRead(bytes);
    checkRead(soundCompanion(bytes));
    return 0;
}

#ifdef QV_FUZZ_ENTRY
#include "FuzzApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzzRvfFile(data, size);
}
#endif

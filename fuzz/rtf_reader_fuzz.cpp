// libFuzzer target for the RTF reader: any input must read without a crash,
// a hang or a sanitizer report, and what was read must write and read again.
#include "QvError.h"
#include "RtfReader.h"
#include "RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts and image decoders need one
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTextDocument document;
    try {
        RtfReader::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), document);
    } catch (const QvError &) {
        return 0; // not RTF at all: refused with a message
    }
    QTextDocument again;
    RtfReader::read(RtfWriter::write(document), again);
    return 0;
}
